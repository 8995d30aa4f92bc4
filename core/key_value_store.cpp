#include "core/key_value_store.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/text_file.h"

namespace radexo {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

std::string LowerName(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = Lower(c);
    return out;
}

bool IsAscii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Names and values are ASCII far more often than not; skip iconv for those.
std::string ToUtf8(std::string_view gbk) {
    return IsAscii(gbk) ? std::string(gbk) : GbkToUtf8(gbk);
}
std::string ToGbk(std::string_view utf8) {
    return IsAscii(utf8) ? std::string(utf8) : Utf8ToGbk(utf8);
}

// The section name of a header line "[name]", or nothing for any other line.
std::optional<std::string_view> HeaderName(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[')
        return std::nullopt;
    size_t close = t.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

// The key of an entry line and its raw value, or nothing for a line without "=".
bool SplitEntry(std::string_view line, std::string_view& key, std::string_view& value) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = Trim(line.substr(0, eq));
    value = line.substr(eq + 1);
    return true;
}

void CheckName(std::string_view name, std::string_view forbidden) {
    if (name.find_first_of(forbidden) != std::string_view::npos || name.find('\0') != name.npos) {
        throw std::invalid_argument("A section or key name holds a character a file cannot keep");
    }
}

}  // namespace

std::string_view CutGbk(std::string_view gbk, size_t limit) {
    if (gbk.size() <= limit)
        return gbk;
    size_t i = 0;
    while (i < gbk.size()) {
        auto b = static_cast<unsigned char>(gbk[i]);
        size_t len = 1;
        if (b >= 0x81 && b <= 0xFE && i + 1 < gbk.size()) {
            auto next = static_cast<unsigned char>(gbk[i + 1]);
            len = (next >= 0x30 && next <= 0x39 && i + 3 < gbk.size()) ? 4 : 2;
        }
        if (i + len > limit)
            break;
        i += len;
    }
    return gbk.substr(0, i);
}

KeyValueStore KeyValueStore::Parse(std::string_view bytes) {
    KeyValueStore store;
    std::vector<std::string> lines = SplitTextLines(bytes);
    store.sections_.emplace_back();  // lines before the first header
    for (std::string& line : lines) {
        if (auto name = HeaderName(line)) {
            store.index_.try_emplace(LowerName(*name), store.sections_.size());
            store.sections_.emplace_back();
            store.sections_.back().header = std::move(line);
        } else {
            store.sections_.back().lines.push_back(std::move(line));
        }
    }
    for (Section& s : store.sections_) {
        size_t end = s.lines.size();
        while (end > 0 && Trim(s.lines[end - 1]).empty())
            --end;
        s.contentEnd = end;
    }
    return store;
}

KeyValueStore KeyValueStore::Load(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return {};
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return {};
    if (size > kMaxFileBytes) {
        throw FileError("The file \"" + path + "\" is too large to be a record file (" +
                        std::to_string(size) + " bytes; at most " + std::to_string(kMaxFileBytes) +
                        ")");
    }
    std::string bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const FileError&) {
        return {};
    }
    // The file may have grown since it was measured.
    if (bytes.size() > kMaxFileBytes)
        bytes.resize(kMaxFileBytes);
    return Parse(bytes);
}

const KeyValueStore::Section* KeyValueStore::findSection(std::string_view section) const {
    auto it = index_.find(LowerName(section));
    return it == index_.end() ? nullptr : &sections_[it->second];
}

KeyValueStore::Section* KeyValueStore::findSection(std::string_view section) {
    auto it = index_.find(LowerName(section));
    return it == index_.end() ? nullptr : &sections_[it->second];
}

bool KeyValueStore::HasSection(std::string_view section) const {
    return findSection(section) != nullptr;
}

const std::string* KeyValueStore::findLine(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    for (size_t i = 0; i < s->contentEnd; ++i) {
        std::string_view k, v;
        if (SplitEntry(s->lines[i], k, v) && SameName(k, key))
            return &s->lines[i];
    }
    return nullptr;
}

std::optional<std::string_view> KeyValueStore::ReadRawTrimmed(std::string_view section,
                                                              std::string_view key) const {
    const std::string* line = findLine(section, key);
    if (!line)
        return std::nullopt;
    std::string_view k, v;
    SplitEntry(*line, k, v);
    return Trim(v);
}

std::optional<std::string> KeyValueStore::ReadTrimmed(std::string_view section,
                                                      std::string_view key) const {
    const std::string* line = findLine(section, key);
    if (!line)
        return std::nullopt;
    std::string_view k, v;
    SplitEntry(*line, k, v);
    return ToUtf8(Trim(v));
}

std::optional<std::string> KeyValueStore::ReadString(std::string_view section,
                                                     std::string_view key) const {
    const std::string* line = findLine(section, key);
    if (!line)
        return std::nullopt;
    std::string_view k, v;
    SplitEntry(*line, k, v);
    v = Trim(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return ToUtf8(CutGbk(v, kMaxValueBytes));
}

std::string KeyValueStore::ReadString(std::string_view section, std::string_view key,
                                      std::string_view fallback) const {
    std::optional<std::string> value = ReadString(section, key);
    return value ? std::move(*value) : std::string(fallback);
}

Whole KeyValueStore::ReadInteger(std::string_view section, std::string_view key,
                                 Whole fallback) const {
    std::optional<std::string> value = ReadString(section, key);
    if (!value)
        return fallback;
    try {
        return TextToWhole(*value);
    } catch (const NumberError&) {
        return fallback;
    }
}

void KeyValueStore::WriteString(std::string_view section, std::string_view key,
                                std::string_view value) {
    CheckName(section, "\r\n]");
    CheckName(key, "\r\n=");
    if (value.find_first_of("\r\n") != std::string_view::npos || value.find('\0') != value.npos) {
        throw std::invalid_argument("A value written to a file may not hold a line break");
    }
    Section* s = findSection(section);
    if (!s) {
        index_.emplace(LowerName(section), sections_.size());
        sections_.emplace_back();
        s = &sections_.back();
        s->header = "[" + ToGbk(section) + "]";
    }
    std::string gbkValue = ToGbk(value);
    for (size_t i = 0; i < s->contentEnd; ++i) {
        std::string_view k, v;
        if (SplitEntry(s->lines[i], k, v) && SameName(k, key)) {
            std::string line;
            line.reserve(k.size() + 1 + gbkValue.size());
            line.append(k).append("=").append(gbkValue);
            s->lines[i] = std::move(line);
            return;
        }
    }
    std::string line = ToGbk(key);
    line.append("=").append(gbkValue);
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(s->contentEnd), std::move(line));
    ++s->contentEnd;
}

void KeyValueStore::WriteInteger(std::string_view section, std::string_view key, Whole value) {
    WriteString(section, key, WholeToText(value));
}

std::string KeyValueStore::ToBytes() const {
    size_t total = 0;
    for (const Section& s : sections_) {
        if (!s.header.empty())
            total += s.header.size() + 2;
        for (const std::string& line : s.lines)
            total += line.size() + 2;
    }
    std::string out;
    out.reserve(total);
    for (const Section& s : sections_) {
        if (!s.header.empty())
            out.append(s.header).append("\r\n");
        for (const std::string& line : s.lines)
            out.append(line).append("\r\n");
    }
    return out;
}

void KeyValueStore::Save(const std::string& path) const {
    WriteWholeFile(path, ToBytes());
}

}  // namespace radexo

#include "core/key_value_store.h"

#include <filesystem>
#include <functional>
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

// The key of an entry line and its raw value, or false for a line without "=".
bool SplitEntry(std::string_view line, std::string_view& key, std::string_view& value) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = Trim(line.substr(0, eq));
    value = line.substr(eq + 1);
    return true;
}

bool HasAny(std::string_view text, char a, char b, char c) {
    for (char ch : text) {
        if (ch == a || ch == b || ch == c || ch == '\0')
            return true;
    }
    return false;
}

void CheckName(std::string_view name, char forbidden) {
    if (HasAny(name, '\r', '\n', forbidden)) {
        throw std::invalid_argument("A section or key name holds a character a file cannot keep");
    }
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

}  // namespace

// ---- name index ----------------------------------------------------------------

// A slot holds the name's hash in its high half and the index in its low half,
// so a probe compares names only when their hashes agree.
template <class NameOf>
std::uint32_t KeyValueStore::NameIndex::find(std::string_view lower, const NameOf& nameOf) const {
    if (slots_.empty())
        return kNone;
    const std::uint64_t hash = std::hash<std::string_view>{}(lower);
    const std::uint64_t tag = hash >> 32;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        std::uint64_t slot = slots_[i];
        if (slot == kEmpty)
            return kNone;
        auto at = static_cast<std::uint32_t>(slot);
        if ((slot >> 32) == tag && nameOf(at) == lower)
            return at;
    }
}

template <class NameOf>
void KeyValueStore::NameIndex::insert(std::string_view lower, std::uint32_t index,
                                      const NameOf& nameOf) {
    if (2 * (count_ + 1) > slots_.size())
        reserve(2 * (count_ + 1), nameOf);
    place(std::hash<std::string_view>{}(lower), index);
}

void KeyValueStore::NameIndex::place(std::uint64_t hash, std::uint32_t index) {
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i] != kEmpty)
        i = (i + 1) & mask;
    slots_[i] = (hash >> 32 << 32) | index;
    ++count_;
}

template <class NameOf>
void KeyValueStore::NameIndex::reserve(size_t names, const NameOf& nameOf) {
    size_t size = 16;
    while (size < 2 * names)
        size *= 2;
    if (size <= slots_.size())
        return;
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(size, kEmpty);
    count_ = 0;
    for (std::uint64_t slot : old) {
        if (slot == kEmpty)
            continue;
        auto at = static_cast<std::uint32_t>(slot);
        place(std::hash<std::string_view>{}(nameOf(at)), at);
    }
}

// ---- reading -------------------------------------------------------------------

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
    // A zero byte ends the text, as in every text file of the program.
    bytes = bytes.substr(0, std::min(bytes.size(), bytes.find('\0')));
    store.bytes_.assign(bytes);
    const std::string& b = store.bytes_;
    size_t pos = 0;
    const size_t size = b.size();
    while (pos < size) {
        size_t end = pos;
        while (end < size && b[end] != '\r' && b[end] != '\n')
            ++end;
        store.lines_.push_back({pos, end - pos});
        pos = end;
        if (pos < size && b[pos] == '\r')
            ++pos;
        if (pos < size && b[pos] == '\n' && (pos == end || b[pos - 1] == '\r'))
            ++pos;
    }
    bool inSection = false;
    for (size_t i = 0; i < store.lines_.size(); ++i) {
        std::string_view text = store.line(i);
        if (auto name = HeaderName(text)) {
            if (!store.fileSections_.empty())
                store.fileSections_.back().end = i;
            FileSection s;
            s.header = i;
            s.lower = LowerName(*name);
            store.fileSections_.push_back(std::move(s));
            inSection = true;
        } else if (!inSection) {
            store.preambleEnd_ = i + 1;
        }
    }
    if (!store.fileSections_.empty())
        store.fileSections_.back().end = store.lines_.size();
    for (FileSection& s : store.fileSections_) {
        size_t end = s.end;
        while (end > s.header + 1 && Trim(store.line(end - 1)).empty())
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

void KeyValueStore::buildFileIndex() const {
    auto nameOf = [this](std::uint32_t at) -> std::string_view { return fileSections_[at].lower; };
    for (size_t i = 0; i < fileSections_.size(); ++i) {
        if (fileIndex_.find(fileSections_[i].lower, nameOf) == NameIndex::kNone) {
            fileIndex_.insert(fileSections_[i].lower, static_cast<std::uint32_t>(i), nameOf);
        }
    }
    fileIndexed_ = true;
}

std::uint32_t KeyValueStore::fileSection(std::string_view lower) const {
    if (!fileIndexed_)
        buildFileIndex();
    return fileIndex_.find(
        lower, [this](std::uint32_t at) -> std::string_view { return fileSections_[at].lower; });
}

std::uint32_t KeyValueStore::pendingSection(std::string_view lower) const {
    return pendingIndex_.find(
        lower, [this](std::uint32_t at) -> std::string_view { return pendingSections_[at].lower; });
}

KeyValueStore::SectionHandle KeyValueStore::FindSection(std::string_view section) const {
    std::string lower = LowerName(section);
    return SectionHandle{pendingSection(lower), fileSection(lower)};
}

bool KeyValueStore::HasSection(std::string_view section) const {
    return static_cast<bool>(FindSection(section));
}

std::optional<std::string_view> KeyValueStore::findValue(const SectionHandle& section,
                                                         std::string_view key) const {
    if (section.pending != NameIndex::kNone) {
        for (std::uint32_t e = pendingSections_[section.pending].first; e != NameIndex::kNone;
             e = pendingEntries_[e].next) {
            if (SameName(pendingEntries_[e].key, key))
                return pendingEntries_[e].value;
        }
    }
    if (section.file == NameIndex::kNone)
        return std::nullopt;
    const FileSection& s = fileSections_[section.file];
    for (size_t i = s.header + 1; i < s.contentEnd; ++i) {
        std::string_view k, v;
        if (SplitEntry(line(i), k, v) && SameName(k, key))
            return v;
    }
    return std::nullopt;
}

std::optional<std::string_view> KeyValueStore::ReadRawTrimmed(const SectionHandle& section,
                                                              std::string_view key) const {
    std::optional<std::string_view> v = findValue(section, key);
    if (!v)
        return std::nullopt;
    return Trim(*v);
}

std::optional<std::string_view> KeyValueStore::ReadRawTrimmed(std::string_view section,
                                                              std::string_view key) const {
    return ReadRawTrimmed(FindSection(section), key);
}

std::string KeyValueStore::ValueText(std::string_view rawTrimmed) {
    return ToUtf8(CutGbk(Unquote(rawTrimmed), kMaxValueBytes));
}

std::optional<std::string> KeyValueStore::ReadTrimmed(std::string_view section,
                                                      std::string_view key) const {
    std::optional<std::string_view> v = ReadRawTrimmed(section, key);
    if (!v)
        return std::nullopt;
    return ToUtf8(*v);
}

std::optional<std::string> KeyValueStore::ReadString(std::string_view section,
                                                     std::string_view key) const {
    std::optional<std::string_view> v = ReadRawTrimmed(section, key);
    if (!v)
        return std::nullopt;
    return ValueText(*v);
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

// ---- writing -------------------------------------------------------------------

void KeyValueStore::WriteString(std::string_view section, std::string_view key,
                                std::string_view value) {
    CheckName(section, ']');
    CheckName(key, '=');
    if (HasAny(value, '\r', '\n', '\n')) {
        throw std::invalid_argument("A value written to a file may not hold a line break");
    }
    std::string lower = LowerName(section);
    std::uint32_t p = lastWritten_;
    if (p == NameIndex::kNone || pendingSections_[p].lower != lower)
        p = pendingSection(lower);
    if (p == NameIndex::kNone) {
        p = static_cast<std::uint32_t>(pendingSections_.size());
        PendingSection s;
        s.name = ToGbk(section);
        s.lower = std::move(lower);
        pendingSections_.push_back(std::move(s));
        pendingIndex_.insert(
            pendingSections_.back().lower, p,
            [this](std::uint32_t at) -> std::string_view { return pendingSections_[at].lower; });
    }
    lastWritten_ = p;
    PendingSection& s = pendingSections_[p];
    for (std::uint32_t e = s.first; e != NameIndex::kNone; e = pendingEntries_[e].next) {
        if (SameName(pendingEntries_[e].key, key)) {
            pendingEntries_[e].value = ToGbk(value);
            return;
        }
    }
    auto e = static_cast<std::uint32_t>(pendingEntries_.size());
    pendingEntries_.push_back({ToGbk(key), ToGbk(value), NameIndex::kNone});
    if (s.last == NameIndex::kNone) {
        s.first = e;
    } else {
        pendingEntries_[s.last].next = e;
    }
    s.last = e;
}

void KeyValueStore::Reserve(size_t sections, size_t entries) {
    pendingIndex_.reserve(
        pendingSections_.size() + sections,
        [this](std::uint32_t at) -> std::string_view { return pendingSections_[at].lower; });
    pendingSections_.reserve(pendingSections_.size() + sections);
    pendingEntries_.reserve(pendingEntries_.size() + entries);
}

void KeyValueStore::WriteInteger(std::string_view section, std::string_view key, Whole value) {
    WriteString(section, key, WholeToText(value));
}

// One pass over the file's lines: a written entry replaces the first entry of
// its key in the first section of its name, entries not found go to the end of
// that section, and sections not found to the end of the file.
std::string KeyValueStore::ToBytes() const {
    size_t estimate = bytes_.size() + 2 * lines_.size();
    for (const PendingEntry& e : pendingEntries_)
        estimate += e.key.size() + e.value.size() + 3;
    for (const PendingSection& s : pendingSections_)
        estimate += s.name.size() + 4;
    std::string out;
    out.reserve(estimate);
    auto put = [&out](std::string_view text) { out.append(text).append("\r\n"); };
    auto putEntry = [&out](std::string_view key, std::string_view value) {
        out.append(key).append("=").append(value).append("\r\n");
    };

    std::vector<bool> merged(pendingSections_.size(), false);
    std::vector<bool> written(pendingEntries_.size(), false);
    for (size_t i = 0; i < preambleEnd_; ++i)
        put(line(i));
    std::uint32_t hint = 0;
    for (const FileSection& s : fileSections_) {
        put(line(s.header));
        // Files written by the program hold their sections in the order they
        // are written again, so the next pending section is the likely match.
        std::uint32_t p = hint < pendingSections_.size() && pendingSections_[hint].lower == s.lower
                              ? hint
                              : pendingSection(s.lower);
        if (p != NameIndex::kNone)
            hint = p + 1;
        bool merging = p != NameIndex::kNone && !merged[p];
        for (size_t i = s.header + 1; i < s.contentEnd; ++i) {
            std::string_view k, v;
            std::uint32_t match = NameIndex::kNone;
            if (merging && SplitEntry(line(i), k, v)) {
                for (std::uint32_t e = pendingSections_[p].first; e != NameIndex::kNone;
                     e = pendingEntries_[e].next) {
                    if (!written[e] && SameName(pendingEntries_[e].key, k)) {
                        match = e;
                        break;
                    }
                }
            }
            if (match == NameIndex::kNone) {
                put(line(i));
            } else {
                putEntry(k, pendingEntries_[match].value);
                written[match] = true;
            }
        }
        if (merging) {
            for (std::uint32_t e = pendingSections_[p].first; e != NameIndex::kNone;
                 e = pendingEntries_[e].next) {
                if (!written[e])
                    putEntry(pendingEntries_[e].key, pendingEntries_[e].value);
            }
            merged[p] = true;
        }
        for (size_t i = s.contentEnd; i < s.end; ++i)
            put(line(i));
    }
    for (size_t p = 0; p < pendingSections_.size(); ++p) {
        if (merged[p])
            continue;
        out.append("[").append(pendingSections_[p].name).append("]\r\n");
        for (std::uint32_t e = pendingSections_[p].first; e != NameIndex::kNone;
             e = pendingEntries_[e].next) {
            putEntry(pendingEntries_[e].key, pendingEntries_[e].value);
        }
    }
    return out;
}

void KeyValueStore::Save(const std::string& path) const {
    WriteWholeFile(path, ToBytes());
}

}  // namespace radexo

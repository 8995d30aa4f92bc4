#include "core/key_value_store.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>

#include "core/byte_text.h"
#include "core/text_file.h"

namespace radexo {

namespace {

using bytes::FindLineEnd;
using bytes::IsAscii;
using bytes::IsBlank;
using bytes::SkipLineEnd;
using bytes::Trim;

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// FNV-1a over the lower-case bytes, so names that differ only in case hash alike.
std::uint64_t NameHash(std::string_view name) {
    std::uint64_t h = 0xCBF29CE484222325u;
    for (char c : name) {
        h ^= static_cast<unsigned char>(Lower(c));
        h *= 0x100000001B3u;
    }
    return h;
}

// Names and values are ASCII far more often than not; skip the conversion for those.
std::string ToUtf8(std::string_view gbk) {
    return IsAscii(gbk) ? std::string(gbk) : GbkToUtf8(gbk);
}
std::string ToGbk(std::string_view utf8) {
    return IsAscii(utf8) ? std::string(utf8) : Utf8ToGbk(utf8);
}

// The lines of a text: CR LF, a lone CR and a lone LF each end a line; a line
// end at the very end makes no extra empty line. Each line comes with the
// place of its first "=", found in the same pass over its bytes.
class LineCursor {
    static constexpr unsigned char kLineEnd = 1, kEquals = 2;
    static constexpr std::array<unsigned char, 256> kStops = [] {
        std::array<unsigned char, 256> t{};
        t['\r'] = t['\n'] = kLineEnd;
        t['='] = kEquals;
        return t;
    }();

public:
    static constexpr size_t npos = std::string_view::npos;
    explicit LineCursor(std::string_view text, size_t pos = 0) : text_(text), pos_(pos) {}
    size_t position() const { return pos_; }
    bool next(std::string_view& line) {
        size_t eq;
        return next(line, eq);
    }
    bool next(std::string_view& line, size_t& eq) {
        const size_t n = text_.size();
        if (pos_ >= n)
            return false;
        const auto* b = reinterpret_cast<const unsigned char*>(text_.data());
        size_t end = pos_;
        eq = npos;
        // The key ends at the first "=": search for it and the line end together,
        // then for the line end alone.
        for (; end < n; ++end) {
            unsigned char c = b[end];
            if (kStops[c]) {
                if (c != '=')
                    break;
                eq = end - pos_;
                end = FindLineEnd(b, end + 1, n);
                break;
            }
        }
        line = text_.substr(pos_, end - pos_);
        pos_ = end;
        if (pos_ < n && b[pos_] == '\r')
            ++pos_;
        if (pos_ < n && b[pos_] == '\n')
            ++pos_;
        return true;
    }

private:
    std::string_view text_;
    size_t pos_;
};

// True when the line's first non-blank byte is "[": only such a line can open
// a section, and most lines are entries.
bool MayBeHeader(std::string_view line) {
    for (char c : line) {
        if (!IsBlank(c))
            return c == '[';
    }
    return false;
}

// The section name of a header line "[name]", or nothing for any other line.
std::optional<std::string_view> HeaderName(std::string_view line) {
    size_t open = 0;
    while (open < line.size() && IsBlank(line[open]))
        ++open;
    if (open == line.size() || line[open] != '[')
        return std::nullopt;
    // Header lines are short: a plain loop beats a library search here.
    for (size_t close = open + 1; close < line.size(); ++close) {
        if (line[close] == ']')
            return Trim(line.substr(open + 1, close - open - 1));
    }
    return std::nullopt;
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

std::string_view UpToZero(std::string_view bytes) {
    return bytes.substr(0, std::min(bytes.size(), bytes.find('\0')));
}

}  // namespace

// ---- merging writes into a file -------------------------------------------------

void KeyValueWrites::appendSection(size_t section, std::string& out) const {
    out.append("[");
    appendSectionName(section, out);
    out.append("]\r\n");
    appendEntries(section, out);
}

void KeyValueWrites::appendEntries(size_t section, std::string& out) const {
    const size_t entries = entryCount(section);
    for (size_t e = 0; e < entries; ++e) {
        out.append(key(section, e)).append("=");
        appendValue(section, e, out);
        out.append("\r\n");
    }
}

size_t KeyValueWrites::matchSections(size_t, size_t, std::string_view, size_t, size_t,
                                     size_t& bytes) const {
    bytes = 0;
    return 0;
}

std::string MergeWrites(std::string_view oldBytes, const KeyValueWrites& writes) {
    std::string out;
    out.reserve(UpToZero(oldBytes).size() + oldBytes.size() / 16 + writes.sizeHint(SIZE_MAX) + 64);
    MergeWrites(oldBytes, writes, out, nullptr);
    return out;
}

void MergeWrites(std::string_view oldBytes, const KeyValueWrites& writes, std::string& out,
                 const std::function<void(std::string&)>& spill) {
    // A zero byte ends the text, as in every text file of the program.
    oldBytes = UpToZero(oldBytes);
    constexpr size_t npos = KeyValueWrites::npos;
    const size_t sections = writes.sectionCount();
    // Output that has grown past this goes to `spill` where a line ends.
    constexpr size_t kSpillAt = size_t{1} << 18;
    auto maybeSpill = [&] {
        if (spill && out.size() >= kSpillAt)
            spill(out);
    };
    auto putLine = [&out](std::string_view line) { out.append(line).append("\r\n"); };
    auto putEntry = [&](size_t s, std::string_view key, size_t e) {
        out.append(key).append("=");
        writes.appendValue(s, e, out);
        out.append("\r\n");
    };

    std::vector<char> merged(sections, 0);
    std::vector<char> written;  // entries of the section being merged already written
    size_t current = npos;      // the written section whose old lines are being read
    // Blank lines of the current section not yet copied: new entries go before
    // the blank lines that close a section.
    size_t heldFrom = 0, held = 0;
    auto flushHeld = [&] {
        if (held == 0)
            return;
        LineCursor again(oldBytes, heldFrom);
        std::string_view blank;
        for (; held > 0 && again.next(blank); --held)
            putLine(blank);
        held = 0;
    };
    auto finishSection = [&] {
        if (current != npos) {
            for (size_t e = 0; e < written.size(); ++e) {
                if (!written[e])
                    putEntry(current, writes.key(current, e), e);
            }
            current = npos;
        }
        flushHeld();
    };

    // How many of the section's entries stand first in the old section, each
    // on a line of its own spelled as written, from `at`; `at` moves past them.
    auto leadingRun = [&](size_t s, size_t& at) {
        const size_t entries = writes.entryCount(s);
        const char* b = oldBytes.data();
        size_t run = 0;
        for (; run < entries; ++run) {
            const std::string_view key = writes.key(s, run);
            const size_t k = key.size();
            if (oldBytes.size() - at <= k || b[at + k] != '=')
                break;
            size_t same = 0;  // keys are short: no library call
            while (same < k && b[at + same] == key[same])
                ++same;
            if (same != k)
                break;
            at = SkipLineEnd(oldBytes, FindLineEnd(oldBytes, at + k + 1));
        }
        return run;
    };
    // While the old file goes on at `at` with the header of the section
    // written after the current one, spelled as it is written, and all of
    // that section's entries as a leading run, the section is written whole,
    // as the line by line merge below would write it; returns where the old
    // file goes on. The current section is the last one taken.
    std::string header;
    // Runs are asked for a few sections at first, and for twice as many
    // while whole runs match: finding how many sections in a row are still
    // to merge then costs little where most sections have changed.
    constexpr size_t kFirstBatch = 16, kMostBatch = 4096;
    auto fastForward = [&](size_t at) {
        const size_t first = current;
        // Old bytes that read exactly as the new ones are written, copied
        // to the output in one piece.
        size_t same = at;
        auto copySame = [&] {
            out.append(oldBytes.substr(same, at - same));
            same = at;
        };
        size_t batch = kFirstBatch;
        for (size_t next = current + 1; next < sections && !merged[next]; ++next) {
            // Most often the old sections read exactly as the new ones are
            // written (a file saved again with few changes). The writes may
            // tell so at once for a run of sections not merged yet; else the
            // bytes written show it with one comparison a section.
            size_t last = next;
            while (last < sections && last - next < batch && !merged[last])
                ++last;
            size_t match = 0;
            const size_t count = writes.matchSections(
                next, last, oldBytes, at, kSpillAt - std::min(kSpillAt, at - same), match);
            batch = count == last - next ? std::min(2 * batch, kMostBatch) : kFirstBatch;
            if (count > 0) {
                std::fill(merged.begin() + static_cast<std::ptrdiff_t>(next),
                          merged.begin() + static_cast<std::ptrdiff_t>(next + count), 1);
                current = next + count - 1;
                next = current;
                at += match;
                if (at - same >= kSpillAt) {
                    copySame();
                    maybeSpill();
                }
                continue;
            }
            copySame();
            const size_t mark = out.size();
            writes.appendSection(next, out);
            const size_t written = out.size() - mark;
            if (oldBytes.size() - at >= written &&
                std::memcmp(oldBytes.data() + at, out.data() + mark, written) == 0) {
                merged[next] = 1;
                current = next;
                at = same = at + written;
                maybeSpill();
                continue;
            }
            out.resize(mark);
            header.assign("[");
            writes.appendSectionName(next, header);
            header.push_back(']');
            const size_t k = header.size();
            if (oldBytes.size() - at <= k || oldBytes.compare(at, k, header) != 0 ||
                (oldBytes[at + k] != '\r' && oldBytes[at + k] != '\n'))
                break;
            size_t end = SkipLineEnd(oldBytes, at + k);
            if (leadingRun(next, end) != writes.entryCount(next))
                break;
            merged[next] = 1;
            current = next;
            writes.appendSection(next, out);
            maybeSpill();
            at = same = end;
        }
        copySame();
        if (current != first)
            written.assign(writes.entryCount(current), 1);
        return at;
    };

    LineCursor lines(oldBytes);
    std::string_view line;
    size_t eq;
    size_t start = lines.position();
    for (; lines.next(line, eq); start = lines.position()) {
        maybeSpill();
        std::optional<std::string_view> name;
        if (MayBeHeader(line))
            name = HeaderName(line);
        if (name) {
            finishSection();
            putLine(line);
            size_t s = writes.findSection(*name);
            if (s != npos && !merged[s]) {
                merged[s] = 1;
                current = s;
                written.assign(writes.entryCount(s), 0);
                // A file this program wrote starts each section with its
                // entries in the order they are written again: take those
                // lines as one run and write the new entries in one go.
                size_t at = lines.position();
                const size_t run = leadingRun(s, at);
                if (run == written.size()) {
                    writes.appendEntries(s, out);
                    std::fill(written.begin(), written.end(), 1);
                    // And its next sections follow in the order they are
                    // written: take each whole while it does.
                    at = fastForward(at);
                } else {
                    for (size_t e = 0; e < run; ++e) {
                        putEntry(s, writes.key(s, e), e);
                        written[e] = 1;
                    }
                }
                lines = LineCursor(oldBytes, at);
            }
            continue;
        }
        if (current == npos) {
            putLine(line);
            continue;
        }
        if (eq == LineCursor::npos && Trim(line).empty()) {
            if (held++ == 0)
                heldFrom = start;
            continue;
        }
        flushHeld();
        if (eq != LineCursor::npos) {
            std::string_view key = Trim(line.substr(0, eq));
            size_t e = writes.findEntry(current, key);
            if (e != npos && !written[e]) {
                written[e] = 1;
                putEntry(current, key, e);
                continue;
            }
        }
        putLine(line);
    }
    finishSection();

    for (size_t s = 0; s < sections; ++s) {
        if (merged[s])
            continue;
        writes.appendSection(s, out);
        maybeSpill();
    }
}

// ---- name index ----------------------------------------------------------------

// A slot holds the name's hash in its high half and the index in its low half,
// so a probe compares names only when their hashes agree.
template <class NameOf>
std::uint32_t KeyValueStore::NameIndex::find(std::string_view name, const NameOf& nameOf) const {
    if (slots_.empty())
        return kNone;
    const std::uint64_t hash = NameHash(name);
    const std::uint64_t tag = hash >> 32;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        std::uint64_t slot = slots_[i];
        if (slot == kEmpty)
            return kNone;
        auto at = static_cast<std::uint32_t>(slot);
        if ((slot >> 32) == tag && SameName(nameOf(at), name))
            return at;
    }
}

template <class NameOf>
void KeyValueStore::NameIndex::insert(std::string_view name, std::uint32_t index,
                                      const NameOf& nameOf) {
    if (2 * (count_ + 1) > slots_.size())
        reserve(2 * (count_ + 1), nameOf);
    place(NameHash(name), index);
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
        place(NameHash(nameOf(at)), at);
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

namespace {

// Calls `header`(start) for the start of each line of `text` that opens a
// section, in order, while it returns true. Only a line whose first non-blank
// byte is "[" opens a section, and most lines are entries: the search jumps
// from one "[" to the next instead of reading every line.
template <class Header>
void ForEachHeader(std::string_view text, Header&& header) {
    const char* b = text.data();
    const size_t n = text.size();
    size_t from = 0;
    while (from < n) {
        const void* hit = std::memchr(b + from, '[', n - from);
        if (!hit)
            break;
        const auto open = static_cast<size_t>(static_cast<const char*>(hit) - b);
        from = open + 1;
        size_t start = open;
        while (start > 0 && IsBlank(b[start - 1]))
            --start;
        if (start > 0 && b[start - 1] != '\r' && b[start - 1] != '\n')
            continue;  // inside a line
        // A header closes on its own line; no header starts later on it.
        size_t end = open + 1;
        while (end < n && b[end] != ']' && b[end] != '\r' && b[end] != '\n')
            ++end;
        const bool closed = end < n && b[end] == ']';
        if (closed && !header(start))
            return;
        from = closed ? FindLineEnd(text, end) : end;
    }
}

}  // namespace

KeyValueStore KeyValueStore::Parse(std::string bytes) {
    KeyValueStore store;
    bytes.resize(std::min<size_t>(UpToZero(bytes).size(), kMaxFileBytes));
    store.bytes_ = std::move(bytes);
    const std::string_view text = store.bytes_;
    // Counted first, so the list takes exactly its size.
    size_t count = 0;
    ForEachHeader(text, [&count](size_t) { return ++count; });
    store.sectionStarts_.reserve(count);
    ForEachHeader(text, [&store](size_t start) {
        store.sectionStarts_.push_back(static_cast<std::uint32_t>(start));
        return true;
    });
    return store;
}

std::optional<std::string_view> KeyValueStore::PeekRawTrimmed(std::string_view bytes,
                                                              std::string_view section,
                                                              std::string_view key) {
    bytes = UpToZero(bytes);
    constexpr size_t npos = std::string_view::npos;
    size_t body = npos, end = bytes.size();
    ForEachHeader(bytes, [&](size_t start) {
        if (body != npos) {
            end = start;
            return false;
        }
        const size_t open = bytes.find('[', start);
        const size_t close = bytes.find(']', open + 1);
        if (SameName(Trim(bytes.substr(open + 1, close - open - 1)), section))
            body = SkipLineEnd(bytes, FindLineEnd(bytes, close));
        return true;
    });
    if (body == npos)
        return std::nullopt;
    LineCursor lines(bytes.substr(0, end), body);
    std::string_view line;
    size_t eq;
    while (lines.next(line, eq)) {
        if (eq != LineCursor::npos && SameName(Trim(line.substr(0, eq)), key))
            return Trim(line.substr(eq + 1));
    }
    return std::nullopt;
}

std::string_view KeyValueStore::headerName(size_t start) const {
    const std::string_view text = bytes_;
    const size_t open = text.find('[', start);
    const size_t close = text.find(']', open + 1);
    return Trim(text.substr(open + 1, close - open - 1));
}

std::string_view KeyValueStore::FileSectionName(size_t i) const {
    return headerName(sectionStarts_[i]);
}

size_t KeyValueStore::sectionBody(size_t i) const {
    const std::string_view text = bytes_;
    const size_t close = text.find(']', sectionStarts_[i]);
    return SkipLineEnd(text, FindLineEnd(text, close));
}

namespace {

[[noreturn]] void ThrowTooLarge(const std::string& path, std::uintmax_t size) {
    throw FileError("The file \"" + path + "\" is too large to be a record file (" +
                    std::to_string(size) + " bytes; at most " +
                    std::to_string(KeyValueStore::kMaxFileBytes) + ")");
}

}  // namespace

std::string KeyValueStore::ReadFileBytes(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return {};
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return {};
    if (size > kMaxFileBytes)
        ThrowTooLarge(path, size);
    std::string bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const FileError&) {
        return {};
    }
    // The file may have grown since it was measured.
    if (bytes.size() > kMaxFileBytes)
        bytes.resize(kMaxFileBytes);
    return bytes;
}

std::string KeyValueStore::ReadBytesToKeep(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return {};
    if (ec)
        throw FileError("Cannot open file \"" + path + "\". " + ec.message());
    if (status.type() != std::filesystem::file_type::regular)
        throw FileError("Cannot open file \"" + path + "\". Not a regular file");
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxFileBytes)
        ThrowTooLarge(path, size);
    std::string bytes = ReadWholeFile(path);
    if (bytes.size() > kMaxFileBytes)
        ThrowTooLarge(path, bytes.size());
    return bytes;
}

KeyValueStore KeyValueStore::Load(const std::string& path) {
    return Parse(ReadFileBytes(path));
}

void KeyValueStore::buildFileIndex() const {
    auto nameOf = [this](std::uint32_t at) { return FileSectionName(at); };
    fileIndex_.reserve(sectionStarts_.size(), nameOf);
    for (size_t i = 0; i < sectionStarts_.size(); ++i) {
        std::string_view name = FileSectionName(i);
        if (fileIndex_.find(name, nameOf) == NameIndex::kNone)
            fileIndex_.insert(name, static_cast<std::uint32_t>(i), nameOf);
    }
    fileIndexed_ = true;
}

std::uint32_t KeyValueStore::fileSection(std::string_view name) const {
    if (!fileIndexed_)
        buildFileIndex();
    return fileIndex_.find(name, [this](std::uint32_t at) { return FileSectionName(at); });
}

std::uint32_t KeyValueStore::pendingSection(std::string_view name) const {
    return pendingIndex_.find(
        name, [this](std::uint32_t at) -> std::string_view { return pendingSections_[at].name; });
}

KeyValueStore::SectionHandle KeyValueStore::FindSection(std::string_view section) const {
    return SectionHandle{pendingSection(section), fileSection(section)};
}

bool KeyValueStore::HasSection(std::string_view section) const {
    return static_cast<bool>(FindSection(section));
}

void KeyValueStore::ReadRawTrimmed(const SectionHandle& section,
                                   std::span<const std::string_view> keys,
                                   std::span<std::optional<std::string_view>> values) const {
    size_t missing = keys.size();
    for (auto& v : values)
        v.reset();
    if (section.pending != NameIndex::kNone) {
        for (std::uint32_t e = pendingSections_[section.pending].first; e != NameIndex::kNone;
             e = pendingEntries_[e].next) {
            for (size_t k = 0; k < keys.size(); ++k) {
                if (!values[k] && SameName(pendingEntries_[e].key, keys[k])) {
                    values[k] = Trim(pendingEntries_[e].value);
                    --missing;
                }
            }
        }
    }
    if (missing == 0 || section.file == NameIndex::kNone)
        return;
    const size_t bodyStart = sectionBody(section.file);
    const std::string_view body =
        std::string_view(bytes_).substr(bodyStart, sectionEnd(section.file) - bodyStart);
    LineCursor lines(body);
    std::string_view line;
    size_t eq;
    // A file this program wrote starts each section with its keys in the
    // order they are asked for, spelled alike: those lines need no search.
    // Each is the first line of its key, so its value is the one that counts.
    if (missing == keys.size()) {
        size_t k = 0;
        for (; k < keys.size(); ++k) {
            LineCursor ahead = lines;
            if (!ahead.next(line, eq) || eq != keys[k].size() || line.substr(0, eq) != keys[k])
                break;
            values[k] = Trim(line.substr(eq + 1));
            lines = ahead;
        }
        missing -= k;
    }
    while (missing > 0 && lines.next(line, eq)) {
        if (eq == LineCursor::npos)
            continue;
        std::string_view key = Trim(line.substr(0, eq));
        for (size_t k = 0; k < keys.size(); ++k) {
            if (!values[k] && SameName(key, keys[k])) {
                values[k] = Trim(line.substr(eq + 1));
                --missing;
            }
        }
    }
}

std::optional<std::string_view> KeyValueStore::ReadRawTrimmed(const SectionHandle& section,
                                                              std::string_view key) const {
    std::optional<std::string_view> value;
    ReadRawTrimmed(section, std::span(&key, 1), std::span(&value, 1));
    return value;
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
    std::string name = ToGbk(section);
    std::uint32_t p = lastWritten_;
    if (p == NameIndex::kNone || !SameName(pendingSections_[p].name, name))
        p = pendingSection(name);
    if (p == NameIndex::kNone) {
        p = static_cast<std::uint32_t>(pendingSections_.size());
        PendingSection s;
        s.name = std::move(name);
        pendingSections_.push_back(std::move(s));
        pendingIndex_.insert(
            pendingSections_.back().name, p,
            [this](std::uint32_t at) -> std::string_view { return pendingSections_[at].name; });
    }
    lastWritten_ = p;
    PendingSection& s = pendingSections_[p];
    std::string gbkKey = ToGbk(key);
    for (std::uint32_t e = s.first; e != NameIndex::kNone; e = pendingEntries_[e].next) {
        if (SameName(pendingEntries_[e].key, gbkKey)) {
            pendingEntries_[e].value = ToGbk(value);
            return;
        }
    }
    auto e = static_cast<std::uint32_t>(pendingEntries_.size());
    pendingEntries_.push_back({std::move(gbkKey), ToGbk(value), NameIndex::kNone});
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
        [this](std::uint32_t at) -> std::string_view { return pendingSections_[at].name; });
    pendingSections_.reserve(pendingSections_.size() + sections);
    pendingEntries_.reserve(pendingEntries_.size() + entries);
}

void KeyValueStore::WriteInteger(std::string_view section, std::string_view key, Whole value) {
    WriteString(section, key, WholeToText(value));
}

// The store's own writes, section by section, for MergeWrites.
class KeyValueStore::PendingWrites : public KeyValueWrites {
public:
    explicit PendingWrites(const KeyValueStore& store) : store_(store) {
        entries_.resize(store.pendingSections_.size());
        for (size_t s = 0; s < entries_.size(); ++s) {
            for (std::uint32_t e = store.pendingSections_[s].first; e != NameIndex::kNone;
                 e = store.pendingEntries_[e].next) {
                entries_[s].push_back(e);
            }
        }
    }
    size_t sectionCount() const override { return entries_.size(); }
    size_t findSection(std::string_view name) const override {
        std::uint32_t p = store_.pendingSection(name);
        return p == NameIndex::kNone ? npos : p;
    }
    void appendSectionName(size_t s, std::string& out) const override {
        out.append(store_.pendingSections_[s].name);
    }
    size_t entryCount(size_t s) const override { return entries_[s].size(); }
    std::string_view key(size_t s, size_t e) const override { return entry(s, e).key; }
    size_t findEntry(size_t s, std::string_view key) const override {
        for (size_t e = 0; e < entries_[s].size(); ++e) {
            if (SameName(entry(s, e).key, key))
                return e;
        }
        return npos;
    }
    void appendValue(size_t s, size_t e, std::string& out) const override {
        out.append(entry(s, e).value);
    }
    size_t sizeHint(size_t) const override {
        size_t n = 0;
        for (const PendingEntry& e : store_.pendingEntries_)
            n += e.key.size() + e.value.size() + 3;
        for (const PendingSection& s : store_.pendingSections_)
            n += s.name.size() + 4;
        return n;
    }

private:
    const PendingEntry& entry(size_t s, size_t e) const {
        return store_.pendingEntries_[entries_[s][e]];
    }
    const KeyValueStore& store_;
    std::vector<std::vector<std::uint32_t>> entries_;
};

std::string KeyValueStore::ToBytes() const {
    return MergeWrites(bytes_, PendingWrites(*this));
}

void KeyValueStore::Save(const std::string& path) const {
    WriteWholeFile(path, ToBytes());
}

}  // namespace radexo

/*
 * Loads a key-value file into memory and answers lookups of values by section and key, comparing
 * names without regard to letter case. Parse keeps the bytes up to the first zero byte, capped at
 * kMaxFileBytes, and records where each section header line starts. On first use an
 * open-addressing hash index is built over those starts, holding only the first section of each
 * name. Reads scan one section's lines with LineCursor and return trimmed views into the stored
 * bytes, so the views are valid only while the store lives. PeekRawTrimmed finds one value in raw
 * bytes without building a store.
 */
#include "core/key_value_store.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/byte_text.h"
#include "core/key_value_lines.h"
#include "core/text_file.h"

namespace radexo {

namespace {

using bytes::FindLineEnd;
using bytes::IsAscii;
using bytes::IsBlank;
using bytes::SkipLineEnd;
using bytes::Trim;
using key_value::LineCursor;
using key_value::UpToZero;

// Only ASCII letters change; GBK bytes and everything else pass through unchanged.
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

// Values are ASCII far more often than not; skip the conversion for those.
std::string ToUtf8(std::string_view gbk) {
    // Only text that IsAscii rejects goes through GbkToUtf8; ASCII text is copied as it is.
    return IsAscii(gbk) ? std::string(gbk) : GbkToUtf8(gbk);
}

std::string_view Unquote(std::string_view v) {
    // The quotes are removed only when both ends hold the same quote character: "\"ab\"" gives ab,
    // "\"\"" gives an empty view, and "'a\"" or a lone "\"" stays as it was.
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
std::uint32_t KeyValueStore::NameIndex::find(std::string_view name, const NameOf& nameOf) const {
    // No slots means nothing was ever reserved; without this check the mask below would be
    // computed from a size of zero.
    if (slots_.empty())
        return kNone;
    const std::uint64_t hash = NameHash(name);
    const std::uint64_t tag = hash >> 32;
    const size_t mask = slots_.size() - 1;
    // The slot count is always a power of two (reserve doubles it from 16), so the mask picks the
    // low bits of the hash. insert keeps the table at most half full, so an empty slot always ends
    // the probe.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        std::uint64_t slot = slots_[i];
        if (slot == kEmpty)
            return kNone;
        auto at = static_cast<std::uint32_t>(slot);
        // The full names are compared only when the stored high half matches this name's high
        // half.
        if ((slot >> 32) == tag && SameName(nameOf(at), name))
            return at;
    }
}

template <class NameOf>
void KeyValueStore::NameIndex::insert(std::string_view name, std::uint32_t index,
                                      const NameOf& nameOf) {
    // Keeps the table at most half full. Example: with 8 names in 16 slots, the 9th insert needs
    // 18 > 16 and calls reserve(18), which makes 64 slots, the first power of two of at least 36.
    if (2 * (count_ + 1) > slots_.size())
        reserve(2 * (count_ + 1), nameOf);
    place(NameHash(name), index);
}

// Linear probing to the first empty slot. Duplicates are not checked here; buildFileIndex calls
// find before each insert.
void KeyValueStore::NameIndex::place(std::uint64_t hash, std::uint32_t index) {
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i] != kEmpty)
        i = (i + 1) & mask;
    // Keeps the hash's high 32 bits and puts the index in the low half, so the index must fit in
    // 32 bits.
    slots_[i] = (hash >> 32 << 32) | index;
    ++count_;
}

template <class NameOf>
void KeyValueStore::NameIndex::reserve(size_t names, const NameOf& nameOf) {
    // The new size is the smallest power of two that is at least 16 and at least twice `names`.
    // The table never shrinks. Each slot keeps only the high half of its hash, which is not enough
    // to place it again, so the full hash is recomputed from the name through nameOf.
    size_t size = 16;
    while (size < 2 * names)
        size *= 2;
    if (size <= slots_.size())
        return;
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(size, kEmpty);
    // Reset because place counts each name again as it is moved.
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
    // Shortens GBK text to at most `limit` bytes without splitting a character. A byte 0x81–0xFE
    // starts a two-byte character, or a four-byte one when an ASCII digit follows. Example with
    // limit 3: "ab" followed by a two-byte character stops at i=2, since 2+2 > 3, and gives "ab".
    // A lead byte that is the last byte counts as one byte.
    if (gbk.size() <= limit)
        return gbk;
    size_t i = 0;
    while (i < gbk.size()) {
        auto b = static_cast<unsigned char>(gbk[i]);
        size_t len = 1;
        if (b >= 0x81 && b <= 0xFE && i + 1 < gbk.size()) {
            auto next = static_cast<unsigned char>(gbk[i + 1]);
            // A four-byte form is taken only when all four bytes are present; otherwise the
            // character counts as two bytes.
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
        // Steps back over blanks. The "[" opens a section only if that leaves the cursor at the
        // start of the text or just after a CR or LF.
        while (start > 0 && IsBlank(b[start - 1]))
            --start;
        if (start > 0 && b[start - 1] != '\r' && b[start - 1] != '\n')
            continue;  // inside a line
        // A header closes on its own line; no header starts later on it.
        size_t end = open + 1;
        // A "[" line with no "]" before its line end is not reported, and the search goes on from
        // that line end.
        while (end < n && b[end] != ']' && b[end] != '\r' && b[end] != '\n')
            ++end;
        const bool closed = end < n && b[end] == ']';
        if (closed && !header(start))
            return;
        // Skipping to the end of a closed header's line keeps a later "[" on the same line from
        // being taken as a header.
        from = closed ? FindLineEnd(text, end) : end;
    }
}

}  // namespace

// The text is cut at the first zero byte and then at kMaxFileBytes. The header scan runs twice so
// that sectionStarts_ is allocated once at its exact size.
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

namespace {

// PeekRawTrimmed on text without a zero byte; `read` gets how far the text
// was looked at: to the end of the header line after the section, or to the end.
std::optional<std::string_view> PeekInText(std::string_view text, std::string_view section,
                                           std::string_view key, size_t& read) {
    constexpr size_t npos = std::string_view::npos;
    // `body` stays npos until a section of the wanted name is found. The next header after it sets
    // `end` and `read` and stops the scan, so the first section of that name is the one used. When
    // that section is the last one, both stay at the text's size.
    size_t body = npos, end = text.size();
    read = text.size();
    ForEachHeader(text, [&](size_t start) {
        const size_t open = text.find('[', start);
        const size_t close = text.find(']', open + 1);
        if (body != npos) {
            end = start;
            read = close + 1;
            return false;
        }
        if (SameName(Trim(text.substr(open + 1, close - open - 1)), section))
            body = SkipLineEnd(text, FindLineEnd(text, close));
        return true;
    });
    if (body == npos)
        return std::nullopt;
    // Searches only that section's lines; the first line whose trimmed key matches gives the
    // value.
    LineCursor lines(text.substr(0, end), body);
    std::string_view line;
    size_t eq;
    while (lines.next(line, eq)) {
        if (eq != LineCursor::npos && SameName(Trim(line.substr(0, eq)), key))
            return Trim(line.substr(eq + 1));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string_view> KeyValueStore::PeekRawTrimmed(std::string_view bytes,
                                                              std::string_view section,
                                                              std::string_view key) {
    // A zero byte ends the text. Only the part looked at is searched for
    // one, so that a section near the start of a large file is found without
    // reading the file to its end.
    size_t read = 0;
    // The first search ignores zero bytes. If a zero lies within the part it read, the text really
    // ends there and the search runs again on the bytes before the zero. Example: when the key
    // comes after a zero byte inside its section, the first pass finds it, but the second pass
    // does not, and nothing is returned.
    const std::optional<std::string_view> value = PeekInText(bytes, section, key, read);
    const size_t zero = bytes.substr(0, read).find('\0');
    if (zero == std::string_view::npos)
        return value;
    return PeekInText(bytes.substr(0, zero), section, key, read);
}

std::string_view KeyValueStore::headerName(size_t start) const {
    const std::string_view text = bytes_;
    // `start` comes from ForEachHeader, so a "[" and a closing "]" exist on that line.
    const size_t open = text.find('[', start);
    const size_t close = text.find(']', open + 1);
    return Trim(text.substr(open + 1, close - open - 1));
}

std::string_view KeyValueStore::FileSectionName(size_t i) const {
    return headerName(sectionStarts_[i]);
}

size_t KeyValueStore::sectionBody(size_t i) const {
    const std::string_view text = bytes_;
    // The first "]" after the start is the one that closed the header, because ForEachHeader
    // stopped at it.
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

// A missing, non-regular or unreadable file gives empty bytes and so an empty store. Only a file
// measured larger than kMaxFileBytes throws.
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

// Unlike ReadFileBytes, every failure here throws; only a missing file gives empty bytes. The type
// is tested before `ec`, so a missing file is not treated as a failure.
FileBytes KeyValueStore::ReadBytesToKeep(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return {};
    if (ec)
        ThrowCannotOpen(path, ec.message());
    if (status.type() != std::filesystem::file_type::regular)
        ThrowCannotOpen(path, "Not a regular file");
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // When the size cannot be read, the size is checked again after the bytes are read.
    if (!ec && size > kMaxFileBytes)
        ThrowTooLarge(path, size);
    FileBytes bytes = ReadWholeFileBytes(path);
    if (bytes.size() > kMaxFileBytes)
        ThrowTooLarge(path, bytes.size());
    return bytes;
}

KeyValueStore KeyValueStore::Load(const std::string& path) {
    return Parse(ReadFileBytes(path));
}

// Only the first section of each name is indexed. The build happens on the first lookup, and
// fileIndexed_ is set once every section is in.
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

KeyValueStore::SectionHandle KeyValueStore::FindSection(std::string_view section) const {
    return SectionHandle{fileSection(section)};
}

bool KeyValueStore::HasSection(std::string_view section) const {
    return static_cast<bool>(FindSection(section));
}

void KeyValueStore::ReadRawTrimmed(const SectionHandle& section,
                                   std::span<const std::string_view> keys,
                                   std::span<std::optional<std::string_view>> values) const {
    // `missing` counts the keys that have no value yet; every value starts out empty.
    size_t missing = keys.size();
    for (auto& v : values)
        v.reset();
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
    for (size_t k = 0; k < keys.size(); ++k, --missing) {
        // Reads through a copy so that a line that does not match stays in place for the general
        // search below. The key is compared exactly as written, so a line with a blank before "="
        // goes to the general search. Example: keys {a, b} with lines "a=1" and "b= 2" give "1"
        // and "2" here.
        LineCursor ahead = lines;
        if (!ahead.next(line, eq) || eq != keys[k].size() || line.substr(0, eq) != keys[k])
            break;
        values[k] = Trim(line.substr(eq + 1));
        lines = ahead;
    }
    while (missing > 0 && lines.next(line, eq)) {
        if (eq == LineCursor::npos)
            continue;
        std::string_view key = Trim(line.substr(0, eq));
        for (size_t k = 0; k < keys.size(); ++k) {
            // Each line fills every key still unset that matches it, so the first line of a key
            // wins, and a key asked for twice gets the same value in both places.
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

// Quotes are removed first, then the text is cut to kMaxValueBytes GBK bytes before conversion, so
// the limit counts GBK bytes, not UTF-8 bytes.
std::string KeyValueStore::ValueText(std::string_view rawTrimmed) {
    return ToUtf8(CutGbk(Unquote(rawTrimmed), kMaxValueBytes));
}

std::optional<std::string> KeyValueStore::ReadTrimmed(std::string_view section,
                                                      std::string_view key) const {
    // Unlike ReadString, quotes are kept and no length cap is applied.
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
    // The value passes through ValueText, so quotes are removed before parsing. A missing key, or
    // text that TextToWhole rejects with NumberError, gives the fallback.
    std::optional<std::string> value = ReadString(section, key);
    if (!value)
        return fallback;
    try {
        return TextToWhole(*value);
    } catch (const NumberError&) {
        return fallback;
    }
}

}  // namespace radexo

// KeyValueStore: the sectioned key-value text files behind record files.
//
// A file is GBK text: "[name]" lines open sections, "key=value" lines are
// entries, the first "=" separating key from value. The store keeps the file
// as one buffer of raw bytes and notes where each section lies; a read looks
// at the lines of one section only.
//
// Reading: section and key names ignore ASCII letter case; a value is trimmed
// of blanks, loses one matching pair of enclosing double or single quotation
// marks, and is cut to its first 2047 bytes (at a character boundary); the
// first occurrence of a key in a section counts, and so does the first of two
// sections of the same name; a missing key, section or file reads as missing,
// and integers go through TextToWhole, a value it rejects reading as missing.
//
// Writing: a save merges its writes into the old bytes (key_value_merge.h),
// changing only the entries written and leaving every other line byte for
// byte as it was (line ends become CR LF), and replaces the file once through
// the safe whole-file write, so a failed save leaves the old file whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_reading.h"
#include "core/number_text.h"

namespace radexo {

class KeyValueStore {
public:
    static constexpr size_t kMaxValueBytes = 2047;
    // Files larger than this are not read: no record file of a table the
    // program can hold comes near it.
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{256} << 20;

    KeyValueStore() = default;

    // The store of a file's raw bytes; of more than kMaxFileBytes only the
    // first kMaxFileBytes are read, as Load reads a file that grew.
    static KeyValueStore Parse(std::string bytes);
    // The store of a file. A missing or unreadable file gives an empty store;
    // a file larger than kMaxFileBytes is refused with FileError.
    static KeyValueStore Load(const std::string& path);
    // What ReadRawTrimmed(section, key) gives for the store of `bytes`, read
    // without making the store: only the lines up to the end of that section
    // are looked at.
    static std::optional<std::string_view> PeekRawTrimmed(std::string_view bytes,
                                                          std::string_view section,
                                                          std::string_view key);
    // The raw bytes Load reads, under the same rules.
    static std::string ReadFileBytes(const std::string& path);
    // The raw bytes of a file a save is about to write into, which keeps its
    // other lines: a missing file (or the missing file a link names) is
    // empty, but one that exists and cannot be read whole (no permission, a
    // folder, a pipe or a device, too large) throws FileError, since saving
    // as if it were empty would lose those lines.
    static FileBytes ReadBytesToKeep(const std::string& path);

    // Values in UTF-8, read as described above.
    std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    Whole ReadInteger(std::string_view section, std::string_view key, Whole fallback) const;
    // The value trimmed of blanks only: not unquoted, not cut.
    std::optional<std::string> ReadTrimmed(std::string_view section, std::string_view key) const;
    // The same as the file's raw bytes, valid while the store lives.
    std::optional<std::string_view> ReadRawTrimmed(std::string_view section,
                                                   std::string_view key) const;

    bool HasSection(std::string_view section) const;

    // A section looked up once for several reads.
    struct SectionHandle {
        std::uint32_t file = 0xFFFFFFFFu;
        explicit operator bool() const { return file != 0xFFFFFFFFu; }
    };
    SectionHandle FindSection(std::string_view section) const;
    // The raw GBK value trimmed of blanks, valid while the store lives.
    std::optional<std::string_view> ReadRawTrimmed(const SectionHandle& section,
                                                   std::string_view key) const;
    // Several distinct keys of a section in one pass over its lines: values[i]
    // gets what ReadRawTrimmed(section, keys[i]) gives. Spans of equal size.
    void ReadRawTrimmed(const SectionHandle& section, std::span<const std::string_view> keys,
                        std::span<std::optional<std::string_view>> values) const;
    // What ReadString gives for a raw trimmed value: unquoted, cut, in UTF-8.
    static std::string ValueText(std::string_view rawTrimmed);

    // The sections of the file as read, in file order, duplicates included
    // (only the first of a name is ever read). For readers that walk the
    // file once instead of looking sections up by name.
    size_t FileSectionCount() const { return sectionStarts_.size(); }
    std::string_view FileSectionName(size_t i) const;
    SectionHandle FileSection(size_t i) const {
        return SectionHandle{static_cast<std::uint32_t>(i)};
    }

private:
    // Open addressing from names (ignoring letter case) to indexes; names live elsewhere.
    class NameIndex {
    public:
        static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
        template <class NameOf>
        std::uint32_t find(std::string_view name, const NameOf& nameOf) const;
        template <class NameOf>
        void insert(std::string_view name, std::uint32_t index, const NameOf& nameOf);
        template <class NameOf>
        void reserve(size_t names, const NameOf& nameOf);

    private:
        static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
        void place(std::uint64_t hash, std::uint32_t index);
        std::vector<std::uint64_t> slots_;
        size_t count_ = 0;
    };

    void buildFileIndex() const;
    std::uint32_t fileSection(std::string_view name) const;

    // Where the section of a header line starting at `start` begins: its name
    // and its body, the first byte after the header line.
    std::string_view headerName(size_t start) const;
    size_t sectionBody(size_t i) const;
    size_t sectionEnd(size_t i) const {
        return i + 1 < sectionStarts_.size() ? sectionStarts_[i + 1] : bytes_.size();
    }

    std::string bytes_;  // the file as read, up to its first zero byte
    // Where each header line starts, in file order; the rest of a section's
    // place is read from the bytes when asked. Four bytes a section keep a
    // file of nothing but short header lines within a small multiple of its
    // size.
    std::vector<std::uint32_t> sectionStarts_;
    mutable NameIndex fileIndex_;  // first section of each name, built on first lookup
    mutable bool fileIndexed_ = false;
};

// Cuts GBK text to at most `limit` bytes without splitting a character.
std::string_view CutGbk(std::string_view gbk, size_t limit);

// Names compare ignoring ASCII letter case.
inline bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x != y && ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z'))
            return false;
    }
    return true;
}

}  // namespace radexo

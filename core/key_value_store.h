// KeyValueStore: the sectioned key-value text files behind record files.
//
// A file is GBK text: "[name]" lines open sections, "key=value" lines are
// entries, the first "=" separating key from value. The store keeps the file's
// lines as raw bytes, so a save changes only the entries written and leaves
// every other line byte for byte as it was (line ends become CR LF).
//
// Reading: section and key names ignore ASCII letter case; a value is trimmed
// of blanks, loses one matching pair of enclosing double or single quotation
// marks, and is cut to its first 2047 bytes (at a character boundary); the
// first occurrence of a key in a section counts, and so does the first of two
// sections of the same name; a missing key, section or file reads as missing,
// and integers go through TextToWhole, a value it rejects reading as missing.
//
// Writing: an existing entry gets its new value where it stands, a new key goes
// to the end of its section (before the blank lines that close it), a new
// section to the end of the file; values go out unchanged. Writes collect in
// memory and Save writes the whole file once through the safe whole-file write,
// so a failed save leaves the old file whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_text.h"

namespace radexo {

class KeyValueStore {
public:
    static constexpr size_t kMaxValueBytes = 2047;
    // Files larger than this are not read: no record file of a table the
    // program can hold comes near it.
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{256} << 20;

    KeyValueStore() = default;

    // The store of a file's raw bytes.
    static KeyValueStore Parse(std::string_view bytes);
    // The store of a file. A missing or unreadable file gives an empty store;
    // a file larger than kMaxFileBytes is refused with FileError.
    static KeyValueStore Load(const std::string& path);

    // Values in UTF-8, read as described above.
    std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    Whole ReadInteger(std::string_view section, std::string_view key, Whole fallback) const;
    // The value trimmed of blanks only: not unquoted, not cut.
    std::optional<std::string> ReadTrimmed(std::string_view section, std::string_view key) const;
    // The same as the file's raw bytes, valid until the store changes.
    std::optional<std::string_view> ReadRawTrimmed(std::string_view section,
                                                   std::string_view key) const;

    bool HasSection(std::string_view section) const;

    // A section looked up once for several reads.
    struct SectionHandle {
        std::uint32_t pending = 0xFFFFFFFFu;
        std::uint32_t file = 0xFFFFFFFFu;
        explicit operator bool() const { return pending != 0xFFFFFFFFu || file != 0xFFFFFFFFu; }
    };
    SectionHandle FindSection(std::string_view section) const;
    // The raw GBK value trimmed of blanks, valid until the store changes.
    std::optional<std::string_view> ReadRawTrimmed(const SectionHandle& section,
                                                   std::string_view key) const;
    // What ReadString gives for a raw trimmed value: unquoted, cut, in UTF-8.
    static std::string ValueText(std::string_view rawTrimmed);

    // Room for the writes to come, so that a large save grows nothing twice.
    void Reserve(size_t sections, size_t entries);

    // The value goes out unchanged (converted to GBK); it may not hold a line
    // break, and names may not hold line breaks, "=" (keys) or "]" (sections):
    // std::invalid_argument.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, Whole value);

    // The file's bytes: GBK, every line ended by CR LF.
    std::string ToBytes() const;
    // Replaces the file by ToBytes() through the safe whole-file write.
    void Save(const std::string& path) const;

private:
    // Open addressing from lower-case names to indexes; names live elsewhere.
    class NameIndex {
    public:
        static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
        template <class NameOf>
        std::uint32_t find(std::string_view lower, const NameOf& nameOf) const;
        template <class NameOf>
        void insert(std::string_view lower, std::uint32_t index, const NameOf& nameOf);
        template <class NameOf>
        void reserve(size_t names, const NameOf& nameOf);

    private:
        static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
        void place(std::uint64_t hash, std::uint32_t index);
        std::vector<std::uint64_t> slots_;
        size_t count_ = 0;
    };

    struct Span {
        size_t offset = 0;
        size_t length = 0;
    };
    struct FileSection {
        size_t header = 0;      // line of "[name]"
        size_t contentEnd = 0;  // entries lie in (header, contentEnd); blank lines follow
        size_t end = 0;         // one past the section's last line
        std::string lower;      // lower-case name
    };
    struct PendingEntry {
        std::string key;    // GBK
        std::string value;  // GBK
        std::uint32_t next = NameIndex::kNone;
    };
    struct PendingSection {
        std::string name;  // GBK, as first written
        std::string lower;
        std::uint32_t first = NameIndex::kNone;
        std::uint32_t last = NameIndex::kNone;
    };

    std::string_view line(size_t i) const {
        return std::string_view(bytes_).substr(lines_[i].offset, lines_[i].length);
    }
    void buildFileIndex() const;
    std::uint32_t fileSection(std::string_view lower) const;
    std::uint32_t pendingSection(std::string_view lower) const;
    std::optional<std::string_view> findValue(const SectionHandle& section,
                                              std::string_view key) const;

    std::string bytes_;  // the file as read
    std::vector<Span> lines_;
    size_t preambleEnd_ = 0;  // lines before the first section
    std::vector<FileSection> fileSections_;
    mutable NameIndex fileIndex_;  // first section of each name, built on first read
    mutable bool fileIndexed_ = false;
    std::vector<PendingSection> pendingSections_;
    std::vector<PendingEntry> pendingEntries_;
    NameIndex pendingIndex_;
    std::uint32_t lastWritten_ = NameIndex::kNone;  // the section most writes go to next
};

// Cuts GBK text to at most `limit` bytes without splitting a character.
std::string_view CutGbk(std::string_view gbk, size_t limit);

}  // namespace radexo

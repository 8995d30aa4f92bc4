// Writing into a key-value file (key_value_store.h) while keeping what else
// it holds.
//
// An existing entry gets its new value where it stands, a new key goes to the
// end of its section (before the blank lines that close it), a new section to
// the end of the file; values go out unchanged, every other line byte for
// byte as it was, and every line ends in CR LF. MergeWrites does all of a
// save's writes in one pass over the old file; the writes come from a
// KeyValueWrites that produces them as they are asked for (record_save.cpp
// writes a whole table that way without holding its entries, and hands the
// merged content to the safe writer piece by piece as it is made).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace radexo {

// The entries one save writes, section by section in the order they are
// written, each section's entries in their order. Section and key names are
// ASCII; values are appended in GBK and hold no line break.
class KeyValueWrites {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);
    virtual ~KeyValueWrites() = default;

    virtual size_t sectionCount() const = 0;
    // The section whose name equals `name` ignoring letter case, or npos.
    virtual size_t findSection(std::string_view name) const = 0;
    virtual void appendSectionName(size_t section, std::string& out) const = 0;
    virtual size_t entryCount(size_t section) const = 0;
    virtual std::string_view key(size_t section, size_t entry) const = 0;
    // The entry of the section whose key equals `key` ignoring letter case, or npos.
    virtual size_t findEntry(size_t section, std::string_view key) const = 0;
    virtual void appendValue(size_t section, size_t entry, std::string& out) const = 0;
    // Appends all the entries of a section, each "key=value" and CR LF, in
    // order; appendSection puts its header line "[name]" before them. Writes
    // that know their sections' shape may do these faster.
    virtual void appendEntries(size_t section, std::string& out) const;
    virtual void appendSection(size_t section, std::string& out) const;
    // Roughly how many bytes the entries take when written, for reserving;
    // it may stop counting once past `enough`.
    virtual size_t sizeHint(size_t enough) const {
        (void)enough;
        return 0;
    }
    // How many sections in a row, from `first` and before `last`, the bytes
    // of `old` from `at` begin with, each exactly as appendSection would
    // append it; `bytes` gets their length. It may stop at any section, and
    // stops at the one that takes the length past `enough`. Writes that can
    // tell without writing say so here; the others find none, and the merge
    // compares what it writes.
    virtual size_t matchSections(size_t first, size_t last, std::string_view old, size_t at,
                                 size_t enough, size_t& bytes) const;
};

// Appends to `out` the new content of a file whose text was `oldText` once
// `writes` are made. A zero byte ends the text of every file the program
// reads: `oldText` is the file's bytes up to the first one (UpToZero in
// key_value_lines.h), which the caller may know without searching them all.
// Reads the old text once, line by line; a written entry replaces the first
// entry of its key in the first section of its name. `out` is handed to
// `spill` (when given) whenever it has grown by a good piece; spill empties
// it, or throws to stop the merge. What is left when the merge returns is the
// end of the content.
void MergeWrites(std::string_view oldText, const KeyValueWrites& writes, std::string& out,
                 const std::function<void(std::string&)>& spill);

}  // namespace radexo

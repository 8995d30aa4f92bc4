// Writes of single entries into a key-value file, for tests: the plain
// counterpart of the record writer, which produces a whole table's writes
// itself. Each write is kept until the content is made, then all go through
// the same merge into the old bytes (core/key_value_merge.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/key_value_store.h"
#include "core/number_text.h"

namespace radexo::testing {

class KeyValueWriter {
public:
    // Writes into an empty file.
    KeyValueWriter() = default;
    // Writes into a file of these raw bytes, read as KeyValueStore::Parse reads them.
    explicit KeyValueWriter(std::string bytes);
    // Writes into the file at `path`, read as KeyValueStore::Load reads it.
    static KeyValueWriter Load(const std::string& path);

    // The value goes out unchanged (converted to GBK); it may not hold a line
    // break, and names may not hold line breaks, "=" (keys) or "]" (sections):
    // std::invalid_argument. A section or key written before, ignoring letter
    // case, is written again in its place.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, Whole value);

    // A value as the store reads it, the value written where there is one.
    std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;

    // The file's bytes: GBK, every line ended by CR LF.
    std::string ToBytes() const;
    // Replaces the file by ToBytes() through the safe whole-file write.
    void Save(const std::string& path) const;

private:
    class Writes;
    struct Section {
        std::string name;                                          // GBK, as first written
        std::vector<std::pair<std::string, std::string>> entries;  // GBK keys and values
    };
    const Section* section(std::string_view name) const;

    std::string text_;  // the old file, as far as the store reads it
    KeyValueStore store_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> index_;  // lower-case name to section
};

}  // namespace radexo::testing

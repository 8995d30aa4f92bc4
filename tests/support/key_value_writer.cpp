/*
 * Keeps single-entry writes in memory, grouped by section in first-written order and converted to
 * GBK, with index_ mapping each lower-cased section name to its place in sections_. Nothing
 * touches the old bytes until ToBytes, where the nested Writes class shows the buffered sections
 * to MergeWrites through the KeyValueWrites interface, and the merge combines them with text_.
 * ReadString looks at the buffered writes first and falls back to the store parsed from the old
 * bytes.
 */
#include "tests/support/key_value_writer.h"

#include <algorithm>
#include <stdexcept>

#include "core/byte_text.h"
#include "core/key_value_lines.h"
#include "core/key_value_merge.h"
#include "core/text_file.h"

namespace radexo::testing {

namespace {

// A zero byte counts as a match as well, so NUL is refused wherever this check runs.
bool HasAny(std::string_view text, char a, char b, char c) {
    for (char ch : text) {
        if (ch == a || ch == b || ch == c || ch == '\0')
            return true;
    }
    return false;
}

void CheckName(std::string_view name, char forbidden) {
    if (HasAny(name, '\r', '\n', forbidden))
        throw std::invalid_argument("A section or key name holds a character a file cannot keep");
}

// ASCII text is copied as it is; only other text goes through Utf8ToGbk.
std::string ToGbk(std::string_view utf8) {
    return bytes::IsAscii(utf8) ? std::string(utf8) : Utf8ToGbk(utf8);
}

// Names that SameName takes for one another give the same key.
std::string IndexKey(std::string_view name) {
    // Only the bytes A to Z are lowered; every other byte stays as it is.
    std::string key(name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

}  // namespace

// The writer's sections in the order first written, for the merge.
class KeyValueWriter::Writes : public KeyValueWrites {
public:
    // Holds a reference, so a Writes must not outlive its writer; ToBytes makes one only for the
    // length of a single merge.
    explicit Writes(const KeyValueWriter& writer) : writer_(writer) {}

    size_t sectionCount() const override { return sections().size(); }
    size_t findSection(std::string_view name) const override {
        const auto found = writer_.index_.find(IndexKey(name));
        return found == writer_.index_.end() ? npos : found->second;
    }
    void appendSectionName(size_t s, std::string& out) const override {
        out.append(sections()[s].name);
    }
    size_t entryCount(size_t s) const override { return sections()[s].entries.size(); }
    std::string_view key(size_t s, size_t e) const override {
        return sections()[s].entries[e].first;
    }
    size_t findEntry(size_t s, std::string_view key) const override {
        const auto& entries = sections()[s].entries;
        for (size_t e = 0; e < entries.size(); ++e) {
            if (SameName(entries[e].first, key))
                return e;
        }
        return npos;
    }
    void appendValue(size_t s, size_t e, std::string& out) const override {
        out.append(sections()[s].entries[e].second);
    }
    // Ignores its argument; adds name plus 4 per section and key plus value plus 3 per entry,
    // which leaves room for brackets, "=" and CR LF. Example: section "a" holding k=v gives 1+4 +
    // 1+1+3 = 10.
    size_t sizeHint(size_t) const override {
        size_t n = 0;
        for (const Section& s : sections()) {
            n += s.name.size() + 4;
            for (const auto& [key, value] : s.entries)
                n += key.size() + value.size() + 3;
        }
        return n;
    }

private:
    const std::vector<Section>& sections() const { return writer_.sections_; }
    const KeyValueWriter& writer_;
};

// text_ is declared before store_, so it is built from bytes before Parse moves them away. It
// keeps at most kMaxFileBytes bytes, cut again at the first zero byte.
KeyValueWriter::KeyValueWriter(std::string bytes)
    : text_(key_value::UpToZero(std::string_view(bytes).substr(
          0, std::min<size_t>(bytes.size(), KeyValueStore::kMaxFileBytes)))),
      store_(KeyValueStore::Parse(std::move(bytes))) {}

KeyValueWriter KeyValueWriter::Load(const std::string& path) {
    return KeyValueWriter(KeyValueStore::ReadFileBytes(path));
}

const KeyValueWriter::Section* KeyValueWriter::section(std::string_view name) const {
    const auto found = index_.find(IndexKey(name));
    return found == index_.end() ? nullptr : &sections_[found->second];
}

void KeyValueWriter::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value) {
    // All checks run before sections_ or index_ change, so a refused write leaves the writer as it
    // was.
    CheckName(section, ']');
    CheckName(key, '=');
    // The third character repeats '\n', so only CR, LF and NUL are refused in a value.
    if (HasAny(value, '\r', '\n', '\n'))
        throw std::invalid_argument("A value written to a file may not hold a line break");
    std::string name = ToGbk(section);
    // emplace keeps the first mapping. Writing "Main" and then "MAIN" gives one section, still
    // named "Main".
    const auto [at, added] = index_.emplace(IndexKey(name), sections_.size());
    if (added)
        sections_.push_back({std::move(name), {}});
    auto& entries = sections_[at->second].entries;
    std::string gbkKey = ToGbk(key);
    for (auto& [k, v] : entries) {
        // A matching key keeps its first spelling; only its value is replaced.
        if (SameName(k, gbkKey)) {
            v = ToGbk(value);
            return;
        }
    }
    entries.emplace_back(std::move(gbkKey), ToGbk(value));
}

void KeyValueWriter::WriteInteger(std::string_view section, std::string_view key, Whole value) {
    WriteString(section, key, WholeToText(value));
}

std::optional<std::string> KeyValueWriter::ReadString(std::string_view section,
                                                      std::string_view key) const {
    // A buffered value is trimmed and passed through ValueText, so it reads the same as it would
    // after a save and reload.
    if (const Section* s = this->section(section)) {
        for (const auto& [k, v] : s->entries) {
            if (SameName(k, key))
                return KeyValueStore::ValueText(bytes::Trim(v));
        }
    }
    return store_.ReadString(section, key);
}

std::string KeyValueWriter::ToBytes() const {
    const Writes writes(*this);
    std::string out;
    // Reserves the old text, a sixteenth of it more, the writes' estimate and 64 bytes, so the
    // merge seldom has to grow out.
    out.reserve(text_.size() + text_.size() / 16 + writes.sizeHint(SIZE_MAX) + 64);
    MergeWrites(text_, writes, out, nullptr);
    return out;
}

void KeyValueWriter::Save(const std::string& path) const {
    WriteWholeFile(path, ToBytes());
}

}  // namespace radexo::testing

#include "core/record_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/key_value_merge.h"
#include "core/key_value_store.h"
#include "core/record_file_format.h"
#include "core/text_file.h"

namespace radexo {

namespace {

using namespace record_format;

// ---- plain texts ---------------------------------------------------------------

// Most cells are short ASCII texts without line breaks or other control
// characters, which go out as they are: bytes 0x0E to 0x7F. Cells are too
// short for library calls to pay: they are read a word at a time, two loads
// that may overlap covering up to twice the word's width.

constexpr bool IsPlainByte(char c) {
    return static_cast<unsigned char>(c - 0x0E) < 0x72;
}

template <class Word>
Word Load(const char* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Nonzero when a byte of `w` is not plain: any byte of 0x80 or more, or below
// 0x0E, sets a high bit here (others may be set falsely by the borrow, never
// when all are plain).
template <class Word>
Word NotPlain(Word w) {
    constexpr auto kOnes = static_cast<Word>(0x0101010101010101u);
    constexpr auto kHighs = static_cast<Word>(0x8080808080808080u);
    return (w | ((w - kOnes * 0x0E) & ~w)) & kHighs;
}

// Nonzero unless `old` begins with the bytes of `w` and they are plain.
template <class Word>
Word Differs(Word w, const char* old) {
    return (w ^ Load<Word>(old)) | NotPlain(w);
}

// Nonzero for the bytes that are not plain.
constexpr std::array<unsigned char, 256> kNotPlain = [] {
    std::array<unsigned char, 256> t{};
    for (size_t c = 0; c < t.size(); ++c)
        t[c] = !IsPlainByte(static_cast<char>(c));
    return t;
}();

// Whether `old` begins with `text` and the text is plain.
[[gnu::always_inline]] inline bool SamePlain(const char* old, std::string_view text) {
    const char* t = text.data();
    const size_t n = text.size();
    if (n < 4) {
        if (n == 0)
            return true;
        // The first, the middle and the last byte are all of them.
        const auto a = static_cast<unsigned char>(t[0]);
        const auto b = static_cast<unsigned char>(t[n / 2]);
        const auto c = static_cast<unsigned char>(t[n - 1]);
        return ((a ^ static_cast<unsigned char>(old[0])) |
                (b ^ static_cast<unsigned char>(old[n / 2])) |
                (c ^ static_cast<unsigned char>(old[n - 1])) | kNotPlain[a] | kNotPlain[b] |
                kNotPlain[c]) == 0;
    }
    if (n < 8) {
        return (Differs(Load<std::uint32_t>(t), old) |
                Differs(Load<std::uint32_t>(t + n - 4), old + n - 4)) == 0;
    }
    auto bad = Differs(Load<std::uint64_t>(t + n - 8), old + n - 8);
    for (size_t i = 0; i + 8 < n; i += 8)
        bad |= Differs(Load<std::uint64_t>(t + i), old + i);
    return bad == 0;
}

// Whether every byte of `text` is plain.
[[gnu::always_inline]] inline bool IsPlain(std::string_view text) {
    const char* t = text.data();
    const size_t n = text.size();
    if (n >= 8) {
        auto bad = NotPlain(Load<std::uint64_t>(t + n - 8));
        for (size_t i = 0; i + 8 < n; i += 8)
            bad |= NotPlain(Load<std::uint64_t>(t + i));
        return bad == 0;
    }
    if (n >= 4)
        return (NotPlain(Load<std::uint32_t>(t)) | NotPlain(Load<std::uint32_t>(t + n - 4))) == 0;
    return n == 0 || (kNotPlain[static_cast<unsigned char>(t[0])] |
                      kNotPlain[static_cast<unsigned char>(t[n / 2])] |
                      kNotPlain[static_cast<unsigned char>(t[n - 1])]) == 0;
}

// Copies a plain text to p, which has room for it, and moves p past it; false
// at a byte that is not plain (bytes may have been copied by then).
[[gnu::always_inline]] inline bool CopyPlain(std::string_view text, char*& p) {
    const char* t = text.data();
    const size_t n = text.size();
    if (n >= 8) {
        auto w = Load<std::uint64_t>(t + n - 8);
        auto bad = NotPlain(w);
        std::memcpy(p + n - 8, &w, 8);
        for (size_t i = 0; i + 8 < n; i += 8) {
            w = Load<std::uint64_t>(t + i);
            bad |= NotPlain(w);
            std::memcpy(p + i, &w, 8);
        }
        if (bad)
            return false;
    } else if (n >= 4) {
        const auto a = Load<std::uint32_t>(t), b = Load<std::uint32_t>(t + n - 4);
        if (NotPlain(a) | NotPlain(b))
            return false;
        std::memcpy(p, &a, 4);
        std::memcpy(p + n - 4, &b, 4);
    } else if (n > 0) {
        if (kNotPlain[static_cast<unsigned char>(t[0])] |
            kNotPlain[static_cast<unsigned char>(t[n / 2])] |
            kNotPlain[static_cast<unsigned char>(t[n - 1])])
            return false;
        p[0] = t[0];
        p[n / 2] = t[n / 2];
        p[n - 1] = t[n - 1];
    }
    p += n;
    return true;
}

template <size_t N>
char* Put(char* p, const char (&text)[N]) {
    std::memcpy(p, text, N - 1);
    return p + (N - 1);
}

// ---- row sections --------------------------------------------------------------

const RecordTable::Row kEmptyRow;

// The row section `section` stands for: a data row, or the empty row after them.
const RecordTable::Row& RowOf(const RecordTable& table, size_t section) {
    return static_cast<Whole>(section) <= table.rowCount() ? table.row(static_cast<Whole>(section))
                                                           : kEmptyRow;
}

// The lines that open row section N, "[N]" CR LF "1=", for sections in a
// row: N is counted up in place rather than turned to text each time.
class RowOpening {
public:
    explicit RowOpening(size_t n) {
        text_[0] = '[';
        digits_ = static_cast<size_t>(std::to_chars(text_ + 1, text_ + 21, n).ptr - (text_ + 1));
        end();
    }
    std::string_view text() const { return {text_, digits_ + 6}; }
    void next() {
        // The digits stand at text_[1] to text_[digits_].
        size_t i = digits_;
        while (i > 0 && text_[i] == '9')
            text_[i--] = '0';
        if (i > 0) {
            ++text_[i];
            return;
        }
        // All nines: one digit more.
        text_[1] = '1';
        text_[++digits_] = '0';
        end();
    }

private:
    void end() { std::memcpy(text_ + 1 + digits_, "]\r\n1=", 5); }
    char text_[32];
    size_t digits_;
};

// Whether `old` begins with a row section's opening: seven bytes and more,
// sixteen at most but in a table too long to be held.
bool SameOpening(const char* old, std::string_view opening) {
    const char* t = opening.data();
    const size_t n = opening.size();
    if (n > 16)
        return std::memcmp(old, t, n) == 0;
    if (n >= 8) {
        return ((Load<std::uint64_t>(t) ^ Load<std::uint64_t>(old)) |
                (Load<std::uint64_t>(t + n - 8) ^ Load<std::uint64_t>(old + n - 8))) == 0;
    }
    return ((Load<std::uint32_t>(t) ^ Load<std::uint32_t>(old)) |
            (Load<std::uint32_t>(t + n - 4) ^ Load<std::uint32_t>(old + n - 4))) == 0;
}

// The length of a row section, header line and all, when `old` holds it from
// `at` as it is written from plain cells without the marker; else 0.
size_t MatchRow(const RecordTable::Row& row, std::string_view opening, std::string_view old,
                size_t at) {
    const size_t n = opening.size() + row[0].size() + row[1].size() + row[2].size() + 10;
    if (old.size() - at < n)
        return 0;
    const char* p = old.data() + at;
    if (!SameOpening(p, opening))
        return 0;
    p += opening.size();
    if (!SamePlain(p, row[0]) || std::memcmp(p + row[0].size(), "\r\n2=", 4) != 0)
        return 0;
    p += row[0].size() + 4;
    if (!SamePlain(p, row[1]) || std::memcmp(p + row[1].size(), "\r\n3=", 4) != 0)
        return 0;
    p += row[1].size() + 4;
    if (!SamePlain(p, row[2]) || std::memcmp(p + row[2].size(), "\r\n", 2) != 0)
        return 0;
    return n;
}

// Where the header line of row section N, "[N]" CR LF, starts a line within
// old[from, to), or npos; `opening` is that section's.
size_t FindRowHeader(std::string_view old, size_t from, size_t to, std::string_view opening) {
    const std::string_view header = opening.substr(0, opening.size() - 2);
    const std::string_view within = old.substr(0, std::min(to, old.size()));
    for (size_t at = within.find(header, from); at != std::string_view::npos;
         at = within.find(header, at + 1)) {
        if (at == 0 || old[at - 1] == '\n' || old[at - 1] == '\r')
            return at;
    }
    return std::string_view::npos;
}

// ---- the plan of a save --------------------------------------------------------

// What a save writes besides the table's texts, decided in one pass over the
// table before anything is written: whether the file gets the marker, and
// where the old file already holds row sections exactly as they are written
// (a file saved again with few changes), so that the merge takes those
// without looking at their cells again.
class SavePlan {
public:
    SavePlan(const RecordTable& table, std::string_view old) {
        // The marker, and every text that needs it in its one-line form: when
        // one of the table's texts needs it, and over a file saved with it,
        // whose other texts were written for it.
        const std::optional<std::string_view> marker =
            KeyValueStore::PeekRawTrimmed(old, kMain, kMainKeys[kEscapes]);
        escapes_ = (marker && KeyValueStore::ValueText(*marker) == kEscapesOn) ||
                   NeedsEncoding(table.title()) || NeedsEncoding(table.introduction()) ||
                   !lookAtRows(table, old);
        if (escapes_)
            places_.clear();
        textEnd_ = findTextEnd(old);
    }

    bool escapes() const { return escapes_; }
    // The old file's text: up to its first zero byte.
    std::string_view text(std::string_view old) const { return old.substr(0, textEnd_); }

    // The row sections from `first` and before `last` that the old file holds
    // one after the other from `at`, as KeyValueWrites::matchSections counts
    // them; `old` is the text the merge reads.
    size_t keptRows(size_t first, size_t last, std::string_view old, size_t at, size_t enough,
                    size_t& bytes) const {
        bytes = 0;
        if (first + 1 >= places_.size() || places_[first] != (at | kKept))
            return 0;
        // Kept rows in a row stand one after the other: each starts where
        // the one before it ends, the last one's end standing after it.
        size_t s = first;
        while (s < last && (places_[s] & kKept) && (places_[s] & ~kKept) - at < enough)
            ++s;
        // The text may end at a zero byte after some of them.
        while (s > first && (places_[s] & ~kKept) > old.size())
            --s;
        bytes = (places_[s] & ~kKept) - at;
        return s - first;
    }

private:
    // A row section kept from the old file has its place marked with this bit.
    static constexpr std::uint32_t kKept = std::uint32_t{1} << 31;
    // How far after a row section that differs the next one is looked for.
    static constexpr size_t kReach = 4096;

    // Looks at every cell: false at the first that needs the marker. Without
    // it, from the first line "[1]" on, the row sections are compared with
    // the old file's bytes one after the other; after one that differs, the
    // next is looked for a little further on.
    bool lookAtRows(const RecordTable& table, std::string_view old) {
        const auto rows = static_cast<size_t>(table.rowCount());
        RowOpening opening(1);
        size_t at = old.size() < kKept ? FindRowHeader(old, 0, old.size(), opening.text())
                                       : std::string_view::npos;
        if (at != std::string_view::npos)
            places_.assign(rows + 3, 0);
        // The rows stand one after the other (record_table.h), the empty
        // row after them last.
        const RecordTable::Row* const first = rows > 0 ? &table.row(1) : nullptr;
        size_t s = 1;
        for (; s <= rows + 1 && at != std::string_view::npos; ++s, opening.next()) {
            const RecordTable::Row& row = s <= rows ? first[s - 1] : kEmptyRow;
            if (const size_t n = MatchRow(row, opening.text(), old, at)) {
                places_[s] = static_cast<std::uint32_t>(at) | kKept;
                at += n;
                continue;
            }
            places_[s] = static_cast<std::uint32_t>(at);
            if (NeedsMarker(row))
                return false;
            RowOpening following = opening;
            following.next();
            at = FindRowHeader(old, at + 1, at + kReach, following.text());
        }
        // Past the old row sections only the marker is looked for.
        for (; s <= rows; ++s) {
            if (NeedsMarker(first[s - 1]))
                return false;
        }
        if (at != std::string_view::npos)
            places_[rows + 2] = static_cast<std::uint32_t>(at);
        return true;
    }

    static bool NeedsMarker(const RecordTable::Row& row) {
        for (const std::string& cell : row) {
            if (!IsPlain(cell) && NeedsEncoding(cell))
                return true;
        }
        return false;
    }

    // A zero byte ends the text. The row sections kept hold none, so only
    // the bytes around them are searched.
    size_t findTextEnd(std::string_view old) const {
        size_t from = 0;  // the bytes before are searched, or kept
        for (size_t s = 1; s + 1 < places_.size(); ++s) {
            if (!(places_[s] & kKept))
                continue;
            const size_t start = places_[s] & ~kKept;
            if (start > from) {
                const void* zero = std::memchr(old.data() + from, '\0', start - from);
                if (zero)
                    return static_cast<size_t>(static_cast<const char*>(zero) - old.data());
            }
            from = places_[s + 1] & ~kKept;
        }
        return std::min(old.size(), old.find('\0', from));
    }

    bool escapes_ = false;
    size_t textEnd_ = 0;
    // For each row section 1..N+1, where it was looked for in the old file,
    // with kKept where the old file holds it there; then where the last one
    // kept ends.
    std::vector<std::uint32_t> places_;
};

// The writes of a whole table: section "main" (index 0) with its ten keys
// (eleven with the marker), then sections "1".."N+1" (index r) with the
// entries "1", "2", "3", produced from the table as the merge asks for them.
class TableWrites : public KeyValueWrites {
public:
    TableWrites(const RecordTable& table, const SavePlan& plan)
        : table_(table), plan_(plan), rows_(table.rowCount()), escapes_(plan.escapes()) {
        appendText(table.title(), main_[kTitle]);
        appendText(table.introduction(), main_[kIntro]);
        const Whole numbers[] = {rows_ + 1,         table.tableHeight(), table.tableWidth(),
                                 table.rowHeight(), table.colWidth(0),   table.colWidth(1),
                                 table.colWidth(2), table.colWidth(3)};
        for (size_t i = 0; i < std::size(numbers); ++i)
            main_[kRowCount + i] = WholeToText(numbers[i]);
        if (escapes_)
            main_[kEscapes] = kEscapesOn;
    }

    size_t sectionCount() const override { return static_cast<size_t>(rows_) + 2; }
    size_t findSection(std::string_view name) const override {
        if (SameName(name, kMain))
            return 0;
        Whole r = RowOfSection(name, rows_ + 1);
        return r == 0 ? npos : static_cast<size_t>(r);
    }
    void appendSectionName(size_t section, std::string& out) const override {
        if (section == 0) {
            out.append(kMain);
            return;
        }
        char digits[24];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, section);
        out.append(digits, end);
    }
    size_t entryCount(size_t section) const override {
        return section != 0 ? kCellKeys.size() : escapes_ ? kMainKeyCount : kPlainMainKeyCount;
    }
    std::string_view key(size_t section, size_t entry) const override {
        return section == 0 ? kMainKeys[entry] : kCellKeys[entry];
    }
    size_t findEntry(size_t section, std::string_view key) const override {
        if (section == 0) {
            for (size_t e = 0; e < entryCount(0); ++e) {
                if (SameName(key, kMainKeys[e]))
                    return e;
            }
            return npos;
        }
        return key.size() == 1 && key[0] >= '1' && key[0] <= '3' ? static_cast<size_t>(key[0] - '1')
                                                                 : npos;
    }
    void appendValue(size_t section, size_t entry, std::string& out) const override {
        if (section == 0) {
            out.append(main_[entry]);
        } else if (static_cast<Whole>(section) <= rows_) {
            appendText(table_.cell(static_cast<int>(entry) + 1, static_cast<Whole>(section)), out);
        }
    }
    void appendSection(size_t section, std::string& out) const override {
        if (section == 0 || !appendRow(section, true, out))
            KeyValueWrites::appendSection(section, out);
    }
    void appendEntries(size_t section, std::string& out) const override {
        if (section == 0 || !appendRow(section, false, out))
            KeyValueWrites::appendEntries(section, out);
    }
    size_t sizeHint(size_t enough) const override {
        size_t n = 64;
        for (const std::string& v : main_)
            n += v.size() + 20;
        // Every row's cells are read only when the answer may stay small.
        for (Whole r = 1; r <= rows_ && n < enough; ++r) {
            const RecordTable::Row& row = table_.row(r);
            n += row[0].size() + row[1].size() + row[2].size() + 24;
        }
        return n + 24;
    }

    size_t matchSections(size_t first, size_t last, std::string_view old, size_t at, size_t enough,
                         size_t& bytes) const override {
        bytes = 0;
        // The main section, and every section of a file with the marker,
        // are compared as written.
        if (first == 0 || escapes_)
            return 0;
        return plan_.keptRows(first, last, old, at, enough, bytes);
    }

private:
    void appendText(std::string_view utf8, std::string& out) const {
        if (escapes_ && NeedsEncodingWithMarker(utf8)) {
            AppendUtf8AsGbk(EncodeRecordValue(utf8), out);
        } else {
            AppendUtf8AsGbk(utf8, out);
        }
    }

    // A row section put together on the stack and appended at once, with its
    // header line when asked; false, with nothing appended, when a cell is
    // too long or needs converting.
    bool appendRow(size_t section, bool header, std::string& out) const {
        char buffer[kRowBuffer];
        const char* const end = rowBytes(
            RowOf(table_, section), header ? openingOf(section) : std::string_view("1="), buffer);
        if (!end)
            return false;
        out.append(buffer, static_cast<size_t>(end - buffer));
        return true;
    }

    // Sections left to the end of a file are appended one after the other:
    // the number of each is counted up from the one before.
    std::string_view openingOf(size_t section) const {
        if (section == openingFor_ + 1)
            opening_.next();
        else if (section != openingFor_)
            opening_ = RowOpening(section);
        openingFor_ = section;
        return opening_.text();
    }

    // The bytes of a row section whose cells are all plain and short, put
    // in `buffer` after `opening` (the section's header line and "1=", or
    // "1=" alone); where they end, or nullptr for any other row.
    static constexpr size_t kMaxPlainRow = 256;
    static constexpr size_t kRowBuffer = kMaxPlainRow + 64;
    char* rowBytes(const RecordTable::Row& row, std::string_view opening, char* buffer) const {
        if (row[0].size() + row[1].size() + row[2].size() > kMaxPlainRow)
            return nullptr;
        // Plain cells need the one-line form only in a file with the marker.
        if (escapes_ && (NeedsEncodingWithMarker(row[0]) || NeedsEncodingWithMarker(row[1]) ||
                         NeedsEncodingWithMarker(row[2])))
            return nullptr;
        char* p = buffer;
        std::memcpy(p, opening.data(), opening.size());
        p += opening.size();
        if (!CopyPlain(row[0], p))
            return nullptr;
        p = Put(p, "\r\n2=");
        if (!CopyPlain(row[1], p))
            return nullptr;
        p = Put(p, "\r\n3=");
        if (!CopyPlain(row[2], p))
            return nullptr;
        return Put(p, "\r\n");
    }

    const RecordTable& table_;
    const SavePlan& plan_;
    const Whole rows_;
    const bool escapes_;
    std::array<std::string, kMainKeyCount> main_;
    mutable RowOpening opening_{1};
    mutable size_t openingFor_ = 1;
};

// The merge of `table` into the old file's text, appended to `out` and
// handed to `spill` (when given) piece by piece.
void MergeRecord(const RecordTable& table, std::string_view text, const SavePlan& plan,
                 std::string& out, const std::function<void(std::string&)>& spill) {
    const TableWrites writes(table, plan);
    // Room for a piece up to where it spills, or for the whole file when
    // that is less: a small file takes no large buffer.
    constexpr size_t kMostRoom = size_t{1} << 19;
    size_t room = text.size() + text.size() / 16 + 64;
    if (room < kMostRoom)
        room += writes.sizeHint(kMostRoom - room);
    out.reserve(std::min(room, kMostRoom));
    MergeWrites(text, writes, out, spill);
}

}  // namespace

std::string SavedRecordBytes(const RecordTable& table, std::string_view old) {
    const SavePlan plan(table, old);
    std::string out;
    MergeRecord(table, plan.text(old), plan, out, nullptr);
    return out;
}

void SaveRecordFile(const RecordTable& table, const std::string& fileName) {
    SaveRecordFile(table, fileName, KeyValueStore::kMaxFileBytes);
}

void SaveRecordFile(const RecordTable& table, const std::string& fileName,
                    std::uintmax_t maxBytes) {
    const std::string unable = "Unable to write to " + fileName;
    struct TooLarge {};
    try {
        // Writing into the existing file keeps whatever else it holds, so a
        // file that exists but cannot be read is not written at all.
        const FileBytes oldFile = KeyValueStore::ReadBytesToKeep(fileName);
        const std::string_view old = oldFile.view();
        const SavePlan plan(table, old);
        // The merged content goes to the file piece by piece as it is made,
        // and is never held whole.
        SafeFileWriter file(fileName);
        std::uintmax_t size = 0;
        // Kept lines that ended in a lone LF grow by their CR: a file grown
        // past what open reads would be saved but never opened.
        auto count = [&](const std::string& piece) {
            size += piece.size();
            if (size > maxBytes)
                throw TooLarge{};
        };
        // A large file is written while its next pieces are made.
        auto spill = [&](std::string& piece) {
            count(piece);
            file.WriteLater(piece);
        };
        std::string out;
        MergeRecord(table, plan.text(old), plan, out, spill);
        count(out);
        file.Write(out);
        file.Commit();
    } catch (const NotOnDiskError&) {
        // Written and in place: "Unable to write" would say otherwise.
        throw;
    } catch (const FileError&) {
        throw FileError(unable);
    } catch (const TooLarge&) {
        throw FileError(unable + ": the record file would be more than the " +
                        std::to_string(maxBytes) + " bytes a record file may have");
    }
}

}  // namespace radexo

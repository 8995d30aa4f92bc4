#include "core/record_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/byte_text.h"
#include "core/key_value_merge.h"
#include "core/key_value_store.h"
#include "core/text_file.h"

namespace radexo {

namespace {

constexpr std::string_view kMain = "main";
constexpr std::string_view kIntroPrefix = "简介：";
constexpr Whole kAppendedRowsWhenUncounted = 9;
constexpr std::array<std::string_view, 3> kCellKeys = {"1", "2", "3"};

// The keys of section "main" in the order they are written.
enum MainKey : size_t {
    kTitle,
    kIntro,
    kRowCount,
    kHeight,
    kWidth,
    kDefaultRowHeight,
    kColWidth0,
    kEscapes = kColWidth0 + 4,
    kMainKeyCount
};
constexpr std::array<std::string_view, kMainKeyCount> kMainKeys = {
    "Title",     "Intro",     "RowCount",  "Height",    "Width",        "DefaultRowHeight",
    "colwidth0", "colwidth1", "colwidth2", "colwidth3", "RadexoEscapes"};
// The marker entry, written last in "main" only when some text needs its
// one-line form. Without it every value reads as the format has it.
constexpr std::string_view kEscapesOn = "1";
constexpr size_t kPlainMainKeyCount = kEscapes;

// The power recorder's open asks for "RowCount"; the root recorder's open
// and both appends ask for "rowcount". Lookup ignores case, so all find the
// same entry.
std::string_view OpenRowCountKey(RecorderKind kind) {
    return kind == RecorderKind::Power ? "RowCount" : "rowcount";
}
constexpr std::string_view kAppendRowCountKey = "rowcount";

// Whether a trimmed value is in the one-line form: enclosed in double
// quotation marks, every backslash inside starting one of the escapes
// \\, \r, \n and \0.
bool IsEncoded(std::string_view v) {
    if (v.size() < 2 || v.front() != '"' || v.back() != '"')
        return false;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        if (v[i] != '\\')
            continue;
        if (i + 2 >= v.size())
            return false;
        const char e = v[++i];
        if (e != 'r' && e != 'n' && e != '0' && e != '\\')
            return false;
    }
    return true;
}

// Texts with line breaks or zero characters are written in their one-line
// form: a zero byte in a file would end its text when it is read.
bool NeedsEncoding(std::string_view text) {
    constexpr std::uint32_t kBreaks = 1u << '\0' | 1u << '\n' | 1u << '\r';
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= '\r' && (kBreaks >> b & 1))
            return true;
    }
    return false;
}

// In a file with the marker, a text that would read as a one-line form is
// written in one as well, so that it comes back as it was.
bool NeedsEncodingWithMarker(std::string_view text) {
    return NeedsEncoding(text) || IsEncoded(bytes::Trim(text));
}

// The row number a section name stands for: the decimal text of 1..last, no
// leading zeros (section "01" is not section "1"); 0 for any other name.
Whole RowOfSection(std::string_view name, Whole last) {
    if (name.empty() || name.size() > 10 || name[0] < '1' || name[0] > '9')
        return 0;
    std::int64_t r = 0;
    for (char c : name) {
        if (c < '0' || c > '9')
            return 0;
        r = r * 10 + (c - '0');
    }
    return r <= last ? static_cast<Whole>(r) : 0;
}

// ---- reading -------------------------------------------------------------------

// Values in GBK still to be converted, converted together: one conversion of
// a large buffer costs far less than one per cell. A line feed separates
// them; it is never part of a GBK character and never inside a value, so
// each value converts exactly as it would alone.
class GbkBatch {
public:
    void add(std::string& target, std::string_view gbk) {
        targets_.push_back(&target);
        buffer_.append(gbk).push_back('\n');
    }
    void finish() {
        if (targets_.empty())
            return;
        std::string utf8;
        utf8.reserve(buffer_.size() + buffer_.size() / 2);
        AppendGbkAsUtf8(buffer_, utf8);
        size_t start = 0;
        for (std::string* target : targets_) {
            size_t end = utf8.find('\n', start);
            if (end == std::string::npos)
                end = utf8.size();
            target->assign(utf8, start, end - start);
            start = end + 1;
        }
        targets_.clear();
        buffer_.clear();
    }

private:
    std::vector<std::string*> targets_;
    std::string buffer_;
};

// Sets `target` to the text a raw trimmed value stands for: in a file with
// the marker (`escapes`) the one-line form of a text is decoded; any other
// value reads as the store reads it. Values that need converting may go to
// `batch`.
void ReadText(std::string_view raw, std::string& target, bool escapes, GbkBatch* batch) {
    std::string_view value = raw;
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') &&
        raw.back() == raw.front()) {
        // A quotation mark is never part of a GBK character, but a backslash
        // may be a character's second byte: the converted text decides.
        if (escapes && raw.front() == '"') {
            std::string text = GbkToUtf8(raw);
            if (IsEncoded(text)) {
                target = DecodeRecordValue(text);
                return;
            }
        }
        value = raw.substr(1, raw.size() - 2);
    }
    value = CutGbk(value, KeyValueStore::kMaxValueBytes);
    if (bytes::IsAscii(value)) {
        target = std::string(value);
    } else if (batch) {
        batch->add(target, value);
    } else {
        target = GbkToUtf8(value);
    }
}

std::optional<Whole> ReadWhole(const std::optional<std::string_view>& raw) {
    if (!raw)
        return std::nullopt;
    try {
        return TextToWhole(KeyValueStore::ValueText(*raw));
    } catch (const NumberError&) {
        return std::nullopt;
    }
}

// The values of section "main", read in one pass over its lines.
struct MainValues {
    std::array<std::optional<std::string_view>, kMainKeyCount> raw;

    // rowCountKey: the spelling the caller asks for; lookup ignores case.
    MainValues(const KeyValueStore& store, std::string_view rowCountKey) {
        std::array<std::string_view, kMainKeyCount> keys = kMainKeys;
        keys[kRowCount] = rowCountKey;
        for (size_t i = 0; i < store.FileSectionCount(); ++i) {
            if (SameName(store.FileSectionName(i), kMain)) {
                store.ReadRawTrimmed(store.FileSection(i), keys, raw);
                break;
            }
        }
    }

    TableFormat format(TableFormat format) const {
        auto read = [this](MainKey key, Whole& value) {
            if (std::optional<Whole> v = ReadWhole(raw[key]))
                value = *v;
        };
        read(kHeight, format.tableHeight);
        read(kWidth, format.tableWidth);
        read(kDefaultRowHeight, format.rowHeight);
        for (size_t c = 0; c < 4; ++c)
            read(static_cast<MainKey>(kColWidth0 + c), format.colWidths[c]);
        return format;
    }

    std::string text(MainKey key, RecorderKind kind) const {
        std::string text;
        if (raw[key]) {
            ReadText(*raw[key], text, escapes(), nullptr);
        } else {
            text = RecordTable::RecorderName(kind);
        }
        return text;
    }
    std::string title(RecorderKind kind) const { return text(kTitle, kind); }
    std::string introLine(RecorderKind kind) const {
        return std::string(kIntroPrefix) + text(kIntro, kind);
    }
    std::optional<Whole> rowCount() const { return ReadWhole(raw[kRowCount]); }
    bool escapes() const {
        return raw[kEscapes] && KeyValueStore::ValueText(*raw[kEscapes]) == kEscapesOn;
    }
};

// `blank` blank rows, then rows from sections "1".."count", in one walk over
// the file's sections; the first section of a number counts, a missing
// section or entry gives empty cells.
std::vector<RecordTable::Row> ReadRows(const KeyValueStore& store, bool escapes, Whole count,
                                       size_t blank = 0) {
    count = std::max(count, 0);
    std::vector<RecordTable::Row> rows(blank + static_cast<size_t>(count));
    std::vector<bool> seen(static_cast<size_t>(count), false);
    GbkBatch batch;
    std::array<std::optional<std::string_view>, 3> raw;
    for (size_t i = 0; i < store.FileSectionCount(); ++i) {
        Whole r = RowOfSection(store.FileSectionName(i), count);
        if (r == 0 || seen[static_cast<size_t>(r - 1)])
            continue;
        seen[static_cast<size_t>(r - 1)] = true;
        store.ReadRawTrimmed(store.FileSection(i), kCellKeys, raw);
        RecordTable::Row& row = rows[blank + static_cast<size_t>(r - 1)];
        for (size_t c = 0; c < 3; ++c) {
            if (raw[c])
                ReadText(*raw[c], row[c], escapes, &batch);
        }
    }
    batch.finish();
    return rows;
}

// ---- writing -------------------------------------------------------------------

// Most cells are short ASCII texts without line breaks or other control
// characters, which go out as they are: bytes 0x0E to 0x7F.
bool IsPlainByte(char c) {
    return static_cast<unsigned char>(c - 0x0E) < 0x72;
}

// Copies a plain text to p, which has room for it;
// false at a byte that is not plain. Eight bytes at a time where the text is
// that long: a library call would cost more than these short cells.
bool CopyPlain(std::string_view text, char*& p) {
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
        for (; i + 8 <= text.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            // Any byte of 0x80 or more, or below 0x0E, sets a high bit here.
            if ((word | ((word - kOnes * 0x0E) & ~word)) & kHighs)
                return false;
            std::memcpy(p + i, &word, 8);
        }
    }
    for (; i < text.size(); ++i) {
        if (!IsPlainByte(text[i]))
            return false;
        p[i] = text[i];
    }
    p += text.size();
    return true;
}

template <size_t N>
char* Put(char* p, const char (&text)[N]) {
    std::memcpy(p, text, N - 1);
    return p + (N - 1);
}

// A section's number as text, which the next section's number follows.
class SectionNumber {
public:
    explicit SectionNumber(size_t n)
        : size_(static_cast<size_t>(std::to_chars(digits_, digits_ + 20, n).ptr - digits_)) {}
    std::string_view view() const { return {digits_, size_}; }
    void next() {
        size_t i = size_;
        while (i > 0 && digits_[i - 1] == '9')
            digits_[--i] = '0';
        if (i == 0) {
            // All nines: one digit more.
            digits_[size_++] = '0';
            digits_[0] = '1';
        } else {
            ++digits_[i - 1];
        }
    }

private:
    char digits_[24];
    size_t size_;
};

// Whether a table has a text that only the one-line form keeps whole.
bool NeedsMarker(const RecordTable& table) {
    if (NeedsEncoding(table.title()) || NeedsEncoding(table.introduction()))
        return true;
    for (Whole r = 1; r <= table.rowCount(); ++r) {
        const RecordTable::Row& row = table.row(r);
        if (NeedsEncoding(row[0]) || NeedsEncoding(row[1]) || NeedsEncoding(row[2]))
            return true;
    }
    return false;
}

// The writes of a whole table: section "main" (index 0) with its ten keys
// (eleven with the marker), then sections "1".."N+1" (index r) with the
// entries "1", "2", "3", produced from the table as the merge asks for them.
// Without the marker (`escapes`) no text may need the one-line form.

class TableWrites : public KeyValueWrites {
public:
    TableWrites(const RecordTable& table, bool escapes)
        : table_(table), rows_(table.rowCount()), escapes_(escapes) {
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
        // The numbers of sections in a row are counted up in place rather
        // than each turned to text.
        SectionNumber number(first);
        char buffer[kRowBuffer];
        size_t s = first;
        for (; s < last && bytes < enough; ++s, number.next()) {
            const char* const end = rowBytes(rowOf(s), number.view(), buffer);
            if (!end)
                break;
            const size_t n = static_cast<size_t>(end - buffer);
            if (old.size() - at - bytes < n || std::memcmp(old.data() + at + bytes, buffer, n) != 0)
                break;
            bytes += n;
        }
        return s - first;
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
            rowOf(section), header ? SectionNumber(section).view() : std::string_view(), buffer);
        if (!end)
            return false;
        out.append(buffer, static_cast<size_t>(end - buffer));
        return true;
    }

    const RecordTable::Row& rowOf(size_t section) const {
        static const RecordTable::Row kEmptyRow;
        return static_cast<Whole>(section) <= rows_ ? table_.row(static_cast<Whole>(section))
                                                    : kEmptyRow;
    }

    // The bytes of a row section whose cells are all plain and short, put
    // in `buffer`, with the header line of section `number` unless that is
    // empty; where they end, or nullptr for any other row.
    static constexpr size_t kMaxPlainRow = 256;
    static constexpr size_t kRowBuffer = kMaxPlainRow + 64;
    char* rowBytes(const RecordTable::Row& row, std::string_view number, char* buffer) const {
        if (row[0].size() + row[1].size() + row[2].size() > kMaxPlainRow)
            return nullptr;
        // Plain cells need the one-line form only in a file with the marker.
        if (escapes_ && (NeedsEncodingWithMarker(row[0]) || NeedsEncodingWithMarker(row[1]) ||
                         NeedsEncodingWithMarker(row[2])))
            return nullptr;
        char* p = buffer;
        if (!number.empty()) {
            *p++ = '[';
            std::memcpy(p, number.data(), number.size());
            p += number.size();
            p = Put(p, "]\r\n");
        }
        p = Put(p, "1=");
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
    const Whole rows_;
    const bool escapes_;
    std::array<std::string, kMainKeyCount> main_;
};

}  // namespace

std::string EncodeRecordValue(std::string_view text) {
    if (!NeedsEncodingWithMarker(text))
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                out += c;
        }
    }
    out += '"';
    return out;
}

std::string DecodeRecordValue(std::string_view trimmed) {
    if (!IsEncoded(trimmed))
        return std::string(trimmed);
    std::string out;
    out.reserve(trimmed.size());
    for (size_t i = 1; i + 1 < trimmed.size(); ++i) {
        char c = trimmed[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        char e = trimmed[++i];
        out += e == 'r' ? '\r' : e == 'n' ? '\n' : e == '0' ? '\0' : '\\';
    }
    return out;
}

namespace {

// Whether a save of `table` over `old` writes the marker and its texts in
// their one-line forms: when one of them needs it, and over a file saved with
// the marker, whose other texts were written for it. Decided before anything
// is written.
bool SavesEscaped(const RecordTable& table, std::string_view old) {
    const std::optional<std::string_view> marker =
        KeyValueStore::PeekRawTrimmed(old, kMain, kMainKeys[kEscapes]);
    return (marker && KeyValueStore::ValueText(*marker) == kEscapesOn) || NeedsMarker(table);
}

// The merge of `table` into `old`, appended to `out` and handed to `spill`
// (when given) piece by piece.
void MergeRecord(const RecordTable& table, std::string_view old, bool escapes, std::string& out,
                 const std::function<void(std::string&)>& spill) {
    const TableWrites writes(table, escapes);
    // Room for a piece up to where it spills, or for the whole file when
    // that is less: a small file takes no large buffer.
    constexpr size_t kMostRoom = size_t{1} << 19;
    size_t room = old.size() + old.size() / 16 + 64;
    if (room < kMostRoom)
        room += writes.sizeHint(kMostRoom - room);
    out.reserve(std::min(room, kMostRoom));
    MergeWrites(old, writes, out, spill);
}

}  // namespace

std::string SavedRecordBytes(const RecordTable& table, std::string_view old) {
    std::string out;
    MergeRecord(table, old, SavesEscaped(table, old), out, nullptr);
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
        const std::string old = KeyValueStore::ReadBytesToKeep(fileName);
        const bool escapes = SavesEscaped(table, old);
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
        MergeRecord(table, old, escapes, out, spill);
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

void OpenRecordFile(RecordTable& table, const std::string& fileName) {
    OpenRecordBytes(table, KeyValueStore::ReadFileBytes(fileName));
}

void AppendRecordFile(RecordTable& table, const std::string& fileName, bool applyFormat,
                      bool applyTitleAndIntro) {
    AppendRecordBytes(table, KeyValueStore::ReadFileBytes(fileName), applyFormat,
                      applyTitleAndIntro);
}

void OpenRecordBytes(RecordTable& table, std::string bytes) {
    const KeyValueStore store = KeyValueStore::Parse(std::move(bytes));
    const MainValues main(store, OpenRowCountKey(table.kind()));
    const TableFormat format = main.format(table.format());

    std::optional<Whole> rowCount = main.rowCount();
    // A count that leaves no data row keeps one blank row.
    std::int64_t rowsInFile = rowCount ? std::int64_t{*rowCount} - 1 : table.rowCount();
    rowsInFile = std::max<std::int64_t>(rowsInFile, 1);
    RecordTable::CheckDataRowCount(rowsInFile, format.rowHeight);
    const auto rows = static_cast<Whole>(rowsInFile);

    std::vector<RecordTable::Row> cells =
        ReadRows(store, main.escapes(), rowCount && *rowCount < 2 ? 0 : rows);
    cells.resize(static_cast<size_t>(rows));
    std::string title = main.title(table.kind());
    std::string introLine = main.introLine(table.kind());
    table.SetFormatAndRows(format, std::move(cells));
    table.setTitle(std::move(title));
    table.setIntroLine(std::move(introLine));
}

void AppendRecordBytes(RecordTable& table, std::string bytes, bool applyFormat,
                       bool applyTitleAndIntro) {
    const KeyValueStore store = KeyValueStore::Parse(std::move(bytes));
    const MainValues main(store, kAppendRowCountKey);
    const TableFormat format = applyFormat ? main.format(table.format()) : table.format();

    // One blank row, then the file's rows; a count below 1 still adds the blank row.
    Whole count = main.rowCount().value_or(kAppendedRowsWhenUncounted);
    count = std::max(count, 1);
    RecordTable::CheckDataRowCount(std::int64_t{table.rowCount()} + count, format.rowHeight);

    std::vector<RecordTable::Row> cells = ReadRows(store, main.escapes(), count - 1, 1);
    std::optional<std::string> title, introLine;
    if (applyTitleAndIntro) {
        title = main.title(table.kind());
        introLine = main.introLine(table.kind());
    }
    table.AppendRows(format, std::move(cells));
    if (title) {
        table.setTitle(std::move(*title));
        table.setIntroLine(std::move(*introLine));
    }
}

}  // namespace radexo

#include "core/record_file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "core/byte_text.h"
#include "core/key_value_store.h"
#include "core/record_file_format.h"
#include "core/text_file.h"

namespace radexo {

namespace {

using namespace record_format;

constexpr std::string_view kIntroPrefix = "简介：";
constexpr Whole kAppendedRowsWhenUncounted = 9;

// The power recorder's open asks for "RowCount"; the root recorder's open
// and both appends ask for "rowcount". Lookup ignores case, so all find the
// same entry.
std::string_view OpenRowCountKey(RecorderKind kind) {
    return kind == RecorderKind::Power ? "RowCount" : "rowcount";
}
constexpr std::string_view kAppendRowCountKey = "rowcount";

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

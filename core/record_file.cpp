#include "core/record_file.h"

#include <optional>
#include <vector>

#include "core/key_value_store.h"
#include "core/text_file.h"

namespace radexo {

namespace {

constexpr std::string_view kMain = "main";
constexpr std::string_view kIntroPrefix = "简介：";
constexpr Whole kAppendedRowsWhenUncounted = 9;
constexpr std::string_view kCellKeys[3] = {"1", "2", "3"};

std::string_view RowCountKey(RecorderKind kind) {
    // The two recorders have always spelled it differently; lookup ignores case.
    return kind == RecorderKind::Power ? "RowCount" : "rowcount";
}

bool IsEncoded(std::string_view v) {
    if (v.size() < 2 || v.front() != '"' || v.back() != '"')
        return false;
    bool lineBreak = false;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        if (v[i] != '\\')
            continue;
        if (i + 2 >= v.size())
            return false;
        char e = v[++i];
        if (e == 'r' || e == 'n') {
            lineBreak = true;
        } else if (e != '\\') {
            return false;
        }
    }
    return lineBreak;
}

// Longer values are never taken for the one-line form of a text with line
// breaks; they read as plain values, cut like any other.
constexpr size_t kMaxEncodedBytes = 64 * 1024;

std::optional<std::string> ReadText(const KeyValueStore& store,
                                    const KeyValueStore::SectionHandle& section,
                                    std::string_view key) {
    std::optional<std::string_view> raw = store.ReadRawTrimmed(section, key);
    if (!raw)
        return std::nullopt;
    // A quotation mark is never part of a GBK character and an escape's ASCII
    // bytes stand as they are, so the raw bytes rule out most plain values
    // before any conversion; the converted text decides.
    bool maybeEncoded = raw->size() >= 2 && raw->size() <= kMaxEncodedBytes &&
                        raw->front() == '"' && raw->back() == '"' &&
                        (raw->find("\\r") != raw->npos || raw->find("\\n") != raw->npos);
    if (maybeEncoded) {
        std::string text = GbkToUtf8(*raw);
        if (IsEncoded(text))
            return DecodeRecordValue(text);
    }
    return KeyValueStore::ValueText(*raw);
}

std::optional<std::string> ReadText(const KeyValueStore& store, std::string_view section,
                                    std::string_view key) {
    return ReadText(store, store.FindSection(section), key);
}

std::optional<Whole> ReadWhole(const KeyValueStore& store, std::string_view key) {
    std::optional<std::string> value = store.ReadString(kMain, key);
    if (!value)
        return std::nullopt;
    try {
        return TextToWhole(*value);
    } catch (const NumberError&) {
        return std::nullopt;
    }
}

TableFormat ReadFormat(const KeyValueStore& store, TableFormat format) {
    format.tableHeight = store.ReadInteger(kMain, "Height", format.tableHeight);
    format.tableWidth = store.ReadInteger(kMain, "Width", format.tableWidth);
    format.rowHeight = store.ReadInteger(kMain, "DefaultRowHeight", format.rowHeight);
    static constexpr std::string_view widthKeys[4] = {"colwidth0", "colwidth1", "colwidth2",
                                                      "colwidth3"};
    for (size_t c = 0; c < 4; ++c) {
        format.colWidths[c] = store.ReadInteger(kMain, widthKeys[c], format.colWidths[c]);
    }
    return format;
}

struct Texts {
    std::string title;
    std::string introLine;
};

Texts ReadTexts(const KeyValueStore& store, RecorderKind kind) {
    std::string_view name = RecordTable::RecorderName(kind);
    Texts texts;
    texts.title = ReadText(store, kMain, "Title").value_or(std::string(name));
    texts.introLine =
        std::string(kIntroPrefix) + ReadText(store, kMain, "Intro").value_or(std::string(name));
    return texts;
}

RecordTable::Row ReadRow(const KeyValueStore& store, Whole section) {
    std::string name = std::to_string(section);
    RecordTable::Row row;
    KeyValueStore::SectionHandle handle = store.FindSection(name);
    if (!handle)
        return row;
    for (size_t c = 0; c < 3; ++c) {
        if (std::optional<std::string> text = ReadText(store, handle, kCellKeys[c])) {
            row[c] = std::move(*text);
        }
    }
    return row;
}

// The data rows count - 1 stands for, limited so that a hostile count is
// refused by the table check before any row is read.
void CheckRows(std::int64_t rows, Whole rowHeight) {
    RecordTable::CheckDataRowCount(rows, rowHeight);
}

}  // namespace

std::string EncodeRecordValue(std::string_view text) {
    if (text.find_first_of("\r\n") == std::string_view::npos)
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
        out += e == 'r' ? '\r' : e == 'n' ? '\n' : '\\';
    }
    return out;
}

void SaveRecordFile(const RecordTable& table, const std::string& fileName) {
    try {
        // Writing into the existing file keeps whatever else it holds.
        KeyValueStore store = KeyValueStore::Load(fileName);
        const Whole n = table.rowCount();
        store.Reserve(static_cast<size_t>(n) + 2, 3 * static_cast<size_t>(n) + 13);
        store.WriteString(kMain, "Title", EncodeRecordValue(table.title()));
        store.WriteString(kMain, "Intro", EncodeRecordValue(table.introduction()));
        store.WriteInteger(kMain, "RowCount", n + 1);
        store.WriteInteger(kMain, "Height", table.tableHeight());
        store.WriteInteger(kMain, "Width", table.tableWidth());
        store.WriteInteger(kMain, "DefaultRowHeight", table.rowHeight());
        store.WriteInteger(kMain, "colwidth0", table.colWidth(0));
        store.WriteInteger(kMain, "colwidth1", table.colWidth(1));
        store.WriteInteger(kMain, "colwidth2", table.colWidth(2));
        store.WriteInteger(kMain, "colwidth3", table.colWidth(3));
        for (Whole r = 1; r <= n + 1; ++r) {
            std::string section = std::to_string(r);
            for (int c = 1; c <= 3; ++c) {
                std::string_view text = r <= n ? std::string_view(table.cell(c, r)) : "";
                store.WriteString(section, kCellKeys[c - 1], EncodeRecordValue(text));
            }
        }
        store.Save(fileName);
    } catch (const FileError&) {
        throw FileError("Unable to write to " + fileName);
    }
}

void OpenRecordFile(RecordTable& table, const std::string& fileName) {
    KeyValueStore store = KeyValueStore::Load(fileName);
    Texts texts = ReadTexts(store, table.kind());
    TableFormat format = ReadFormat(store, table.format());

    std::optional<Whole> rowCount = ReadWhole(store, RowCountKey(table.kind()));
    // A count that leaves no data row keeps one blank row.
    std::int64_t rowsInFile = rowCount ? std::int64_t{*rowCount} - 1 : table.rowCount();
    if (rowsInFile < 0)
        rowsInFile = 0;
    CheckRows(std::max<std::int64_t>(rowsInFile, 1), format.rowHeight);
    const Whole rows = static_cast<Whole>(rowsInFile);

    std::vector<RecordTable::Row> cells;
    cells.reserve(static_cast<size_t>(rows));
    for (Whole r = 1; r <= rows; ++r)
        cells.push_back(ReadRow(store, r));

    table.SetFormatAndRowCount(format, std::max(rows, 1));
    table.setTitle(std::move(texts.title));
    table.setIntroLine(std::move(texts.introLine));
    for (Whole r = 1; r <= table.rowCount(); ++r) {
        table.setRow(r,
                     r <= rows ? std::move(cells[static_cast<size_t>(r - 1)]) : RecordTable::Row{});
    }
}

void AppendRecordFile(RecordTable& table, const std::string& fileName, bool applyFormat,
                      bool applyTitleAndIntro) {
    KeyValueStore store = KeyValueStore::Load(fileName);
    TableFormat format = applyFormat ? ReadFormat(store, table.format()) : table.format();
    std::optional<Texts> texts;
    if (applyTitleAndIntro)
        texts = ReadTexts(store, table.kind());

    // One blank row, then the file's rows; a count below 1 still adds the blank row.
    Whole count = ReadWhole(store, "rowcount").value_or(kAppendedRowsWhenUncounted);
    if (count < 1)
        count = 1;
    const Whole before = table.rowCount();
    CheckRows(std::int64_t{before} + count, format.rowHeight);

    std::vector<RecordTable::Row> cells;
    cells.reserve(static_cast<size_t>(count - 1));
    for (Whole i = 1; i < count; ++i)
        cells.push_back(ReadRow(store, i));

    table.SetFormatAndRowCount(format, before + count);
    if (texts) {
        table.setTitle(std::move(texts->title));
        table.setIntroLine(std::move(texts->introLine));
    }
    table.setRow(before + 1, RecordTable::Row{});
    for (Whole i = 1; i < count; ++i) {
        table.setRow(before + 1 + i, std::move(cells[static_cast<size_t>(i - 1)]));
    }
}

}  // namespace radexo

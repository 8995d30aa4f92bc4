#include "core/table_text.h"

#include <algorithm>
#include <charconv>

#include <cstdint>
#include "core/field_text.h"

namespace radexo {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view WithoutMark(std::string_view text) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    return text;
}

// A tab outside quotes would make a reader take the whole file as tab-
// separated (DelimiterOf), so a cell holding one is quoted too.
bool NeedsQuotes(std::string_view field) {
    for (char c : field)
        if (c == ',' || c == '"' || c == '\r' || c == '\n' || c == '\t')
            return true;
    return false;
}

// Whether a first row is the header TableAsCsv writes, for a table of either
// kind: a file exported from one recorder is read by the other as ours too.
bool IsOurHeader(const std::vector<std::string>& fields) {
    if (fields.size() < 4 || fields[0] != "编号")
        return false;
    for (RecorderKind kind : {RecorderKind::Power, RecorderKind::Root})
        if (fields[1] == RecordTable::HeaderText(kind, 1) &&
            fields[2] == RecordTable::HeaderText(kind, 2))
            return true;
    return false;
}

void AppendField(std::string& out, std::string_view field) {
    if (!NeedsQuotes(field)) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// The input column of a row whose text is no number, for naming the cell
// that stopped the rule: the rule may fail when the other cell of the row
// arrives. The edited column when both read (the power itself failed).
int UnreadableColumn(const RecordTable& table, Whole row, int edited) {
    for (int column : {1, 2}) {
        try {
            TextToReal(table.cell(column, row));
        } catch (const NumberError&) {
            return column;
        }
    }
    return edited;
}

// The table's warning when `rows` data rows are past its limit.
std::optional<std::string> RowLimitWarning(const RecordTable& table, std::int64_t rows) {
    try {
        RecordTable::CheckDataRowCount(rows, table.rowHeight());
    } catch (const TableLimitError& e) {
        return e.what();
    }
    return std::nullopt;
}

// The edit rule on one pasted cell; the first failure is kept.
void Edit(RecordTable& table, int column, Whole row, std::string_view text,
          std::optional<std::string>& error) {
    try {
        table.ApplyEdit(column, row, WithAsciiForms(text));
    } catch (const NumberError& e) {
        if (!error)
            error = "第" + WholeToText(row) + "行“" +
                    std::string(table.headerText(UnreadableColumn(table, row, column))) +
                    "”列的内容无法计算：" + e.what();
    }
}

// The rows of a block, of which the first `keep` are kept; `total`, when
// given, receives the count of all. A file far past the table's limit is
// counted, not held: a row of one empty field costs some 80 bytes, so a
// file of blank lines would take 80 times its size to be refused.
TextRows ParseRows(std::string_view text, char delimiter, std::size_t keep, std::size_t* total) {
    text = WithoutMark(text);
    TextRows rows;
    std::size_t count = 0;
    std::vector<std::string> row;
    std::string field;
    bool fieldEmpty = true;  // nothing of the current field has been read
    bool quoted = false;
    bool lineOpen = false;  // something of the current line has been read
    auto add = [&](char c) {
        if (count < keep)
            field += c;
        fieldEmpty = false;
    };
    auto endField = [&] {
        if (count < keep)
            row.push_back(std::move(field));
        field.clear();
        fieldEmpty = true;
    };
    auto endLine = [&] {
        endField();
        if (count < keep)
            rows.push_back(std::move(row));
        row.clear();
        ++count;
        lineOpen = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    add('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                add(c);
            }
            continue;
        }
        lineOpen = true;
        if (c == '"' && fieldEmpty) {
            quoted = true;
        } else if (delimiter != '\0' && c == delimiter) {
            endField();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            endLine();
        } else {
            add(c);
        }
    }
    if (lineOpen || quoted || !row.empty() || !fieldEmpty)
        endLine();
    if (total)
        *total = count;
    return rows;
}

}  // namespace

char DelimiterOf(std::string_view text) {
    text = WithoutMark(text);
    // Quotes open a field only at its start, as the reader takes them: the
    // quote of 3" (three inches) leaves the tab after it a separator.
    bool quoted = false;
    bool fieldStart = true;
    std::size_t commas = 0, semicolons = 0;
    bool firstLine = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && !(i + 1 < text.size() && text[i + 1] == '"')) {
                quoted = false;
                continue;
            }
            if (c == '"')
                ++i;
            fieldStart = false;
            continue;
        }
        if (c == '"' && fieldStart) {
            quoted = true;
            continue;
        }
        fieldStart = c == '\t' || c == ',' || c == ';' || c == '\n' || c == '\r';
        if (c == '\t')
            return '\t';
        if (c == '\n' || c == '\r')
            firstLine = false;
        if (firstLine && c == ',')
            ++commas;
        if (firstLine && c == ';')
            ++semicolons;
    }
    if (semicolons > commas)
        return ';';
    if (commas > 0)
        return ',';
    return '\0';
}

TextRows ParseDelimited(std::string_view text) {
    return ParseDelimited(text, DelimiterOf(text));
}

TextRows ParseDelimited(std::string_view text, char delimiter) {
    return ParseRows(text, delimiter, SIZE_MAX, nullptr);
}

std::string WithAsciiForms(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // The forms are all three-byte characters (1110xxxx 10xxxxxx 10xxxxxx).
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(utf8[i + k]); };
        if (i + 2 < utf8.size() && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 &&
            (b(2) & 0xC0) == 0x80) {
            const char32_t c =
                char32_t(b(0) & 0x0F) << 12 | char32_t(b(1) & 0x3F) << 6 | char32_t(b(2) & 0x3F);
            const char32_t ascii = AsciiForm(c);
            if (ascii != c) {
                out += static_cast<char>(ascii);
                i += 2;
                continue;
            }
        }
        out += utf8[i];
    }
    return out;
}

DialogOutcome PasteRows(RecordTable& table, Whole row, int column, const TextRows& rows) {
    if (rows.empty())
        return DialogOutcome::Done();
    column = std::clamp(column, 1, 2);
    row = std::clamp<Whole>(row, 1, table.rowCount());
    const Whole before = table.rowCount();
    const std::int64_t last = std::int64_t{row} + static_cast<std::int64_t>(rows.size()) - 1;
    TableChange change;
    if (last > before) {
        if (auto warning = RowLimitWarning(table, last))
            return DialogOutcome::Warning(*warning);
        table.SetDataRowCount(static_cast<Whole>(last));
        change.inserted = {before + 1, static_cast<Whole>(last)};
    }
    change.cells = {row, static_cast<Whole>(last)};
    std::optional<std::string> error;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Whole r = row + static_cast<Whole>(i);
        for (std::size_t f = 0; f < rows[i].size() && column + static_cast<int>(f) <= 2; ++f)
            Edit(table, column + static_cast<int>(f), r, rows[i][f], error);
    }
    if (error)
        return DialogOutcome::Error(*error, change);
    return DialogOutcome::Done(change);
}

DialogOutcome PasteText(RecordTable& table, Whole row, int column, std::string_view text) {
    row = std::clamp<Whole>(row, 1, table.rowCount());
    // Rows that could never fit are counted, not held: a clipboard of blank
    // lines held as rows would take some 80 times its size.
    const auto fit = static_cast<std::size_t>(std::max<Whole>(table.maxDataRows() - row + 1, 0));
    std::size_t total = 0;
    const TextRows rows = ParseRows(text, DelimiterOf(text), fit, &total);
    if (total > fit) {
        if (auto warning = RowLimitWarning(table, row + static_cast<std::int64_t>(total) - 1))
            return DialogOutcome::Warning(*warning);
    }
    return PasteRows(table, row, column, rows);
}

std::string TableAsCsv(const RecordTable& table) {
    std::string out;
    // Most rows are short numbers: a guess that saves the early regrowths
    // without a pass over the table.
    out.reserve(64 + static_cast<std::size_t>(table.rowCount()) * 32);
    out += kByteOrderMark;
    out += "编号";
    for (int column = 1; column <= 3; ++column) {
        out += ',';
        AppendField(out, table.headerText(column));
    }
    out += "\r\n";
    char number[16];
    for (Whole r = 1; r <= table.rowCount(); ++r) {
        const RecordTable::Row& cells = table.row(r);
        const auto end = std::to_chars(number, number + sizeof number, r).ptr;
        out.append(number, end);
        for (const std::string& cell : cells) {
            out += ',';
            AppendField(out, cell);
        }
        out += "\r\n";
    }
    return out;
}

DialogOutcome ImportCsv(RecordTable& table, std::string_view text) {
    // Rows past the limit (and a header) are only counted.
    std::size_t total = 0;
    TextRows rows = ParseRows(text, DelimiterOf(text),
                              static_cast<std::size_t>(table.maxDataRows()) + 1, &total);
    // The header row as written here names the columns: the rows carry their
    // number first.
    bool numbered = false;
    if (!rows.empty() && IsOurHeader(rows[0])) {
        numbered = true;
        rows.erase(rows.begin());
        --total;
    }
    const Whole count = std::max<Whole>(
        1, static_cast<Whole>(std::min<std::size_t>(rows.size(), std::size_t{INT32_MAX})));
    if (auto warning = RowLimitWarning(table, static_cast<std::int64_t>(total)))
        return DialogOutcome::Warning(*warning);
    table.DeleteAllRows();
    table.SetDataRowCount(count);
    std::optional<std::string> error;
    const std::size_t first = numbered ? 1 : 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Whole r = static_cast<Whole>(i) + 1;
        for (std::size_t f = first; f < rows[i].size() && f < first + 2; ++f)
            if (!rows[i][f].empty())
                Edit(table, static_cast<int>(f - first) + 1, r, rows[i][f], error);
    }
    if (error)
        return DialogOutcome::Error(*error, TableChange::AllRows());
    return DialogOutcome::Done(TableChange::AllRows());
}

}  // namespace radexo

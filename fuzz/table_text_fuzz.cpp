// Fuzzes the recorders' text for and from other programs: spreadsheet blocks
// pasted into a table, CSV files imported, and the CSV export.
//
// The first byte picks the recorder kinds and what is checked; the rest is the
// text. Any text parses into rows that, written back with the same separator,
// parse to the same rows. Pasted or imported, it ends in a warning with the
// table as it was, or the cells it reached hold the text given (full-width
// forms as ASCII) with an error naming the first cell the rule refused, or
// success; the table keeps between 1 and its limit of rows. A pasted text
// gives what its parsed rows give (after their numbers when each row starts
// with its number), and an imported file the same of its bytes read as text. A table filled by
// a paste, exported and imported into a new table of either kind, has the
// same input cells, and the rule's results of the kind it is imported into.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_table.h"
#include "core/table_text.h"

namespace {

using namespace radexo;

void Check(bool condition) {
    if (!condition)
        std::abort();
}

std::vector<RecordTable::Row> Rows(const RecordTable& table) {
    std::vector<RecordTable::Row> rows;
    for (Whole r = 1; r <= table.rowCount(); ++r)
        rows.push_back(table.row(r));
    return rows;
}

// The outcome is one of the three, a warning leaves the table as it was, and
// the table keeps its rows within its limit.
void CheckOutcome(const DialogOutcome& outcome, const RecordTable& table,
                  const std::vector<RecordTable::Row>& before) {
    Check(!(outcome.warning && outcome.error));
    if (outcome.warning) {
        Check(!outcome.warning->empty());
        Check(Rows(table) == before);
    }
    if (outcome.error)
        Check(!outcome.error->empty());
    Check(table.rowCount() >= 1 && table.rowCount() <= table.maxDataRows());
}

// The rows written back as the parser reads them: every field quoted where
// it holds the separator, a quote or a line end, or would start with the
// byte-order mark the parser passes over at the start.
std::string Written(const TextRows& rows, char delimiter) {
    std::string text;
    for (const auto& row : rows) {
        for (std::size_t f = 0; f < row.size(); ++f) {
            if (f > 0)
                text += delimiter;
            const std::string& field = row[f];
            bool quote = field.starts_with("\xEF\xBB\xBF") || field.starts_with('"');
            for (char c : field)
                quote = quote || c == '"' || c == '\r' || c == '\n' ||
                        (delimiter != '\0' && c == delimiter);
            if (!quote) {
                text += field;
                continue;
            }
            text += '"';
            for (char c : field) {
                if (c == '"')
                    text += '"';
                text += c;
            }
            text += '"';
        }
        text += "\r\n";
    }
    return text;
}

// Whether every row starts with its number, counting from `start` (any start
// when 0), before two inputs and a result at least.
bool Numbered(const TextRows& rows, std::size_t from, long long start) {
    if (rows.size() <= from)
        return false;
    for (std::size_t i = from; i < rows.size(); ++i) {
        const std::string& first = rows[i][0];
        if (rows[i].size() < 4 || first.empty() || first.size() > 10 ||
            first.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const long long number = std::stoll(first);
        if (i == from && start == 0)
            start = number;
        if (number != start + static_cast<long long>(i - from))
            return false;
    }
    return true;
}

// The fields of each row a paste or an import takes: from the first, or
// after the number.
TextRows Taken(const TextRows& rows, std::size_t from, bool numbered) {
    TextRows taken;
    for (std::size_t i = from; i < rows.size(); ++i)
        taken.emplace_back(rows[i].begin() + (numbered ? 1 : 0), rows[i].end());
    return taken;
}

RecordTable Filled(RecorderKind kind, const TextRows& rows) {
    RecordTable table(kind);
    PasteRows(table, 1, 1, rows);
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto kindOf = [](bool root) { return root ? RecorderKind::Root : RecorderKind::Power; };
    const RecorderKind kind = kindOf(mode & 1);
    const RecorderKind other = kindOf(mode & 2);

    // The parser: its rows written back read the same.
    const char delimiter = DelimiterOf(text);
    const TextRows rows = ParseDelimited(text, delimiter);
    Check(ParseDelimited(Written(rows, delimiter), delimiter) == rows);
    // A text that is no table reads as no rows; every row has a field.
    for (const auto& row : rows)
        Check(!row.empty());

    // The text pasted at some row and column of a small table.
    {
        RecordTable table(kind);
        table.setRow(2, {"2", "3", "8"});
        table.setRowHeight(mode & 4 ? 2'000'000 : 20);  // a limit of about a thousand rows
        const Whole row = 1 + (mode >> 4) % 10;
        const int column = 1 + (mode >> 3 & 1);
        const auto before = Rows(table);
        const DialogOutcome outcome = PasteRows(table, row, column, rows);
        CheckOutcome(outcome, table, before);
        if (!outcome.warning) {
            const Whole at = std::min<Whole>(row, static_cast<Whole>(before.size()));
            Check(table.rowCount() == std::max<Whole>(static_cast<Whole>(before.size()),
                                                      at + static_cast<Whole>(rows.size()) - 1));
            for (std::size_t i = 0; i < rows.size(); ++i)
                for (std::size_t f = 0; f < rows[i].size() && column + f <= 2; ++f)
                    Check(table.cell(column + static_cast<int>(f), at + static_cast<Whole>(i)) ==
                          WithAsciiForms(rows[i][f]));
            for (Whole r = 1; r < at; ++r)
                Check(table.row(r) == before[static_cast<std::size_t>(r - 1)]);
        }
    }

    // The text pasted as a block: as its rows pasted, after their numbers
    // when each row starts with its number.
    {
        RecordTable table(kind);
        table.setRow(2, {"2", "3", "8"});
        table.setRowHeight(mode & 4 ? 2'000'000 : 20);
        const Whole row = 1 + (mode >> 4) % 10;
        const int column = 1 + (mode >> 3 & 1);
        RecordTable expected = table;
        const TextOutcome outcome = PasteText(table, row, column, std::string(text));
        const DialogOutcome reference =
            PasteRows(expected, row, column, Taken(rows, 0, Numbered(rows, 0, 0)));
        Check(Rows(table) == Rows(expected));
        Check(outcome.warning == reference.warning && outcome.error == reference.error);
    }

    // The text imported as a CSV file.
    {
        RecordTable table(kind);
        table.setRow(1, {"5", "2", "25"});
        table.setRowHeight(mode & 4 ? 2'000'000 : 20);
        const auto before = Rows(table);
        const TextOutcome outcome = ImportCsv(table, std::string(text));
        CheckOutcome(outcome, table, before);
        if (!outcome.warning) {
            Check(outcome.change.allRows);
            // The file's bytes as text; our own header is passed over, and
            // with it or without, rows that start with their number from 1
            // give the two fields after it.
            const TextRows read = ParseDelimited(CsvTextAsUtf8(std::string(text)));
            bool ours = false;
            if (!read.empty() && read[0].size() >= 4 && read[0][0] == "编号")
                for (RecorderKind k : {RecorderKind::Power, RecorderKind::Root})
                    ours = ours || (read[0][1] == RecordTable::HeaderText(k, 1) &&
                                    read[0][2] == RecordTable::HeaderText(k, 2));
            const std::size_t skip = ours ? 1 : 0;
            const TextRows taken = Taken(read, skip, ours || Numbered(read, 0, 1));
            Check(table.rowCount() == std::max<Whole>(1, static_cast<Whole>(taken.size())));
            for (std::size_t i = 0; i < taken.size(); ++i)
                for (std::size_t f = 0; f < 2; ++f)
                    Check(table.cell(static_cast<int>(f) + 1, static_cast<Whole>(i) + 1) ==
                          (f < taken[i].size() ? WithAsciiForms(taken[i][f]) : ""));
        }
    }

    // A table filled by pasting the rows, exported and imported: the same
    // cells in the same kind; in the other kind the same input cells, with
    // that kind's results.
    if (rows.size() <= 2000) {
        const RecordTable table = Filled(kind, rows);
        const std::string csv = TableAsCsv(table);
        RecordTable back(kind);
        ImportCsv(back, csv);
        Check(Rows(back) == Rows(table));
        RecordTable across(other);
        ImportCsv(across, csv);
        Check(across.rowCount() == table.rowCount());
        TextRows inputs;
        for (Whole r = 1; r <= table.rowCount(); ++r)
            inputs.push_back({table.cell(1, r), table.cell(2, r)});
        RecordTable expected(other);
        PasteRows(expected, 1, 1, inputs);
        Check(Rows(across) == Rows(expected));
    }
    return 0;
}

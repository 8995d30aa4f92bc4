// A recorder's table as text for other programs, and text from them: blocks
// pasted from a spreadsheet (tab-separated lines; comma- or semicolon-
// separated text; a single column), and CSV files in and out.
//
// Reading follows RFC 4180 where a spreadsheet writes it: quoted fields may
// hold separators, quotes (doubled) and line breaks; lines end with CR LF, LF
// or CR; a byte-order mark is skipped; a line end at the very end makes no
// extra row. Pasted and imported cells go into the two input columns through
// the edit rule (RecordTable::ApplyEdit), so results appear as when typing;
// the number and result columns are never written. The full-width digits,
// minus and full stops of Chinese input are taken as their ASCII forms.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_table.h"
#include "core/table_change.h"

namespace radexo {

using TextRows = std::vector<std::vector<std::string>>;

// The separator of a block: a tab if any line has one outside quotes, else a
// semicolon if the first line has more semicolons than commas, else a comma
// if any; '\0' for a single column.
char DelimiterOf(std::string_view text);
// The rows of fields of a block or a CSV file (UTF-8).
TextRows ParseDelimited(std::string_view text);
TextRows ParseDelimited(std::string_view text, char delimiter);

// The text with the full-width forms of Chinese input taken as ASCII.
std::string WithAsciiForms(std::string_view utf8);

// Writes `rows` from data row `row` on into the input columns from `column`
// (1 or 2; the number column starts at 1; the result column at 2). Rows are
// added when the block runs past the end; a block that would take the table
// past its limit is refused with the table's warning and nothing changed.
// Every cell goes through the edit rule; cells whose rule fails keep their
// text, and the first of them is named in the error. One outcome for the
// whole paste.
DialogOutcome PasteRows(RecordTable& table, Whole row, int column, const TextRows& rows);

// PasteRows of a block's text (UTF-8) as ParseDelimited reads it; a block
// far past the table's limit is refused without being held.
DialogOutcome PasteText(RecordTable& table, Whole row, int column, std::string_view text);

// The table as CSV: a byte-order mark, the header row of column captions
// ("编号" for the number column), then every row's number, input columns and
// result as shown; fields quoted where they must be; CR LF line ends.
std::string TableAsCsv(const RecordTable& table);

// Reads a CSV file's text into the table in place of its rows (at least one).
// A first row that names the columns as TableAsCsv writes them, for either
// recorder's table, marks a file of ours: it is skipped, and each row's first
// field (its number) and fourth (its result) are passed over. In any other
// file the first two fields of a row are its input columns. Rows past the
// table's limit are refused with its warning and nothing changed.
DialogOutcome ImportCsv(RecordTable& table, std::string_view text);

}  // namespace radexo

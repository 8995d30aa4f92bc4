// A recorder's table as text for other programs, and text from them: blocks
// pasted from a spreadsheet (tab-separated lines; comma- or semicolon-
// separated text; a single column), and CSV files in and out.
//
// Reading follows RFC 4180 where a spreadsheet writes it: quoted fields may
// hold separators, quotes (doubled) and line breaks; lines end with CR LF, LF
// or CR; a byte-order mark is skipped; a line end at the very end makes no
// extra row. The separator is the one used most outside quotes over the first
// lines of the text. Pasted and imported cells go into the two input columns;
// a row's input cells are written first, then the edit rule
// (RecordTable::ApplyEdit) computes the row once, so results appear as when
// typing; the number and result columns are never written. The full-width
// digits, minus and full stops of Chinese input are taken as their ASCII
// forms.
//
// Paste and import read the text twice, in time linear in its size: once to
// count rows and fields, once to take the fields the table keeps. Fields past
// the input columns are counted and dropped as they are read, never held, so
// a line of millions of separators costs nothing but the reading.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_table.h"
#include "core/table_change.h"

namespace radexo {

using TextRows = std::vector<std::vector<std::string>>;

// The separator of a block: of tab, semicolon and comma, the one found most
// often outside quotes over the first lines (a tie goes to the tab, then the
// semicolon); '\0' for a single column.
char DelimiterOf(std::string_view text);
// Every field of every row of a small block or CSV text (UTF-8), as read.
// Paste and import do not use it: they keep only the fields a table takes.
TextRows ParseDelimited(std::string_view text);
TextRows ParseDelimited(std::string_view text, char delimiter);

// The text with the full-width forms of Chinese input taken as ASCII.
std::string WithAsciiForms(std::string_view utf8);

// A CSV file's bytes as UTF-8: a UTF-8 byte-order mark or text that is valid
// UTF-8 is UTF-8; UTF-16 with its byte-order mark (little or big endian) is
// UTF-16; anything else is GB18030 (code page 936 with the four-byte forms),
// the default of Chinese spreadsheets. The mark is dropped.
std::string CsvTextAsUtf8(std::string bytes);

// What a paste or an import comes to, and a note when rows held more fields
// than the table takes ("共有3行的字段多于两个……"), shown after the outcome.
struct TextOutcome : DialogOutcome {
    std::optional<std::string> note;
    TextOutcome() = default;
    TextOutcome(DialogOutcome outcome) : DialogOutcome(std::move(outcome)) {}
};

// Writes `rows` from data row `row` on into the input columns from `column`
// (1 or 2; the number column starts at 1; the result column at 2). Rows are
// added when the block runs past the end; a block that would take the table
// past its limit is refused with the table's warning and nothing changed.
// Each row's cells are written, then the rule computes the row once; rows
// whose rule fails keep their text, and the first unreadable cell is named
// in the error. One outcome for the whole paste.
DialogOutcome PasteRows(RecordTable& table, Whole row, int column, const TextRows& rows);

// The paste of a block's text (UTF-8) at (row, column). A row with more
// fields than fit from `column` takes the first that fit, or those after its
// number when every row of the block starts with consecutive row numbers (a
// copy of the grid with its number column); the note counts the rows that
// had more. A block far past the table's limit is refused without being held.
TextOutcome PasteText(RecordTable& table, Whole row, int column, std::string text);

// The table as CSV: a byte-order mark, the header row of column captions
// ("编号" for the number column), then every row's number, input columns and
// result as shown; fields quoted where they must be; CR LF line ends.
std::string TableAsCsv(const RecordTable& table);

// Reads a CSV file's bytes (CsvTextAsUtf8) into the table in place of its
// rows (at least one). A first row that names the columns as TableAsCsv
// writes them, for either recorder's table, marks a file of ours: it is
// skipped, and each row's first field (its number) and fourth (its result)
// are passed over; so are the numbers of a file whose rows all start with
// their row number (1, 2, …) and hold more than two fields. In any other file
// the first two fields of a row are its input columns, and the note counts
// the rows that had more. Rows past the table's limit are refused with its
// warning and nothing changed.
TextOutcome ImportCsv(RecordTable& table, std::string bytes);

}  // namespace radexo

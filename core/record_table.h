// RecordTable: the content of one recorder window without the window. A title,
// an introduction line, N numbered data rows of three texts (first operand,
// second operand, result) under a fixed header row, the current row, and the
// format the grid is drawn with.
//
// Rows live in one contiguous vector of three texts per row. The number cell of
// row r is r and is never stored, so renumbering is free, and adding or
// removing rows is one block move (vector insert/erase). ApplyEdit runs the
// kind's derived-column rule on a single row, so a keystroke costs the same in
// a table of a million rows as in one of nine.
//
// Rows and columns are numbered as the grid shows them: row 0 is the header,
// data rows are 1..N; column 0 is the number column, columns 1..3 the data
// cells. The record files (record_file.h), the recorder windows and their
// dialogs change rows only through this class. Writing a cell directly never
// runs the derived-column rule; only ApplyEdit does.
//
// A table may have a TableHistory (table_history.h) attached: every operation
// tells it which rows it is about to overwrite, remove or insert before it
// does, so the history keeps what an undo needs. A copy of a table has none.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_text.h"
#include "core/recorder_kind.h"
#include "core/table_change.h"

namespace radexo {

class TableHistory;

// A row count, size or width the program cannot hold. Raised before anything
// is changed; the message, in Chinese, is the whole text of the warning box
// that refuses the command and says what the limit is.
class TableLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The values the grid is drawn with.
struct TableFormat {
    Whole rowHeight = 20;
    Whole tableHeight = 214;
    Whole tableWidth = 478;
    std::array<Whole, 4> colWidths = kDefaultColumnWidths;
    bool operator==(const TableFormat&) const = default;
};

class RecordTable {
public:
    using Row = std::array<std::string, 3>;

    // The most data rows a table holds. The grid draws every row at the same
    // height and must stay below 2^31 pixels in all, header row included, so
    // tall rows lower the limit further (MaxDataRowsFor).
    static constexpr Whole kMaxDataRows = 1'000'000;
    // The largest magnitude of a row height, a table size or a column width:
    // the largest extent a window toolkit gives one widget.
    static constexpr Whole kMaxPixels = 16'777'215;

    static constexpr Whole kInitialRows = 9;
    static constexpr Whole kInitialRowHeight = 20;
    static constexpr Whole kInitialTableHeight = 214;
    static constexpr Whole kInitialTableWidth = 478;
    static constexpr Whole kNumberColumnWidth = 30;

    explicit RecordTable(RecorderKind kind);

    RecorderKind kind() const { return kind_; }

    // The recorder's own name, "乘方记录器" or "开方记录器": the initial title
    // and the default for missing texts.
    static std::string_view RecorderName(RecorderKind kind);
    static std::string_view InitialIntroLine(RecorderKind kind);
    // Header texts of columns 0..3; column 0 is empty.
    static std::string_view HeaderText(RecorderKind kind, int column);
    std::string_view headerText(int column) const { return HeaderText(kind_, column); }

    // ---- plain fields ----
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& introLine() const { return introLine_; }
    void setIntroLine(std::string line) { introLine_ = std::move(line); }
    // introLine with its first "简介：" removed (the whole line when it has none).
    std::string introduction() const;

    Whole rowCount() const { return static_cast<Whole>(rows_.size()); }
    Whole currentRow() const { return currentRow_; }
    // Clamped to 1..N.
    void setCurrentRow(Whole row);

    Whole rowHeight() const { return rowHeight_; }
    Whole tableHeight() const { return tableHeight_; }
    Whole tableWidth() const { return tableWidth_; }
    Whole colWidth(int column) const { return colWidths_.at(static_cast<size_t>(column)); }
    const std::array<Whole, 4>& colWidths() const { return colWidths_; }

    // Format setters refuse, with TableLimitError and nothing changed, a value
    // whose magnitude exceeds kMaxPixels, and a row height at which the rows
    // already held would pass 2^31 pixels. Zero and negative values are kept;
    // the grid draws them as zero.
    void setRowHeight(Whole pixels);
    void setTableHeight(Whole pixels);
    void setTableWidth(Whole pixels);
    void setColWidth(int column, Whole pixels);
    void setColWidths(const std::array<Whole, 4>& widths);
    // The value words of the refusals: "行高不能超过16777215像素！".
    static constexpr std::string_view kRowHeightWord = "行高";
    static constexpr std::string_view kTableHeightWord = "表格高度";
    static constexpr std::string_view kTableWidthWord = "表格宽度";
    static constexpr std::string_view kColumnWidthWord = "列宽";
    static void CheckPixels(Whole pixels, std::string_view what);
    static void CheckFormat(const TableFormat& format);

    TableFormat format() const;
    // Sets the format and N together (n below 1 counts as 1), after checking
    // both: nothing changes when either is refused.
    void SetFormatAndRowCount(const TableFormat& format, Whole n);
    // Sets the format and replaces every row (no rows: one blank row), or
    // sets the format and adds the rows after the last one; both checked
    // first, nothing changed when refused.
    void SetFormatAndRows(const TableFormat& format, std::vector<Row> rows);
    void AppendRows(const TableFormat& format, std::vector<Row> rows);

    // ---- cells ----
    // Data cell of column 1..3, row 1..N.
    const std::string& cell(int column, Whole row) const {
        return rows_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
    }
    const Row& row(Whole row) const { return rows_[static_cast<size_t>(row - 1)]; }
    // Any cell of the grid: row 0 is the header, column 0 the row number.
    std::string cellText(int column, Whole row) const;
    // Writes a data cell without running the derived-column rule.
    void setCell(int column, Whole row, std::string text);
    void setRow(Whole row, Row cells);

    // ---- the operations of the recorders ----
    // cell (column, row) := text, then the derived-column rule of the kind for
    // that row: a finished edit (a closed cell editor, a paste, an import).
    //
    // The result cell holds only what the rule works out from the row's
    // operands as they now stand. Where an edit of an operand leaves operands
    // the rule cannot compute from (an unreadable text, an overflow, an
    // invalid operation, a division by zero, 0 and 0 in the power recorder,
    // an even root of a negative radicand, an operand left half typed), the
    // result is emptied: what it held was worked out from other operands. A
    // NumberError is thrown after that, the edited cell keeping its new text.
    //
    // What the user writes into the result cell itself is theirs: the rule
    // replaces it where it computes a result and otherwise leaves it standing
    // (empty and incomplete operands, 0 and 0, an even root of a negative
    // radicand, an error).
    void ApplyEdit(int column, Whole row, std::string_view text);
    // The same rule for one keystroke while the cell's editor is open: an
    // operand only half typed ("-", "5-") keeps the power until the editor
    // closes (FinishEdit).
    void ApplyTypingEdit(int column, Whole row, std::string_view text);
    // Cells firstColumn..lastColumn of a row were written together with
    // setCell, as a block paste writes a row: the rule runs once, as ApplyEdit
    // of the last of them, after an operand among the others that was left
    // empty has emptied the result (which the last edit alone would keep, as
    // it keeps the user's own text beside a missing operand). Throws as
    // ApplyEdit does.
    void ApplyPastedCells(Whole row, int firstColumn, int lastColumn);
    // The editor of cell (column, row) closed: the rule as for a finished edit
    // of the cell's text, where it differs from the keystroke's. Never throws.
    void FinishEdit(int column, Whole row);
    // Keeps "0".."9", "-", "." and backspace; discards every other character.
    static bool FilterKey(char32_t typed);
    // True when an edited text is empty, "-", or has a "-" after its first
    // character while not starting with one.
    static bool IsIncompleteText(std::string_view text);

    void ClearData();
    // One blank row more: appended in the power recorder, inserted at
    // currentRow in the root recorder. Returns the new row's number.
    Whole InsertRow();
    // Removes currentRow (with N = 1 empties row 1). Returns the removed row,
    // or an empty range when the only row was emptied in place.
    RowRange DeleteRow();
    void DeleteAllRows();
    // N := n (at least 1); kept rows keep their cells, gained rows are blank.
    void SetDataRowCount(Whole n);
    void HideNumberColumn();
    void ShowNumberColumn();

    // Block operations for the row range dialogs: count blank rows inserted so
    // that the first of them is row `position` (1..N+1), and removal of rows
    // first..last (within 1..N; removing every row leaves one blank row).
    void InsertBlankRows(Whole position, Whole count);
    void RemoveRows(Whole first, Whole last);

    // ---- limits ----
    // Data rows allowed at the given row height (at least 1 for any height
    // within kMaxPixels).
    static Whole MaxDataRowsFor(Whole rowHeight);
    Whole maxDataRows() const { return MaxDataRowsFor(rowHeight_); }
    // Throws TableLimitError unless n data rows fit at the given row height.
    static void CheckDataRowCount(std::int64_t n, Whole rowHeight);

private:
    friend class TableHistory;

    // The history this table reports to; a copy of the table starts with none.
    struct HistoryLink {
        TableHistory* history = nullptr;
        HistoryLink() = default;
        HistoryLink(const HistoryLink&) {}
        HistoryLink& operator=(const HistoryLink&) { return *this; }
    };
    // Rows first..last are about to change or go; with last = first - 1, rows
    // are about to be inserted before row `first`.
    void willChange(Whole first, Whole last) {
        if (history_.history)
            noteChange(first, last);
    }
    void noteChange(Whole first, Whole last);

    void applyEdit(int column, Whole row, std::string_view text, bool typing);
    void applyPowerRule(Whole row, int column, std::string_view edited, bool typing);
    void applyRootRule(Whole row, int column, std::string_view edited);
    void resizeRows(size_t n);
    // Gives back the room of rows no longer held, after a large shrink.
    void releaseSpareRows();
    void applyFormat(const TableFormat& format);

    RecorderKind kind_;
    std::string title_;
    std::string introLine_;
    std::vector<Row> rows_;
    Whole currentRow_ = 1;
    Whole rowHeight_ = kInitialRowHeight;
    std::array<Whole, 4> colWidths_ = kDefaultColumnWidths;
    Whole tableHeight_ = kInitialTableHeight;
    Whole tableWidth_ = kInitialTableWidth;
    HistoryLink history_;
};

}  // namespace radexo

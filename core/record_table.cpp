/*
 * RecordTable keeps rows of three text cells, numbered from 1, together with a title, an
 * introduction line, a current row and the pixel sizes of its layout. Every change to rows first
 * calls willChange with the rows it affects. When rows are added, that call gets an empty range,
 * first one past last, starting where the new rows go. Setters check pixel values and row counts
 * before assigning anything, so a refused value leaves the table as it was. Edits of a cell then
 * run the recorder's rule, which works out the third cell from the first two: a power for the
 * power recorder, a root otherwise.
 */
#include "core/record_table.h"

#include "core/negative_power.h"
#include "core/table_history.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace radexo {

namespace {

constexpr std::string_view kIntroPrefix = "简介：";
// The largest Whole. MaxDataRowsFor divides it by the row height, so the whole grid's height in
// pixels stays within a Whole.
constexpr std::int64_t kGridPixelLimit = std::numeric_limits<Whole>::max();

// Row 1 is element 0. A row of 0 or less wraps to a huge index, which the callers using .at() turn
// into std::out_of_range.
size_t Index(Whole row) {
    return static_cast<size_t>(row - 1);
}

}  // namespace

RecordTable::RecordTable(RecorderKind kind)
    : kind_(kind),
      title_(RecorderName(kind)),
      introLine_(InitialIntroLine(kind)),
      rows_(kInitialRows) {}

std::string_view RecordTable::RecorderName(RecorderKind kind) {
    return FactsOf(kind).initialTitle;
}

std::string_view RecordTable::InitialIntroLine(RecorderKind kind) {
    return FactsOf(kind).initialIntroLine;
}

std::string_view RecordTable::HeaderText(RecorderKind kind, int column) {
    return FactsOf(kind).columnWords.at(static_cast<size_t>(column));
}

// Removes only the first occurrence of the prefix, wherever it stands. "简介：abc" gives "abc", and a
// line without the prefix comes back unchanged.
std::string RecordTable::introduction() const {
    std::string text = introLine_;
    size_t at = text.find(kIntroPrefix);
    if (at != std::string::npos)
        text.erase(at, kIntroPrefix.size());
    return text;
}

// Keeps the current row within the data rows: in a 10-row table, 0 becomes 1 and 50 becomes 10.
void RecordTable::setCurrentRow(Whole row) {
    currentRow_ = std::clamp(row, 1, rowCount());
}

// ---- format -----------------------------------------------------------------

void RecordTable::CheckPixels(Whole pixels, std::string_view what) {
    // Named as the format dialogs name their values: "行高不能超过16777215像素！".
    if (pixels > kMaxPixels)
        throw TableLimitError(std::string(what) + "不能超过" + WholeToText(kMaxPixels) + "像素！");
    // The range is symmetric and inclusive: exactly kMaxPixels and -kMaxPixels both pass.
    if (pixels < -kMaxPixels)
        throw TableLimitError(std::string(what) + "不能小于" + WholeToText(-kMaxPixels) + "像素！");
}

void RecordTable::setRowHeight(Whole pixels) {
    CheckPixels(pixels, kRowHeightWord);
    // A taller row lowers the number of rows allowed, so the present row count is checked against
    // the new height before it is stored.
    CheckDataRowCount(rowCount(), pixels);
    rowHeight_ = pixels;
}

void RecordTable::setTableHeight(Whole pixels) {
    CheckPixels(pixels, kTableHeightWord);
    tableHeight_ = pixels;
}

void RecordTable::setTableWidth(Whole pixels) {
    CheckPixels(pixels, kTableWidthWord);
    tableWidth_ = pixels;
}

void RecordTable::setColWidth(int column, Whole pixels) {
    CheckPixels(pixels, kColumnWidthWord);
    colWidths_.at(static_cast<size_t>(column)) = pixels;
}

// All four widths are checked before any is assigned, so one bad width changes none of them.
void RecordTable::setColWidths(const std::array<Whole, 4>& widths) {
    for (Whole w : widths)
        CheckPixels(w, kColumnWidthWord);
    colWidths_ = widths;
}

TableFormat RecordTable::format() const {
    return TableFormat{rowHeight_, tableHeight_, tableWidth_, colWidths_};
}

void RecordTable::CheckFormat(const TableFormat& format) {
    CheckPixels(format.rowHeight, kRowHeightWord);
    CheckPixels(format.tableHeight, kTableHeightWord);
    CheckPixels(format.tableWidth, kTableWidthWord);
    for (Whole w : format.colWidths)
        CheckPixels(w, kColumnWidthWord);
}

// Assigns without checking; every caller runs CheckFormat and the row-count check first.
void RecordTable::applyFormat(const TableFormat& format) {
    rowHeight_ = format.rowHeight;
    tableHeight_ = format.tableHeight;
    tableWidth_ = format.tableWidth;
    colWidths_ = format.colWidths;
}

void RecordTable::SetFormatAndRowCount(const TableFormat& format, Whole n) {
    // A count below 1 becomes 1, because the table always keeps at least one row.
    n = std::max(n, 1);
    CheckFormat(format);
    CheckDataRowCount(n, format.rowHeight);
    applyFormat(format);
    resizeRows(static_cast<size_t>(n));
    currentRow_ = std::min(currentRow_, n);
}

void RecordTable::SetFormatAndRows(const TableFormat& format, std::vector<Row> rows) {
    CheckFormat(format);
    CheckDataRowCount(static_cast<std::int64_t>(rows.size()), format.rowHeight);
    willChange(1, rowCount());
    // An empty list still leaves one blank row.
    if (rows.empty())
        rows.resize(1);
    applyFormat(format);
    rows_ = std::move(rows);
    currentRow_ = std::min(currentRow_, rowCount());
}

void RecordTable::AppendRows(const TableFormat& format, std::vector<Row> rows) {
    CheckFormat(format);
    CheckDataRowCount(
        static_cast<std::int64_t>(rows_.size()) + static_cast<std::int64_t>(rows.size()),
        format.rowHeight);
    // Appended rows are noted as an empty range just past the last row.
    willChange(rowCount() + 1, rowCount());
    applyFormat(format);
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
}

Whole RecordTable::MaxDataRowsFor(Whole rowHeight) {
    if (rowHeight <= 0)
        return kMaxDataRows;
    // (rows + header) * height must stay below 2^31.
    std::int64_t rows = kGridPixelLimit / rowHeight - 1;
    return static_cast<Whole>(std::clamp<std::int64_t>(rows, 1, kMaxDataRows));
}

void RecordTable::CheckDataRowCount(std::int64_t n, Whole rowHeight) {
    Whole limit = MaxDataRowsFor(rowHeight);
    if (n > limit) {
        // n is 64-bit so that sums such as rowCount() + count cannot overflow. Counts beyond a
        // Whole are printed with std::to_string, since WholeToText takes a Whole.
        std::string count = n > kGridPixelLimit ? std::to_string(n) : WholeToText(Whole(n));
        throw TableLimitError("表格行数" + count + "超出上限：行高为" + WholeToText(rowHeight) +
                              "像素时，表格最多只能有" + WholeToText(limit) + "行");
    }
}

void RecordTable::HideNumberColumn() {
    if (colWidths_[0] == 0)
        return;
    // Column 0's width moves into column 3, so the total width stays the same. With widths 40 and
    // 100, column 3 becomes 140. The sum is taken in 64 bits, then clamped.
    std::int64_t sum = std::int64_t{colWidths_[3]} + colWidths_[0];
    colWidths_[3] = static_cast<Whole>(std::clamp<std::int64_t>(sum, -kMaxPixels, kMaxPixels));
    colWidths_[0] = 0;
}

void RecordTable::ShowNumberColumn() {
    if (colWidths_[0] != 0)
        return;
    // Takes kNumberColumnWidth back from column 3, never going below -kMaxPixels.
    colWidths_[3] = std::max(colWidths_[3] - kNumberColumnWidth, -kMaxPixels);
    colWidths_[0] = kNumberColumnWidth;
}

// ---- cells ------------------------------------------------------------------

std::string RecordTable::cellText(int column, Whole row) const {
    // Out-of-range positions give an empty text. Row 0 gives the header, and column 0 gives the
    // row number: (0, 5) gives "5".
    if (row < 0 || row > rowCount() || column < 0 || column > 3)
        return {};
    if (row == 0)
        return std::string(headerText(column));
    if (column == 0)
        return WholeToText(row);
    return cell(column, row);
}

void RecordTable::setCell(int column, Whole row, std::string text) {
    if (row >= 1 && row <= rowCount())
        willChange(row, row);
    // Column 1..3 is cell index 0..2. A row or column outside the table throws std::out_of_range
    // from .at().
    rows_.at(Index(row)).at(static_cast<size_t>(column - 1)) = std::move(text);
}

void RecordTable::setRow(Whole row, Row cells) {
    if (row >= 1 && row <= rowCount())
        willChange(row, row);
    rows_.at(Index(row)) = std::move(cells);
}

// ---- the derived-column rule -------------------------------------------------

bool RecordTable::IsIncompleteText(std::string_view text) {
    // A text is incomplete when it is empty, a lone "-", or has its first '-' after the start.
    // "-3" is complete; "3-" and "1e-5" are not.
    if (text.empty() || text == "-")
        return true;
    size_t minus = text.find('-');
    return minus != std::string_view::npos && minus != 0;
}

bool RecordTable::FilterKey(char32_t typed) {
    // Digits, minus, point and character 8, the backspace.
    return (typed >= U'0' && typed <= U'9') || typed == U'-' || typed == U'.' || typed == 8;
}

void RecordTable::ApplyEdit(int column, Whole row, std::string_view text) {
    applyEdit(column, row, text, false);
}

void RecordTable::ApplyTypingEdit(int column, Whole row, std::string_view text) {
    applyEdit(column, row, text, true);
}

void RecordTable::ApplyPastedCells(Whole row, int firstColumn, int lastColumn) {
    // Only columns 1..3 hold data; a paste reaching column 0 is cut to them.
    firstColumn = std::max(firstColumn, 1);
    lastColumn = std::min(lastColumn, 3);
    if (lastColumn < firstColumn)
        return;
    // A result pasted with the operands is the pasted text, ruled on below.
    for (int column = firstColumn; column < lastColumn && lastColumn <= 2; ++column) {
        if (cell(column, row).empty() && !cell(3, row).empty()) {
            willChange(row, row);
            rows_[Index(row)][2].clear();
            break;
        }
    }
    if (lastColumn == 3) {
        // ApplyEdit replaces the cell before ruling on the text, so the text is copied out first.
        // A view into the cell could point into the replaced buffer.
        const std::string last = cell(lastColumn, row);
        ApplyEdit(lastColumn, row, last);
        return;
    }
    // The rule reads the operand in place: a pasted cell of megabytes is not
    // copied again, and only the result cell changes under the view.
    willChange(row, row);
    const std::string_view last = cell(lastColumn, row);
    if (kind_ == RecorderKind::Power)
        applyPowerRule(row, lastColumn, last, false);
    else
        applyRootRule(row, lastColumn, last);
}

void RecordTable::FinishEdit(int column, Whole row) {
    if (row < 1 || row > rowCount() || column < 1 || column > 3)
        return;
    // Only a half-typed operand of the power recorder is ruled otherwise
    // while typing; its rule converts nothing, so nothing can throw here.
    const std::string& text = cell(column, row);
    if (kind_ != RecorderKind::Power || column == 3 || !IsIncompleteText(text))
        return;
    // With no power to clear, nothing changes and no history is noted.
    if (cell(3, row).empty())
        return;
    willChange(row, row);
    applyPowerRule(row, column, std::string(text), false);
}

void RecordTable::applyEdit(int column, Whole row, std::string_view text, bool typing) {
    Row& cells = rows_.at(Index(row));
    willChange(row, row);
    // The cell is written before the rule runs, so the rule reads the new operand. A NumberError
    // from the rule leaves this cell changed.
    cells.at(static_cast<size_t>(column - 1)) = std::string(text);
    if (kind_ == RecorderKind::Power) {
        applyPowerRule(row, column, text, typing);
    } else {
        applyRootRule(row, column, text);
    }
}

void RecordTable::applyPowerRule(Whole row, int column, std::string_view edited, bool typing) {
    Row& cells = rows_[Index(row)];
    const std::string& base = cells[0];
    const std::string& exponent = cells[1];
    std::string& power = cells[2];
    // Only an edit of an operand can leave the power standing beside operands
    // it was not worked out from; the user's own text in the power cell stays.
    const bool operandEdited = column != 3;
    bool missing = base.empty() || exponent.empty();
    if (IsIncompleteText(edited)) {
        // While typing, a half-typed operand keeps the old power unless an operand is missing.
        // Once typing ends, through FinishEdit, the power is cleared.
        if (missing || (operandEdited && !typing))
            power.clear();
        return;
    }
    if (missing)
        return;
    if (base == "0" && exponent == "0") {
        if (operandEdited)
            power.clear();
        return;
    }
    try {
        Real b = TextToReal(base);
        Real e = TextToReal(exponent);
        // Example: base "2" and exponent "10" give RealToText of RaisePower(2, 10).
        power = RealToText(RaisePower(b, e));
    } catch (const NumberError&) {
        if (operandEdited)
            power.clear();
        throw;
    }
}

void RecordTable::applyRootRule(Whole row, int column, std::string_view edited) {
    Row& cells = rows_[Index(row)];
    const std::string& radicand = cells[0];
    const std::string& index = cells[1];
    std::string& root = cells[2];
    // The rule answers for the root once both operands are there and one of
    // them was edited; the user's own text in the root cell stays.
    const bool owned = column != 3 && !radicand.empty() && !index.empty();
    try {
        // An incomplete or zero edit clears the root, whichever cell was edited. A text that fails
        // to convert throws into the handler below.
        if (IsIncompleteText(edited) || TextToReal(edited) == 0) {
            root.clear();
            return;
        }
        if (radicand.empty() || index.empty())
            return;
        Real x = TextToReal(radicand);
        Real n = TextToReal(index);
        if (x >= 0) {
            root = RealToText(RaisePower(x, Divide(1, n)));
            return;
        }
        // A negative radicand: the index as written decides whether a real
        // root exists and which sign it takes; its size is the magnitude's.
        NegativePowerSign sign = SignOfNegativeRoot(index);
        // Example: radicand "-8" with index "3". When the written index leaves the sign unknown, 3
        // is not even, so the sign is Negative and the text is "-" followed by RealToText of
        // 8^(1/3).
        if (sign == NegativePowerSign::Unknown)
            sign = IsEvenWhole(n) ? NegativePowerSign::NotReal : NegativePowerSign::Negative;
        if (sign == NegativePowerSign::NotReal) {
            if (owned)
                root.clear();
            return;
        }
        std::string text = RealToText(RaisePower(-x, Divide(1, n)));
        if (sign == NegativePowerSign::Negative)
            text.insert(text.begin(), '-');
        root = std::move(text);
    } catch (const NumberError&) {
        if (owned)
            root.clear();
        throw;
    }
}

// ---- rows -------------------------------------------------------------------

void RecordTable::resizeRows(size_t n) {
    const Whole now = rowCount();
    // Shrinking notes the dropped rows; growing notes an empty range after the last row.
    if (static_cast<Whole>(n) < now)
        willChange(static_cast<Whole>(n) + 1, now);
    else if (static_cast<Whole>(n) > now)
        willChange(now + 1, now);
    if (n > rows_.capacity()) {
        rows_.reserve(n);
    }
    rows_.resize(n);
    releaseSpareRows();
}

void RecordTable::releaseSpareRows() {
    // Give memory back after a large shrink, so a table that once held a
    // million rows does not keep their room for good.
    if (rows_.capacity() > 2 * rows_.size() + 64)
        rows_.shrink_to_fit();
}

// Keeps the row count and empties every cell.
void RecordTable::ClearData() {
    willChange(1, rowCount());
    for (Row& r : rows_) {
        for (std::string& c : r)
            c.clear();
    }
}

Whole RecordTable::InsertRow() {
    // The power recorder always appends. Other recorders insert at the current row, which then
    // stands on the new blank row.
    if (kind_ == RecorderKind::Power) {
        InsertBlankRows(rowCount() + 1, 1);
        return rowCount();
    }
    Whole at = currentRow_;
    InsertBlankRows(at, 1);
    currentRow_ = at;
    return at;
}

RowRange RecordTable::DeleteRow() {
    // The only row is never removed: its cells are cleared and an empty range is returned.
    if (rowCount() == 1) {
        willChange(1, 1);
        for (std::string& c : rows_[0])
            c.clear();
        return {};
    }
    Whole at = currentRow_;
    RemoveRows(at, at);
    return {at, at};
}

void RecordTable::DeleteAllRows() {
    willChange(1, rowCount());
    // Rows are cleared first, so resizeRows grows from 0 and leaves one blank row.
    rows_.clear();
    resizeRows(1);
    currentRow_ = 1;
}

void RecordTable::SetDataRowCount(Whole n) {
    n = std::max(n, 1);
    CheckDataRowCount(n, rowHeight_);
    resizeRows(static_cast<size_t>(n));
    currentRow_ = std::min(currentRow_, n);
}

void RecordTable::InsertBlankRows(Whole position, Whole count) {
    if (count <= 0)
        return;
    // Checked in 64 bits before the position is clamped to 1..rowCount()+1, where rowCount()+1
    // appends.
    CheckDataRowCount(std::int64_t{rowCount()} + count, rowHeight_);
    position = std::clamp(position, 1, rowCount() + 1);
    willChange(position, position - 1);
    size_t newSize = rows_.size() + static_cast<size_t>(count);
    if (newSize > rows_.capacity()) {
        // Grow by a quarter at a time: a table of blank rows then needs at most
        // a quarter more room than its rows, and repeated single inserts stay
        // amortised constant.
        rows_.reserve(std::max(newSize, rows_.size() + rows_.size() / 4 + 16));
    }
    rows_.insert(rows_.begin() + (position - 1), static_cast<size_t>(count), Row{});
}

void RecordTable::RemoveRows(Whole first, Whole last) {
    first = std::max(first, 1);
    last = std::min(last, rowCount());
    if (last < first)
        return;
    willChange(first, last);
    // Removing every row goes through DeleteAllRows, which notes the change again and leaves one
    // blank row.
    if (first == 1 && last == rowCount()) {
        DeleteAllRows();
        return;
    }
    rows_.erase(rows_.begin() + (first - 1), rows_.begin() + last);
    releaseSpareRows();
    // The current row moves back when it stood among the removed rows at the end.
    if (currentRow_ > rowCount())
        currentRow_ = rowCount();
}

void RecordTable::noteChange(Whole first, Whole last) {
    // Hands the range on to the history's rowsWillChange.
    history_.history->rowsWillChange(first, last);
}

}  // namespace radexo

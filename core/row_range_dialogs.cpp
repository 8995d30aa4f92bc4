#include "core/row_range_dialogs.h"

#include <algorithm>
#include <cstdint>

#include "core/field_text.h"

namespace radexo {

namespace {

// A row field's number, or nothing when the field is blank (empty or showing
// its prompt) or reads as a number below 1. Pasted text reaches TextToWhole
// unfiltered, so "-3" is refused here with the blank-or-zero warning rather
// than addressing rows that do not exist.
std::optional<Whole> ReadRowField(std::string_view text, std::string_view prompt) {
    if (IsBlank(text, prompt))
        return std::nullopt;
    Whole value = TextToWhole(text);
    if (value < 1)
        return std::nullopt;
    return value;
}

RowRangeOutcome Warn(const char* text) {
    RowRangeOutcome outcome;
    outcome.warning = text;
    return outcome;
}

}  // namespace

std::string RowCountNote(Whole rowTotal) {
    return "当前表格的总行数是" + WholeToText(rowTotal) + "行。";
}

RowRangeOutcome AddRows(RecordTable& table, Whole rowTotal, std::string_view countText,
                        std::string_view positionText) {
    try {
        std::optional<Whole> count = ReadRowField(countText, kAddCountPrompt);
        if (!count)
            return Warn(kAddCountMissing);
        std::optional<Whole> position = ReadRowField(positionText, kAddLocationPrompt);
        if (!position)
            return Warn(kAddLocationMissing);
        if (*position > rowTotal || *position > table.rowCount())
            return Warn(kAddLocationTooLarge);
        // The rows the table can hold at its row height bound the count; the
        // warning names the count and the limit as every refused row count does.
        try {
            RecordTable::CheckDataRowCount(std::int64_t{table.rowCount()} + *count,
                                           table.rowHeight());
        } catch (const TableLimitError& e) {
            RowRangeOutcome outcome;
            outcome.warning = e.what();
            return outcome;
        }
        table.InsertBlankRows(*position, *count);
        RowRangeOutcome outcome;
        outcome.rows = {*position, *position + *count - 1};
        return outcome;
    } catch (const NumberError& e) {
        RowRangeOutcome outcome;
        outcome.error = e.what();
        return outcome;
    }
}

RowRangeOutcome DeleteRows(RecordTable& table, Whole rowTotal, std::string_view beginText,
                           std::string_view endText) {
    try {
        std::optional<Whole> first = ReadRowField(beginText, kDeleteBeginPrompt);
        if (!first)
            return Warn(kDeleteRangeMissing);
        std::optional<Whole> last = ReadRowField(endText, kDeleteEndPrompt);
        if (!last)
            return Warn(kDeleteRangeMissing);
        Whole reachable = std::min(rowTotal, table.rowCount());
        if (*first > reachable || *last > reachable)
            return Warn(kDeleteRangeTooLarge);
        if (*first > *last)
            return Warn(kDeleteRangeReversed);
        table.RemoveRows(*first, *last);
        RowRangeOutcome outcome;
        outcome.rows = {*first, *last};
        return outcome;
    } catch (const NumberError& e) {
        RowRangeOutcome outcome;
        outcome.error = e.what();
        return outcome;
    }
}

}  // namespace radexo

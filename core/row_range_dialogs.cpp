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

}  // namespace

std::string RowCountNote(Whole rowTotal) {
    return "当前表格的总行数是" + WholeToText(rowTotal) + "行。";
}

DialogOutcome AddRows(RecordTable& table, Whole rowTotal, std::string_view countText,
                      std::string_view positionText) {
    try {
        std::optional<Whole> count = ReadRowField(countText, kAddCountPrompt);
        if (!count)
            return DialogOutcome::Warning(kAddCountMissing);
        std::optional<Whole> position = ReadRowField(positionText, kAddLocationPrompt);
        if (!position)
            return DialogOutcome::Warning(kAddLocationMissing);
        if (*position > rowTotal || *position > table.rowCount())
            return DialogOutcome::Warning(kAddLocationTooLarge);
        // The rows the table can hold at its row height bound the count; the
        // warning names the count and the limit as every refused row count does.
        try {
            RecordTable::CheckDataRowCount(std::int64_t{table.rowCount()} + *count,
                                           table.rowHeight());
        } catch (const TableLimitError& e) {
            return DialogOutcome::Warning(e.what());
        }
        table.InsertBlankRows(*position, *count);
        return DialogOutcome::Done(TableChange::Inserted({*position, *position + *count - 1}));
    } catch (const NumberError& e) {
        return DialogOutcome::Error(e.what());
    }
}

DialogOutcome DeleteRows(RecordTable& table, Whole rowTotal, std::string_view beginText,
                         std::string_view endText) {
    try {
        std::optional<Whole> first = ReadRowField(beginText, kDeleteBeginPrompt);
        if (!first)
            return DialogOutcome::Warning(kDeleteRangeMissing);
        std::optional<Whole> last = ReadRowField(endText, kDeleteEndPrompt);
        if (!last)
            return DialogOutcome::Warning(kDeleteRangeMissing);
        Whole reachable = std::min(rowTotal, table.rowCount());
        if (*first > reachable || *last > reachable)
            return DialogOutcome::Warning(kDeleteRangeTooLarge);
        if (*first > *last)
            return DialogOutcome::Warning(kDeleteRangeReversed);
        const bool everyRow = *first == 1 && *last == table.rowCount();
        table.RemoveRows(*first, *last);
        // Removing every row leaves one blank row in their place.
        return DialogOutcome::Done(everyRow ? TableChange::AllRows()
                                            : TableChange::Removed({*first, *last}));
    } catch (const NumberError& e) {
        return DialogOutcome::Error(e.what());
    }
}

}  // namespace radexo

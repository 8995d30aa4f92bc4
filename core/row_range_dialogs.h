// The add several rows and delete several rows dialogs without their windows:
// the checks on the two field texts, in their order and with their messages,
// then the block insertion or removal on the caller's table.
//
// A dialog holds the caller's row total as it was when the dialog was opened;
// the checks compare against it. Rows are then inserted or removed in the table
// as it is now, and a position past the table's current end is refused with
// the same "greater than the total" warning, so rows deleted while the dialog
// was open are never addressed. The windows (ui/row_range_dialogs.*) read
// their fields, call these functions and apply the outcome to the grid.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/record_table.h"

namespace radexo {

inline constexpr const char* kAddCountPrompt = "增加多少行？";
inline constexpr const char* kAddLocationPrompt = "从第几行开始添加？";
inline constexpr const char* kDeleteBeginPrompt = "哪一行开始删除？";
inline constexpr const char* kDeleteEndPrompt = "删除到哪一行？";

inline constexpr const char* kAddCountMissing = "增加的行数不能为空或0！";
inline constexpr const char* kAddLocationMissing = "增加行的起始位置不能为空或0！";
inline constexpr const char* kAddLocationTooLarge = "增加行的起始位置不能大于表格的总行数！";
inline constexpr const char* kDeleteRangeMissing = "删除行的起始位置和结束位置均不能为空或0！";
inline constexpr const char* kDeleteRangeTooLarge =
    "删除行的起始位置和结束位置均不能大于表格的总行数！";
inline constexpr const char* kDeleteRangeReversed = "删除行的起始位置不能大于结束位置！";
// An insertion that would take the table past the rows it holds at its row
// height is refused with the table's own limit message (TableLimitError).

// "当前表格的总行数是" n "行。": the row count note of the four row dialogs.
std::string RowCountNote(Whole rowTotal);

// Inserts blank rows: countText is the text of the row count field, positionText
// that of the position field (prompts included, as the fields show them).
// On success the change names the rows inserted, numbered as after the
// insertion, or the rows removed, numbered as before the removal (all rows
// when every row was removed).
DialogOutcome AddRows(RecordTable& table, Whole rowTotal, std::string_view countText,
                      std::string_view positionText);

// Removes the rows from beginText to endText, inclusive. Removing every row
// leaves one blank row.
DialogOutcome DeleteRows(RecordTable& table, Whole rowTotal, std::string_view beginText,
                         std::string_view endText);

}  // namespace radexo

// The checks and table changes behind the two format dialogs of the
// recorders: the single value prompt (row height, table height or table
// width) and the column widths dialog. Each confirmation runs its checks in a
// fixed order and gives back either the one warning to show or the change it
// made to the caller's RecordTable; the dialog windows only read their fields,
// call these, and redraw the caller from the outcome.
//
// A text that TextToWhole rejects throws NumberError before anything changes;
// the window's guard shows the error box and the dialog stays open.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/number_text.h"
#include "core/record_table.h"

namespace radexo {

// Which format value the single value prompt asks for.
enum class FormatValue { RowHeight, TableHeight, TableWidth };

// The value word the prompt holds: "行高", "表格高度" or "表格宽度".
std::string_view FormatValueWord(FormatValue value);
// The value named by a word, compared exactly; nothing for any other text.
std::optional<FormatValue> FormatValueForWord(std::string_view word);

// What an opener of the single value prompt puts into it.
struct SingleValuePromptTexts {
    std::string caption;       // window caption, "请输入行高"
    std::string groupCaption;  // group box caption, "在这里输入行高"
    std::string notice;        // two lines broken by a carriage return alone
};
SingleValuePromptTexts SingleValuePromptTextsFor(FormatValue value);

// The confirmations answer with a warning (nothing changed, the dialog stays
// open with its texts), the message of an unreadable number, or done (the
// dialog hides and empties its fields) with the change made, none when the
// dialog names no recorder or no value.
//
// "确定" of the single value prompt. valueWord is the word the opener stored,
// text the text of the edit box, table the caller's table (nullptr when the
// caller tag names no recorder). A value the table cannot hold (a size beyond
// its pixel bound, a row height at which its rows would pass the grid's
// extent) is refused with the table's limit message as the warning.
DialogOutcome ConfirmSingleValue(std::string_view valueWord, std::string_view text,
                                 RecordTable* table);

// The grey prompt of width field 0..3 for a recorder kind: "请输入编号列的列宽",
// then "请输入" + the column's title + "列的列宽".
std::string ColumnWidthPrompt(RecorderKind kind, int column);

// "确定" of the column widths dialog, with the four field texts. Without a
// caller table the dialog just closes. A field that is empty, exactly "0" or
// shows its prompt is refused; the four widths are read before anything is
// written, and their sum, taken in 64 bits, may equal the table width but not
// pass it.
DialogOutcome ConfirmColumnWidths(const std::array<std::string, 4>& texts, RecordTable* table);

}  // namespace radexo

// The batch constant value and incrementing values dialogs without their
// windows: the texts built from the column word, the checks in their order,
// the constant and progression fills of one operand column, and the batch
// recompute of the result cells that follows every fill.
//
// The batch recompute is a rule of its own, not the recorders' derived-column
// rule: a negative first operand takes the result of its magnitude with the
// sign the second operand as written gives it (core/negative_power.h): the
// root of index 1.5 of -8 is 4, that of index 3 is -2, (-2)^2 is 4, and under
// a second operand that gives no real result (index 2 or 0.4, exponent 0.5)
// there is none. 0 and 0 give 1 in the power recorder. A row with both
// operands whose result cannot be worked out (no result, or a number error)
// has its result cell emptied, never left with a result of other operands.
//
// A dialog holds the caller's row total as it was when the dialog was opened;
// checks, fill and recompute use it, but never address a row past the table's
// current end: a range beyond it is refused with the "greater than the total"
// warning, and the recompute stops at the last row the table still has.
//
// A number error ends the writing of a fill where it arises: the cells written
// before it stay. The recompute then still runs over every row (a row that
// fails has its result emptied), and the outcome carries the first error's
// message for the error box. The windows
// (ui/batch_fill_dialogs.*) read their fields, call these functions, refresh
// the rows the outcome names and hide on success.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/record_table.h"

namespace radexo {

enum class FillDialog { Constant, Progression };

// The four column words. "底数" and "被开方数" fill column 1, "指数" and
// "根指数" column 2; any other text selects no column.
inline constexpr const char* kBaseWord = "底数";
inline constexpr const char* kExponentWord = "指数";
inline constexpr const char* kRadicandWord = "被开方数";
inline constexpr const char* kRootIndexWord = "根指数";
std::optional<int> FillColumnOfWord(std::string_view columnWord);
// The openers hand over only the four words; a fill asked for any other text
// is refused with an empty warning (no box) and changes nothing.

// The operator items of the incrementing values dialog, in list order.
inline constexpr const char* kStepOperators[] = {"+", "-", "×", "÷"};

// The texts a dialog shows for a column word: built when it is shown (captions
// and the value field's prompt) and when it is opened (the rule note).
struct FillDialogTexts {
    std::string windowCaption;
    std::string groupCaption;
    std::string valueLabel;   // addvaluex
    std::string stepLabel;    // addbatchx; empty for the constant dialog
    std::string beginLabel;   // addbeginx
    std::string endLabel;     // addendx
    std::string valuePrompt;  // the prompt of addvalue
    std::string ruleNote;     // Label1; a carriage return breaks the progression note
};
FillDialogTexts FillTexts(FillDialog dialog, std::string_view columnWord);
std::string FillValuePrompt(FillDialog dialog, std::string_view columnWord);

// What the dialog holds and what its fields read, prompts included.
struct FillRequest {
    std::string_view columnWord;
    Whole rowTotal = 0;
    std::string_view value;  // addvalue
    std::string_view begin;  // addbegin
    std::string_view end;    // addend
    std::string_view op;     // addbatchy (progression only)
    std::string_view step;   // addbatchz (progression only)
};

struct FillOutcome {
    // Set when a check refused the command; nothing changed.
    std::optional<std::string> warning;
    // Set when a number error ended the writing or met the recompute; what
    // `changed` names may have changed.
    std::optional<std::string> error;
    // The target column's rows written. A progression whose end row lies
    // before its start row writes the start row alone.
    RowRange written;
    // Every row whose cells may have changed: one range for one refresh.
    RowRange changed;

    bool succeeded() const { return !warning && !error; }
};

FillOutcome FillConstant(RecordTable& table, const FillRequest& request);
FillOutcome FillProgression(RecordTable& table, const FillRequest& request);

// The batch recompute of one row's result cell. Throws NumberError after
// emptying the result cell.
void RecomputeRow(RecordTable& table, Whole row);

// "增加" of either fill dialog, as the dialogs' one outcome: the warning, or
// the number error with the rows changed before it, or the rows changed.
DialogOutcome ConfirmFill(FillDialog dialog, RecordTable& table, const FillRequest& request);

}  // namespace radexo

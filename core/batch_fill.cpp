#include "core/batch_fill.h"

#include <algorithm>
#include <cmath>

#include "core/field_text.h"
#include "core/negative_power.h"

namespace radexo {

namespace {

std::string Join(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces)
        text += piece;
    return text;
}

// A start or end row, or nothing when the field is empty or reads as a
// number below 1 (zero, or a negative number pasted past the key filter).
std::optional<Whole> ReadRowField(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    Whole value = TextToWhole(text);
    if (value < 1)
        return std::nullopt;
    return value;
}

FillOutcome Warn(std::string text) {
    FillOutcome outcome;
    outcome.warning = std::move(text);
    return outcome;
}

struct RowChecks {
    Whole first = 0;
    Whole last = 0;
    std::optional<std::string> warning;
};

// The two checks on the start and end rows shared by both dialogs. The start
// row is read before the end row; a row past the row total or past the
// table's current end is refused alike.
RowChecks CheckRows(const RecordTable& table, const FillRequest& request) {
    RowChecks checks;
    std::string_view word = request.columnWord;
    std::optional<Whole> first = ReadRowField(request.begin);
    std::optional<Whole> last = first ? ReadRowField(request.end) : std::nullopt;
    if (!first || !last) {
        checks.warning = Join({"添加", word, "的起始行和结束行均不能为空或0！"});
        return checks;
    }
    Whole reachable = std::min(request.rowTotal, table.rowCount());
    if (*first > reachable || *last > reachable) {
        checks.warning = Join({"添加", word, "的起始行和结束行均不能大于表格的总行数！"});
        return checks;
    }
    checks.first = *first;
    checks.last = *last;
    return checks;
}

// Empties a result cell, touching the row only when it holds one.
void EmptyResult(RecordTable& table, Whole row) {
    if (!table.cell(3, row).empty())
        table.setCell(3, row, {});
}

// The last operand text of each column that the recompute could not read,
// with its message. A fill writes one text into every row of its range, so
// an unreadable one meets the recompute row after row; it is refused again
// from here, without the cost of a thrown error in each of a million rows.
struct RecomputeMemo {
    std::optional<std::string> unreadable[2];
    std::string message[2];
};

std::optional<Real> ReadOperand(const std::string& text, int index, RecomputeMemo& memo,
                                std::string& error) {
    if (memo.unreadable[index] == text) {
        error = memo.message[index];
        return std::nullopt;
    }
    try {
        return TextToReal(text);
    } catch (const NumberError& e) {
        memo.unreadable[index] = text;
        memo.message[index] = e.what();
        error = e.what();
        return std::nullopt;
    }
}

// Whether a negative first operand has a real result under the second one,
// written `second` and read as `value`, and its sign. A text the exact reading
// does not take is judged by its value: no result under an even whole one, a
// negative result under any other.
NegativePowerSign SignOfNegative(bool root, const std::string& second, Real value) {
    const NegativePowerSign sign = root ? SignOfNegativeRoot(second) : SignOfNegativePower(second);
    if (sign != NegativePowerSign::Unknown)
        return sign;
    return IsEvenWhole(value) ? NegativePowerSign::NotReal : NegativePowerSign::Negative;
}

// The batch recompute of one row: the result cell gets the row's result, or
// is emptied where the row has none (a negative first operand under a
// second one that gives it no real result) or meets a number error, whose
// message is returned. A row missing an operand is left alone.
std::optional<std::string> Recompute(RecordTable& table, Whole row, RecomputeMemo& memo) {
    const RecordTable::Row& cells = table.row(row);
    if (cells[0].empty() || cells[1].empty())
        return std::nullopt;
    const bool root = table.kind() == RecorderKind::Root;
    std::string error;
    std::string text;
    const std::optional<Real> a = ReadOperand(cells[0], 0, memo, error);
    const std::optional<Real> c = a ? ReadOperand(cells[1], 1, memo, error) : std::nullopt;
    if (c) {
        try {
            if (*a >= 0) {
                // 1 / 0, as Divide refuses it, without the cost of the throw.
                if (root && *c == 0)
                    error = kDivisionByZero;
                else
                    text = RealToText(RaisePower(*a, root ? Divide(1, *c) : *c));
            } else if (const NegativePowerSign sign = SignOfNegative(root, cells[1], *c);
                       sign != NegativePowerSign::NotReal) {
                // The result of the magnitude, with the sign the second
                // operand gives it.
                text = RealToText(RaisePower(-*a, root ? Divide(1, *c) : *c));
                if (sign == NegativePowerSign::Negative)
                    text.insert(text.begin(), '-');
            }
        } catch (const NumberError& e) {
            error = e.what();
        }
    }
    if (text.empty()) {
        EmptyResult(table, row);
        return error.empty() ? std::nullopt : std::optional<std::string>(std::move(error));
    }
    table.setCell(3, row, std::move(text));
    return std::nullopt;
}

// Runs the batch recompute over rows 1 to the row total (never past the
// table's end). A row the recompute cannot work out has its result emptied
// and the recompute goes on, so that no row keeps a result worked out from
// other operands; the first error is kept in `outcome` unless it holds one
// already. Rows in `idle` are known to hold an empty operand, which the
// recompute leaves alone, and are passed over.
void RecomputeAll(RecordTable& table, Whole rowTotal, FillOutcome& outcome, RowRange idle = {}) {
    Whole last = std::min(rowTotal, table.rowCount());
    RecomputeMemo memo;
    for (Whole row = 1; row <= last; ++row) {
        if (row == idle.first && !idle.empty()) {
            row = std::min(idle.last, last);
            continue;
        }
        std::optional<std::string> error = Recompute(table, row, memo);
        if (error && !outcome.error)
            outcome.error = std::move(error);
    }
    if (last < 1)
        return;
    Whole changedLast = outcome.changed.empty() ? last : std::max(outcome.changed.last, last);
    outcome.changed = {1, changedLast};
}

// One step of a progression: the checked operation of the running value and
// the step, narrowed to a double. The checked arithmetic and the narrowing
// (number_text.h) refuse only NaNs and infinities, so where the operation
// gives a number that is finite as a double, no check can refuse it and the
// value is that of the plain operation, worked out here without the calls;
// anything else goes through the checked functions, which refuse it or pass
// an infinity on as ever.
template <char Op>
double Step(double x, double d) {
    const Real a = x;
    const Real b = d;
    const Real exact = Op == '+' ? a + b : Op == '-' ? a - b : Op == '*' ? a * b : a / b;
    const double narrowed = static_cast<double>(exact);
    if (std::isfinite(narrowed))
        return narrowed;
    return NarrowToDouble(Op == '+'   ? Add(a, b)
                          : Op == '-' ? Subtract(a, b)
                          : Op == '*' ? Multiply(a, b)
                                      : Divide(a, b));
}

// The step for an operator item, picked once for all rows.
using StepFunction = double (*)(double, double);
StepFunction StepOf(std::string_view op) {
    if (op == kStepOperators[0])
        return Step<'+'>;
    if (op == kStepOperators[1])
        return Step<'-'>;
    if (op == kStepOperators[2])
        return Step<'*'>;
    return Step<'/'>;
}

bool IsStepOperator(std::string_view op) {
    return std::find(std::begin(kStepOperators), std::end(kStepOperators), op) !=
           std::end(kStepOperators);
}

}  // namespace

std::optional<int> FillColumnOfWord(std::string_view columnWord) {
    if (columnWord == kBaseWord || columnWord == kRadicandWord)
        return 1;
    if (columnWord == kExponentWord || columnWord == kRootIndexWord)
        return 2;
    return std::nullopt;
}

std::string FillValuePrompt(FillDialog dialog, std::string_view w) {
    return dialog == FillDialog::Constant ? Join({"请输入要添加的", w})
                                          : Join({"请输入要添加的", w, "的基数"});
}

FillDialogTexts FillTexts(FillDialog dialog, std::string_view w) {
    FillDialogTexts t;
    if (dialog == FillDialog::Constant) {
        t.windowCaption = Join({"请输入要添加的", w, "与添加", w, "的区域"});
        t.groupCaption = Join({"在这里输入要添加的", w, "与添加", w, "的区域"});
        t.valueLabel = Join({"添加的", w, "："});
        t.ruleNote = Join({"添加", w, "的起始行和结束行均不能为0或大于表格的总行数。"});
    } else {
        t.windowCaption = Join({"请输入要添加的", w, "的基数、递增值与添加", w, "的区域"});
        t.groupCaption = Join({"在这里输入要添加的", w, "的基数、递增值与添加", w, "的区域"});
        t.valueLabel = Join({"添加的", w, "的基数："});
        t.stepLabel = Join({"添加的", w, "的递增值："});
        t.ruleNote = Join({"1.递增值支持加减乘除四种运算符，可以为任意整数或小数。\r2.添加", w,
                           "的起始行和结束行均不能为0或大于表格的总行数。"});
    }
    t.beginLabel = Join({"添加", w, "的起始行："});
    t.endLabel = Join({"添加", w, "的结束行："});
    t.valuePrompt = FillValuePrompt(dialog, w);
    return t;
}

void RecomputeRow(RecordTable& table, Whole row) {
    RecomputeMemo memo;
    if (std::optional<std::string> error = Recompute(table, row, memo))
        throw NumberError(*error);
}

FillOutcome FillConstant(RecordTable& table, const FillRequest& request) {
    std::optional<int> column = FillColumnOfWord(request.columnWord);
    if (!column)
        return Warn("");
    std::string_view word = request.columnWord;
    try {
        if (IsBlank(request.value, FillValuePrompt(FillDialog::Constant, word)))
            return Warn(Join({"添加的", word, "不能为空！"}));
        RowChecks rows = CheckRows(table, request);
        if (rows.warning)
            return Warn(std::move(*rows.warning));
        FillOutcome outcome;
        // The value goes in exactly as typed; only the recompute reads it.
        if (rows.last >= rows.first) {
            std::string value(request.value);
            for (Whole r = rows.first; r <= rows.last; ++r)
                table.setCell(*column, r, value);
            outcome.written = {rows.first, rows.last};
            outcome.changed = outcome.written;
        }
        RecomputeAll(table, request.rowTotal, outcome);
        return outcome;
    } catch (const NumberError& e) {
        FillOutcome outcome;
        outcome.error = e.what();
        return outcome;
    }
}

FillOutcome FillProgression(RecordTable& table, const FillRequest& request) {
    std::optional<int> column = FillColumnOfWord(request.columnWord);
    if (!column)
        return Warn("");
    std::string_view word = request.columnWord;
    FillOutcome outcome;
    RowRange idle;
    try {
        if (IsBlank(request.value, FillValuePrompt(FillDialog::Progression, word)))
            return Warn(Join({"添加的", word, "基数不能为空！"}));
        if (request.op.empty())
            return Warn("请选择递增符号！");
        if (request.step.empty())
            return Warn("请输入递增值！");
        if (request.step == "0")
            return Warn("递增值不能为0！");
        RowChecks rows = CheckRows(table, request);
        if (rows.warning)
            return Warn(std::move(*rows.warning));

        // Base and step are held as doubles, and so is every running value.
        double x = NarrowToDouble(TextToReal(request.value));
        double d = NarrowToDouble(TextToReal(request.step));
        // The other operand of each row written is looked at while the row
        // is at hand: where every one is empty, the recompute has nothing to
        // do in the rows written.
        const int other = 3 - *column;
        table.setCell(*column, rows.first, RealToText(x));
        bool othersEmpty = table.cell(other, rows.first).empty();
        outcome.written = {rows.first, rows.first};
        outcome.changed = outcome.written;
        if (IsStepOperator(request.op)) {
            const StepFunction step = StepOf(request.op);
            for (Whole r = rows.first + 1; r <= rows.last; ++r) {
                x = step(x, d);
                table.setCell(*column, r, RealToText(x));
                othersEmpty = othersEmpty && table.cell(other, r).empty();
                outcome.written.last = r;
                outcome.changed.last = r;
            }
        }
        idle = othersEmpty ? outcome.written : RowRange{};
    } catch (const NumberError& e) {
        // A running value past the double range ends the writing; the rows
        // written are recomputed all the same.
        outcome.error = e.what();
        if (outcome.written.empty())
            return outcome;
        idle = {};
    }
    RecomputeAll(table, request.rowTotal, outcome, idle);
    return outcome;
}

DialogOutcome ConfirmFill(FillDialog dialog, RecordTable& table, const FillRequest& request) {
    const FillOutcome filled = dialog == FillDialog::Constant ? FillConstant(table, request)
                                                              : FillProgression(table, request);
    if (filled.warning)
        return DialogOutcome::Warning(*filled.warning);
    const TableChange change = TableChange::Cells(filled.changed);
    if (filled.error)
        return DialogOutcome::Error(*filled.error, change);
    return DialogOutcome::Done(change);
}

}  // namespace radexo

#include "core/batch_fill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace radexo {
namespace {

constexpr RecorderKind P = RecorderKind::Power;
constexpr RecorderKind R = RecorderKind::Root;

RecordTable WithRows(RecorderKind kind, const std::vector<RecordTable::Row>& rows) {
    RecordTable table(kind);
    table.SetDataRowCount(static_cast<Whole>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        table.setRow(static_cast<Whole>(i) + 1, rows[i]);
    return table;
}

std::vector<RecordTable::Row> RowsOf(const RecordTable& table) {
    std::vector<RecordTable::Row> rows;
    for (Whole r = 1; r <= table.rowCount(); ++r)
        rows.push_back(table.row(r));
    return rows;
}

FillRequest Request(std::string_view word, Whole total, std::string_view value,
                    std::string_view begin, std::string_view end, std::string_view op = "+",
                    std::string_view step = "1") {
    FillRequest r;
    r.columnWord = word;
    r.rowTotal = total;
    r.value = value;
    r.begin = begin;
    r.end = end;
    r.op = op;
    r.step = step;
    return r;
}

TEST(FillConstant, WritesTheValueAsTypedThenRecomputesEveryRow) {
    // Nine rows of the power recorder; rows 4 and 8 have exponents, row 9 a
    // negative base under an even exponent with an empty result, which the
    // recompute gives its power.
    RecordTable table(P);
    table.setCell(2, 4, "3");
    table.setRow(8, {"3", "2", "old"});
    table.setRow(9, {"-2", "2", ""});
    FillOutcome outcome = FillConstant(table, Request("底数", 9, "2", "3", "5"));
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(table.row(3), (RecordTable::Row{"2", "", ""}));
    EXPECT_EQ(table.row(4), (RecordTable::Row{"2", "3", "8"}));
    EXPECT_EQ(table.row(5), (RecordTable::Row{"2", "", ""}));
    EXPECT_EQ(table.row(8), (RecordTable::Row{"3", "2", "9"}));
    EXPECT_EQ(table.row(9), (RecordTable::Row{"-2", "2", "4"}));
    EXPECT_EQ(table.row(2), (RecordTable::Row{"", "", ""}));
    EXPECT_EQ(outcome.written.first, 3);
    EXPECT_EQ(outcome.written.last, 5);
    EXPECT_EQ(outcome.changed.first, 1);
    EXPECT_EQ(outcome.changed.last, 9);

    FillOutcome typed = FillConstant(table, Request("指数", 9, "1.50", "1", "1"));
    ASSERT_TRUE(typed.succeeded());
    EXPECT_EQ(table.cell(2, 1), "1.50");
}

TEST(FillConstant, AnEndBeforeTheStartWritesNothingButStillRecomputes) {
    RecordTable table = WithRows(R, {{"-8", "3", ""}, {"", "", ""}, {"", "", ""}});
    FillOutcome outcome = FillConstant(table, Request("被开方数", 3, "5", "3", "2"));
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_TRUE(outcome.written.empty());
    EXPECT_EQ(table.row(1), (RecordTable::Row{"-8", "3", "-2"}));
    EXPECT_EQ(table.cell(1, 2), "");
    EXPECT_EQ(table.cell(1, 3), "");
}

TEST(FillConstant, FillsTheColumnOfItsWord) {
    for (const char* word : {"底数", "被开方数", "指数", "根指数"}) {
        RecordTable table(P);
        ASSERT_TRUE(FillConstant(table, Request(word, 9, "4", "1", "1")).succeeded());
        int column = *FillColumnOfWord(word);
        EXPECT_EQ(table.cell(column, 1), "4") << word;
        EXPECT_EQ(table.cell(3 - column, 1), "") << word;
    }
    RecordTable table(P);
    FillOutcome outcome = FillConstant(table, Request("幂", 9, "4", "1", "1"));
    EXPECT_EQ(outcome.warning.value_or("none"), "");
    EXPECT_EQ(table.cell(1, 1), "");
}

// The field texts, then the warning expected by column word. The table holds
// nine rows; nothing may change.
struct CheckCase {
    std::string value, begin, end;
    Whole total;
    std::string warningPattern;  // "W" stands for the column word
};

std::string WithWord(std::string pattern, const std::string& word) {
    size_t at;
    while ((at = pattern.find('W')) != std::string::npos)
        pattern.replace(at, 1, word);
    return pattern;
}

TEST(FillConstant, ChecksRunInOrderWithMessagesByColumnWord) {
    const std::vector<CheckCase> cases = {
        {"", "1", "2", 9, "添加的W不能为空！"},
        {"请输入要添加的W", "1", "2", 9, "添加的W不能为空！"},
        {"", "0", "0", 9, "添加的W不能为空！"},
        {"5", "", "2", 9, "添加W的起始行和结束行均不能为空或0！"},
        {"5", "1", "", 9, "添加W的起始行和结束行均不能为空或0！"},
        {"5", "00", "2", 9, "添加W的起始行和结束行均不能为空或0！"},
        {"5", "2", "0", 9, "添加W的起始行和结束行均不能为空或0！"},
        {"5", "-1", "2", 9, "添加W的起始行和结束行均不能为空或0！"},
        {"5", "", "abc", 9, "添加W的起始行和结束行均不能为空或0！"},
        {"5", "10", "2", 9, "添加W的起始行和结束行均不能大于表格的总行数！"},
        {"5", "2", "10", 9, "添加W的起始行和结束行均不能大于表格的总行数！"},
        // Nine rows now, but only five when the dialog was opened.
        {"5", "2", "6", 5, "添加W的起始行和结束行均不能大于表格的总行数！"},
        // Twelve when it was opened; rows deleted since are never addressed.
        {"5", "10", "10", 12, "添加W的起始行和结束行均不能大于表格的总行数！"},
    };
    for (const char* word : {"底数", "指数", "被开方数", "根指数"}) {
        for (const CheckCase& c : cases) {
            SCOPED_TRACE(std::string(word) + " " + c.value + " " + c.begin + ".." + c.end);
            RecordTable table(R);
            table.setRow(1, {"8", "3", "old"});
            std::string value = WithWord(c.value, word);
            FillOutcome outcome =
                FillConstant(table, Request(word, c.total, value, c.begin, c.end));
            EXPECT_EQ(outcome.warning.value_or(""), WithWord(c.warningPattern, word));
            EXPECT_FALSE(outcome.error);
            EXPECT_EQ(table.row(1), (RecordTable::Row{"8", "3", "old"}));
            EXPECT_EQ(table.rowCount(), 9);
        }
    }
}

TEST(FillProgression, ChecksRunInOrderWithMessagesByColumnWord) {
    struct Case {
        std::string value, op, step, begin, end, warningPattern;
    };
    const std::vector<Case> cases = {
        {"", "", "", "", "", "添加的W基数不能为空！"},
        {"请输入要添加的W的基数", "+", "1", "1", "2", "添加的W基数不能为空！"},
        {"1", "", "", "", "", "请选择递增符号！"},
        {"1", "+", "", "", "", "请输入递增值！"},
        {"1", "+", "0", "", "", "递增值不能为0！"},
        {"1", "+", "0.0", "", "1", "添加W的起始行和结束行均不能为空或0！"},
        {"1", "+", "1", "0", "1", "添加W的起始行和结束行均不能为空或0！"},
        {"1", "+", "1", "1", "10", "添加W的起始行和结束行均不能大于表格的总行数！"},
    };
    for (const char* word : {"底数", "指数", "被开方数", "根指数"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(word) + " " + c.value + c.op + c.step);
            RecordTable table(P);
            std::string value = WithWord(c.value, word);
            FillOutcome outcome =
                FillProgression(table, Request(word, 9, value, c.begin, c.end, c.op, c.step));
            EXPECT_EQ(outcome.warning.value_or(""), WithWord(c.warningPattern, word));
            EXPECT_EQ(RowsOf(table), RowsOf(RecordTable(P)));
        }
    }
}

TEST(FillProgression, WritesTheSeriesThenRecomputes) {
    RecordTable table(P);
    for (Whole r = 1; r <= 9; ++r)
        table.setCell(1, r, "2");
    FillOutcome outcome = FillProgression(table, Request("指数", 9, "1", "1", "5", "×", "2"));
    ASSERT_TRUE(outcome.succeeded());
    const char* powers[] = {"2", "4", "16", "256", "65536"};
    for (Whole r = 1; r <= 5; ++r)
        EXPECT_EQ(table.cell(3, r), powers[r - 1]) << r;
    EXPECT_EQ(table.cell(2, 5), "16");
    EXPECT_EQ(table.cell(2, 6), "");

    // The base is reformatted; an end before the start writes the start row alone.
    FillOutcome single = FillProgression(table, Request("指数", 9, "1.50", "7", "6"));
    ASSERT_TRUE(single.succeeded());
    EXPECT_EQ(table.cell(2, 7), "1.5");
    EXPECT_EQ(table.cell(2, 6), "");
    EXPECT_EQ(single.written.first, 7);
    EXPECT_EQ(single.written.last, 7);
}

TEST(FillProgression, AnErrorMidFillKeepsTheRowsWrittenAndStillRecomputesThem) {
    // Rows 1 and 2 get new bases before the overflow; their powers follow them.
    RecordTable table =
        WithRows(P, {{"", "2", "old"}, {"7", "2", "49"}, {"3", "2", "9"}, {"", "", ""}});
    FillOutcome outcome = FillProgression(table, Request("底数", 4, "1E300", "1", "4", "×", "1E5"));
    EXPECT_EQ(outcome.error.value_or(""), "Floating point overflow");
    EXPECT_EQ(table.cell(1, 1), "1E300");
    EXPECT_EQ(table.cell(1, 2), "1E305");
    EXPECT_EQ(table.cell(1, 3), "3");
    EXPECT_EQ(table.cell(3, 1), "1E600");
    EXPECT_EQ(table.cell(3, 2), "1E610");
    EXPECT_EQ(table.cell(3, 3), "9");
    EXPECT_EQ(outcome.written.last, 2);
    EXPECT_EQ(outcome.changed.first, 1);
    EXPECT_EQ(outcome.changed.last, 4);

    // An unreadable base or step stops the fill before any row is written.
    RecordTable untouched(P);
    FillOutcome base = FillProgression(untouched, Request("底数", 9, "-", "1", "3", "+", "5-"));
    EXPECT_EQ(base.error.value_or(""), "'-' is not a valid floating point value");
    EXPECT_TRUE(base.changed.empty());
    EXPECT_EQ(RowsOf(untouched), RowsOf(RecordTable(P)));
}

// Each value of a progression is the checked operation of the one before and
// the step, narrowed to a double, as the calculators work it out; the first
// value that fails stops the fill with its message.
TEST(FillProgression, StepsAsTheCheckedArithmeticDoes) {
    struct Case {
        const char* base;
        const char* op;
        const char* step;
    };
    const Case cases[] = {
        {"1", "+", "0.5"},        {"0.1", "+", "0.2"},      {"1E300", "×", "1E5"},
        {"1E-300", "×", "1E-20"}, {"-1E308", "-", "1E308"}, {"5", "÷", "0.0"},
        {"0", "÷", "0.0"},        {"1E308", "×", "10"},     {"3", "×", "-1"},
        {"1", "÷", "3"},          {"-2.5", "-", "1E-17"},   {"1E-320", "÷", "1E10"},
    };
    const int kRows = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " " + c.op + " " + c.step);
        Real (*const checked)(Real, Real) = std::string_view(c.op) == "+"   ? Add
                                            : std::string_view(c.op) == "-" ? Subtract
                                            : std::string_view(c.op) == "×" ? Multiply
                                                                            : Divide;
        std::vector<std::string> expected;
        std::string error;
        try {
            double x = NarrowToDouble(TextToReal(c.base));
            const double d = NarrowToDouble(TextToReal(c.step));
            expected.push_back(RealToText(x));
            while (expected.size() < kRows) {
                x = NarrowToDouble(checked(x, d));
                expected.push_back(RealToText(x));
            }
        } catch (const NumberError& e) {
            error = e.what();
        }
        RecordTable table(P);
        table.SetDataRowCount(kRows);
        const FillOutcome outcome = FillProgression(
            table, Request("底数", kRows, c.base, "1", std::to_string(kRows), c.op, c.step));
        EXPECT_EQ(outcome.error.value_or(""), error);
        std::vector<std::string> written;
        for (Whole r = 1; r <= kRows && !table.cell(1, r).empty(); ++r)
            written.push_back(table.cell(1, r));
        EXPECT_EQ(written, expected);
    }
}

// The recompute after a progression passes over the rows written only where
// their other operand is empty, as the recompute leaves such rows alone; rows
// around them, and a written row whose other operand is set, are recomputed,
// and an error after the rows written stops it there.
TEST(FillProgression, RecomputesEveryRowThatHoldsBothOperands) {
    using Rows = std::vector<RecordTable::Row>;
    const RecordTable::Row around = {"2", "3", ""};
    const RecordTable::Row empty = {"", "", ""};
    struct Case {
        const char* name;
        Rows before;
        Rows after;
        const char* error;
        Whole changedLast;
    };
    const Case cases[] = {
        {"no other operand in the rows written",
         {around, empty, empty, empty, empty, around},
         {{"2", "3", "8"},
          {"1", "", ""},
          {"2", "", ""},
          {"3", "", ""},
          {"4", "", ""},
          {"2", "3", "8"}},
         "",
         6},
        {"one other operand in the rows written",
         {around, empty, empty, {"", "2", "old"}, empty, around},
         {{"2", "3", "8"},
          {"1", "", ""},
          {"2", "", ""},
          {"3", "2", "9"},
          {"4", "", ""},
          {"2", "3", "8"}},
         "",
         6},
        {"an error after the rows written",
         {around, empty, empty, empty, empty, {"2", "x", "old"}},
         {{"2", "3", "8"},
          {"1", "", ""},
          {"2", "", ""},
          {"3", "", ""},
          {"4", "", ""},
          {"2", "x", ""}},
         "'x' is not a valid floating point value",
         6},
    };
    for (const Case& c : cases) {
        RecordTable table = WithRows(P, c.before);
        FillOutcome outcome = FillProgression(table, Request("底数", 6, "1", "2", "5"));
        EXPECT_EQ(outcome.error.value_or(""), c.error) << c.name;
        EXPECT_EQ(RowsOf(table), c.after) << c.name;
        EXPECT_EQ(outcome.written.first, 2) << c.name;
        EXPECT_EQ(outcome.written.last, 5) << c.name;
        EXPECT_EQ(outcome.changed.first, 1) << c.name;
        EXPECT_EQ(outcome.changed.last, c.changedLast) << c.name;
    }
}

TEST(FillConstant, AnErrorInTheRecomputeEmptiesEveryRowItCannotWorkOut) {
    // Root index 0 over rows holding radicands: the cells are written, then
    // every row is recomputed. None has a root of index 0: the negative
    // radicands have none (0 is even), the others are divisions by zero. No
    // row keeps the root of its old index, also past the first error.
    RecordTable table = WithRows(
        R,
        {{"-8", "3", "-2"}, {"-4", "2", "y"}, {"9", "2", "3"}, {"16", "2", "4"}, {"8", "", "z"}});
    FillOutcome outcome = FillConstant(table, Request("根指数", 5, "0", "1", "4"));
    EXPECT_EQ(outcome.error.value_or(""), "Floating point division by zero");
    EXPECT_FALSE(outcome.warning);
    for (Whole r = 1; r <= 4; ++r) {
        EXPECT_EQ(table.cell(2, r), "0") << r;
        EXPECT_EQ(table.cell(3, r), "") << r;
    }
    EXPECT_EQ(table.cell(3, 5), "z");  // a row without its index is left alone
    EXPECT_EQ(outcome.changed.first, 1);
    EXPECT_EQ(outcome.changed.last, 5);

    // A value the key filter lets through but no reader accepts is written,
    // then refused by the recompute, which empties every row's result.
    RecordTable power = WithRows(P, {{"", "2", "old"}, {"", "2", "old"}, {"3", "2", "9"}});
    FillOutcome dash = FillConstant(power, Request("底数", 3, "-", "1", "2"));
    EXPECT_EQ(dash.error.value_or(""), "'-' is not a valid floating point value");
    EXPECT_EQ(power.cell(1, 2), "-");
    EXPECT_EQ(power.cell(3, 1), "");
    EXPECT_EQ(power.cell(3, 2), "");
    EXPECT_EQ(power.cell(3, 3), "9");

    // The power recorder's recompute has no power of a negative base under an
    // exponent such as 0.5: filling base -2 over 3, 0.5 empties the 1.73….
    RecordTable half = WithRows(P, {{"3", "0.5", "1.73205080756888"}, {"5", "3", "125"}});
    ASSERT_TRUE(FillConstant(half, Request("底数", 2, "-2", "1", "2")).succeeded());
    EXPECT_EQ(half.cell(3, 1), "");
    EXPECT_EQ(half.cell(3, 2), "-8");
}

// A negative first operand takes the real result the second operand as
// written gives it, or none. The root of index n is the power 1/n. Each
// expected value is the exact power: (-8)^2 = 64, (-8)^(2/3) = 4,
// (-8)^(10/3) = 1024, (-8)^5 = -32768, (-8)^(5/3) = -32, (-32)^(1/5) = -2,
// (-32)^(2/5) = 4; (-8)^(5/2), (-4)^(1/2), (-2)^(5/2), (-8)^(3/2) and
// (-8)^(333/1000) have none. 8^(2/5) is 2.29739670999407….
TEST(BatchRecompute, ANegativeFirstOperandGetsItsRealResultOrNone) {
    struct Case {
        RecorderKind kind;
        const char* first;
        const char* second;
        const char* result;
    };
    const Case cases[] = {
        {R, "-8", "0.5", "64"},     {R, "-8", "1.5", "4"},    {R, "-8", "1.50", "4"},
        {R, "-8", "15E-1", "4"},    {R, "-8", "0.3", "1024"}, {R, "-8", "2.5", "2.29739670999407"},
        {R, "-8", "0.2", "-32768"}, {R, "-8", "0.6", "-32"},  {R, "-32", "5", "-2"},
        {R, "-8", "3", "-2"},       {R, "-8", "0.4", ""},     {R, "-8", "2", ""},
        {P, "-2", "2", "4"},        {P, "-2", "0", "1"},      {P, "-2", "-4", "0.0625"},
        {P, "-2", "3", "-8"},       {P, "-32", "0.2", "-2"},  {P, "-32", "0.4", "4"},
        {P, "-32", "-0.2", "-0.5"}, {P, "-4", "0.5", ""},     {P, "-2", "2.5", ""},
        {P, "-8", "1.5", ""},       {P, "-8", "0.333", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind == P ? "power " : "root ") + c.first + " " + c.second);
        RecordTable table = WithRows(c.kind, {{"", c.second, "old"}});
        const char* word = c.kind == P ? "底数" : "被开方数";
        FillOutcome outcome = FillConstant(table, Request(word, 1, c.first, "1", "1"));
        EXPECT_TRUE(outcome.succeeded());
        EXPECT_EQ(table.cell(3, 1), c.result);
    }
}

TEST(BatchRecompute, CoversTheCapturedTotalAndNeverPassesTheTableEnd) {
    // Opened at 2 rows; a third row added since is not recomputed.
    RecordTable grown = WithRows(P, {{"2", "2", ""}, {"", "", ""}, {"3", "3", ""}});
    ASSERT_TRUE(FillConstant(grown, Request("底数", 2, "5", "2", "2")).succeeded());
    EXPECT_EQ(grown.cell(3, 1), "4");
    EXPECT_EQ(grown.cell(3, 3), "");

    // Opened at 9 rows; only 3 left. A range within them fills and recomputes
    // the rows that exist.
    RecordTable shrunk = WithRows(R, {{"", "", ""}, {"", "", ""}, {"27", "3", ""}});
    FillOutcome outcome = FillConstant(shrunk, Request("被开方数", 9, "8", "1", "2"));
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(shrunk.cell(3, 3), "3");
    EXPECT_EQ(outcome.changed.last, 3);
}

TEST(FillTexts, AreBuiltFromTheColumnWord) {
    FillDialogTexts constant = FillTexts(FillDialog::Constant, "底数");
    EXPECT_EQ(constant.windowCaption, "请输入要添加的底数与添加底数的区域");
    EXPECT_EQ(constant.groupCaption, "在这里输入要添加的底数与添加底数的区域");
    EXPECT_EQ(constant.valueLabel, "添加的底数：");
    EXPECT_EQ(constant.stepLabel, "");
    EXPECT_EQ(constant.beginLabel, "添加底数的起始行：");
    EXPECT_EQ(constant.endLabel, "添加底数的结束行：");
    EXPECT_EQ(constant.valuePrompt, "请输入要添加的底数");
    EXPECT_EQ(constant.ruleNote, "添加底数的起始行和结束行均不能为0或大于表格的总行数。");

    FillDialogTexts series = FillTexts(FillDialog::Progression, "根指数");
    EXPECT_EQ(series.windowCaption, "请输入要添加的根指数的基数、递增值与添加根指数的区域");
    EXPECT_EQ(series.groupCaption, "在这里输入要添加的根指数的基数、递增值与添加根指数的区域");
    EXPECT_EQ(series.valueLabel, "添加的根指数的基数：");
    EXPECT_EQ(series.stepLabel, "添加的根指数的递增值：");
    EXPECT_EQ(series.valuePrompt, "请输入要添加的根指数的基数");
    EXPECT_EQ(series.ruleNote,
              "1.递增值支持加减乘除四种运算符，可以为任意整数或小数。\r"
              "2.添加根指数的起始行和结束行均不能为0或大于表格的总行数。");
}

}  // namespace
}  // namespace radexo

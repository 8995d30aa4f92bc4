/*
 * Tests the confirm steps of the single-value prompt and the column-width dialog against a
 * RecordTable. Each confirm returns a DialogOutcome holding a warning, an error message or a
 * TableChange, and Outcome flattens it to one text so whole case tables compare as strings. Checks
 * on the texts run before any number is read, and reading runs before the recorder is looked for.
 * Values are then held against the table's pixel limits, and column widths against its current
 * width, before anything is written, so a refused confirm leaves the table unchanged.
 */
#include "core/format_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace radexo {
namespace {

// What a confirmation gives: "W:" warning, "D:" done with the table changed,
// "N:" done without a change, "E:" number error.
template <class Confirm>
std::string Outcome(Confirm&& confirm) {
    // A warning is reported ahead of an error if both are set, and a change only when neither is.
    const DialogOutcome outcome = confirm();
    if (outcome.warning)
        return "W:" + *outcome.warning;
    if (outcome.error)
        return "E:" + *outcome.error;
    return outcome.change.empty() ? "N:" : "D:";
}

// The message the table gives for a refused value.
template <class Check>
std::string LimitMessage(Check&& check) {
    // Returns the message of the TableLimitError the check throws; if nothing is thrown, the test
    // fails and an empty text comes back.
    try {
        check();
    } catch (const TableLimitError& e) {
        return e.what();
    }
    ADD_FAILURE() << "the table accepted the value";
    return {};
}

TEST(SingleValuePrompt, OpenerTextsByValue) {
    const SingleValuePromptTexts row = SingleValuePromptTextsFor(FormatValue::RowHeight);
    EXPECT_EQ(row.caption, "请输入行高");
    EXPECT_EQ(row.groupCaption, "在这里输入行高");
    // Each notice keeps a bare \r as its line break.
    EXPECT_EQ(row.notice, "行高的单位为像素，默认行高是20像素，建议您将行高设\r置在18-30之间。");
    const SingleValuePromptTexts height = SingleValuePromptTextsFor(FormatValue::TableHeight);
    EXPECT_EQ(height.caption, "请输入表格高度");
    EXPECT_EQ(height.groupCaption, "在这里输入表格高度");
    EXPECT_EQ(height.notice,
              "表格高度的单位为像素，默认表格高度是214像素，您可\r以根据您的需要调整表格高度。");
    const SingleValuePromptTexts width = SingleValuePromptTextsFor(FormatValue::TableWidth);
    EXPECT_EQ(width.caption, "请输入表格宽度");
    EXPECT_EQ(width.groupCaption, "在这里输入表格宽度");
    EXPECT_EQ(width.notice,
              "表格宽度的单位为像素，默认表格宽度是478像素，您可\r以根据您的需要调整表格宽度。");
    // Each value's word maps back to that value; a word with a trailing blank maps to none.
    for (FormatValue v :
         {FormatValue::RowHeight, FormatValue::TableHeight, FormatValue::TableWidth})
        EXPECT_EQ(FormatValueForWord(FormatValueWord(v)), v);
    EXPECT_EQ(FormatValueForWord("行高 "), std::nullopt);
}

TEST(SingleValuePrompt, ChecksInOrderWithTheirWarnings) {
    struct Case {
        const char* word;
        const char* text;
        std::string expected;
    };
    // The order is blank, literal "0", then the integer read. " 0" and "00" pass the zero check
    // and read as 0. 2147483648 is 2^31, one past the largest 32-bit int, so it fails to read.
    const std::vector<Case> cases{
        {"行高", "", "W:行高不能为空！"},
        {"表格高度", "", "W:表格高度不能为空！"},
        {"表格宽度", "", "W:表格宽度不能为空！"},
        {"行高", "0", "W:行高不能为0！"},
        {"表格高度", "0", "W:表格高度不能为0！"},
        {"表格宽度", "0", "W:表格宽度不能为0！"},
        // Only the exact text "0" is refused; the conversion reads the rest.
        {"表格宽度", "00", "D:"},
        {"行高", " 0", "D:"},
        {"行高", "abc", "E:'abc' is not a valid integer value"},
        {"表格高度", "2147483648", "E:'2147483648' is not a valid integer value"},
        // The empty check comes before the conversion, the zero check too.
        {"表格高度", "300", "D:"},
    };
    for (const Case& c : cases) {
        RecordTable table(RecorderKind::Power);
        EXPECT_EQ(Outcome([&] { return ConfirmSingleValue(c.word, c.text, &table); }), c.expected)
            << c.word << " / " << c.text;
    }
}

TEST(SingleValuePrompt, EachValueChangesOnlyItsOwnField) {
    RecordTable table(RecorderKind::Root);
    // The table's size lays the window out around it again; the row height
    // does not.
    TableChange sized = TableChange::Format();
    sized.windowToTable = true;
    EXPECT_EQ(ConfirmSingleValue("行高", "25", &table).change, TableChange::Format());
    EXPECT_EQ(table.rowHeight(), 25);
    EXPECT_EQ(ConfirmSingleValue("表格高度", "300", &table).change, sized);
    EXPECT_EQ(table.tableHeight(), 300);
    // "00" passes the zero check, so a table width of 0 is written.
    EXPECT_EQ(ConfirmSingleValue("表格宽度", "00", &table).change, sized);
    EXPECT_EQ(table.tableWidth(), 0);
    TableFormat expected;
    expected.rowHeight = 25;
    expected.tableHeight = 300;
    expected.tableWidth = 0;
    EXPECT_EQ(table.format(), expected);
}

TEST(SingleValuePrompt, WithoutACallerNothingChanges) {
    // A text that cannot be read still ends in the error, as the dialog reads
    // it before it looks for the recorder.
    EXPECT_EQ(Outcome([] { return ConfirmSingleValue("行高", "25", nullptr); }), "N:");
    // Reading comes before the recorder check, so an unreadable text gives its error even with no
    // table; an unknown value word changes nothing.
    EXPECT_EQ(Outcome([] { return ConfirmSingleValue("行高", "x", nullptr); }),
              "E:'x' is not a valid integer value");
    RecordTable table(RecorderKind::Power);
    EXPECT_EQ(Outcome([&] { return ConfirmSingleValue("列宽", "25", &table); }), "N:");
    EXPECT_EQ(table.format(), TableFormat{});
}

TEST(SingleValuePrompt, ValuesPastTheTableLimitsAreRefusedUnchanged) {
    // 16777215 is 2^24 - 1, the largest pixel value accepted. One past it in either direction is
    // refused with a warning and leaves the format at its defaults.
    for (const std::string word : {"行高", "表格高度", "表格宽度"}) {
        RecordTable table(RecorderKind::Power);
        // The refusal names the value, in the dialogs' own words.
        EXPECT_EQ(Outcome([&] { return ConfirmSingleValue(word, "16777216", &table); }),
                  "W:" + word + "不能超过16777215像素！")
            << word;
        EXPECT_EQ(Outcome([&] { return ConfirmSingleValue(word, "-16777216", &table); }),
                  "W:" + word + "不能小于-16777215像素！")
            << word;
        EXPECT_EQ(table.format(), TableFormat{}) << word;
        EXPECT_EQ(Outcome([&] { return ConfirmSingleValue(word, "16777215", &table); }), "D:")
            << word;
    }

    // A row height is also held against the rows already in the table: their
    // heights together must stay below 2^31 pixels.
    // 128 rows and the header at the largest height pass 2^31 - 1; 127 fit.
    RecordTable big(RecorderKind::Root);
    // 128 data rows plus the header make 129 rows of 16777215 pixels, 2164260735, past 2147483647;
    // 127 rows make 128 × 16777215 = 2147483520, which fits. The warning carries
    // CheckDataRowCount's own message, and the row height stays at its default 20.
    big.SetDataRowCount(128);
    EXPECT_EQ(Outcome([&] { return ConfirmSingleValue("行高", "16777215", &big); }),
              "W:" + LimitMessage([] { RecordTable::CheckDataRowCount(128, 16777215); }));
    EXPECT_EQ(big.rowHeight(), 20);
    big.SetDataRowCount(127);
    EXPECT_EQ(Outcome([&] { return ConfirmSingleValue("行高", "16777215", &big); }), "D:");
    EXPECT_EQ(big.rowHeight(), 16777215);
}

TEST(ColumnWidths, PromptsByKind) {
    // Column 0 is the number column in both kinds; columns 1 to 3 take their names from the kind.
    EXPECT_EQ(ColumnWidthPrompt(RecorderKind::Power, 0), "请输入编号列的列宽");
    EXPECT_EQ(ColumnWidthPrompt(RecorderKind::Power, 1), "请输入底数列的列宽");
    EXPECT_EQ(ColumnWidthPrompt(RecorderKind::Power, 2), "请输入指数列的列宽");
    EXPECT_EQ(ColumnWidthPrompt(RecorderKind::Power, 3), "请输入幂列的列宽");
    EXPECT_EQ(ColumnWidthPrompt(RecorderKind::Root, 0), "请输入编号列的列宽");
    EXPECT_EQ(ColumnWidthPrompt(RecorderKind::Root, 1), "请输入被开方数列的列宽");
    EXPECT_EQ(ColumnWidthPrompt(RecorderKind::Root, 2), "请输入根指数列的列宽");
    EXPECT_EQ(ColumnWidthPrompt(RecorderKind::Root, 3), "请输入开方根列的列宽");
}

// Four width texts, the expected outcome, and the widths the table should then hold, the defaults
// whenever the confirm is refused.
struct WidthCase {
    const char* what;
    RecorderKind kind;
    std::array<std::string, 4> texts;
    std::string expected;
    std::array<Whole, 4> widthsAfter;
};

// Blank, zero and the prompt of that kind's own column all give one warning, and every field is
// checked this way before any is read. The defaults sum to 30 + 120 + 120 + 180 = 450 against the
// default table width 478; a sum equal to the width passes, and 479 is refused.
TEST(ColumnWidths, ChecksInOrderWithTheirWarnings) {
    const std::array<Whole, 4> initial = kDefaultColumnWidths;
    const auto P = RecorderKind::Power;
    const auto R = RecorderKind::Root;
    const std::string blank = "W:列宽不能为空或0！";
    const std::string sum = "W:4列的列宽总和不可超过表格宽度！";
    // The sum must not wrap: 2147483647 + 2147483647 + 2 + 400 = 4294967696 would be 400 in 32
    // bits and fit under 478, yet is refused. A negative width passes, as -10 + 120 + 120 + 180 =
    // 410.
    const std::vector<WidthCase> cases{
        {"the defaults, sum 450", P, {"30", "120", "120", "180"}, "D:", {30, 120, 120, 180}},
        {"sum equal to the width 478", R, {"40", "100", "100", "238"}, "D:", {40, 100, 100, 238}},
        {"sum one more than the width", R, {"40", "100", "100", "239"}, sum, initial},
        {"sum 500", P, {"100", "150", "150", "100"}, sum, initial},
        {"00 hides the number column", P, {"00", "120", "120", "180"}, "D:", {0, 120, 120, 180}},
        {"empty field", P, {"30", "", "120", "180"}, blank, initial},
        {"zero field", P, {"30", "120", "120", "0"}, blank, initial},
        {"number column prompt", R, {"请输入编号列的列宽", "1", "1", "1"}, blank, initial},
        {"power prompt", P, {"1", "1", "1", "请输入幂列的列宽"}, blank, initial},
        {"root prompt", R, {"1", "请输入被开方数列的列宽", "1", "1"}, blank, initial},
        // Another kind's prompt is text like any other, and cannot be read.
        {"power prompt in the root recorder",
         R,
         {"1", "请输入底数列的列宽", "1", "1"},
         "E:'请输入底数列的列宽' is not a valid integer value",
         initial},
        // Every field is checked before any is read.
        {"blank after unreadable", P, {"x", "1", "1", ""}, blank, initial},
        {"unreadable last width writes nothing",
         P,
         {"1", "1", "1", "y"},
         "E:'y' is not a valid integer value",
         initial},
        {"root widths", R, {"40", "100", "100", "200"}, "D:", {40, 100, 100, 200}},
        // Four widths near 2^31 would wrap a 32-bit sum past the check.
        {"sum past 2^32",
         P,
         {"2147483647", "2147483647", "2147483647", "2147483647"},
         sum,
         initial},
        {"sum wrapping to a small number in 32 bits",
         P,
         {"2147483647", "2147483647", "2", "400"},
         sum,
         initial},
        {"a negative width is kept", P, {"-10", "120", "120", "180"}, "D:", {-10, 120, 120, 180}},
    };
    for (const WidthCase& c : cases) {
        RecordTable table(c.kind);
        EXPECT_EQ(Outcome([&] { return ConfirmColumnWidths(c.texts, &table); }), c.expected)
            << c.what;
        EXPECT_EQ(table.colWidths(), c.widthsAfter) << c.what;
    }
}

TEST(ColumnWidths, WidthsPastThePixelBoundAreRefused) {
    RecordTable table(RecorderKind::Power);
    // Each of the first two widths is past 16777215 in size, so the bound refuses them although
    // the four sum to only 2.
    const std::array<std::string, 4> texts{"20000000", "-20000000", "1", "1"};
    EXPECT_EQ(Outcome([&] { return ConfirmColumnWidths(texts, &table); }),
              "W:列宽不能超过16777215像素！");
    EXPECT_EQ(table.colWidths(), kDefaultColumnWidths);
}

TEST(ColumnWidths, SumIsHeldAgainstTheCurrentTableWidth) {
    RecordTable table(RecorderKind::Root);
    table.setTableWidth(1000);
    // 100 + 300 + 300 + 300 = 1000, so the sum fits a width of 1000 and fails against 999.
    const std::array<std::string, 4> texts{"100", "300", "300", "300"};
    EXPECT_EQ(Outcome([&] { return ConfirmColumnWidths(texts, &table); }), "D:");
    table.setTableWidth(999);
    EXPECT_EQ(Outcome([&] { return ConfirmColumnWidths(texts, &table); }),
              "W:4列的列宽总和不可超过表格宽度！");
}

TEST(ColumnWidths, WithoutACallerTheDialogJustCloses) {
    // No recorder: no check runs, not even on blank fields.
    EXPECT_EQ(Outcome([] { return ConfirmColumnWidths({"", "", "", ""}, nullptr); }), "N:");
}

}  // namespace
}  // namespace radexo

#include "core/record_table.h"
#include "core/field_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace radexo {
namespace {

constexpr RecorderKind P = RecorderKind::Power;
constexpr RecorderKind R = RecorderKind::Root;

// One row before an edit, the edit, and the result cell after it: after a
// finished edit (ApplyEdit: the editor closed, a paste, an import) and, where
// it differs, after the same text as a keystroke with the editor still open
// (ApplyTypingEdit). An expected error means the rule must throw that message
// and leave the result cell as given (and the edited cell with its new text).
//
// The result cell never keeps a result worked out from operands that are no
// longer there: where an edit of an operand leaves a row the rule cannot
// compute (an error, 0 and 0, an even root of a negative radicand, an operand
// left half typed once the editor closes), the result is emptied. The user's
// own text in the result cell stays where no result replaces it.
struct EditCase {
    RecorderKind kind;
    std::string first, second, result;
    int column;
    std::string text;
    std::string expectedResult;
    std::string expectedError;
    std::optional<std::string> whileTyping = std::nullopt;
};

std::string KindName(RecorderKind k) {
    return k == P ? "power" : "root";
}

const std::string kOverflow = "Floating point overflow";
const std::string kInvalid = "Invalid floating point operation";
const std::string kByZero = "Floating point division by zero";
std::string Unreadable(const std::string& text) {
    return "'" + text + "' is not a valid floating point value";
}

const std::vector<EditCase> kEditCases = {
    // Power: base and exponent both filled compute the power.
    {P, "2", "", "", 2, "1", "2", ""},
    {P, "2", "1", "2", 2, "10", "1024", ""},
    {P, "-2", "", "", 2, "3", "-8", ""},
    {P, "-2", "", "", 2, "2", "4", ""},
    {P, "2", "3", "", 3, "5", "8", ""},
    {P, "2", "", "", 2, ".", "1", ""},
    {P, "", "", "", 1, "1E400", "", ""},
    // Power: other spellings of zero compute 1.
    {P, "00", "", "5", 2, "0", "1", ""},
    {P, "0", "", "5", 2, "0.0", "1", ""},
    // Power: "0" and "0" as texts have no power: an operand edit empties the
    // result, an empty one stays empty.
    {P, "0", "", "", 2, "0", "", ""},
    {P, "0", "0", "7", 1, "0", "", ""},
    {P, "2", "0", "1", 1, "0", "", ""},
    // ... while the user's own text typed into the power cell stays.
    {P, "0", "0", "", 3, "1", "1", ""},
    // Power: an operand half typed keeps the power while its editor is open,
    // and empties it once the edit is finished.
    {P, "2", "3", "8", 1, "-", "", "", "8"},
    {P, "2", "3", "9", 2, "5-", "", "", "9"},
    {P, "2", "3", "9", 2, "1-2", "", "", "9"},
    // Power: an operand emptied, or half typed beside an empty one, empties it.
    {P, "2", "3", "8", 1, "", "", ""},
    {P, "", "3", "9", 2, "1-2", "", ""},
    // Power: a missing operand keeps the result, the user's own text.
    {P, "", "3", "5", 2, "3", "5", ""},
    {P, "", "", "", 3, "5", "5", ""},
    {P, "", "3", "", 3, "1.2.3", "1.2.3", ""},
    // Power: a half-typed text in the power cell beside both operands stays
    // (the user's text), beside a missing operand it is emptied.
    {P, "2", "3", "8", 3, "-", "-", ""},
    {P, "", "3", "8", 3, "-", "", ""},
    // Power: an operand edit that meets an error empties the result, then the
    // error box shows; the base is converted before the exponent.
    {P, "-8", "", "x", 2, "0.5", "", kInvalid},
    {P, "0", "", "x", 2, "-1", "", kByZero},
    {P, "10", "", "x", 2, "5000", "", kOverflow},
    {P, "10", "2", "100", 2, "400", "1E400", ""},
    {P, "2", "3", "9", 2, "-5-3", "", Unreadable("-5-3")},
    {P, "abc", "", "5", 2, "x", "", Unreadable("abc")},
    {P, "2", "3", "8", 1, "x1", "", Unreadable("x1")},
    {P, "底数", "3", "8", 2, "指数", "", Unreadable("底数")},
    {P, "5-", "3", "8", 2, "4", "", Unreadable("5-")},
    // Power: an error met by the user's own text in the power cell keeps it.
    {P, "abc", "2", "", 3, "5", "5", Unreadable("abc")},
    {P, "5-", "3", "", 3, "7", "7", Unreadable("5-")},

    // Root: radicand and index filled compute the root.
    {R, "8", "", "", 2, "3", "2", ""},
    {R, "-8", "", "", 2, "3", "-2", ""},
    {R, "-27", "", "", 2, "3", "-3", ""},
    {R, "16", "", "", 2, "0.5", "256", ""},
    {R, "-8", "", "k", 2, "1.5", "4", ""},
    {R, "", "3", "", 1, "2", "1.25992104989487", ""},
    {R, "2", "3", "", 1, "27", "3", ""},
    {R, "8", "3", "", 3, "5", "2", ""},
    {R, "0", "", "", 2, "3", "0", ""},
    {R, "-8", "", "keep", 2, "0.5e1", "-1.5157165665104", ""},
    // Root: the root of index n of a negative radicand is its power 1/n, with
    // the sign that power has: (-8)^2, (-8)^(2/3), (-8)^(10/3), (-8)^(-2/3),
    // (-8)^(2/5), (-8)^5, (-8)^(5/3).
    {R, "-8", "", "k", 2, "0.5", "64", ""},
    {R, "-8", "", "k", 2, "1.50", "4", ""},
    {R, "-8", "", "k", 2, "0.3", "1024", ""},
    {R, "-8", "", "k", 2, "-1.5", "0.25", ""},
    {R, "-8", "", "k", 2, "2.5", "2.29739670999407", ""},
    {R, "-8", "", "k", 2, "0.2", "-32768", ""},
    {R, "-8", "", "k", 2, "0.6", "-32", ""},
    {R, "-32", "", "k", 2, "5", "-2", ""},
    // Root: a negative radicand under an even whole index (zero included), or
    // an index whose power is not real ((-8)^(5/2) for index 0.4), has no
    // root: an operand edit empties the result.
    {R, "-8", "", "old", 2, "0.4", "", ""},
    {R, "2", "0.4", "5.65685424949238", 1, "-8", "", ""},
    {R, "-8", "0.4", "", 3, "9", "9", ""},
    {R, "-8", "", "old", 2, "2", "", ""},
    {R, "-8", "3", "-2", 2, "2", "", ""},
    {R, "8", "2", "2.82842712474619", 1, "-8", "", ""},
    {R, "", "0", "r", 1, "-8", "", ""},
    {R, "-16", "4", "", 2, "4", "", ""},
    // ... while the user's own text typed into the root cell stays.
    {R, "-8", "2", "", 3, "9", "9", ""},
    // Root: incomplete texts and texts reading as zero clear the result,
    // while typing too.
    {R, "8", "3", "2", 1, "5-", "", ""},
    {R, "8", "3", "2", 1, "-", "", ""},
    {R, "8", "3", "2", 1, ".", "", ""},
    {R, "", "3", "5", 1, "0", "", ""},
    {R, "8", "3", "2", 2, "0", "", ""},
    {R, "8", "3", "2", 3, "0", "", ""},
    {R, "8", "3", "2", 2, "-0.0", "", ""},
    {R, "8", "3", "2", 3, "-", "", ""},
    // Root: a missing operand keeps the result, the user's own text.
    {R, "", "3", "5", 2, "3", "5", ""},
    {R, "", "", "", 3, "5", "5", ""},
    // Root: errors, in the order edited text, radicand, index. An operand
    // edit beside both operands empties the result first.
    {R, "", "0", "r", 1, "8", "", kByZero},
    {R, "8", "3", "2", 2, "00", "", ""},
    {R, "8", "0.0", "2", 1, "9", "", kByZero},
    {R, "y", "x", "r", 2, "abc", "", Unreadable("abc")},
    {R, "y", "x", "r", 2, "3", "", Unreadable("y")},
    {R, "-8", "x", "r", 1, "-8", "", Unreadable("x")},
    {R, "81", "2", "9", 1, "x1", "", Unreadable("x1")},
    {R, "7", "2", "2.64575131106459", 1, "被开方数", "", Unreadable("被开方数")},
    {R, "7", "2", "2.64575131106459", 2, "根指数", "", Unreadable("根指数")},
    {R, "1E4000", "3", "r", 2, "0.001", "", kOverflow},
    // Root: an unreadable edited operand beside an empty one keeps the
    // result, as a missing operand does.
    {R, "", "", "mine", 1, "x", "mine", Unreadable("x")},
    // Root: an error met by the user's own text in the root cell keeps it.
    {R, "8", "x", "r", 3, "9", "9", Unreadable("x")},
    {R, "8", "3", "", 3, "1.2.3", "1.2.3", Unreadable("1.2.3")},
};

TEST(RecordTableEdit, DerivedColumnRuleOfBothKinds) {
    for (const EditCase& c : kEditCases) {
        for (bool typing : {false, true}) {
            SCOPED_TRACE(KindName(c.kind) + " [" + c.first + "|" + c.second + "|" + c.result +
                         "] col " + std::to_string(c.column) + " := " + c.text +
                         (typing ? " (typing)" : ""));
            RecordTable table(c.kind);
            table.setCell(1, 1, c.first);
            table.setCell(2, 1, c.second);
            table.setCell(3, 1, c.result);
            std::string error;
            try {
                if (typing)
                    table.ApplyTypingEdit(c.column, 1, c.text);
                else
                    table.ApplyEdit(c.column, 1, c.text);
            } catch (const NumberError& e) {
                error = e.what();
            }
            EXPECT_EQ(error, c.expectedError);
            if (c.column != 3) {
                EXPECT_EQ(table.cell(c.column, 1), c.text);
            }
            const std::string expected =
                typing && c.whileTyping ? *c.whileTyping : c.expectedResult;
            EXPECT_EQ(table.cell(3, 1), expected);
            // Only the edited row changes.
            EXPECT_EQ(table.cell(3, 2), "");
        }
    }
}

// Closing the editor rules on a half-typed operand as a finished edit does,
// and changes nothing else.
TEST(RecordTableEdit, ClosingTheEditorEmptiesAResultKeptWhileTyping) {
    struct Case {
        RecorderKind kind;
        RecordTable::Row row;
        int column;
        std::string afterClose;
    };
    const Case cases[] = {
        {P, {"-", "3", "8"}, 1, ""},   {P, {"2", "5-", "9"}, 2, ""},
        {P, {"2", "3", "-"}, 3, "-"},   // the user's own text
        {P, {"2", "3", "8"}, 2, "8"},   // a complete row
        {P, {"x", "3", "8"}, 1, "8"},   // an error was ruled on at the keystroke
        {P, {"", "-", "mine"}, 2, ""},  // as the keystroke already did
        {R, {"-", "3", "r"}, 1, "r"},   // the root rule has no such case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KindName(c.kind) + " [" + c.row[0] + "|" + c.row[1] + "|" + c.row[2] +
                     "] col " + std::to_string(c.column));
        RecordTable table(c.kind);
        table.setRow(2, c.row);
        EXPECT_NO_THROW(table.FinishEdit(c.column, 2));
        EXPECT_EQ(table.row(2), (RecordTable::Row{c.row[0], c.row[1], c.afterClose}));
    }
    RecordTable table(P);
    EXPECT_NO_THROW(table.FinishEdit(1, 10));  // past the end: nothing
}

// A block paste writes a row's cells, then rules on the row once: an operand
// pasted empty takes the old result with it, though the rule for the last
// cell alone keeps a result beside a missing operand.
TEST(RecordTableEdit, PastedCellsOfARowAreRuledOnTogether) {
    struct Case {
        RecorderKind kind;
        RecordTable::Row before, pasted;
        int first, last;
        std::string result, error;
    };
    const Case cases[] = {
        {P, {"2", "3", "8"}, {"", "5", "8"}, 1, 2, "", ""},
        {R, {"8", "3", "2"}, {"", "5", "2"}, 1, 2, "", ""},
        {P, {"2", "3", "8"}, {"", "5", "mine"}, 1, 3, "mine", ""},  // pasted, the user's own
        {P, {"2", "3", "8"}, {"4", "2", "8"}, 1, 2, "16", ""},
        {R, {"81", "2", "9"}, {"x1", "2", "9"}, 1, 2, "", Unreadable("x1")},
        // The root rule reads the edited text first: the last cell pasted.
        {R, {"7", "2", "2.6"}, {"被开方数", "根指数", "2.6"}, 1, 2, "", Unreadable("根指数")},
        {P, {"2", "3", "8"}, {"2", "5-", "8"}, 2, 2, "", ""},
        {P, {"", "3", "mine"}, {"", "4", "mine"}, 2, 2, "mine", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KindName(c.kind) + " [" + c.pasted[0] + "|" + c.pasted[1] + "|" + c.pasted[2] +
                     "]");
        RecordTable table(c.kind);
        table.setRow(1, c.before);
        for (int column = c.first; column <= c.last; ++column)
            table.setCell(column, 1, c.pasted[static_cast<size_t>(column - 1)]);
        std::string error;
        try {
            table.ApplyPastedCells(1, c.first, c.last);
        } catch (const NumberError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(table.cell(1, 1), c.pasted[0]);
        EXPECT_EQ(table.cell(2, 1), c.pasted[1]);
        EXPECT_EQ(table.cell(3, 1), c.result);
    }
}

TEST(RecordTableEdit, TypingIntoACellRunsTheRuleAtEachKeystroke) {
    RecordTable power(P);
    power.ApplyTypingEdit(1, 4, "2");
    std::vector<std::string> seen;
    for (std::string typed : {"1", "10"}) {
        power.ApplyTypingEdit(2, 4, typed);
        seen.push_back(power.cell(3, 4));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"2", "1024"}));

    // Retyping the base of 2, 3, 8 as -2: the power stands until the "2".
    seen.clear();
    power.ApplyTypingEdit(2, 4, "3");
    for (std::string typed : {"-", "-2"}) {
        power.ApplyTypingEdit(1, 4, typed);
        seen.push_back(power.cell(3, 4));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"8", "-8"}));

    RecordTable root(R);
    root.ApplyTypingEdit(2, 1, "3");
    seen.clear();
    for (std::string typed : {"2", "27"}) {
        root.ApplyTypingEdit(1, 1, typed);
        seen.push_back(root.cell(3, 1));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1.25992104989487", "3"}));
}

TEST(RecordTableEdit, ErrorLeavesTheEditedTextInPlaceAndNoResultBesideIt) {
    RecordTable root(R);
    root.setCell(2, 1, "0");
    root.setCell(3, 1, "old");
    EXPECT_THROW(root.ApplyEdit(1, 1, "8"), NumberError);
    EXPECT_EQ(root.cell(1, 1), "8");
    EXPECT_EQ(root.cell(3, 1), "");
}

TEST(RecordTableKeys, FilterKeepsDigitsMinusPointAndBackspace) {
    struct Key {
        char32_t c;
        bool kept;
    };
    const Key keys[] = {{U'0', true},  {U'9', true},  {U'-', true},   {U'.', true},
                        {8, true},     {U'+', false}, {U'e', false},  {U'E', false},
                        {U' ', false}, {13, false},   {27, false},    {0x16, false},
                        {3, false},    {0x18, false}, {U'，', false}, {U'０', false}};
    for (const Key& k : keys) {
        EXPECT_EQ(RecordTable::FilterKey(k.c), k.kept) << "code " << static_cast<unsigned>(k.c);
    }
}

TEST(RecordTableKeys, FullWidthFormsStandForTheirAsciiCharacters) {
    // What Chinese input methods type for digits, minus and the decimal point.
    const std::pair<char32_t, char32_t> forms[] = {
        {U'０', U'0'},  {U'５', U'5'}, {U'９', U'9'},  {U'－', U'-'},
        {U'．', U'.'},  {U'。', U'.'}, {U'＋', U'＋'}, {U'，', U'，'},
        {U'ａ', U'ａ'}, {U'/', U'/'},  {U'：', U'：'},  // U+FF1A, just past the digits
    };
    for (const auto& [typed, ascii] : forms)
        EXPECT_EQ(AsciiForm(typed), ascii) << static_cast<unsigned>(typed);
}

// ---- initial state and plain fields -----------------------------------------

TEST(RecordTableFields, InitialValuesPerKind) {
    RecordTable power(P), root(R);
    EXPECT_EQ(power.title(), "乘方记录器");
    EXPECT_EQ(root.title(), "开方记录器");
    EXPECT_EQ(power.introLine(), "Made By Vornak   ");
    EXPECT_EQ(root.introLine(), "简介：开方记录器 ");
    EXPECT_EQ(power.introduction(), "Made By Vornak   ");
    EXPECT_EQ(root.introduction(), "开方记录器 ");
    for (const RecordTable* t : {&power, &root}) {
        EXPECT_EQ(t->rowCount(), 9);
        EXPECT_EQ(t->currentRow(), 1);
        EXPECT_EQ(t->rowHeight(), 20);
        EXPECT_EQ(t->tableHeight(), 214);
        EXPECT_EQ(t->tableWidth(), 478);
        EXPECT_EQ(t->colWidths(), (std::array<Whole, 4>{30, 120, 120, 180}));
    }
    EXPECT_EQ(power.cellText(1, 0), "底数");
    EXPECT_EQ(power.cellText(3, 0), "幂");
    EXPECT_EQ(root.cellText(1, 0), "被开方数");
    EXPECT_EQ(root.cellText(2, 0), "根指数");
    EXPECT_EQ(root.cellText(3, 0), "开方根");
    EXPECT_EQ(root.cellText(0, 0), "");
    EXPECT_EQ(root.cellText(0, 7), "7");
}

TEST(RecordTableFields, IntroductionDropsOnlyTheFirstPrefix) {
    RecordTable t(P);
    t.setIntroLine("简介：简介：x");
    EXPECT_EQ(t.introduction(), "简介：x");
    t.setIntroLine("a简介：b");
    EXPECT_EQ(t.introduction(), "ab");
    t.setIntroLine("简介 x");
    EXPECT_EQ(t.introduction(), "简介 x");
}

// ---- rows ----------------------------------------------------------------------

RecordTable TableOf(RecorderKind kind, const std::vector<std::string>& firsts) {
    RecordTable t(kind);
    t.SetDataRowCount(static_cast<Whole>(firsts.size()));
    for (size_t i = 0; i < firsts.size(); ++i) {
        Whole r = static_cast<Whole>(i + 1);
        t.setRow(r, {firsts[i], firsts[i] + "2", firsts[i] + "3"});
    }
    return t;
}

std::vector<std::string> Firsts(const RecordTable& t) {
    std::vector<std::string> out;
    for (Whole r = 1; r <= t.rowCount(); ++r)
        out.push_back(t.cell(1, r));
    return out;
}

TEST(RecordTableRows, InsertRowAppendsInPowerAndInsertsAtCurrentInRoot) {
    RecordTable power = TableOf(P, {"A", "B"});
    EXPECT_EQ(power.InsertRow(), 3);
    EXPECT_EQ(Firsts(power), (std::vector<std::string>{"A", "B", ""}));
    EXPECT_EQ(power.currentRow(), 1);

    RecordTable root = TableOf(R, {"A", "B"});
    EXPECT_EQ(root.InsertRow(), 1);
    EXPECT_EQ(Firsts(root), (std::vector<std::string>{"", "A", "B"}));
    EXPECT_EQ(root.row(1), (RecordTable::Row{"", "", ""}));
    EXPECT_EQ(root.row(2), (RecordTable::Row{"A", "A2", "A3"}));
    EXPECT_EQ(root.currentRow(), 1);
    EXPECT_EQ(root.cellText(0, 3), "3");

    root.setCurrentRow(3);
    root.InsertRow();
    EXPECT_EQ(Firsts(root), (std::vector<std::string>{"", "A", "", "B"}));
    EXPECT_EQ(root.currentRow(), 3);
}

TEST(RecordTableRows, DeleteRow) {
    RecordTable one = TableOf(R, {"A"});
    EXPECT_TRUE(one.DeleteRow().empty());
    EXPECT_EQ(one.rowCount(), 1);
    EXPECT_EQ(one.row(1), (RecordTable::Row{"", "", ""}));

    RecordTable t = TableOf(P, {"A", "B", "C"});
    t.setCurrentRow(2);
    t.DeleteRow();
    EXPECT_EQ(Firsts(t), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(t.currentRow(), 2);
    t.DeleteRow();  // the last row: the selection moves up
    EXPECT_EQ(Firsts(t), (std::vector<std::string>{"A"}));
    EXPECT_EQ(t.currentRow(), 1);
}

TEST(RecordTableRows, DeleteAllRowsAndClearData) {
    RecordTable t = TableOf(P, {"A", "B", "C"});
    t.setCurrentRow(3);
    t.setRowHeight(25);
    t.ClearData();
    EXPECT_EQ(Firsts(t), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(t.row(2), (RecordTable::Row{"", "", ""}));
    EXPECT_EQ(t.currentRow(), 3);
    EXPECT_EQ(t.rowHeight(), 25);

    t = TableOf(R, {"A", "B", "C"});
    t.setCurrentRow(3);
    t.DeleteAllRows();
    EXPECT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.currentRow(), 1);
    EXPECT_EQ(t.row(1), (RecordTable::Row{"", "", ""}));
    EXPECT_EQ(t.cellText(0, 1), "1");
}

TEST(RecordTableRows, SetDataRowCountDropsRowsForGood) {
    RecordTable t = TableOf(P, {"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    t.setCurrentRow(7);
    t.SetDataRowCount(3);
    EXPECT_EQ(t.currentRow(), 3);
    t.SetDataRowCount(9);
    EXPECT_EQ(Firsts(t), (std::vector<std::string>{"1", "2", "3", "", "", "", "", "", ""}));
    EXPECT_EQ(t.row(9), (RecordTable::Row{"", "", ""}));
    t.SetDataRowCount(0);
    EXPECT_EQ(t.rowCount(), 1);
}

TEST(RecordTableRows, BlockInsertAndRemove) {
    RecordTable t = TableOf(P, {"A", "B", "C", "D", "E"});
    t.InsertBlankRows(3, 2);
    EXPECT_EQ(Firsts(t), (std::vector<std::string>{"A", "B", "", "", "C", "D", "E"}));
    EXPECT_EQ(t.row(5), (RecordTable::Row{"C", "C2", "C3"}));

    t = TableOf(R, {"A", "B", "C", "D", "E"});
    t.RemoveRows(2, 3);
    EXPECT_EQ(Firsts(t), (std::vector<std::string>{"A", "D", "E"}));
    t.RemoveRows(1, 3);
    EXPECT_EQ(Firsts(t), (std::vector<std::string>{""}));

    t = TableOf(R, {"A"});
    t.InsertBlankRows(1, 3);
    EXPECT_EQ(Firsts(t), (std::vector<std::string>{"", "", "", "A"}));
}

TEST(RecordTableFormat, HideAndShowNumberColumn) {
    struct Case {
        std::array<Whole, 4> start, hidden, shown;
    };
    const Case cases[] = {
        {{30, 120, 120, 180}, {0, 120, 120, 210}, {30, 120, 120, 180}},
        {{45, 120, 120, 180}, {0, 120, 120, 225}, {30, 120, 120, 195}},
        {{0, 120, 120, 180}, {0, 120, 120, 180}, {30, 120, 120, 150}},
        {{30, 120, 120, 10}, {0, 120, 120, 40}, {30, 120, 120, 10}},
    };
    for (const Case& c : cases) {
        RecordTable t(P);
        t.setColWidths(c.start);
        t.HideNumberColumn();
        EXPECT_EQ(t.colWidths(), c.hidden);
        t.HideNumberColumn();
        EXPECT_EQ(t.colWidths(), c.hidden);
        t.ShowNumberColumn();
        EXPECT_EQ(t.colWidths(), c.shown);
        t.ShowNumberColumn();
        EXPECT_EQ(t.colWidths(), c.shown);
    }
    RecordTable narrow(R);
    narrow.setColWidths({0, 1, 1, 5});
    narrow.ShowNumberColumn();
    EXPECT_EQ(narrow.colWidth(3), -25);  // kept; the grid draws it as zero
}

// ---- limits ------------------------------------------------------------------

TEST(RecordTableLimits, RowLimitDependsOnRowHeight) {
    EXPECT_EQ(RecordTable::MaxDataRowsFor(20), 1'000'000);
    EXPECT_EQ(RecordTable::MaxDataRowsFor(1), 1'000'000);
    EXPECT_EQ(RecordTable::MaxDataRowsFor(0), 1'000'000);
    EXPECT_EQ(RecordTable::MaxDataRowsFor(-5), 1'000'000);
    EXPECT_EQ(RecordTable::MaxDataRowsFor(3000), 2147483647 / 3000 - 1);
    EXPECT_EQ(RecordTable::MaxDataRowsFor(RecordTable::kMaxPixels), 127);
    for (Whole h : {1, 20, 2147, 2148, 3000, 100000, RecordTable::kMaxPixels}) {
        std::int64_t rows = RecordTable::MaxDataRowsFor(h);
        EXPECT_LT((rows + 1) * h, std::int64_t{1} << 31) << h;
    }
}

TEST(RecordTableLimits, RefusalsChangeNothing) {
    RecordTable t = TableOf(R, {"A", "B"});
    EXPECT_THROW(t.SetDataRowCount(RecordTable::kMaxDataRows + 1), TableLimitError);
    EXPECT_THROW(t.InsertBlankRows(1, 2147483647), TableLimitError);
    EXPECT_THROW(t.setRowHeight(RecordTable::kMaxPixels + 1), TableLimitError);
    EXPECT_THROW(t.setTableWidth(-RecordTable::kMaxPixels - 1), TableLimitError);
    EXPECT_THROW(t.setColWidths({30, 120, 120, 2147483647}), TableLimitError);
    EXPECT_EQ(Firsts(t), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(t.format(), TableFormat{});

    t.SetDataRowCount(1000);
    EXPECT_THROW(t.setRowHeight(3'000'000), TableLimitError);
    EXPECT_EQ(t.rowHeight(), 20);
    t.setRowHeight(-7);  // negative heights are kept
    EXPECT_EQ(t.rowHeight(), -7);
    t.setRowHeight(20);

    t.SetDataRowCount(RecordTable::kMaxDataRows);
    EXPECT_THROW(t.InsertRow(), TableLimitError);
    EXPECT_EQ(t.rowCount(), RecordTable::kMaxDataRows);
    t.DeleteAllRows();
    EXPECT_EQ(t.rowCount(), 1);
}

TEST(RecordTableLimits, FormatAndRowCountAreCheckedTogether) {
    RecordTable t(P);
    t.SetDataRowCount(500'000);
    TableFormat tall;
    tall.rowHeight = 10'000;
    // Few rows at a tall height fit, though the rows held now would not.
    t.SetFormatAndRowCount(tall, 100);
    EXPECT_EQ(t.rowCount(), 100);
    EXPECT_EQ(t.rowHeight(), 10'000);
    EXPECT_THROW(t.SetFormatAndRowCount(tall, 300'000), TableLimitError);
    EXPECT_EQ(t.rowCount(), 100);
}

}  // namespace
}  // namespace radexo

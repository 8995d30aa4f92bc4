#include "core/row_range_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace radexo {
namespace {

constexpr RecorderKind P = RecorderKind::Power;
constexpr RecorderKind R = RecorderKind::Root;

// A table whose rows carry a letter in every cell ("A", "A2", "A3"), so a row's
// three cells can be followed through a move.
RecordTable Lettered(RecorderKind kind, const std::string& letters) {
    RecordTable table(kind);
    table.SetDataRowCount(static_cast<Whole>(letters.size()));
    for (size_t i = 0; i < letters.size(); ++i) {
        std::string l(1, letters[i]);
        table.setRow(static_cast<Whole>(i) + 1, {l, l + "2", l + "3"});
    }
    return table;
}

// The first cells row by row, "." for a blank row; fails on a row whose other
// cells did not move with it.
std::string Letters(const RecordTable& table) {
    std::string out;
    for (Whole r = 1; r <= table.rowCount(); ++r) {
        const RecordTable::Row& row = table.row(r);
        if (row[0].empty()) {
            EXPECT_TRUE(row[1].empty() && row[2].empty()) << "row " << r;
            out += '.';
        } else {
            EXPECT_EQ(row[1], row[0] + "2") << "row " << r;
            EXPECT_EQ(row[2], row[0] + "3") << "row " << r;
            out += row[0];
        }
    }
    return out;
}

struct RangeCase {
    std::string before;
    std::string first, second;  // count and position, or start and end
    std::string after;
    Whole rowsFirst, rowsLast;
};

TEST(AddRows, InsertsBlankRowsAndMovesTheRestDownInBothRecorders) {
    const std::vector<RangeCase> cases = {
        {"ABCDE", "2", "3", "AB..CDE", 3, 4},    {"ABCDE", "1", "1", ".ABCDE", 1, 1},
        {"ABCDE", "1", "5", "ABCD.E", 5, 5},     {"A", "3", "1", "...A", 1, 3},
        {"ABC", "007", "2", "A.......BC", 2, 8}, {"ABC", "$2", "0x2", "A..BC", 2, 3},
    };
    for (RecorderKind kind : {P, R}) {
        for (const RangeCase& c : cases) {
            SCOPED_TRACE(c.before + " +" + c.first + " at " + c.second);
            RecordTable table = Lettered(kind, c.before);
            table.setCurrentRow(2);
            Whole current = table.currentRow();
            DialogOutcome outcome = AddRows(table, table.rowCount(), c.first, c.second);
            ASSERT_TRUE(outcome.succeeded());
            EXPECT_EQ(Letters(table), c.after);
            EXPECT_EQ(outcome.change, TableChange::Inserted({c.rowsFirst, c.rowsLast}));
            EXPECT_EQ(table.currentRow(), current);
            EXPECT_EQ(table.cellText(0, table.rowCount()), WholeToText(table.rowCount()));
        }
    }
}

TEST(DeleteRows, RemovesTheRangeAndMovesTheRestUpInBothRecorders) {
    const std::vector<RangeCase> cases = {
        {"ABCDE", "2", "3", "ADE", 2, 3},  {"ABCDE", "4", "5", "ABC", 4, 5},
        {"ABCDE", "1", "1", "BCDE", 1, 1}, {"ABCDE", "3", "3", "ABDE", 3, 3},
        {"ABCDE", "1", "5", ".", 1, 5},    {"A", "1", "1", ".", 1, 1},
        {"ABCDE", "02", "$4", "AE", 2, 4},
    };
    for (RecorderKind kind : {P, R}) {
        for (const RangeCase& c : cases) {
            SCOPED_TRACE(c.before + " -" + c.first + ".." + c.second);
            RecordTable table = Lettered(kind, c.before);
            DialogOutcome outcome = DeleteRows(table, table.rowCount(), c.first, c.second);
            ASSERT_TRUE(outcome.succeeded());
            EXPECT_EQ(Letters(table), c.after);
            // Every row removed leaves one blank row: all rows changed.
            EXPECT_EQ(outcome.change, c.after == "."
                                          ? TableChange::AllRows()
                                          : TableChange::Removed({c.rowsFirst, c.rowsLast}));
            EXPECT_EQ(table.cellText(0, 1), "1");
        }
    }
}

TEST(DeleteRows, KeepsTheCurrentRowWithinTheTable) {
    RecordTable table = Lettered(P, "ABCDE");
    table.setCurrentRow(5);
    ASSERT_TRUE(DeleteRows(table, 5, "2", "3").succeeded());
    EXPECT_EQ(table.currentRow(), 3);

    table = Lettered(R, "ABCDE");
    table.setCurrentRow(4);
    ASSERT_TRUE(DeleteRows(table, 5, "1", "5").succeeded());
    EXPECT_EQ(table.currentRow(), 1);
}

// Field texts as the dialog reads them, the row total captured at opening, the
// table's rows now, and the warning or error expected; the table must be
// left exactly as it was.
struct RefusalCase {
    std::string first, second;
    Whole rowTotal;
    std::string rowsNow;
    std::string warning;
    std::string error;
};

void ExpectRefused(const DialogOutcome& outcome, const RefusalCase& c, const RecordTable& table) {
    EXPECT_FALSE(outcome.succeeded());
    EXPECT_EQ(outcome.warning.value_or(""), c.warning);
    EXPECT_EQ(outcome.error.value_or(""), c.error);
    EXPECT_EQ(Letters(table), c.rowsNow);
}

TEST(AddRows, ChecksRunInOrderAndRefuseWithTheirMessage) {
    const std::string count = kAddCountMissing, place = kAddLocationMissing,
                      big = kAddLocationTooLarge;
    const std::vector<RefusalCase> cases = {
        {"", "1", 5, "ABCDE", count, ""},
        {"增加多少行？", "1", 5, "ABCDE", count, ""},
        {"0", "1", 5, "ABCDE", count, ""},
        {"00", "1", 5, "ABCDE", count, ""},
        {"-2", "1", 5, "ABCDE", count, ""},
        {"0", "abc", 5, "ABCDE", count, ""},
        {"2", "", 5, "ABCDE", place, ""},
        {"2", "从第几行开始添加？", 5, "ABCDE", place, ""},
        {"2", "0", 5, "ABCDE", place, ""},
        {"2", "-1", 5, "ABCDE", place, ""},
        {"2", "6", 5, "ABCDE", big, ""},
        {"3", "2", 1, "A", big, ""},
        // Rows deleted while the dialog was open: row 4 is within the total
        // captured at opening but past the table's end now.
        {"1", "4", 5, "ABC", big, ""},
        // Rows added meanwhile: the captured total still bounds the position.
        {"1", "6", 5, "ABCDEFG", big, ""},
        {"2147483648", "1", 5, "ABCDE", "", "'2147483648' is not a valid integer value"},
        {"1", "1 ", 5, "ABCDE", "", "'1 ' is not a valid integer value"},
        {"abc", "xyz", 5, "ABCDE", "", "'abc' is not a valid integer value"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE("+" + c.first + " at " + c.second);
        RecordTable table = Lettered(R, c.rowsNow);
        ExpectRefused(AddRows(table, c.rowTotal, c.first, c.second), c, table);
    }
}

TEST(DeleteRows, ChecksRunInOrderAndRefuseWithTheirMessage) {
    const std::string missing = kDeleteRangeMissing, big = kDeleteRangeTooLarge,
                      reversed = kDeleteRangeReversed;
    const std::vector<RefusalCase> cases = {
        {"", "2", 5, "ABCDE", missing, ""},
        {"哪一行开始删除？", "2", 5, "ABCDE", missing, ""},
        {"2", "删除到哪一行？", 5, "ABCDE", missing, ""},
        {"0", "2", 5, "ABCDE", missing, ""},
        {"2", "00", 5, "ABCDE", missing, ""},
        {"-1", "2", 5, "ABCDE", missing, ""},
        // The start is read first: a blank start never reads the end.
        {"", "abc", 5, "ABCDE", missing, ""},
        {"6", "6", 5, "ABCDE", big, ""},
        {"2", "6", 5, "ABCDE", big, ""},
        {"6", "2", 5, "ABCDE", big, ""},
        {"3", "5", 5, "ABCD", big, ""},
        {"3", "2", 5, "ABCDE", reversed, ""},
        {"abc", "xyz", 5, "ABCDE", "", "'abc' is not a valid integer value"},
        {"1", "99999999999", 5, "ABCDE", "", "'99999999999' is not a valid integer value"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE("-" + c.first + ".." + c.second);
        RecordTable table = Lettered(P, c.rowsNow);
        ExpectRefused(DeleteRows(table, c.rowTotal, c.first, c.second), c, table);
    }
}

TEST(AddRows, WorksOnTheTableAsItIsNowWithinTheCapturedTotal) {
    // Opened at 3 rows; two rows appended since. Insertion at 2 moves all the
    // rows after it, the new ones included.
    RecordTable table = Lettered(P, "ABCDE");
    DialogOutcome outcome = AddRows(table, 3, "1", "2");
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(Letters(table), "A.BCDE");
}

TEST(AddRows, StopsAtTheRowLimitWithNothingChanged) {
    RecordTable table = Lettered(R, "ABCDEFGHI");
    // At the tallest row height a table holds 127 rows.
    table.setRowHeight(RecordTable::kMaxPixels);
    ASSERT_EQ(table.maxDataRows(), 127);

    DialogOutcome refused = AddRows(table, 9, "119", "1");
    EXPECT_EQ(refused.warning.value_or(""),
              "表格行数128超出上限：行高为16777215像素时，表格最多只能有127行");
    EXPECT_EQ(table.rowCount(), 9);
    DialogOutcome huge = AddRows(table, 9, "2147483647", "1");
    EXPECT_EQ(huge.warning.value_or(""),
              "表格行数2147483656超出上限：行高为16777215像素时，表格最多只能有127行");
    EXPECT_EQ(table.rowCount(), 9);

    ASSERT_TRUE(AddRows(table, 9, "118", "9").succeeded());
    EXPECT_EQ(table.rowCount(), 127);
    EXPECT_EQ(table.cell(1, 127), "I");
}

TEST(RowCountNote, JoinsTheCountWithoutBlanks) {
    EXPECT_EQ(RowCountNote(5), "当前表格的总行数是5行。");
    EXPECT_EQ(RowCountNote(1000000), "当前表格的总行数是1000000行。");
}

}  // namespace
}  // namespace radexo

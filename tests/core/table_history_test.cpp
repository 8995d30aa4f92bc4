// Undo and redo of every command that changes a recorder's table: each
// command runs on a table with a history, then undo must give back the whole
// table as it was before (every row's three texts, the row count, the format,
// title and introduction), redo the whole table as it was after, and undo
// again the one before. Then the stack itself: its bounds, redo dropped by a
// new change, the state marked clean, and what a step keeps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/batch_fill.h"
#include "core/record_file.h"
#include "core/row_range_dialogs.h"
#include "core/table_history.h"
#include "core/table_text.h"

namespace radexo {
namespace {

constexpr RecorderKind P = RecorderKind::Power;
constexpr RecorderKind R = RecorderKind::Root;

// Everything of a table but its current row.
struct Snapshot {
    std::vector<RecordTable::Row> rows;
    TableFormat format;
    std::string title;
    std::string introLine;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const RecordTable& table) {
    Snapshot s;
    for (Whole r = 1; r <= table.rowCount(); ++r)
        s.rows.push_back(table.row(r));
    s.format = table.format();
    s.title = table.title();
    s.introLine = table.introLine();
    return s;
}

// A readable account of the first difference.
std::string Difference(const Snapshot& want, const Snapshot& got) {
    if (want.rows.size() != got.rows.size())
        return "rows " + std::to_string(want.rows.size()) +
               " != " + std::to_string(got.rows.size());
    for (size_t r = 0; r < want.rows.size(); ++r)
        for (size_t c = 0; c < 3; ++c)
            if (want.rows[r][c] != got.rows[r][c])
                return "row " + std::to_string(r + 1) + " cell " + std::to_string(c + 1) + ": \"" +
                       want.rows[r][c] + "\" != \"" + got.rows[r][c] + "\"";
    if (!(want.format == got.format))
        return "format";
    if (want.title != got.title || want.introLine != got.introLine)
        return "title or introduction";
    return "";
}

// Rows 1..n: base or radicand r, exponent or index 2, results by the rule.
RecordTable Filled(RecorderKind kind, Whole n) {
    RecordTable table(kind);
    table.SetDataRowCount(n);
    for (Whole r = 1; r <= n; ++r) {
        table.ApplyEdit(1, r, std::to_string(r));
        table.ApplyEdit(2, r, "2");
    }
    return table;
}

FillRequest Fill(const char* word, Whole total, const char* value, const char* begin,
                 const char* end, const char* op = "+", const char* step = "1") {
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

// The bytes of a record file of another look: 3 rows, other format and texts.
std::string OtherFile(RecorderKind kind) {
    RecordTable other = Filled(kind, 3);
    other.ApplyEdit(1, 1, "7");
    other.setTitle("另一个");
    other.setIntroLine("简介：别的");
    other.setRowHeight(31);
    other.setColWidth(2, 140);
    return SavedRecordBytes(other, "");
}

struct Case {
    const char* name;
    RecorderKind kind;
    Whole rows;     // of Filled()
    Whole current;  // the current row the command runs at
    std::function<void(RecordTable&)> command;
    Whole undoneRow;  // the current row after the undo
};

void ExpectUndoAndRedo(const Case& c) {
    SCOPED_TRACE(c.name);
    RecordTable table = Filled(c.kind, c.rows);
    table.setCurrentRow(c.current);
    TableHistory history(table);
    const Snapshot before = Take(table);
    try {
        c.command(table);
    } catch (const std::exception&) {
        // A command that fails part way leaves what it changed, as the window does.
    }
    const Snapshot after = Take(table);
    ASSERT_NE(before, after) << "the command changed nothing";
    ASSERT_TRUE(history.Commit());
    EXPECT_EQ(history.undoCount(), 1u);

    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Difference(before, Take(table)), "");
    EXPECT_EQ(table.currentRow(), c.undoneRow);
    EXPECT_FALSE(history.canUndo());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Difference(after, Take(table)), "");
    EXPECT_FALSE(history.canRedo());
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Difference(before, Take(table)), "");
}

TEST(TableHistory, RowCommandsUndoAndRedoWhole) {
    const Case cases[] = {
        {"clear many rows", P, 5000, 7, [](RecordTable& t) { t.ClearData(); }, 1},
        {"delete all rows, power", P, 40, 12, [](RecordTable& t) { t.DeleteAllRows(); }, 1},
        {"delete all rows, root", R, 40, 12, [](RecordTable& t) { t.DeleteAllRows(); }, 1},
        {"insert a row, power appends", P, 9, 3, [](RecordTable& t) { t.InsertRow(); }, 9},
        {"insert a row, root inserts at the current row", R, 9, 3,
         [](RecordTable& t) { t.InsertRow(); }, 3},
        {"delete a row, power", P, 9, 4, [](RecordTable& t) { t.DeleteRow(); }, 4},
        {"delete the last row", R, 9, 9, [](RecordTable& t) { t.DeleteRow(); }, 9},
        {"delete the only row empties it", P, 1, 1, [](RecordTable& t) { t.DeleteRow(); }, 1},
        {"add several rows", R, 9, 1,
         [](RecordTable& t) { ASSERT_TRUE(AddRows(t, 9, "4", "3").succeeded()); }, 3},
        {"delete several rows", P, 9, 1,
         [](RecordTable& t) { ASSERT_TRUE(DeleteRows(t, 9, "3", "6").succeeded()); }, 3},
        {"delete every row through the range", R, 9, 5,
         [](RecordTable& t) { ASSERT_TRUE(DeleteRows(t, 9, "1", "9").succeeded()); }, 1},
    };
    for (const Case& c : cases)
        ExpectUndoAndRedo(c);
}

TEST(TableHistory, FillsOfBothColumnsUndoAndRedoWhole) {
    const Case cases[] = {
        {"constant first column", P, 20, 1,
         [](RecordTable& t) {
             ASSERT_TRUE(ConfirmFill(FillDialog::Constant, t, Fill("底数", 20, "3", "4", "15"))
                             .succeeded());
         },
         4},
        {"constant second column", R, 20, 1,
         [](RecordTable& t) {
             ASSERT_TRUE(ConfirmFill(FillDialog::Constant, t, Fill("根指数", 20, "3", "2", "20"))
                             .succeeded());
         },
         2},
        {"progression first column", R, 20, 1,
         [](RecordTable& t) {
             ASSERT_TRUE(
                 ConfirmFill(FillDialog::Progression, t, Fill("被开方数", 20, "5", "6", "18"))
                     .succeeded());
         },
         6},
        {"progression second column", P, 20, 1,
         [](RecordTable& t) {
             ASSERT_TRUE(ConfirmFill(FillDialog::Progression, t,
                                     Fill("指数", 20, "1", "10", "12", "×", "2"))
                             .succeeded());
         },
         10},
        {"a progression stopped by an overflow keeps a step of what it wrote", P, 20, 1,
         [](RecordTable& t) {
             EXPECT_TRUE(ConfirmFill(FillDialog::Progression, t,
                                     Fill("底数", 20, "1E300", "3", "8", "×", "1E5"))
                             .error);
         },
         3},
    };
    for (const Case& c : cases)
        ExpectUndoAndRedo(c);
}

TEST(TableHistory, PastesFilesAndImportsUndoAndRedoWhole) {
    const Case cases[] = {
        {"a paste past the end adds rows", P, 9, 1,
         [](RecordTable& t) {
             ASSERT_TRUE(PasteRows(t, 8, 1, ParseDelimited("2\t3\n4\t5\n6\t7\n")).succeeded());
         },
         8},
        {"a paste with a cell the rule cannot read", P, 9, 1,
         [](RecordTable& t) {
             EXPECT_TRUE(PasteRows(t, 2, 1, ParseDelimited("x\t2\n2\t3\n")).error);
         },
         2},
        {"open replaces rows, format and texts", P, 30, 20,
         [](RecordTable& t) { OpenRecordBytes(t, OtherFile(P)); }, 1},
        {"append with its format and texts", R, 5, 2,
         [](RecordTable& t) { AppendRecordBytes(t, OtherFile(R), true, true); }, 5},
        {"append rows only", P, 5, 2,
         [](RecordTable& t) { AppendRecordBytes(t, OtherFile(P), false, false); }, 5},
        {"CSV import in place of every row", R, 12, 4,
         [](RecordTable& t) { ASSERT_TRUE(ImportCsv(t, "16;2\n27;3\n").succeeded()); }, 1},
    };
    for (const Case& c : cases)
        ExpectUndoAndRedo(c);
}

TEST(TableHistory, FormatAndTextsUndoAndRedo) {
    const Case cases[] = {
        {"row height", P, 9, 4, [](RecordTable& t) { t.setRowHeight(33); }, 4},
        {"hide the number column", R, 9, 4, [](RecordTable& t) { t.HideNumberColumn(); }, 4},
        {"show the number column again", P, 9, 4,
         [](RecordTable& t) {
             t.HideNumberColumn();
             t.ShowNumberColumn();
             t.setColWidth(0, 44);
         },
         4},
        {"table height", P, 9, 4, [](RecordTable& t) { t.setTableHeight(300); }, 4},
        {"column widths", R, 9, 4,
         [](RecordTable& t) {
             t.setColWidths({40, 90, 90, 120});
         },
         4},
        {"default format and row count", P, 9, 4,
         [](RecordTable& t) {
             t.setTableWidth(900);
             t.SetFormatAndRowCount(TableFormat{}, 3);
         },
         4},
        {"title and introduction", R, 9, 4,
         [](RecordTable& t) {
             t.setTitle("新标题");
             t.setIntroLine("简介：新");
         },
         4},
    };
    for (const Case& c : cases)
        ExpectUndoAndRedo(c);
}

TEST(TableHistory, CommandsThatChangeNothingLeaveNoStep) {
    const std::function<void(RecordTable&)> commands[] = {
        [](RecordTable& t) { EXPECT_TRUE(AddRows(t, 9, "0", "1").warning); },
        [](RecordTable& t) { EXPECT_TRUE(DeleteRows(t, 9, "5", "3").warning); },
        [](RecordTable& t) {
            // The table's own row limit refuses before anything changes.
            EXPECT_THROW(t.InsertBlankRows(1, RecordTable::kMaxDataRows), TableLimitError);
        },
        [](RecordTable& t) { t.SetFormatAndRowCount(t.format(), t.rowCount()); },
        [](RecordTable& t) {
            t.ApplyEdit(1, 2, "7");
            t.ApplyEdit(1, 2, "2");  // typed and taken back: the cell reads as before
        },
    };
    for (const auto& command : commands) {
        RecordTable table = Filled(P, 9);
        TableHistory history(table);
        command(table);
        EXPECT_FALSE(history.Commit());
        EXPECT_FALSE(history.canUndo());
    }
}

TEST(TableHistory, KeystrokesOfOneEditorSessionAreOneStep) {
    RecordTable table = Filled(P, 9);
    TableHistory history(table);
    const Snapshot before = Take(table);
    for (const char* text : {"1", "12", "123"})
        table.ApplyEdit(2, 5, text);
    ASSERT_TRUE(history.Commit());
    // One row kept: "5", "2" and "25", and a length byte each.
    EXPECT_EQ(history.storedBytes(), 1u + 1 + 2 + 3);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Difference(before, Take(table)), "");
    EXPECT_FALSE(history.canUndo());
}

TEST(TableHistory, AClearOfManyRowsKeepsTheTextAndAFewBytesARow) {
    const Whole n = 200'000;
    RecordTable table = Filled(R, n);
    size_t text = 0;
    for (Whole r = 1; r <= n; ++r)
        for (const std::string& cell : table.row(r))
            text += cell.size();
    TableHistory history(table);
    table.ClearData();
    ASSERT_TRUE(history.Commit());
    EXPECT_LE(history.storedBytes(), text + 3 * static_cast<size_t>(n));
    // Undone, the step keeps the cleared side: one run of blank rows.
    ASSERT_TRUE(history.Undo());
    EXPECT_LE(history.storedBytes(), 3u);

    // A table of blank rows with text here and there keeps that text and the
    // runs between: a clear undone and redone gives every row back in place.
    RecordTable sparse(P);
    sparse.SetDataRowCount(n);
    for (Whole r = 1; r <= n; r += 997)
        sparse.setRow(r, {"8", "3", "512"});
    sparse.setRow(n, {"", "", "x"});
    const Snapshot before = Take(sparse);
    TableHistory sparseHistory(sparse);
    sparse.ClearData();
    const Snapshot after = Take(sparse);
    ASSERT_TRUE(sparseHistory.Commit());
    EXPECT_LE(sparseHistory.storedBytes(), 202 * (8 + 3));
    ASSERT_TRUE(sparseHistory.Undo());
    EXPECT_EQ(Difference(before, Take(sparse)), "");
    ASSERT_TRUE(sparseHistory.Redo());
    EXPECT_EQ(Difference(after, Take(sparse)), "");
    ASSERT_TRUE(sparseHistory.Undo());
    EXPECT_EQ(Difference(before, Take(sparse)), "");
}

// A step starts at the first row that changed, also inside a run of blank
// rows the command touched without changing them.
TEST(TableHistory, AStepStartsAtTheFirstRowThatChanged) {
    RecordTable table(R);
    table.SetDataRowCount(10);
    const Snapshot before = Take(table);
    TableHistory history(table);
    table.setCell(1, 1, "");
    table.setCell(1, 10, "x");
    const Snapshot after = Take(table);
    ASSERT_TRUE(history.Commit());
    EXPECT_LE(history.storedBytes(), 3u);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Difference(before, Take(table)), "");
    EXPECT_EQ(table.currentRow(), 10);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Difference(after, Take(table)), "");
}

TEST(TableHistory, BoundsDropTheOldestSteps) {
    // By count: five edits in a history of three steps.
    RecordTable table = Filled(P, 9);
    TableHistory byCount(table, 3, TableHistory::kMaxBytes);
    std::vector<Snapshot> states{Take(table)};
    for (Whole r = 1; r <= 5; ++r) {
        table.ApplyEdit(1, r, "9");
        ASSERT_TRUE(byCount.Commit());
        states.push_back(Take(table));
    }
    EXPECT_EQ(byCount.undoCount(), 3u);
    while (byCount.Undo()) {
    }
    EXPECT_EQ(Difference(states[2], Take(table)), "");

    // By bytes: a clear keeping more than the bound leaves no step, and the
    // step before it goes first.
    RecordTable big = Filled(R, 1000);
    TableHistory byBytes(big, TableHistory::kMaxSteps, 2000);
    big.ApplyEdit(1, 1, "5");
    ASSERT_TRUE(byBytes.Commit());
    EXPECT_EQ(byBytes.undoCount(), 1u);
    big.ClearData();
    byBytes.Commit();
    EXPECT_EQ(byBytes.undoCount(), 0u);
    EXPECT_LE(byBytes.storedBytes(), 2000u);
}

TEST(TableHistory, ANewChangeDropsWhatCouldBeRedone) {
    RecordTable table = Filled(R, 9);
    TableHistory history(table);
    table.DeleteAllRows();
    history.Commit();
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.canRedo());
    table.ApplyEdit(1, 3, "81");
    ASSERT_TRUE(history.Commit());
    EXPECT_FALSE(history.canRedo());
    EXPECT_FALSE(history.Redo());
    EXPECT_EQ(table.rowCount(), 9);
    EXPECT_EQ(history.undoCount(), 1u);
}

TEST(TableHistory, TheCleanStateIsFollowedThroughUndoAndRedo) {
    RecordTable table = Filled(P, 9);
    TableHistory history(table);
    EXPECT_TRUE(history.isClean());  // as the program starts
    table.ApplyEdit(1, 1, "3");
    history.Commit();
    history.MarkClean();  // saved
    table.ClearData();
    history.Commit();
    EXPECT_FALSE(history.isClean());
    history.Undo();
    EXPECT_TRUE(history.isClean());
    history.Undo();
    EXPECT_FALSE(history.isClean());
    history.Redo();
    EXPECT_TRUE(history.isClean());
    // A new change after undoing past the saved state: that state is gone.
    history.Undo();
    table.ApplyEdit(1, 4, "8");
    history.Commit();
    EXPECT_FALSE(history.isClean());
    history.Undo();
    EXPECT_FALSE(history.isClean());

    // The saved state dropped off the bottom of the stack is never reached again.
    RecordTable small = Filled(P, 9);
    TableHistory bounded(small, 2, TableHistory::kMaxBytes);
    for (Whole r = 1; r <= 3; ++r) {
        small.ApplyEdit(1, r, "6");
        bounded.Commit();
    }
    while (bounded.Undo()) {
    }
    EXPECT_FALSE(bounded.isClean());
}

TEST(TableHistory, ACopyOfTheTableIsNotWatched) {
    RecordTable table = Filled(P, 9);
    TableHistory history(table);
    RecordTable copy = table;
    copy.ClearData();
    EXPECT_FALSE(history.Commit());
}

}  // namespace
}  // namespace radexo

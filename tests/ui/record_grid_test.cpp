// Typing into the recorders' grid the way people do: a click and keys at
// full speed, a second click on the selected cell, text from an input method,
// and the row commands keeping the row the user is on.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "support/ui_test.h"
#include "ui/recorder_window.h"

namespace radexo::ui::test {
namespace {

class RecordGridTest : public RecorderTest {
protected:
    // Rows 1..n get the first operands "1".."n" straight into the table.
    static void fillFirstColumn(RecorderWindow* window, Whole n) {
        for (Whole r = 1; r <= n; ++r)
            window->table().setCell(1, r, std::to_string(r));
        window->apply(TableChange::Cells({1, n}));
    }

    static std::vector<std::string> firstColumn(RecorderWindow* window) {
        std::vector<std::string> cells;
        for (Whole r = 1; r <= window->table().rowCount(); ++r)
            cells.push_back(window->table().cell(1, r));
        return cells;
    }

    // A click on a data cell, with no wait afterwards.
    static void clickCell(QTableView* view, int column, Whole row) {
        const QRect cell = view->visualRect(view->model()->index(int(row - 1), column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // Key presses delivered to whatever has the focus, each at once; a
    // character beyond ASCII comes as a key with that text, as an input
    // method's key does.
    static void typeNow(const QString& text) {
        for (QChar ch : text) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            if (ch.unicode() < 0x80)
                QTest::keyClick(target, ch.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
        }
    }

    static void commit() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Settle();
    }
};

TEST_P(RecordGridTest, TypingRightAfterASecondClickLandsInTheClickedCell) {
    RecorderWindow* w = open();
    fillFirstColumn(w, 6);
    QTableView* view = grid(w);
    clickCell(view, 1, 6);
    Settle();
    // The cell is selected now; a second click and keys within the
    // double-click interval.
    clickCell(view, 1, 6);
    typeNow(QStringLiteral("31"));
    commit();
    EXPECT_EQ(firstColumn(w),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "31", "", "", ""}));
    EXPECT_EQ(w->table().currentRow(), 6);
}

TEST_P(RecordGridTest, TypingRightAfterClickingTheCurrentCellAtOpeningReplacesIt) {
    RecorderWindow* w = open();
    fillFirstColumn(w, 3);
    QTableView* view = grid(w);
    // Row 1's first cell is current and selected when the window opens.
    ASSERT_EQ(view->currentIndex(), view->model()->index(0, 1));
    clickCell(view, 1, 1);
    typeNow(QStringLiteral("7"));
    commit();
    EXPECT_EQ(firstColumn(w), (std::vector<std::string>{"7", "2", "3", "", "", "", "", "", ""}));
}

TEST_P(RecordGridTest, ASecondClickWithoutTypingStillOpensTheEditor) {
    RecorderWindow* w = open();
    QTableView* view = grid(w);
    clickCell(view, 2, 4);
    Settle();
    clickCell(view, 2, 4);
    // The editor waits out the double-click interval.
    QTRY_VERIFY(view->findChild<QLineEdit*>(QStringLiteral("tavkeEditor")) != nullptr);
    EXPECT_EQ(view->currentIndex(), view->model()->index(3, 2));
}

// The number column is fixed: a click on a row's number makes the row's first
// input cell current, so the keys typed next go there; no type-ahead search
// moves the current cell to the row whose number starts with them.
TEST_P(RecordGridTest, TypingAfterAClickOnARowsNumberFillsItsFirstInputCell) {
    RecorderWindow* w = open();
    fillFirstColumn(w, 5);
    QTableView* view = grid(w);
    clickCell(view, 0, 5);
    typeNow(QStringLiteral("3"));
    commit();
    EXPECT_EQ(w->table().currentRow(), 5);
    EXPECT_EQ(firstColumn(w), (std::vector<std::string>{"1", "2", "3", "4", "3", "", "", "", ""}));
}

// Moving with the keyboard never leaves the current cell on a row's number,
// where typed keys would be lost; with the number column shown and hidden.
TEST_P(RecordGridTest, KeysMovePastTheNumberColumnAndTypingLandsInTheCellReached) {
    struct Case {
        const char* what;
        int column;
        Whole row;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int wantColumn;
        Whole wantRow;
    };
    const Case cases[] = {
        {"Tab from a row's last cell", 3, 2, Qt::Key_Tab, Qt::NoModifier, 1, 3},
        {"Shift+Tab from a row's first input cell", 1, 3, Qt::Key_Backtab, Qt::ShiftModifier, 3, 2},
        {"Left from a first input cell", 1, 4, Qt::Key_Left, Qt::NoModifier, 1, 4},
        {"Home", 2, 4, Qt::Key_Home, Qt::NoModifier, 1, 4},
        {"Ctrl+Home", 3, 6, Qt::Key_Home, Qt::ControlModifier, 1, 1},
        {"Right still moves", 1, 2, Qt::Key_Right, Qt::NoModifier, 2, 2},
    };
    RecorderWindow* w = open();
    QTableView* view = grid(w);
    for (bool hidden : {false, true}) {
        if (hidden)
            w->findChild<QAction*>(QStringLiteral("hideid"))->trigger();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (hidden ? ", numbers hidden" : ""));
            w->table().ClearData();
            w->apply(TableChange::AllRows());
            clickCell(view, c.column, c.row);
            QTest::keyClick(view, c.key, c.modifiers);
            const QModelIndex reached = view->currentIndex();
            EXPECT_EQ(std::make_pair(reached.column(), Whole(reached.row() + 1)),
                      std::make_pair(c.wantColumn, c.wantRow));
            if (c.wantColumn == 3)
                continue;  // the result column is written by the rule
            typeNow(QStringLiteral("9"));
            commit();
            EXPECT_EQ(w->table().cell(c.wantColumn, c.wantRow), "9");
        }
    }
}

// A range dragged across the numbers selects and copies them, while the
// current cell, where keys go, stays off them.
TEST_P(RecordGridTest, ADragAcrossTheNumbersSelectsThemButTypingGoesToAnInputCell) {
    RecorderWindow* w = open();
    fillFirstColumn(w, 2);
    QTableView* view = grid(w);
    QWidget* port = view->viewport();
    const auto centre = [&](int column, int row) {
        return view->visualRect(view->model()->index(row, column)).center();
    };
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, centre(2, 0));
    QMouseEvent move(QEvent::MouseMove, centre(0, 1), port->mapToGlobal(centre(0, 1)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, centre(0, 1));
    const QModelIndex current = view->currentIndex();
    EXPECT_EQ(std::make_pair(current.column(), current.row()), std::make_pair(1, 1));
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1\t1\t\n2\t2\t\n"));
    typeNow(QStringLiteral("8"));
    commit();
    EXPECT_EQ(firstColumn(w), (std::vector<std::string>{"1", "8", "", "", "", "", "", "", ""}));
}

TEST_P(RecordGridTest, DeletingARowKeepsTheCurrentRow) {
    RecorderWindow* w = open();
    fillFirstColumn(w, 5);
    QTableView* view = grid(w);
    clickCell(view, 1, 3);
    Settle();
    Press(w, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(w->table().currentRow(), 3);
    EXPECT_EQ(view->currentIndex().row(), 2);
    // Twice removes rows 3 and 4.
    Press(w, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(firstColumn(w), (std::vector<std::string>{"1", "2", "5", "", "", "", ""}));
    EXPECT_EQ(w->table().currentRow(), 3);

    clickCell(view, 1, 1);
    Settle();
    Press(w, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(w->table().currentRow(), 1);
    EXPECT_EQ(view->currentIndex().row(), 0);
    EXPECT_EQ(firstColumn(w)[0], "2");

    // Deleting the last row moves to the new last row.
    clickCell(view, 1, w->table().rowCount());
    Settle();
    Press(w, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(w->table().currentRow(), w->table().rowCount());
    EXPECT_EQ(view->currentIndex().row(), int(w->table().rowCount() - 1));
}

TEST_P(RecordGridTest, InputMethodTextMeetsTheCellFilter) {
    RecorderWindow* w = open();
    QTableView* view = grid(w);
    w->table().setCell(2, 2, "2");
    w->apply(TableChange::Cells({2, 2}));
    clickCell(view, 1, 2);
    Settle();
    // Committed with no editor open: the editor opens on the current cell.
    QInputMethodEvent first(QString(), {});
    first.setCommitString(QStringLiteral("ａ１６ｂ"));
    QCoreApplication::sendEvent(view, &first);
    Settle();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, view);
    // More text through the open editor, after a composition.
    QInputMethodEvent preedit(QStringLiteral("yi"), {});
    QCoreApplication::sendEvent(editor, &preedit);
    QInputMethodEvent more(QString(), {});
    more.setCommitString(QStringLiteral("。２５,"));
    QCoreApplication::sendEvent(editor, &more);
    commit();
    EXPECT_EQ(w->table().cell(1, 2), "16.25");
    EXPECT_EQ(w->table().cell(3, 2),
              GetParam() == RecorderKind::Power ? "264.0625" : "4.03112887414927");
    EXPECT_TRUE(platform_.takeBoxes().empty());
    // Text that the filter refuses entirely changes nothing and opens no editor.
    clickCell(view, 1, 3);
    Settle();
    QInputMethodEvent refused(QString(), {});
    refused.setCommitString(QStringLiteral("你好"));
    QCoreApplication::sendEvent(view, &refused);
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(w->table().cell(1, 3), "");
}

TEST_P(RecordGridTest, FullWidthKeysAndPastesGoInAsAscii) {
    RecorderWindow* w = open();
    QTableView* view = grid(w);
    clickCell(view, 1, 1);
    typeNow(QStringLiteral("－８"));
    commit();
    EXPECT_EQ(w->table().cell(1, 1), "-8");
    // A paste into the open editor.
    clickCell(view, 2, 1);
    typeNow(QStringLiteral("1"));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("３"));
    editor->paste();
    commit();
    EXPECT_EQ(w->table().cell(2, 1), "3");
    EXPECT_EQ(w->table().cell(3, 1), GetParam() == RecorderKind::Power ? "-512" : "-2");
    // Typed in Chinese punctuation mode: 。 is the decimal point.
    clickCell(view, 1, 2);
    typeNow(QStringLiteral("2。5"));
    commit();
    EXPECT_EQ(w->table().cell(1, 2), "2.5");
}

TEST_P(RecordGridTest, CtrlVPastesABlockFromTheCurrentCell) {
    RecorderWindow* w = open();
    QTableView* view = grid(w);
    w->table().SetDataRowCount(8);
    w->apply(TableChange::AllRows());
    clickCell(view, 1, 7);
    Settle();
    // Three rows of two columns from a spreadsheet: one row is added.
    QApplication::clipboard()->setText(QStringLiteral("2\t3\n4\t２\n9\t2\n"));
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(w->table().rowCount(), 9);
    EXPECT_EQ(view->model()->rowCount(), 9);
    const bool power = GetParam() == RecorderKind::Power;
    EXPECT_EQ(w->table().row(7), (RecordTable::Row{"2", "3", power ? "8" : "1.25992104989487"}));
    EXPECT_EQ(w->table().row(8), (RecordTable::Row{"4", "2", power ? "16" : "2"}));
    EXPECT_EQ(w->table().row(9), (RecordTable::Row{"9", "2", power ? "81" : "3"}));
    EXPECT_EQ(w->panelText(1, 0), QStringLiteral("表格行数：9行"));
    // No editor opened, nothing typed.
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_TRUE(w->hasUnsavedChanges());
}

// Ctrl+V of a block while a cell editor is open: the editor closes on what
// was typed (an undo step of its own) and the block is pasted from its cell,
// as the menu's paste does. Typed by keys, and committed by an input method.
TEST_P(RecordGridTest, CtrlVOfABlockInAnOpenEditorPastesItFromThatCell) {
    const bool power = GetParam() == RecorderKind::Power;
    for (const bool inputMethod : {false, true}) {
        SCOPED_TRACE(inputMethod ? "input method" : "keys");
        RecorderWindow* w = open();
        w->table().DeleteAllRows();
        w->table().SetDataRowCount(4);
        w->apply(TableChange::AllRows());
        QTableView* view = grid(w);
        clickCell(view, 2, 1);
        Settle();
        typeNow(QStringLiteral("3"));  // opens the editor on the index of row 1
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        if (inputMethod) {
            QInputMethodEvent event(QString(), {});
            event.setCommitString(QStringLiteral("２"));
            QCoreApplication::sendEvent(editor, &event);
        } else {
            typeNow(QStringLiteral("2"));
        }
        ASSERT_EQ(editor->text(), QStringLiteral("32"));
        QApplication::clipboard()->setText(QStringLiteral("8\t3\r\n27\t3\r\n"));
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        Settle();
        EXPECT_NE(QApplication::focusWidget(), editor);
        // From the second input cell of row 1: the first field goes there,
        // the second has no input column to go to, as the note says.
        EXPECT_EQ(w->table().row(1), (RecordTable::Row{"", "8", ""}));
        EXPECT_EQ(w->table().row(2), (RecordTable::Row{"", "27", ""}));
        const auto boxes = platform_.takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, QStringLiteral("粘贴"));
        EXPECT_EQ(boxes[0].text,
                  QStringLiteral(
                      "有2行的字段多于表格能取的列：每行只取了第一个字段，其余的字段已略去。"));
        // Undo takes back the paste, then what was typed.
        w->findChild<QAction*>(QStringLiteral("undo"))->trigger();
        EXPECT_EQ(w->table().row(1), (RecordTable::Row{"", "32", ""}));
        EXPECT_EQ(w->table().row(2), (RecordTable::Row{"", "", ""}));
        w->findChild<QAction*>(QStringLiteral("undo"))->trigger();
        EXPECT_EQ(w->table().row(1), (RecordTable::Row{"", "", ""}));

        // From the first column, a block fills both input columns.
        clickCell(view, 1, 3);
        Settle();
        typeNow(QStringLiteral("5"));
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QApplication::clipboard()->setText(QStringLiteral("8\t3\n"));
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(w->table().row(3), (RecordTable::Row{"8", "3", power ? "512" : "2"}));
        EXPECT_TRUE(platform_.takeBoxes().empty());
    }
}

// A single line pasted with Ctrl+V into an open editor stays the editor's
// business: the editor stays open and no other cell changes.
TEST_P(RecordGridTest, CtrlVOfOneLineInAnOpenEditorLeavesTheEditorOpen) {
    RecorderWindow* w = open();
    QTableView* view = grid(w);
    clickCell(view, 1, 2);
    Settle();
    typeNow(QStringLiteral("4"));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("9"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(w->table().cell(1, 3), "");
    EXPECT_EQ(w->table().rowCount(), 9);
}

TEST_P(RecordGridTest, CsvExportAndImportThroughTheFileMenu) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("t.csv"));
    RecorderWindow* w = open();
    w->table().ApplyEdit(1, 1, "8");
    w->table().ApplyEdit(2, 1, "3");
    w->apply(TableChange::Cells({1, 1}));
    platform_.answerSave(file);
    w->findChild<QAction*>(QStringLiteral("exportcsv"))->trigger();
    auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("CSV文件导出成功！"));

    w->table().DeleteAllRows();
    w->apply(TableChange::AllRows());
    platform_.answerOpen(file);
    w->findChild<QAction*>(QStringLiteral("importcsv"))->trigger();
    EXPECT_TRUE(platform_.takeBoxes().empty());
    EXPECT_EQ(w->table().rowCount(), 9);
    EXPECT_EQ(w->table().cell(1, 1), "8");
    EXPECT_EQ(w->table().cell(3, 1), GetParam() == RecorderKind::Power ? "512" : "2");
    EXPECT_EQ(grid(w)->model()->rowCount(), 9);
}

// Hostile files through the menu: a cell of megabytes is named in an error
// box by its first 40 characters and drawn from its first characters, and a
// line of millions of fields gives its first two with a note; the window
// goes on.
TEST_P(RecordGridTest, HugeCellsAndMillionsOfFieldsImportWithShortMessages) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecorderWindow* w = open();
    auto import = [&](const std::string& bytes) {
        const QString file = dir.filePath(QStringLiteral("hostile.csv"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
        out.close();
        platform_.answerOpen(file);
        w->findChild<QAction*>(QStringLiteral("importcsv"))->trigger();
        Settle();
    };
    import("\"x" + std::string(2'000'000, '1') + "\",2\n");
    auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    const QString root =
        GetParam() == RecorderKind::Power ? QStringLiteral("底数") : QStringLiteral("被开方数");
    EXPECT_EQ(boxes[0].text, QStringLiteral("第1行“") + root +
                                 QStringLiteral("”列的内容无法计算：'x") +
                                 QString(39, QLatin1Char('1')) +
                                 QStringLiteral("…' is not a valid floating point value."));
    EXPECT_EQ(w->table().cell(1, 1).size(), 2'000'001u);
    EXPECT_FALSE(w->grab().isNull());  // the cell is drawn

    import("8,3" + std::string(2'000'000, ',') + "\n");
    boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("导入CSV"));
    EXPECT_EQ(
        boxes[0].text,
        QStringLiteral("有1行的字段多于表格能取的列：每行只取了前两个字段，其余的字段已略去。"));
    EXPECT_EQ(w->table().row(1),
              (RecordTable::Row{"8", "3", GetParam() == RecorderKind::Power ? "512" : "2"}));
}

INSTANTIATE_TEST_SUITE_P(BothRecorders, RecordGridTest,
                         ::testing::Values(RecorderKind::Power, RecorderKind::Root),
                         RecorderTest::KindName);

}  // namespace
}  // namespace radexo::ui::test

int main(int argc, char** argv) {
    return radexo::ui::test::RunUiTests(argc, argv);
}

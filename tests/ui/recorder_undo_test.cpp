// 撤销 and 重做 in both recorders as people use them: Ctrl+Z, Ctrl+Y and
// Ctrl+Shift+Z pressed on the grid, a cell typed key by key or through an
// input method as one step, a block paste as one step, and the grid, the
// results and the row count panel following every undo and redo.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <string>
#include <vector>

#include "support/ui_test.h"
#include "ui/recorder_window.h"

namespace radexo::ui::test {
namespace {

class RecorderUndoTest : public RecorderTest {
protected:
    // n rows with both operands, typed into the table and applied as one change.
    static void fill(RecorderWindow* window, Whole n) {
        window->table().SetDataRowCount(n);
        for (Whole r = 1; r <= n; ++r) {
            window->table().ApplyEdit(1, r, std::to_string(r + 1));
            window->table().ApplyEdit(2, r, "2");
        }
        window->apply(TableChange::AllRows());
    }

    static std::vector<RecordTable::Row> rows(RecorderWindow* window) {
        std::vector<RecordTable::Row> all;
        for (Whole r = 1; r <= window->table().rowCount(); ++r)
            all.push_back(window->table().row(r));
        return all;
    }

    // A key with modifiers on whatever has the focus (the grid, or its editor).
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k, mods);
        Settle();
    }

    static void focusCell(RecorderWindow* window, int column, Whole row) {
        QTableView* view = grid(window);
        view->setCurrentIndex(view->model()->index(int(row - 1), column));
        view->setFocus(Qt::OtherFocusReason);
        Settle();
    }

    static bool enabled(RecorderWindow* window, const char* name) {
        return window->findChild<QAction*>(QString::fromLatin1(name))->isEnabled();
    }
};

// A result emptied because the operands typed cannot give one comes back
// with the operands it came from, in one step: emptied at a keystroke (an
// unreadable text) or when the editor closed (a power's half-typed base).
TEST_P(RecorderUndoTest, UndoBringsBackTheResultWithTheOperandsItCameFrom) {
    RecorderWindow* w = open();
    fill(w, 9);
    const auto before = rows(w);
    ASSERT_FALSE(before[2][2].empty());
    focusCell(w, 1, 3);
    for (Qt::Key k : {Qt::Key_1, Qt::Key_Period, Qt::Key_Period})
        QTest::keyClick(QApplication::focusWidget(), k);
    Settle();
    EXPECT_EQ(w->table().row(3), (RecordTable::Row{"1..", "2", ""}));
    focusCell(w, 1, 6);  // closes the editor, which reports its text once more
    EXPECT_EQ(platform_.takeBoxes().size(), 2u);
    key(Qt::Key_Z);
    EXPECT_EQ(rows(w), before);
    EXPECT_EQ(grid(w)->model()->index(2, 3).data().toString().toStdString(), before[2][2]);

    if (GetParam() != RecorderKind::Power)
        return;
    focusCell(w, 1, 4);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus);
    Settle();
    EXPECT_EQ(w->table().row(4), (RecordTable::Row{"-", "2", before[3][2]}));
    focusCell(w, 2, 7);
    EXPECT_EQ(w->table().row(4), (RecordTable::Row{"-", "2", ""}));
    key(Qt::Key_Z);
    EXPECT_EQ(rows(w), before);
    EXPECT_EQ(grid(w)->model()->index(3, 3).data().toString().toStdString(), before[3][2]);
    key(Qt::Key_Y);
    EXPECT_EQ(w->table().row(4), (RecordTable::Row{"-", "2", ""}));
}

TEST_P(RecorderUndoTest, DeletingAllRowsIsTakenBackAndMadeAgain) {
    RecorderWindow* w = open();
    fill(w, 12);
    const auto before = rows(w);
    focusCell(w, 1, 5);
    command(w, "delcolall");
    ASSERT_EQ(w->table().rowCount(), 1);

    key(Qt::Key_Z);
    EXPECT_EQ(rows(w), before);
    EXPECT_EQ(grid(w)->model()->rowCount(), 12);
    EXPECT_EQ(w->panelText(1, 0), QStringLiteral("表格行数：12行"));
    EXPECT_EQ(grid(w)->model()->index(4, 3).data().toString().toStdString(), before[4][2]);
    EXPECT_EQ(w->table().currentRow(), 1);

    // Both redo keys make it again; each undo brings the rows back.
    for (const QKeyCombination redo : {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z}) {
        key(redo.key(), redo.keyboardModifiers());
        EXPECT_EQ(w->table().rowCount(), 1);
        EXPECT_EQ(grid(w)->model()->rowCount(), 1);
        EXPECT_EQ(w->panelText(1, 0), QStringLiteral("表格行数：1行"));
        key(Qt::Key_Z);
        EXPECT_EQ(rows(w), before);
        EXPECT_EQ(grid(w)->model()->rowCount(), 12);
    }
    EXPECT_TRUE(enabled(w, "redo"));
}

TEST_P(RecorderUndoTest, ACellTypedKeyByKeyOrByAnInputMethodIsOneStep) {
    RecorderWindow* w = open();
    fill(w, 9);
    const auto before = rows(w);
    const bool power = GetParam() == RecorderKind::Power;
    const std::vector<std::function<void()>> typings = {
        [] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
        },
        [] {
            QInputMethodEvent committed;
            committed.setCommitString(QStringLiteral("１２"));
            QApplication::sendEvent(QApplication::focusWidget(), &committed);
        },
    };
    for (const auto& typing : typings) {
        focusCell(w, 2, 3);
        typing();
        Settle();
        EXPECT_EQ(w->table().row(3),
                  (RecordTable::Row{"4", "12", power ? "16777216" : "1.12246204830937"}));
        // Leaving the cell closes the editor: the step is closed with it.
        focusCell(w, 1, 6);
        EXPECT_EQ(QApplication::focusWidget(), grid(w));
        key(Qt::Key_Z);
        EXPECT_EQ(rows(w), before);
        EXPECT_EQ(grid(w)->model()->index(2, 3).data().toString().toStdString(), before[2][2]);
        EXPECT_EQ(w->table().currentRow(), 3);
    }
}

// Ctrl+Z with the editor open ends its session and takes back what was typed
// into the cell; the editor stays open on the text the cell has again.
TEST_P(RecorderUndoTest, CtrlZInAnOpenEditorTakesBackWhatWasTyped) {
    RecorderWindow* w = open();
    fill(w, 9);
    const auto before = rows(w);
    focusCell(w, 1, 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_7);
    ASSERT_EQ(w->table().cell(1, 2), "57");
    key(Qt::Key_Z);
    EXPECT_EQ(rows(w), before);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("3"));
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(rows(w), before);
    key(Qt::Key_Y);
    EXPECT_EQ(w->table().cell(1, 2), "57");
}

TEST_P(RecorderUndoTest, ABlockPasteIsOneStepWithTheRowsItAdded) {
    RecorderWindow* w = open();
    fill(w, 8);
    const auto before = rows(w);
    focusCell(w, 1, 7);
    QApplication::clipboard()->setText(QStringLiteral("2\t3\n4\t5\n6\t7\n"));
    key(Qt::Key_V);
    ASSERT_EQ(w->table().rowCount(), 9);
    const auto after = rows(w);

    key(Qt::Key_Z);
    EXPECT_EQ(rows(w), before);
    EXPECT_EQ(grid(w)->model()->rowCount(), 8);
    EXPECT_EQ(w->panelText(1, 0), QStringLiteral("表格行数：8行"));
    key(Qt::Key_Y);
    EXPECT_EQ(rows(w), after);
    EXPECT_EQ(w->panelText(1, 0), QStringLiteral("表格行数：9行"));
}

// Format commands join the same history; the panels follow.
TEST_P(RecorderUndoTest, FormatCommandsAreTakenBackWithTheirPanels) {
    RecorderWindow* w = open();
    focusCell(w, 1, 1);
    const QString shown = w->panelText(2, 1);
    command(w, "hideid");
    ASSERT_EQ(w->panelText(2, 1), QStringLiteral("编号列：0像素"));
    key(Qt::Key_Z);
    EXPECT_EQ(w->panelText(2, 1), shown);
    EXPECT_EQ(w->table().colWidth(0), RecordTable::kNumberColumnWidth);
    key(Qt::Key_Y);
    EXPECT_EQ(w->panelText(2, 1), QStringLiteral("编号列：0像素"));
}

TEST_P(RecorderUndoTest, TheCommandsAreOffWithNothingToTakeBackAndNamedAsShown) {
    QAccessible::setActive(true);
    RecorderWindow* w = open();
    EXPECT_FALSE(enabled(w, "undo"));
    EXPECT_FALSE(enabled(w, "redo"));
    command(w, "delcol");
    EXPECT_TRUE(enabled(w, "undo"));
    EXPECT_FALSE(enabled(w, "redo"));
    command(w, "undo");
    EXPECT_FALSE(enabled(w, "undo"));
    EXPECT_TRUE(enabled(w, "redo"));
    // A new change drops what could be redone.
    command(w, "addcol");
    EXPECT_FALSE(enabled(w, "redo"));

    QMenu* edit = w->findChild<QMenu*>(QStringLiteral("edit"));
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(edit);
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->childCount(), 2);
    EXPECT_EQ(menu->child(0)->text(QAccessible::Name), QStringLiteral("撤销"));
    EXPECT_EQ(menu->child(1)->text(QAccessible::Name), QStringLiteral("重做"));
}

INSTANTIATE_TEST_SUITE_P(BothRecorders, RecorderUndoTest,
                         ::testing::Values(RecorderKind::Power, RecorderKind::Root),
                         RecorderTest::KindName);

}  // namespace
}  // namespace radexo::ui::test

int main(int argc, char** argv) {
    return radexo::ui::test::RunUiTests(argc, argv);
}

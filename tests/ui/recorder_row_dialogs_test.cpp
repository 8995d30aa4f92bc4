// The row range dialogs (TForm8, TForm9) and the batch fill dialogs (TForm10,
// TForm11) as the recorders open them: what an opening hands over, full runs
// through the windows, refusals that keep the dialog and its fields,
// retargeting when the other recorder opens the same dialog, the fields'
// texts over time, and one refresh of the grid per fill.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <string>

#include "support/ui_test.h"
#include "ui/batch_fill_dialogs.h"
#include "ui/prompted_field.h"
#include "ui/recorder_window.h"
#include "ui/row_range_dialogs.h"

namespace radexo::ui::test {
namespace {

// Fixture for the row range and batch fill dialogs. It reaches both recorders and each dialog by
// FormId, looks up fields and labels by object name, fills rows with known letters, and drains the
// message boxes the platform recorded so each check sees only the boxes raised since the previous
// one.
class RecorderDialogsTest : public UiTest {
protected:
    // The power recorder is window form3 and the root recorder form4; dialogs opened from them
    // report the caller tags "Unit3" and "Unit4" in the tests below.
    RecorderWindow* power() { return windows().form3(); }
    RecorderWindow* root() { return windows().form4(); }
    // The tests keep the returned pointer across several openings and check its visibility, so
    // each FormId is expected to give back the same widget every time.
    QWidget* dialog(FormId id) { return windows().window(id); }

    // Gives the rows first cells "A", "B", … and second cells "A2", "B2", …
    void letter(RecorderWindow* recorder, const std::string& letters) {
        RecordTable& table = recorder->table();
        // The row count is set first so that setRow can write rows 1..n, which are 1-based. "ABC",
        // for example, gives {"A","A2","A3"}, {"B","B2","B3"} and {"C","C2","C3"}.
        table.SetDataRowCount(static_cast<Whole>(letters.size()));
        for (size_t i = 0; i < letters.size(); ++i) {
            std::string l(1, letters[i]);
            table.setRow(static_cast<Whole>(i) + 1, {l, l + "2", l + "3"});
        }
        // The rows were written straight into the table, so the whole change is applied to the
        // recorder in one call after the loop.
        recorder->apply(TableChange::AllRows());
    }

    // Reads column 1 of every row, top to bottom, with "." for an empty cell. Two blank rows
    // inserted at row 3 of ABCDE read "AB..CDE". cell takes the column first and the row second.
    std::string firstCells(RecorderWindow* recorder) {
        std::string out;
        const RecordTable& table = recorder->table();
        for (Whole r = 1; r <= table.rowCount(); ++r)
            out += table.cell(1, r).empty() ? std::string(".") : table.cell(1, r);
        return out;
    }

    QLineEdit* field(FormId id, const char* name) {
        return find<QLineEdit>(dialog(id), QString::fromLatin1(name));
    }
    QString text(FormId id, const char* name) { return field(id, name)->text(); }
    QString label(FormId id, const char* name) {
        return find<QLabel>(dialog(id), QString::fromLatin1(name))->text();
    }
    // Every dialog here, the delete dialog included, runs through a button with the object name
    // "add". Settle lets the run finish before the caller checks the table, the boxes or the
    // visibility.
    void press(FormId id) {
        find<QPushButton>(dialog(id), QStringLiteral("add"))->click();
        Settle();
    }
    // The one box shown since the last look, as caption and text.
    void expectBox(BoxIcon icon, const QString& caption, const QString& text) {
        const auto boxes = platform_.takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].icon, icon);
        EXPECT_EQ(boxes[0].caption, caption);
        EXPECT_EQ(boxes[0].text, text);
    }
    void expectWarning(const QString& text) { expectBox(BoxIcon::Warning, kWarningCaption, text); }
    void expectNoBox() { EXPECT_TRUE(platform_.takeBoxes().empty()); }
};

// ---- add and delete several rows ---------------------------------------------

TEST_F(RecorderDialogsTest, OpeningHandsOverTheRowCountAndCurrentRowOfEitherRecorder) {
    // The cast gives access to callerTag and rowTotal, which plain QWidget lacks.
    auto* form8 = static_cast<RowRangeDialog*>(dialog(FormId::Form8));
    auto* form9 = static_cast<RowRangeDialog*>(dialog(FormId::Form9));
    // Before any command the dialog already exists, hidden, with its starting texts: Label2
    // without a count, the count field showing its prompt in the prompt colour, and the begin
    // field of the delete dialog empty.
    EXPECT_FALSE(form8->isVisible());
    EXPECT_EQ(label(FormId::Form8, "Label2"), QStringLiteral("当前表格的总行数"));
    EXPECT_EQ(text(FormId::Form8, "addcount"), QStringLiteral("增加多少行？"));
    EXPECT_EQ(TextColour(field(FormId::Form8, "addcount")), kPromptColour);
    EXPECT_EQ(text(FormId::Form9, "addend"), QStringLiteral("删除到哪一行？"));
    EXPECT_EQ(text(FormId::Form9, "addbegin"), QString());

    // A fresh power recorder has nine rows, so the dialog is expected to show total 9 and to put
    // the current row, 4, into the location field.
    power()->table().setCurrentRow(4);
    command(power(), "addmorerow");
    EXPECT_TRUE(form8->isVisible());
    EXPECT_EQ(form8->callerTag(), QStringLiteral("Unit3"));
    EXPECT_EQ(form8->rowTotal(), 9);
    EXPECT_EQ(label(FormId::Form8, "Label2"), QStringLiteral("当前表格的总行数是9行。"));
    EXPECT_EQ(text(FormId::Form8, "addlocation"), QStringLiteral("4"));
    // The first activation entered the count field: its prompt has gone.
    EXPECT_EQ(text(FormId::Form8, "addcount"), QString());
    EXPECT_EQ(TextColour(field(FormId::Form8, "addcount")), kTextColour);
    EXPECT_EQ(form8->windowTitle(), QStringLiteral("请输入要增加的行数"));

    // The delete dialog puts the current row into its begin field. Here that is row 2 of the five
    // lettered rows.
    letter(root(), "ABCDE");
    root()->table().setCurrentRow(2);
    command(root(), "delmorerow");
    EXPECT_EQ(form9->callerTag(), QStringLiteral("Unit4"));
    EXPECT_EQ(label(FormId::Form9, "Label2"), QStringLiteral("当前表格的总行数是5行。"));
    EXPECT_EQ(text(FormId::Form9, "addbegin"), QStringLiteral("2"));
    // The note is one string with a line break inside it.
    EXPECT_EQ(label(FormId::Form9, "Label1"),
              QStringLiteral("删除行的起始位置和结束位置均不能为0，均不能大于表\n格总行数。"));
}

TEST_F(RecorderDialogsTest, AddingRowsThroughTheDialogInsertsHidesAndEmptiesTheFields) {
    Activate(power());
    letter(power(), "ABCDE");
    power()->table().setCurrentRow(3);
    // The current row, 3, becomes the insertion point.
    command(power(), "addmorerow");
    QWidget* form8 = dialog(FormId::Form8);
    Activate(form8);
    // Only the digit survives. The field drops 'a' and '-' as they are typed.
    QTest::keyClicks(field(FormId::Form8, "addcount"), QStringLiteral("2a-"));
    EXPECT_EQ(text(FormId::Form8, "addcount"), QStringLiteral("2"));
    // Two blank rows go in at row 3: A and B stay where they are, and C, D and E move down to rows
    // 5..7. The row count panel follows with 7.
    press(FormId::Form8);
    expectNoBox();
    EXPECT_EQ(firstCells(power()), "AB..CDE");
    EXPECT_EQ(power()->panelText(1, 0), QStringLiteral("表格行数：7行"));
    // A successful run hides the dialog, empties both fields, leaves no override cursor and
    // resizes the grid model to the new count.
    EXPECT_FALSE(form8->isVisible());
    EXPECT_EQ(text(FormId::Form8, "addcount"), QString());
    EXPECT_EQ(text(FormId::Form8, "addlocation"), QString());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    auto* grid = find<QTableView>(power(), QStringLiteral("tavke"));
    EXPECT_EQ(grid->model()->rowCount(), 7);
}

TEST_F(RecorderDialogsTest, DeletingRowsThroughTheDialogRemovesTheRangeOrLeavesOneBlankRow) {
    Activate(root());
    letter(root(), "ABCDE");
    command(root(), "delmorerow");
    field(FormId::Form9, "addbegin")->setText(QStringLiteral("2"));
    field(FormId::Form9, "addend")->setText(QStringLiteral("3"));
    // The range is inclusive: rows 2..3, B and C, go, leaving A, D and E.
    press(FormId::Form9);
    expectNoBox();
    EXPECT_EQ(firstCells(root()), "ADE");
    EXPECT_EQ(root()->panelText(1, 0), QStringLiteral("表格行数：3行"));
    EXPECT_FALSE(dialog(FormId::Form9)->isVisible());
    // The end field was emptied by the run; the next opening keeps it empty.
    command(root(), "delmorerow");
    EXPECT_EQ(text(FormId::Form9, "addend"), QString());
    // Deleting rows 1..3 of a three-row table does not leave zero rows. One blank row remains, and
    // the panel reads 1.
    field(FormId::Form9, "addbegin")->setText(QStringLiteral("1"));
    field(FormId::Form9, "addend")->setText(QStringLiteral("3"));
    press(FormId::Form9);
    EXPECT_EQ(firstCells(root()), ".");
    EXPECT_EQ(root()->panelText(1, 0), QStringLiteral("表格行数：1行"));
}

TEST_F(RecorderDialogsTest, RefusalsKeepTheDialogItsFieldsAndTheTable) {
    letter(power(), "ABCDE");
    command(power(), "addmorerow");
    Activate(dialog(FormId::Form8));
    // Leaving the count field empty brings its prompt back; it counts as empty.
    Click(field(FormId::Form8, "addlocation"));
    EXPECT_EQ(text(FormId::Form8, "addcount"), QStringLiteral("增加多少行？"));
    // The prompt text counts as empty. The warning comes, and the dialog, its prompt and the table
    // all stay as they were.
    press(FormId::Form8);
    expectWarning(QStringLiteral("增加的行数不能为空或0！"));
    EXPECT_TRUE(dialog(FormId::Form8)->isVisible());
    EXPECT_EQ(text(FormId::Form8, "addcount"), QStringLiteral("增加多少行？"));
    EXPECT_EQ(firstCells(power()), "ABCDE");

    // Pasted text the number reader refuses: the standard error box.
    field(FormId::Form8, "addcount")->setText(QStringLiteral("99999999999"));
    press(FormId::Form8);
    expectBox(BoxIcon::Error, kApplicationTitle,
              QStringLiteral("'99999999999' is not a valid integer value."));
    EXPECT_TRUE(dialog(FormId::Form8)->isVisible());

    // Rows deleted in the recorder while the delete dialog is open: the rows
    // past the table's end now are refused, though the note still says 5.
    command(power(), "delmorerow");
    command(power(), "delcol");
    command(power(), "delcol");
    EXPECT_EQ(power()->table().rowCount(), 3);
    EXPECT_EQ(label(FormId::Form9, "Label2"), QStringLiteral("当前表格的总行数是5行。"));
    field(FormId::Form9, "addbegin")->setText(QStringLiteral("4"));
    field(FormId::Form9, "addend")->setText(QStringLiteral("5"));
    press(FormId::Form9);
    expectWarning(QStringLiteral("删除行的起始位置和结束位置均不能大于表格的总行数！"));
    EXPECT_EQ(power()->table().rowCount(), 3);
    EXPECT_EQ(text(FormId::Form9, "addbegin"), QStringLiteral("4"));
}

TEST_F(RecorderDialogsTest, TheLastRecorderToOpenADialogIsTheOneItChanges) {
    letter(power(), "ABC");
    letter(root(), "XYZ");
    // Both recorders open the same dialog. The later opener, root, becomes its caller, so
    // inserting one row at 1 changes XYZ to .XYZ and leaves power's ABC alone.
    command(power(), "addmorerow");
    command(root(), "addmorerow");
    auto* form8 = static_cast<RowRangeDialog*>(dialog(FormId::Form8));
    EXPECT_EQ(form8->callerTag(), QStringLiteral("Unit4"));
    field(FormId::Form8, "addcount")->setText(QStringLiteral("1"));
    field(FormId::Form8, "addlocation")->setText(QStringLiteral("1"));
    press(FormId::Form8);
    EXPECT_EQ(firstCells(root()), ".XYZ");
    EXPECT_EQ(firstCells(power()), "ABC");
}

// ---- batch constant value and incrementing values ------------------------------

TEST_F(RecorderDialogsTest, OpeningAFillDialogBuildsItsTextsFromTheColumnWord) {
    // The cast gives access to columnWord and callerTag.
    auto* form10 = static_cast<BatchFillDialog*>(dialog(FormId::Form10));
    power()->table().setCurrentRow(6);
    // From power this command gives the column word 底数. The title, the group box and every label
    // below are built around that word. Label2 gets power's nine rows.
    command(power(), "extaddconbybatch");
    EXPECT_EQ(form10->columnWord(), QStringLiteral("底数"));
    EXPECT_EQ(form10->callerTag(), QStringLiteral("Unit3"));
    EXPECT_EQ(form10->windowTitle(), QStringLiteral("请输入要添加的底数与添加底数的区域"));
    EXPECT_EQ(find<QGroupBox>(form10, QStringLiteral("GroupBox1"))->title(),
              QStringLiteral("在这里输入要添加的底数与添加底数的区域"));
    EXPECT_EQ(label(FormId::Form10, "addvaluex"), QStringLiteral("添加的底数："));
    EXPECT_EQ(label(FormId::Form10, "addbeginx"), QStringLiteral("添加底数的起始行："));
    EXPECT_EQ(label(FormId::Form10, "addendx"), QStringLiteral("添加底数的结束行："));
    EXPECT_EQ(label(FormId::Form10, "Label1"),
              QStringLiteral("添加底数的起始行和结束行均不能为0或大于表格的总行数。"));
    EXPECT_EQ(label(FormId::Form10, "Label2"), QStringLiteral("当前表格的总行数是9行。"));
    // The value field got its prompt at the show, and lost it again when the
    // first activation entered it.
    EXPECT_EQ(text(FormId::Form10, "addvalue"), QString());
    EXPECT_EQ(TextColour(field(FormId::Form10, "addvalue")), kTextColour);
    // Moving the focus to the end field leaves the value field empty, so its prompt, also built
    // from the column word, returns in the prompt colour.
    Click(field(FormId::Form10, "addend"));
    EXPECT_EQ(text(FormId::Form10, "addvalue"), QStringLiteral("请输入要添加的底数"));
    EXPECT_EQ(TextColour(field(FormId::Form10, "addvalue")), kPromptColour);
    // The begin field gets the current row set before the opening.
    EXPECT_EQ(text(FormId::Form10, "addbegin"), QStringLiteral("6"));

    auto* form11 = static_cast<BatchFillDialog*>(dialog(FormId::Form11));
    // Opened from root, the progression dialog takes the word 根指数. Its operator list starts on "+"
    // and its step on "1".
    command(root(), "tiaddvarbybatch");
    EXPECT_EQ(form11->columnWord(), QStringLiteral("根指数"));
    EXPECT_EQ(form11->windowTitle(),
              QStringLiteral("请输入要添加的根指数的基数、递增值与添加根指数的区域"));
    EXPECT_EQ(label(FormId::Form11, "addbatchx"), QStringLiteral("添加的根指数的递增值："));
    Click(field(FormId::Form11, "addend"));
    EXPECT_EQ(text(FormId::Form11, "addvalue"), QStringLiteral("请输入要添加的根指数的基数"));
    EXPECT_EQ(label(FormId::Form11, "Label1"),
              QStringLiteral("1.递增值支持加减乘除四种运算符，可以为任意整数或小数。\n"
                             "2.添加根指数的起始行和结束行均不能为0或大于表格的总行数。"));
    EXPECT_EQ(find<QComboBox>(form11, QStringLiteral("addbatchy"))->currentText(),
              QStringLiteral("+"));
    EXPECT_EQ(text(FormId::Form11, "addbatchz"), QStringLiteral("1"));
}

TEST_F(RecorderDialogsTest, AConstantFillWritesRecomputesRefreshesOnceAndHides) {
    Activate(power());
    RecordTable& table = power()->table();
    // Row 4 gets an exponent of 3 in column 2, and row 9, outside the filled range, gets a base
    // and an exponent with no result yet.
    table.setCell(2, 4, "3");
    table.setRow(9, {"-2", "2", ""});
    auto* grid = find<QTableView>(power(), QStringLiteral("tavke"));
    // The spy counts the grid's refreshes. The lambda records the override cursor's shape at the
    // moment the refresh is signalled.
    QSignalSpy changed(grid->model(), &QAbstractItemModel::dataChanged);
    // The grid is told of the change while the busy cursor shows.
    Qt::CursorShape cursorAtRefresh = Qt::ArrowCursor;
    QObject::connect(grid->model(), &QAbstractItemModel::dataChanged, grid, [&] {
        if (const QCursor* cursor = QGuiApplication::overrideCursor())
            cursorAtRefresh = cursor->shape();
    });

    command(power(), "extaddconbybatch");
    QWidget* form10 = dialog(FormId::Form10);
    Activate(form10);
    EXPECT_EQ(text(FormId::Form10, "addvalue"), QString());
    // "x" is dropped while typing, so the value is 2, written into column 1 for rows 3..5.
    QTest::keyClicks(field(FormId::Form10, "addvalue"), QStringLiteral("2x"));
    field(FormId::Form10, "addbegin")->setText(QStringLiteral("3"));
    field(FormId::Form10, "addend")->setText(QStringLiteral("5"));
    press(FormId::Form10);
    expectNoBox();
    // Row 4 gets its result recomputed: 2 to the power 3 is 8.
    EXPECT_EQ(table.row(4), (RecordTable::Row{"2", "3", "8"}));
    // Rows inside 3..5 get the value, and row 6, just past the end, stays empty.
    EXPECT_EQ(table.cell(1, 3), "2");
    EXPECT_EQ(table.cell(1, 6), "");
    // Row 9 lies outside 3..5 yet gets its result, so the recomputation after the fill reaches
    // beyond the filled range.
    EXPECT_EQ(table.cell(3, 9), "4");  // -2 under an even exponent: its real power
    // One dataChanged signal for the whole fill, not one per row, and it arrives while the wait
    // cursor is set.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(cursorAtRefresh, Qt::WaitCursor);
    EXPECT_FALSE(form10->isVisible());
    for (const char* name : {"addvalue", "addbegin", "addend"})
        EXPECT_EQ(text(FormId::Form10, name), QString()) << name;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(RecorderDialogsTest, ThePowerRecordersWordsGetWarningsToo) {
    // From power this command targets the 指数 column, column 2. The value is checked before the
    // range: the first press warns about the value, and the second, with the end row empty, warns
    // about the range.
    command(power(), "tiaddconbybatch");
    press(FormId::Form10);
    expectWarning(QStringLiteral("添加的指数不能为空！"));
    field(FormId::Form10, "addvalue")->setText(QStringLiteral("2"));
    field(FormId::Form10, "addbegin")->setText(QStringLiteral("1"));
    press(FormId::Form10);
    expectWarning(QStringLiteral("添加指数的起始行和结束行均不能为空或0！"));
    EXPECT_TRUE(dialog(FormId::Form10)->isVisible());
    EXPECT_EQ(power()->table().cell(2, 1), "");
}

TEST_F(RecorderDialogsTest, TheOperatorAndStepStayEmptyAfterASuccessfulProgression) {
    command(root(), "extaddvarbybatch");
    // The operator combo is not editable: typed keys leave it on "+", and only picking an index
    // changes it. Index 2 is "×".
    auto* op = find<QComboBox>(dialog(FormId::Form11), QStringLiteral("addbatchy"));
    // The operator takes no typed character; it is picked from the list.
    QTest::keyClicks(op, QStringLiteral("*5"));
    EXPECT_EQ(op->currentText(), QStringLiteral("+"));
    op->setCurrentIndex(2);
    EXPECT_EQ(op->currentText(), QStringLiteral("×"));
    // Starting at 1.50 with ×2 over rows 1..4 gives 1.5, 3, 6 and 12. Trailing zeros are dropped
    // when the value is written.
    field(FormId::Form11, "addvalue")->setText(QStringLiteral("1.50"));
    field(FormId::Form11, "addbatchz")->setText(QStringLiteral("2"));
    field(FormId::Form11, "addbegin")->setText(QStringLiteral("1"));
    field(FormId::Form11, "addend")->setText(QStringLiteral("4"));
    press(FormId::Form11);
    expectNoBox();
    const RecordTable& table = root()->table();
    EXPECT_EQ(table.cell(1, 1), "1.5");
    EXPECT_EQ(table.cell(1, 4), "12");
    EXPECT_FALSE(dialog(FormId::Form11)->isVisible());

    // After a success, reopening shows the operator, the step and the end row empty. The next
    // press then stops at the operator warning.
    command(root(), "extaddvarbybatch");
    EXPECT_EQ(op->currentText(), QString());
    EXPECT_EQ(text(FormId::Form11, "addbatchz"), QString());
    EXPECT_EQ(text(FormId::Form11, "addend"), QString());
    field(FormId::Form11, "addvalue")->setText(QStringLiteral("1"));
    field(FormId::Form11, "addend")->setText(QStringLiteral("2"));
    press(FormId::Form11);
    expectWarning(QStringLiteral("请选择递增符号！"));
}

TEST_F(RecorderDialogsTest, AnErrorMidFillShowsTheErrorBoxAndKeepsTheRowsWritten) {
    command(power(), "extaddvarbybatch");
    // 1E300 times 1E5 per row gives 1E300, then 1E305, and row 3 would need 1E310, past the
    // largest double (about 1.8E308). The error box comes at row 3, rows 1..2 keep what was
    // written, and the dialog stays with its fields.
    field(FormId::Form11, "addvalue")->setText(QStringLiteral("1E300"));
    find<QComboBox>(dialog(FormId::Form11), QStringLiteral("addbatchy"))->setCurrentIndex(2);
    field(FormId::Form11, "addbatchz")->setText(QStringLiteral("1E5"));
    field(FormId::Form11, "addbegin")->setText(QStringLiteral("1"));
    field(FormId::Form11, "addend")->setText(QStringLiteral("5"));
    press(FormId::Form11);
    expectBox(BoxIcon::Error, kApplicationTitle, QStringLiteral("Floating point overflow."));
    const RecordTable& table = power()->table();
    EXPECT_EQ(table.cell(1, 1), "1E300");
    EXPECT_EQ(table.cell(1, 2), "1E305");
    EXPECT_EQ(table.cell(1, 3), "");
    EXPECT_TRUE(dialog(FormId::Form11)->isVisible());
    EXPECT_EQ(text(FormId::Form11, "addvalue"), QStringLiteral("1E300"));
    EXPECT_EQ(text(FormId::Form11, "addend"), QStringLiteral("5"));
}

TEST_F(RecorderDialogsTest, AFillGoesToTheRecorderThatOpenedTheDialogLast) {
    command(power(), "extaddconbybatch");
    // Root reopens the dialog while power's opening is still shown. The caller tag and every
    // caption switch to 根指数, which is root's column 2. The fill then writes rows 1..2 there and
    // leaves both of power's columns empty.
    command(root(), "tiaddconbybatch");
    auto* form10 = static_cast<BatchFillDialog*>(dialog(FormId::Form10));
    EXPECT_EQ(form10->callerTag(), QStringLiteral("Unit4"));
    // Reopened for another column while shown: the captions name that column.
    EXPECT_EQ(form10->windowTitle(), QStringLiteral("请输入要添加的根指数与添加根指数的区域"));
    EXPECT_EQ(label(FormId::Form10, "addvaluex"), QStringLiteral("添加的根指数："));
    Click(field(FormId::Form10, "addend"));
    EXPECT_EQ(text(FormId::Form10, "addvalue"), QStringLiteral("请输入要添加的根指数"));
    field(FormId::Form10, "addvalue")->setText(QStringLiteral("3"));
    field(FormId::Form10, "addbegin")->setText(QStringLiteral("1"));
    field(FormId::Form10, "addend")->setText(QStringLiteral("2"));
    press(FormId::Form10);
    expectNoBox();
    EXPECT_EQ(root()->table().cell(2, 1), "3");
    EXPECT_EQ(root()->table().cell(2, 2), "3");
    EXPECT_EQ(power()->table().cell(1, 1), "");
    EXPECT_EQ(power()->table().cell(2, 1), "");
}

TEST_F(RecorderDialogsTest, EscapeClosesEveryDialogAsItsCloseBoxDoes) {
    RecorderWindow* recorder = power();
    // Each command name is paired with the dialog it opens, including the row height, column width
    // and property dialogs.
    const std::pair<const char*, FormId> openers[] = {
        {"addmorerow", FormId::Form8},        {"delmorerow", FormId::Form9},
        {"setrowheight", FormId::Form6},      {"setcolwidth", FormId::Form7},
        {"extaddconbybatch", FormId::Form10}, {"extaddvarbybatch", FormId::Form11},
        {"propertyshowing", FormId::Form12},
    };
    for (const auto& [command, id] : openers) {
        Activate(recorder);
        const std::string before = firstCells(recorder);
        // Qualified because the structured binding named command hides the fixture's command
        // method inside the loop.
        UiTest::command(recorder, command);
        QWidget* shown = dialog(id);
        Activate(shown);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << command;
        // Typed into the focused field first: Escape there still closes.
        if (auto* edit = qobject_cast<QLineEdit*>(focus))
            QTest::keyClicks(edit, QStringLiteral("3"));
        // Escape goes to whatever holds the focus, which may be a field that has just taken a "3".
        // In every case the dialog must hide with no box and with the table's cells and nine rows
        // unchanged.
        QTest::keyClick(focus, Qt::Key_Escape);
        Settle();
        EXPECT_FALSE(shown->isVisible()) << command;
        EXPECT_TRUE(platform_.takeBoxes().empty()) << command;
        EXPECT_EQ(firstCells(recorder), before) << command;
        EXPECT_EQ(recorder->table().rowCount(), 9) << command;
    }
    // As after the close box, the single value keeps its text for the next opening.
    Activate(recorder);
    // The "3" typed before Escape in the row height dialog is still there on reopening, and the
    // row height was never applied.
    UiTest::command(recorder, "setrowheight");
    EXPECT_EQ(text(FormId::Form6, "information"), QStringLiteral("3"));
    EXPECT_EQ(recorder->table().rowHeight(), RecordTable::kInitialRowHeight);
}

TEST_F(RecorderDialogsTest, TheValueFieldTakesTypingAfterItsPromptComesBackOnShow) {
    command(power(), "extaddconbybatch");
    QWidget* form10 = dialog(FormId::Form10);
    Activate(form10);
    QLineEdit* value = field(FormId::Form10, "addvalue");
    // The first activation puts the focus on the value field, so the "7" lands there before
    // close() shuts the dialog the way its close box does.
    ASSERT_EQ(QApplication::focusWidget(), value);
    QTest::keyClicks(value, QStringLiteral("7"));
    form10->close();
    Settle();
    EXPECT_FALSE(form10->isVisible());

    // Shown again: the prompt the value field gets counts as entered when the
    // focus comes back to it, so what is typed stands alone.
    command(power(), "extaddconbybatch");
    Activate(form10);
    // Focus is set again explicitly after the reopening. The field then reads empty, and "5" is
    // its whole text, with neither the old "7" nor the prompt in front of it.
    value->setFocus(Qt::ActiveWindowFocusReason);
    Settle();
    EXPECT_EQ(value->text(), QString());
    QTest::keyClicks(value, QStringLiteral("5"));
    EXPECT_EQ(value->text(), QStringLiteral("5"));
}

}  // namespace
}  // namespace radexo::ui::test

// The command line goes to RunUiTests, whose result becomes the exit status.
int main(int argc, char** argv) {
    return radexo::ui::test::RunUiTests(argc, argv);
}

// The single value prompt and the column widths dialog, opened from both
// recorders through their menus: the texts and sizes each opener sets, valid
// confirmations that change only the opener's table, window and panels,
// every refusal leaving everything as it was, and retargeting by the last
// opener.
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <string>

#include "core/record_table.h"
#include "support/ui_test.h"
#include "ui/column_widths_dialog.h"
#include "ui/prompted_field.h"
#include "ui/recorder_window.h"
#include "ui/single_value_prompt.h"
#include "ui/window_set.h"

namespace radexo::ui::test {
namespace {

// Fixture for the single value prompt (form6_) and the column widths dialog (form7_). Both are
// opened from either recorder by menu command names.
class FormatDialogsTest : public UiTest {
protected:
    // Both recorders are shown, with form3_ activated last. The test stops here if either dialog's
    // window has an unexpected type.
    void SetUp() override {
        UiTest::SetUp();
        form3_ = windows().form3();
        form4_ = windows().form4();
        form6_ = dynamic_cast<TForm6*>(windows().window(FormId::Form6));
        form7_ = dynamic_cast<TForm7*>(windows().window(FormId::Form7));
        ASSERT_NE(form6_, nullptr);
        ASSERT_NE(form7_, nullptr);
        Activate(form4_);
        Activate(form3_);
    }

    QLineEdit* information() { return find(form6_, QStringLiteral("information")); }
    // Width fields are numbered 1 to 4: field 1 is the number column, fields 2 to 4 the three
    // columns of the opener's kind, matching the table's colWidths order.
    QLineEdit* col(int i) { return find(form7_, QStringLiteral("col%1").arg(i)); }

    // Types into the single value prompt's field as the user does. (The
    // offscreen platform never activates a window again once it was hidden,
    // so the keys go to the field itself.)
    void typeValue(const QString& text) {
        // Clearing with selectAll and one Backspace, then typing, sends every character through
        // the field's key filter, as a user's typing would.
        QLineEdit* field = information();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    void confirmValue() { Click(find<QPushButton>(form6_, QStringLiteral("ok"))); }

    // Sets the four fields directly, without key events, so texts the digit filter would refuse,
    // such as a prompt, still reach the confirmation checks.
    void setWidths(const QStringList& texts) {
        for (int i = 0; i < 4; ++i)
            col(i + 1)->setText(texts[i]);
    }
    void confirmWidths() { Click(find<QPushButton>(form7_, QStringLiteral("infook"))); }

    // Takes every message box recorded since the last take. Exactly one must be there, a warning
    // captioned "警告" with the given text.
    void expectWarning(const QString& text) {
        const auto boxes = platform_.takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].icon, BoxIcon::Warning);
        EXPECT_EQ(boxes[0].caption, QStringLiteral("警告"));
        EXPECT_EQ(boxes[0].text, text);
    }

    // The group box is 81 pixels high at rest and 94 while the prompt is open, growing by the same
    // 13 pixels as the window (149 to 162).
    int groupHeight() { return find<QGroupBox>(form6_, QStringLiteral("Groupbox1"))->height(); }
    QTableView* grid(RecorderWindow* recorder) {
        return find<QTableView>(recorder, QStringLiteral("tavke"));
    }

    TForm3* form3_ = nullptr;
    TForm4* form4_ = nullptr;
    TForm6* form6_ = nullptr;
    TForm7* form7_ = nullptr;
};

// Each of the three commands, sent from either recorder, sets the title, group caption, notice and
// value word from its kind. Each also grows the prompt to its opened size.
TEST_F(FormatDialogsTest, EachOpenerSetsItsTextsAndTheOpenedSize) {
    EXPECT_FALSE(form6_->isVisible());
    EXPECT_EQ(form6_->outerHeight(), 149);
    EXPECT_EQ(groupHeight(), 81);

    struct Opener {
        const char* command;
        QString caption;
        QString word;
        QString notice;
    };
    // Each command name with its caption, value word and notice. The notices carry "\r" where the
    // label breaks the line.
    const Opener openers[] = {
        {"setrowheight", QStringLiteral("行高"), QStringLiteral("行高"),
         QStringLiteral("行高的单位为像素，默认行高是20像素，建议您将行高设\r置在18-30之间。")},
        {"settableheight", QStringLiteral("表格高度"), QStringLiteral("表格高度"),
         QStringLiteral(
             "表格高度的单位为像素，默认表格高度是214像素，您可\r以根据您的需要调整表格高度。")},
        {"settablewidth", QStringLiteral("表格宽度"), QStringLiteral("表格宽度"),
         QStringLiteral(
             "表格宽度的单位为像素，默认表格宽度是478像素，您可\r以根据您的需要调整表格宽度。")},
    };
    // Set before any opening, to show that no opener touches the value field.
    information()->setText(QStringLiteral("77"));
    // All six recorder and command pairs reuse the same open dialog without closing it in between.
    for (RecorderWindow* recorder :
         {static_cast<RecorderWindow*>(form3_), static_cast<RecorderWindow*>(form4_)}) {
        for (const Opener& o : openers) {
            command(recorder, o.command);
            EXPECT_TRUE(form6_->isVisible());
            // callerTag names the opener; later checks show "Unit3" for form3_ and "Unit4" for
            // form4_.
            EXPECT_EQ(form6_->callerTag(), recorder->callerTag());
            EXPECT_EQ(form6_->valueWord(), o.word);
            EXPECT_EQ(form6_->windowTitle(), QStringLiteral("请输入") + o.caption);
            EXPECT_EQ(find<QGroupBox>(form6_, QStringLiteral("Groupbox1"))->title(),
                      QStringLiteral("在这里输入") + o.caption);
            EXPECT_EQ(form6_->noticeText(), o.notice);
            // The label shows the notice on two lines.
            EXPECT_EQ(find<QLabel>(form6_, QStringLiteral("notice"))->text(),
                      QString(o.notice).replace(QLatin1Char('\r'), QLatin1Char('\n')));
            EXPECT_EQ(form6_->outerHeight(), 162);
            EXPECT_EQ(groupHeight(), 94);
            // The value field keeps its text from one opening to the next.
            EXPECT_EQ(information()->text(), QStringLiteral("77"));
        }
    }
}

// Confirming 25 for form3_ updates its table, the grid's default and actual row heights and panel
// 1, 3. The prompt then returns to rest, while valueWord keeps the last kind.
TEST_F(FormatDialogsTest, RowHeightChangesTheOpenerOnly) {
    command(form3_, "setrowheight");
    typeValue(QStringLiteral("25"));
    confirmValue();
    EXPECT_TRUE(platform_.takeBoxes().empty());

    EXPECT_EQ(form3_->table().rowHeight(), 25);
    EXPECT_EQ(grid(form3_)->verticalHeader()->defaultSectionSize(), 25);
    EXPECT_EQ(grid(form3_)->rowHeight(5), 25);
    EXPECT_EQ(form3_->panelText(1, 3), QStringLiteral("行高：25像素"));
    // Back at rest: hidden, short, empty, and bound to no recorder.
    EXPECT_FALSE(form6_->isVisible());
    EXPECT_EQ(form6_->outerHeight(), 149);
    EXPECT_EQ(groupHeight(), 81);
    EXPECT_TRUE(information()->text().isEmpty());
    EXPECT_TRUE(form6_->callerTag().isEmpty());
    EXPECT_EQ(form6_->valueWord(), QStringLiteral("行高"));

    // form4_ keeps the default row height of 20.
    EXPECT_EQ(form4_->table().rowHeight(), 20);
    EXPECT_EQ(grid(form4_)->rowHeight(5), 20);
    EXPECT_EQ(form4_->panelText(1, 3), QStringLiteral("行高：20像素"));
}

// The window's outer size is the table size plus 42 wide and 164 high. A height of 300 gives 464;
// the width stays the default 478, giving 520.
TEST_F(FormatDialogsTest, TableSizesLayTheWindowOutAroundTheGrid) {
    const QSize powerBefore = form3_->outerSize();
    command(form4_, "settableheight");
    typeValue(QStringLiteral("300"));
    confirmValue();
    EXPECT_TRUE(platform_.takeBoxes().empty());
    EXPECT_EQ(form4_->table().tableHeight(), 300);
    EXPECT_EQ(grid(form4_)->height(), 300);
    // As the default format lays it out: 164 pixels more than the table, so
    // the status bars stay below the grid.
    EXPECT_EQ(form4_->outerSize(), QSize(478 + 42, 300 + 164));
    EXPECT_EQ(form4_->panelText(1, 1), QStringLiteral("表格高度：300像素"));
    // The first status bar must start at or below the grid's lower edge.
    auto* stat1 = find<QWidget>(form4_, QStringLiteral("stat1"));
    EXPECT_GE(stat1->mapTo(form4_, QPoint(0, 0)).y(),
              grid(form4_)->mapTo(form4_, QPoint(0, grid(form4_)->height())).y());

    // A width of 600 makes the window 642 wide, keeping the 464 height from the step before.
    command(form4_, "settablewidth");
    typeValue(QStringLiteral("600"));
    confirmValue();
    EXPECT_EQ(form4_->table().tableWidth(), 600);
    EXPECT_EQ(grid(form4_)->width(), 600);
    EXPECT_EQ(form4_->outerSize(), QSize(600 + 42, 300 + 164));
    EXPECT_EQ(form4_->panelText(1, 2), QStringLiteral("表格宽度：600像素"));

    // form3_ keeps its whole default format and its outer size.
    EXPECT_EQ(form3_->outerSize(), powerBefore);
    EXPECT_EQ(form3_->table().format(), TableFormat{});
    EXPECT_EQ(form3_->panelText(1, 1), QStringLiteral("表格高度：214像素"));
}

// An empty value and "0" each give a warning naming the value word. The prompt stays open, keeping
// the typed text and the opener.
TEST_F(FormatDialogsTest, RefusedValuesLeaveEverythingAndTheDialogOpen) {
    command(form3_, "settablewidth");
    typeValue(QString());
    confirmValue();
    expectWarning(QStringLiteral("表格宽度不能为空！"));
    typeValue(QStringLiteral("0"));
    confirmValue();
    expectWarning(QStringLiteral("表格宽度不能为0！"));
    EXPECT_TRUE(form6_->isVisible());
    EXPECT_EQ(information()->text(), QStringLiteral("0"));
    EXPECT_EQ(form6_->callerTag(), QStringLiteral("Unit3"));

    // Past the largest size a widget can take: the table's limit, in Chinese.
    typeValue(QString::number(RecordTable::kMaxPixels + 1));
    confirmValue();
    expectWarning(QStringLiteral("表格宽度不能超过16777215像素！"));
    // After the refusal the width stays 478 and the window 520, as in the default layout.
    EXPECT_EQ(form3_->table().tableWidth(), 478);
    EXPECT_EQ(form3_->outerSize().width(), 520);

    // Pasted text the number reader refuses: the error box, nothing changed.
    information()->setText(QStringLiteral("12a"));
    confirmValue();
    const auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
    // Unlike the warnings, this error text is in English and comes from the number reader.
    EXPECT_EQ(boxes[0].text, QStringLiteral("'12a' is not a valid integer value."));
    EXPECT_TRUE(form6_->isVisible());
    EXPECT_EQ(form6_->outerHeight(), 162);

    // "00" passes both checks and sets the width to 0.
    typeValue(QStringLiteral("00"));
    confirmValue();
    EXPECT_TRUE(platform_.takeBoxes().empty());
    // "00" reads as zero but is not the literal "0", so it passes the zero check and the width
    // becomes 0.
    EXPECT_EQ(form3_->table().tableWidth(), 0);
    EXPECT_EQ(form3_->panelText(1, 2), QStringLiteral("表格宽度：0像素"));
    EXPECT_FALSE(form6_->isVisible());
}

// The field drops every non-digit key: "1a-2.3 4" leaves "1234". Return neither confirms nor hides
// the prompt. Focus starts on the field, and Tab moves it to "ok".
TEST_F(FormatDialogsTest, ValueFieldTakesDigitsOnly) {
    command(form3_, "setrowheight");
    typeValue(QStringLiteral("1a-2.3 4"));
    EXPECT_EQ(information()->text(), QStringLiteral("1234"));
    QTest::keyClick(information(), Qt::Key_Return);
    QTest::keyClick(information(), Qt::Key_Backspace);
    EXPECT_EQ(information()->text(), QStringLiteral("123"));
    EXPECT_TRUE(form6_->isVisible());
    Activate(form6_);
    EXPECT_EQ(form6_->focusWidget(), information());
    QTest::keyClick(form6_->focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(form6_->focusWidget(), find<QPushButton>(form6_, QStringLiteral("ok")));
}

// The second command retargets the still open prompt to form4_ with the table height word, and the
// row height request from form3_ is dropped.
TEST_F(FormatDialogsTest, TheLastOpenerIsTheOneChanged) {
    command(form3_, "setrowheight");
    command(form4_, "settableheight");
    EXPECT_EQ(form6_->callerTag(), QStringLiteral("Unit4"));
    EXPECT_EQ(form6_->windowTitle(), QStringLiteral("请输入表格高度"));
    typeValue(QStringLiteral("250"));
    confirmValue();
    EXPECT_EQ(form4_->table().tableHeight(), 250);
    EXPECT_EQ(form4_->table().rowHeight(), 20);
    EXPECT_EQ(form3_->table().format(), TableFormat{});
}

// Closing hides the prompt but keeps its opened height, unlike confirming, which returns it to
// 149. Three rounds show that reopening does not grow it further.
TEST_F(FormatDialogsTest, ClosingKeepsTheOpenedSize) {
    for (int i = 0; i < 3; ++i) {
        command(form3_, "setrowheight");
        EXPECT_EQ(form6_->outerHeight(), 162);
        form6_->close();
        Settle();
        EXPECT_FALSE(form6_->isVisible());
        EXPECT_EQ(form6_->outerHeight(), 162);
    }
    command(form3_, "setrowheight");
    EXPECT_EQ(form6_->outerHeight(), 162);
    EXPECT_EQ(groupHeight(), 94);
    // Closing keeps the recorder it was opened from, too.
    form6_->close();
    EXPECT_EQ(form6_->callerTag(), QStringLiteral("Unit3"));
}

// Field 1 keeps its earlier text and colour. Fields 2 to 4 get grey prompts naming the opener's
// columns, and a later opener rewrites them for its own kind.
TEST_F(FormatDialogsTest, ColumnWidthsOpenerSetsThePromptsOfItsKind) {
    col(1)->setText(QStringLiteral("44"));
    // Field 1 is given the normal text colour first, to show that the opener leaves it as it is.
    SetTextColour(col(1), kTextColour);
    command(form4_, "setcolwidth");
    EXPECT_TRUE(form7_->isVisible());
    EXPECT_EQ(form7_->windowTitle(), QStringLiteral("请输入各列的列宽"));
    EXPECT_EQ(form7_->callerTag(), QStringLiteral("Unit4"));
    EXPECT_EQ(col(1)->text(), QStringLiteral("44"));
    const QString root[] = {QStringLiteral("请输入被开方数列的列宽"),
                            QStringLiteral("请输入根指数列的列宽"),
                            QStringLiteral("请输入开方根列的列宽")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(col(i + 2)->text(), root[i]);
        EXPECT_EQ(TextColour(col(i + 2)), kPromptColour);
    }
    command(form3_, "setcolwidth");
    EXPECT_EQ(form7_->callerTag(), QStringLiteral("Unit3"));
    const QString power[] = {QStringLiteral("请输入底数列的列宽"),
                             QStringLiteral("请输入指数列的列宽"),
                             QStringLiteral("请输入幂列的列宽")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(col(i + 2)->text(), power[i]);
    EXPECT_EQ(find<QLabel>(form7_, QStringLiteral("Label1"))->text(),
              QStringLiteral("列宽的单位为像素，列宽不能为0，且总和不可超过表格\n宽度。"));
}

// Accepted widths reach the table, the header sections and the row 2 panels. The dialog then hides
// and empties its fields but keeps its caller tag.
TEST_F(FormatDialogsTest, ValidWidthsChangeTheOpenerOnly) {
    command(form4_, "setcolwidth");
    setWidths({QStringLiteral("40"), QStringLiteral("100"), QStringLiteral("100"),
               QStringLiteral("200")});
    confirmWidths();
    EXPECT_TRUE(platform_.takeBoxes().empty());
    EXPECT_EQ(form4_->table().colWidths(), (std::array<Whole, 4>{40, 100, 100, 200}));
    QHeaderView* columns = grid(form4_)->horizontalHeader();
    EXPECT_EQ(columns->sectionSize(0), 40);
    EXPECT_EQ(columns->sectionSize(3), 200);
    EXPECT_EQ(form4_->panelText(2, 1), QStringLiteral("编号列：40像素"));
    EXPECT_EQ(form4_->panelText(2, 2), QStringLiteral("被开方数列：100像素"));
    EXPECT_EQ(form4_->panelText(2, 3), QStringLiteral("根指数列：100像素"));
    EXPECT_EQ(form4_->panelText(2, 4), QStringLiteral("开方根列：200像素"));
    EXPECT_FALSE(form7_->isVisible());
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(col(i)->text().isEmpty()) << i;
    EXPECT_EQ(form7_->callerTag(), QStringLiteral("Unit4"));
    // form3_ keeps kDefaultColumnWidths, whose last column is 180.
    EXPECT_EQ(form3_->table().colWidths(), kDefaultColumnWidths);
    EXPECT_EQ(form3_->panelText(2, 4), QStringLiteral("幂列：180像素"));

    // A sum equal to the table width is accepted, "00" hides the number column.
    command(form3_, "setcolwidth");
    // 0 + 100 + 100 + 278 = 478, the default table width, so the sum check passes.
    setWidths({QStringLiteral("00"), QStringLiteral("100"), QStringLiteral("100"),
               QStringLiteral("278")});
    confirmWidths();
    EXPECT_TRUE(platform_.takeBoxes().empty());
    EXPECT_EQ(form3_->table().colWidths(), (std::array<Whole, 4>{0, 100, 100, 278}));
    EXPECT_EQ(form3_->panelText(2, 1), QStringLiteral("编号列：0像素"));
    EXPECT_EQ(form3_->panelText(2, 4), QStringLiteral("幂列：278像素"));
}

// A field still holding its prompt counts as empty, and a refusal leaves the table untouched.
TEST_F(FormatDialogsTest, RefusedWidthsLeaveEverythingAndTheDialogOpen) {
    command(form3_, "setcolwidth");
    // The number column's field still shows its prompt after the opener.
    setWidths({QStringLiteral("请输入编号列的列宽"), QStringLiteral("1"), QStringLiteral("1"),
               QStringLiteral("1")});
    confirmWidths();
    expectWarning(QStringLiteral("列宽不能为空或0！"));
    // "默认" fills in the defaults, keeping the grey of the prompts.
    Click(find<QPushButton>(form7_, QStringLiteral("infodefault")));
    EXPECT_EQ(col(1)->text(), QStringLiteral("30"));
    EXPECT_EQ(col(4)->text(), QStringLiteral("180"));
    EXPECT_EQ(TextColour(col(4)), kPromptColour);
    col(4)->setText(QStringLiteral("229"));  // sum 499
    confirmWidths();
    expectWarning(QStringLiteral("4列的列宽总和不可超过表格宽度！"));
    EXPECT_TRUE(form7_->isVisible());
    EXPECT_EQ(col(4)->text(), QStringLiteral("229"));
    EXPECT_EQ(form3_->table().colWidths(), kDefaultColumnWidths);

    // A zero in any one field gives the same warning as an empty one.
    col(2)->setText(QStringLiteral("0"));
    confirmWidths();
    expectWarning(QStringLiteral("列宽不能为空或0！"));

    // "重置" empties the fields and keeps their colours.
    Click(find<QPushButton>(form7_, QStringLiteral("inforeset")));
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(col(i)->text().isEmpty()) << i;
    EXPECT_EQ(TextColour(col(3)), kPromptColour);
    confirmWidths();
    expectWarning(QStringLiteral("列宽不能为空或0！"));
    EXPECT_EQ(form3_->table().colWidths(), kDefaultColumnWidths);
}

// The first activation focuses field 1, which has no prompt and the normal colour, and the filter
// keeps only digits. Entering a prompted field clears it; leaving it empty restores the grey
// prompt.
TEST_F(FormatDialogsTest, WidthFieldsPromptsAndFilter) {
    command(form3_, "setcolwidth");
    Activate(form7_);
    // The first activation enters the first field.
    EXPECT_EQ(form7_->focusWidget(), col(1));
    EXPECT_TRUE(col(1)->text().isEmpty());
    EXPECT_EQ(TextColour(col(1)), kTextColour);
    QTest::keyClicks(col(1), QStringLiteral("3x0-."));
    EXPECT_EQ(col(1)->text(), QStringLiteral("30"));
    // Tab into the next field clears its prompt; leaving it empty restores it.
    QTest::keyClick(col(1), Qt::Key_Tab);
    EXPECT_EQ(form7_->focusWidget(), col(2));
    EXPECT_TRUE(col(2)->text().isEmpty());
    QTest::keyClick(col(2), Qt::Key_Tab);
    EXPECT_EQ(col(2)->text(), QStringLiteral("请输入底数列的列宽"));
    EXPECT_EQ(TextColour(col(2)), kPromptColour);
    // After field 2, Tab passes field 3 and goes through field 4 and the three buttons in this
    // order.
    for (const char* next : {"col4", "infook", "inforeset", "infodefault"}) {
        QTest::keyClick(form7_->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(form7_->focusWidget()->objectName(), QString::fromLatin1(next));
    }
}

}  // namespace
}  // namespace radexo::ui::test

// Hands the tests of this file to the shared UI test runner.
int main(int argc, char** argv) {
    return radexo::ui::test::RunUiTests(argc, argv);
}

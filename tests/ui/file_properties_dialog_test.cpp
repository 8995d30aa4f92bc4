// The file properties dialog opened from both recorders: the texts it is
// loaded with, "确定" updating the title label and the introduction panel
// of the opener only, a two-line introduction typed with Enter, "重置",
// "取消", and retargeting by the last opener.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "support/ui_test.h"
#include "ui/file_properties_dialog.h"
#include "ui/recorder_window.h"
#include "ui/window_set.h"

namespace radexo::ui::test {
namespace {

// Fixture holding both recorder windows and the properties dialog; the helpers look the dialog's
// child widgets up by their object names.
class FilePropertiesDialogTest : public UiTest {
protected:
    // form4_ is activated before form3_, so both recorders have been shown and form3_ is the
    // active window when a test starts. If the dialog's window is not a TForm12, the test stops
    // here.
    void SetUp() override {
        UiTest::SetUp();
        form3_ = windows().form3();
        form4_ = windows().form4();
        form12_ = dynamic_cast<TForm12*>(windows().window(FormId::Form12));
        ASSERT_NE(form12_, nullptr);
        Activate(form4_);
        Activate(form3_);
    }

    // Opens the dialog as the user does, with F8 on the recorder. That recorder becomes the window
    // that "确定" writes to, and the dialog must be visible afterwards.
    void open(RecorderWindow* recorder) {
        Activate(recorder);
        Press(recorder, Qt::Key_F8);
        ASSERT_TRUE(form12_->isVisible());
    }
    QLineEdit* titlex() { return find(form12_, QStringLiteral("titlex")); }
    QPlainTextEdit* intro() { return find<QPlainTextEdit>(form12_, QStringLiteral("intro")); }
    // The buttons are found by their object names "ok", "cancel" and "reset".
    void press(const char* button) {
        Click(find<QPushButton>(form12_, QString::fromLatin1(button)));
    }
    QString titleLabel(RecorderWindow* recorder) {
        return find<QLabel>(recorder, QStringLiteral("title"))->text();
    }
    // The introduction is read from the recorder's status panel 3, 0; panel 3, 1 holds the credit
    // text checked at the end of the first test.
    QString introPanel(RecorderWindow* recorder) { return recorder->panelText(3, 0); }

    TForm3* form3_ = nullptr;
    TForm4* form4_ = nullptr;
    TForm12* form12_ = nullptr;
};

// Opening from form4_ loads the recorder name plus one trailing space as the introduction, while
// form3_ loads its credit text. Confirming writes to form3_ only and then empties both fields.
TEST_F(FilePropertiesDialogTest, StartTextsAndTheCreditBecomingAnIntroduction) {
    open(form4_);
    EXPECT_EQ(form12_->windowTitle(), QStringLiteral("文件属性 - xx记录器 - Radexo"));
    EXPECT_EQ(form12_->kindWord(), QStringLiteral("开方"));
    EXPECT_EQ(titlex()->text(), QStringLiteral("开方记录器"));
    EXPECT_EQ(intro()->toPlainText(), QStringLiteral("开方记录器 "));

    open(form3_);
    EXPECT_EQ(form12_->kindWord(), QStringLiteral("乘方"));
    EXPECT_EQ(titlex()->text(), QStringLiteral("乘方记录器"));
    EXPECT_EQ(intro()->toPlainText(), QStringLiteral("Made By Vornak   "));
    press("ok");
    EXPECT_FALSE(form12_->isVisible());
    // The panel puts "简介：" in front of the introduction and keeps its trailing spaces.
    EXPECT_EQ(introPanel(form3_), QStringLiteral("简介：Made By Vornak   "));
    EXPECT_EQ(titleLabel(form3_), QStringLiteral("乘方记录器"));
    EXPECT_TRUE(titlex()->text().isEmpty());
    EXPECT_TRUE(intro()->toPlainText().isEmpty());
    // The root recorder keeps its texts and its credit panel.
    EXPECT_EQ(introPanel(form4_), QStringLiteral("简介：开方记录器 "));
    EXPECT_EQ(form4_->panelText(3, 1), QStringLiteral(" Made By Vornak "));
}

// With both fields emptied, "确定" falls back to the recorder name for each, without the trailing
// space. The table's stored introduction line carries the same prefix as the panel.
TEST_F(FilePropertiesDialogTest, EmptiedFieldsTakeTheRecorderName) {
    open(form4_);
    titlex()->clear();
    intro()->clear();
    press("ok");
    EXPECT_EQ(titleLabel(form4_), QStringLiteral("开方记录器"));
    EXPECT_EQ(introPanel(form4_), QStringLiteral("简介：开方记录器"));
    EXPECT_EQ(form4_->table().introLine(), "简介：开方记录器");
}

TEST_F(FilePropertiesDialogTest, TypedTextsAreKeptExactlyOverTwoLines) {
    open(form3_);
    Activate(form12_);
    // Test key clicks type ASCII only; the rest is put in as an input method
    // would.
    titlex()->setFocus(Qt::TabFocusReason);
    titlex()->selectAll();
    // The spaces around the title are typed as keys, and the checks below show they are stored
    // unchanged.
    QTest::keyClick(titlex(), Qt::Key_Space);
    titlex()->insert(QStringLiteral("我的表"));
    QTest::keyClick(titlex(), Qt::Key_Space);
    intro()->setFocus(Qt::TabFocusReason);
    intro()->selectAll();
    QTest::keyClick(intro(), Qt::Key_Backspace);
    intro()->insertPlainText(QStringLiteral("第一行"));
    QTest::keyClicks(intro(), QStringLiteral(" "));
    // Return starts a second block in the plain text edit. The table stores the break as "\r\n",
    // while the editor reads it back as "\n".
    QTest::keyClick(intro(), Qt::Key_Return);
    QTest::keyClicks(intro(), QStringLiteral("second"));
    // The no-break space is inserted so the stored text shows it is kept as it is.
    intro()->insertPlainText(QStringLiteral("\u00a0line"));
    press("ok");

    EXPECT_EQ(form3_->table().title(), " 我的表 ");
    EXPECT_EQ(form3_->table().introLine(), "简介：第一行 \r\nsecond\u00a0line");
    EXPECT_EQ(titleLabel(form3_), QStringLiteral(" 我的表 "));
    // The panel holds the whole text and draws it on one line.
    EXPECT_EQ(introPanel(form3_), QStringLiteral("简介：第一行 \r\nsecond\u00a0line"));

    // Reopening shows the same two lines.
    open(form3_);
    // introText gives the text with "\n", the form the editor holds, not the "\r\n" stored in the
    // table.
    EXPECT_EQ(form12_->introText(), QStringLiteral("第一行 \nsecond\u00a0line"));
    EXPECT_EQ(intro()->document()->blockCount(), 2);
    EXPECT_EQ(titlex()->text(), QStringLiteral(" 我的表 "));
    // Confirming again without changes writes the same texts.
    press("ok");
    EXPECT_EQ(form3_->table().introLine(), "简介：第一行 \r\nsecond\u00a0line");
}

// setIntroText stands in for typing. A text already beginning with the prefix gets the prefix
// added once more on the panel, and reopening shows the text as it was entered.
TEST_F(FilePropertiesDialogTest, AnIntroductionStartingWithThePrefixKeepsIt) {
    open(form4_);
    form12_->setIntroText(QStringLiteral("简介：内容"));
    press("ok");
    EXPECT_EQ(introPanel(form4_), QStringLiteral("简介：简介：内容"));
    open(form4_);
    EXPECT_EQ(intro()->toPlainText(), QStringLiteral("简介：内容"));
    press("cancel");
}

// "重置" reloads the opener's texts and leaves the dialog open. "取消" hides it and empties the fields
// without touching the recorder's title.
TEST_F(FilePropertiesDialogTest, ResetAndCancel) {
    open(form4_);
    titlex()->setText(QStringLiteral("改"));
    form12_->setIntroText(QStringLiteral("改过"));
    press("reset");
    EXPECT_TRUE(form12_->isVisible());
    EXPECT_EQ(titlex()->text(), QStringLiteral("开方记录器"));
    EXPECT_EQ(intro()->toPlainText(), QStringLiteral("开方记录器 "));

    titlex()->setText(QStringLiteral("改"));
    press("cancel");
    EXPECT_FALSE(form12_->isVisible());
    EXPECT_TRUE(titlex()->text().isEmpty());
    EXPECT_EQ(form4_->table().title(), "开方记录器");
    EXPECT_EQ(titleLabel(form4_), QStringLiteral("开方记录器"));

    // Closed with the close box, the fields keep their texts until the next
    // opening loads them afresh.
    open(form4_);
    titlex()->setText(QStringLiteral("半途"));
    // Unlike "取消", closing through the window's close path leaves the edited text in the field.
    form12_->close();
    EXPECT_EQ(titlex()->text(), QStringLiteral("半途"));
    open(form4_);
    EXPECT_EQ(titlex()->text(), QStringLiteral("开方记录器"));
    press("cancel");
}

// Opening from form4_ while the dialog is still open for form3_ reloads the fields with form4_'s
// texts and drops the edit made for form3_. Only form4_ then receives the confirmed title.
TEST_F(FilePropertiesDialogTest, TheLastOpenerIsTheOneWritten) {
    open(form3_);
    titlex()->setText(QStringLiteral("丢弃"));
    open(form4_);
    EXPECT_EQ(form12_->kindWord(), QStringLiteral("开方"));
    EXPECT_EQ(titlex()->text(), QStringLiteral("开方记录器"));
    titlex()->setText(QStringLiteral("根"));
    press("ok");
    EXPECT_EQ(titleLabel(form4_), QStringLiteral("根"));
    EXPECT_EQ(titleLabel(form3_), QStringLiteral("乘方记录器"));
    // form3_ was never confirmed, so its panel still shows its loaded credit text without the
    // "简介：" prefix.
    EXPECT_EQ(introPanel(form3_), QStringLiteral("Made By Vornak   "));
}

// Tab runs from the title field through the three buttons to the introduction, and then back to
// the title field.
TEST_F(FilePropertiesDialogTest, TabOrder) {
    open(form3_);
    Activate(form12_);
    titlex()->setFocus(Qt::TabFocusReason);
    for (const char* next : {"ok", "cancel", "reset", "intro", "titlex"}) {
        QTest::keyClick(form12_->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(form12_->focusWidget()->objectName(), QString::fromLatin1(next));
    }
    press("cancel");
}

}  // namespace
}  // namespace radexo::ui::test

// Hands the tests of this file to the shared UI test runner.
int main(int argc, char** argv) {
    return radexo::ui::test::RunUiTests(argc, argv);
}

// Prompted fields and key filters in the real windows: focus entry and exit,
// the first activation, window switches that do not count, the root index
// handlers shared in the approximation window, and typed versus pasted text.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/ui_test.h"
#include "ui/approximation_window.h"
#include "ui/calculator_window.h"
#include "ui/prompted_field.h"
#include "ui/window_set.h"

namespace radexo::ui::test {
namespace {

const QString kRadicand = QStringLiteral("请输入被开方数");
const QString kIndex = QStringLiteral("请输入根指数");

struct DecimalCase {
    char16_t typed;
    const char16_t* text;
    bool passes;
};

TEST(KeyFilters, DecimalKeyFilterByCharacterAndText) {
    const DecimalCase cases[] = {
        {u'7', u"", true},    {u'0', u"12", true},  {u'.', u"12", true}, {u'.', u"1.5", false},
        {u'.', u".", false},  {u'-', u"", true},    {u'-', u"5", true},  // typed after digits: 5-
        {u'-', u"-2", false}, {u'-', u"3-", false}, {13, u"1.5", true},  {8, u"", true},
        {u'a', u"", false},   {u' ', u"1", false},  {u',', u"1", false}, {u'e', u"1", false},
        {u'+', u"", false},   {0x16, u"", false},   // Ctrl+V types a control character
        {9, u"", false},      {u'５', u"", false},  // a full-width digit
    };
    for (const DecimalCase& c : cases)
        EXPECT_EQ(DecimalKeyFilter(QChar(c.typed), QString::fromUtf16(c.text)), c.passes)
            << "typed " << int(c.typed) << " into \"" << QString::fromUtf16(c.text).toStdString()
            << "\"";
}

TEST(KeyFilters, DigitAndNoKeyFilters) {
    for (char16_t c = u'0'; c <= u'9'; ++c)
        EXPECT_TRUE(DigitKeyFilter(QChar(c)));
    EXPECT_TRUE(DigitKeyFilter(QChar(char16_t(8))));
    for (char16_t c : {u'-', u'.', char16_t(13), u'a', u' ', u',', char16_t(0x16)}) {
        EXPECT_FALSE(DigitKeyFilter(QChar(c))) << int(c);
        EXPECT_FALSE(NoKeyFilter(QChar(c))) << int(c);
    }
    EXPECT_FALSE(NoKeyFilter(QChar(u'5')));
    EXPECT_FALSE(NoKeyFilter(QChar(char16_t(8))));
}

class PromptedFieldTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form1_ = windows().form1();
        Activate(form1_);
        a_ = find(form1_, QStringLiteral("Aextracted"));
    }

    TForm1* form1_ = nullptr;
    QLineEdit* a_ = nullptr;
};

TEST_F(PromptedFieldTest, FirstActivationEntersTheFirstFieldAndLeavingRestoresThePrompt) {
    ASSERT_TRUE(a_->hasFocus());
    EXPECT_EQ(a_->text(), QString());
    EXPECT_EQ(TextColour(a_), kTextColour);

    // Every other field still shows its prompt in grey.
    QLineEdit* ctime = find(form1_, QStringLiteral("Ctime"));
    EXPECT_EQ(ctime->text(), kIndex);
    EXPECT_EQ(TextColour(ctime), kPromptColour);

    Press(form1_, Qt::Key_Tab);  // to Acal
    EXPECT_TRUE(find<QPushButton>(form1_, QStringLiteral("Acal"))->hasFocus());
    EXPECT_EQ(a_->text(), kRadicand);
    EXPECT_EQ(TextColour(a_), kPromptColour);

    // Clicking back empties it; leaving it with text keeps text and colour.
    Click(a_);
    EXPECT_EQ(a_->text(), QString());
    EXPECT_EQ(TextColour(a_), kTextColour);
    QTest::keyClicks(a_, QStringLiteral("12"));
    Click(ctime);
    EXPECT_EQ(a_->text(), QStringLiteral("12"));
    EXPECT_EQ(TextColour(a_), kTextColour);
    EXPECT_EQ(ctime->text(), QString());

    // A text of spaces is not empty; it stays as it is.
    Click(a_);
    a_->setText(QStringLiteral("  "));
    Click(ctime);
    EXPECT_EQ(a_->text(), QStringLiteral("  "));
}

TEST_F(PromptedFieldTest, SwitchingWindowsNeitherEntersNorLeaves) {
    // Focused and empty: leaving for another window must not restore the prompt.
    ASSERT_TRUE(a_->hasFocus());
    Activate(windows().form2());
    EXPECT_EQ(a_->text(), QString());
    Activate(form1_);
    EXPECT_TRUE(a_->hasFocus());
    EXPECT_EQ(a_->text(), QString());

    // Focused and showing its prompt (set by code): coming back is no entry.
    a_->setText(kRadicand);
    Activate(windows().form2());
    Activate(form1_);
    EXPECT_EQ(a_->text(), kRadicand);

    // The other window's first activation entered its own first field.
    QLineEdit* x = find(windows().form2(), QStringLiteral("xextracted"));
    EXPECT_EQ(x->text(), QString());
}

TEST_F(PromptedFieldTest, SettingTextKeepsTheColour) {
    Click(find(form1_, QStringLiteral("Ctime")));  // Aextracted back to its grey prompt
    a_->setText(QStringLiteral("9"));
    EXPECT_EQ(TextColour(a_), kPromptColour);
}

TEST_F(PromptedFieldTest, TypedKeysAreFilteredByTheFieldsText) {
    QTest::keyClicks(a_, QStringLiteral("1a ,.5.x"));
    EXPECT_EQ(a_->text(), QStringLiteral("1.5"));
    QTest::keyClick(a_, Qt::Key_Backspace);
    EXPECT_EQ(a_->text(), QStringLiteral("1."));
    QTest::keyClicks(a_, QStringLiteral("-"));
    EXPECT_EQ(a_->text(), QStringLiteral("1.-"));  // the position does not matter

    // A second "-" is refused even when the selection it would replace holds it.
    a_->setText(QStringLiteral("-2"));
    a_->selectAll();
    QTest::keyClick(a_, Qt::Key_Minus);
    EXPECT_EQ(a_->text(), QStringLiteral("-2"));

    // Keys that type nothing are untouched: cursor keys and Delete still edit.
    a_->setText(QStringLiteral("123"));
    a_->setCursorPosition(3);
    QTest::keyClick(a_, Qt::Key_Left);
    QTest::keyClick(a_, Qt::Key_Delete);
    EXPECT_EQ(a_->text(), QStringLiteral("12"));

    // Enter passes the filter (and the line edit ignores it).
    QTest::keyClick(a_, Qt::Key_Return);
    EXPECT_EQ(a_->text(), QStringLiteral("12"));
}

TEST_F(PromptedFieldTest, PasteIsNotFilteredButCtrlVIs) {
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    QTest::keyClick(a_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(a_->text(), QString());  // Ctrl+V types 0x16, which the filter refuses

    QTest::keyClick(a_, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(a_->text(), QStringLiteral("abc"));

    a_->clear();
    a_->paste();  // the context menu's paste
    EXPECT_EQ(a_->text(), QStringLiteral("abc"));

    // The unreadable text reaches the conversion and its error box.
    Click(find<QPushButton>(form1_, QStringLiteral("Acal")));
    const auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Radexo"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("'abc' is not a valid floating point value."));
}

// Text an input method commits, as ibus and fcitx deliver it.
void Commit(QWidget* field, const QString& text, const QString& preedit = QString()) {
    QInputMethodEvent event(preedit, {});
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

// A key press whose text is one character no key code names.
void TypeCharacter(QWidget* field, QChar ch) {
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

TEST_F(PromptedFieldTest, InputMethodTextMeetsTheFilterCharacterByCharacter) {
    struct Case {
        const char16_t* committed;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"abc", u""},         {u"１２３", u"123"}, {u"－５", u"-5"},
        {u"1,234", u"1234"},   {u"3。14", u"3.14"}, {u"-5-3..2", u"-53.2"},
        {u"２．５．", u"2.5"}, {u"ａ１", u"1"},
    };
    for (const Case& c : cases) {
        a_->clear();
        Commit(a_, QString::fromUtf16(c.committed));
        EXPECT_EQ(a_->text(), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.committed).toStdString();
    }
    // A commit that ends a composition clears its preedit text too.
    a_->clear();
    Commit(a_, QString(), QStringLiteral("yi"));
    Commit(a_, QStringLiteral("１"));
    EXPECT_EQ(a_->text(), QStringLiteral("1"));
    EXPECT_EQ(a_->displayText(), QStringLiteral("1"));
    // Nothing unreadable arrived, so nothing reaches an error box.
    Click(find<QPushButton>(form1_, QStringLiteral("Acal")));
    EXPECT_TRUE(platform_.takeBoxes().empty());
}

TEST_F(PromptedFieldTest, FullWidthKeysTypeTheirAsciiForms) {
    // Chinese punctuation mode types 。 for the full stop: 3。14 is 3.14, not 314.
    for (QChar ch : QStringLiteral("3。14"))
        TypeCharacter(a_, ch);
    EXPECT_EQ(a_->text(), QStringLiteral("3.14"));
    a_->clear();
    for (QChar ch : QStringLiteral("－１２．５－．"))
        TypeCharacter(a_, ch);
    EXPECT_EQ(a_->text(), QStringLiteral("-12.5"));
    // Other full-width characters stay refused.
    for (QChar ch : QStringLiteral("＋ａ，"))
        TypeCharacter(a_, ch);
    EXPECT_EQ(a_->text(), QStringLiteral("-12.5"));
}

TEST_F(PromptedFieldTest, KeyEventsOfSeveralCharactersMeetTheFilterOneByOne) {
    // A compose sequence or an input method may deliver its text as one key
    // event with several characters.
    struct Case {
        const char16_t* keyText;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"1a", u"1"},     {u"12", u"12"},    {u"-.-5", u"-.5"},
        {u"５ａ６", u"56"}, {u"a1", u"1"},     {u"3。1,4", u"3.14"},
    };
    for (const Case& c : cases) {
        a_->clear();
        QTest::sendKeyEvent(QTest::Click, a_, Qt::Key_unknown, QString::fromUtf16(c.keyText),
                            Qt::NoModifier);
        EXPECT_EQ(a_->text(), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.keyText).toStdString();
    }
    // Nothing unreadable reached the field.
    Click(find<QPushButton>(form1_, QStringLiteral("Acal")));
    EXPECT_TRUE(platform_.takeBoxes().empty());
}

TEST_F(PromptedFieldTest, PastedFullWidthFormsArriveAsAscii) {
    QApplication::clipboard()->setText(QStringLiteral("－１２。５"));
    a_->paste();
    EXPECT_EQ(a_->text(), QStringLiteral("-12.5"));
    // Everything else in a paste still goes in unfiltered.
    a_->clear();
    QApplication::clipboard()->setText(QStringLiteral("１ａ"));
    a_->paste();
    EXPECT_EQ(a_->text(), QStringLiteral("1ａ"));
}

TEST_F(PromptedFieldTest, PastedLinesKeepOnlyTheFirstLine) {
    // A number copied from a spreadsheet cell or a text file ends in a line
    // break; a one-line box takes the first line of what is pasted.
    struct Case {
        const char16_t* before;  // the field's text, the caret at '|'
        const char16_t* pasted;
        const char16_t* after;
    };
    const Case cases[] = {
        {u"|", u"25\r\n", u"25"},   {u"|", u"25\n", u"25"},    {u"|", u"1\n2\n", u"1"},
        {u"|", u"\n7", u""},         {u"1|9", u"2\r3", u"129"}, {u"|", u"１６\r\n", u"16"},
        {u"|", u" +5 \n", u" +5 "},
    };
    for (const Case& c : cases) {
        const QString before = QString::fromUtf16(c.before);
        a_->setText(QString(before).remove(QLatin1Char('|')));
        a_->setCursorPosition(int(before.indexOf(QLatin1Char('|'))));
        QApplication::clipboard()->setText(QString::fromUtf16(c.pasted));
        QTest::keyClick(a_, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(a_->text(), QString::fromUtf16(c.after))
            << QString::fromUtf16(c.pasted).toStdString();
    }

    // The number pasted with its line end is read as the number.
    a_->clear();
    QApplication::clipboard()->setText(QStringLiteral("16\r\n"));
    a_->paste();  // the context menu's paste
    Click(find<QPushButton>(form1_, QStringLiteral("Acal")));
    EXPECT_TRUE(platform_.takeBoxes().empty());
    EXPECT_EQ(find(form1_, QStringLiteral("Asqrt"))->text(), QStringLiteral("4"));

    // The same in a dialog's digit field.
    QWidget* dialog = windows().window(FormId::Form8);
    Activate(dialog);
    QLineEdit* count = find(dialog, QStringLiteral("addcount"));
    QApplication::clipboard()->setText(QStringLiteral("12\n"));
    QTest::keyClick(count, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(count->text(), QStringLiteral("12"));
}

TEST_F(PromptedFieldTest, DigitFieldsTakeOnlyFullWidthDigits) {
    QWidget* dialog = windows().window(FormId::Form8);
    Activate(dialog);
    QLineEdit* count = find(dialog, QStringLiteral("addcount"));
    Commit(count, QStringLiteral("１２－。３"));
    EXPECT_EQ(count->text(), QStringLiteral("123"));
    count->clear();
    QApplication::clipboard()->setText(QStringLiteral("４。５"));
    count->paste();
    // A digit field never keeps "." from a key, so 。 is not taken as one.
    EXPECT_EQ(count->text(), QStringLiteral("4。5"));
}

class SharedIndexHandlersTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form2_ = windows().form2();
        Activate(form2_);
        x_ = find(form2_, QStringLiteral("xextracted"));
        xtime_ = find(form2_, QStringLiteral("xtime"));
        wucha_ = find(form2_, QStringLiteral("wucha"));
        xnumber_ = find(form2_, QStringLiteral("xnumber"));
    }

    TForm2* form2_ = nullptr;
    QLineEdit* x_ = nullptr;
    QLineEdit* xtime_ = nullptr;
    QLineEdit* wucha_ = nullptr;
    QLineEdit* xnumber_ = nullptr;
};

TEST_F(SharedIndexHandlersTest, BoundAndLabelFieldsActOnTheIndexPrompt) {
    ASSERT_TRUE(x_->hasFocus());
    EXPECT_EQ(x_->text(), QString());
    EXPECT_EQ(xtime_->text(), kIndex);
    EXPECT_EQ(TextColour(xtime_), kPromptColour);
    EXPECT_EQ(wucha_->text(), QStringLiteral("误差小于"));
    EXPECT_EQ(TextColour(wucha_), kTextColour);
    EXPECT_EQ(xnumber_->text(), QStringLiteral("0.1"));
    EXPECT_EQ(TextColour(xnumber_), kTextColour);

    Click(xnumber_);
    EXPECT_EQ(xtime_->text(), QString());
    EXPECT_EQ(TextColour(xtime_), kTextColour);
    EXPECT_EQ(xnumber_->text(), QStringLiteral("0.1"));  // no prompt of its own

    Click(x_);
    EXPECT_EQ(xtime_->text(), kIndex);
    EXPECT_EQ(TextColour(xtime_), kPromptColour);

    Click(wucha_);
    EXPECT_EQ(xtime_->text(), QString());
    EXPECT_EQ(wucha_->text(), QStringLiteral("误差小于"));
    Click(x_);
    EXPECT_EQ(xtime_->text(), kIndex);

    // xnumber keeps whatever the user leaves in it, even nothing.
    Click(xnumber_);
    xnumber_->clear();
    Click(x_);
    EXPECT_EQ(xnumber_->text(), QString());
    EXPECT_EQ(xtime_->text(), kIndex);
}

TEST_F(SharedIndexHandlersTest, KeyFilterUsesTheFocusedFieldsText) {
    Click(xtime_);
    QTest::keyClicks(xtime_, QStringLiteral("1.5"));
    Click(xnumber_);
    xnumber_->end(false);
    // xnumber already holds a "."; xtime's text does not matter.
    QTest::keyClicks(xnumber_, QStringLiteral(".5a"));
    EXPECT_EQ(xnumber_->text(), QStringLiteral("0.15"));
    xnumber_->clear();
    QTest::keyClicks(xnumber_, QStringLiteral("-.2."));
    EXPECT_EQ(xnumber_->text(), QStringLiteral("-.2"));
    EXPECT_EQ(xtime_->text(), QStringLiteral("1.5"));
}

}  // namespace
}  // namespace radexo::ui::test

int main(int argc, char** argv) {
    return radexo::ui::test::RunUiTests(argc, argv);
}

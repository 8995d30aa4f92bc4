// The main window: its controls at their places, tab order, the six
// calculators from typed input to result or warning, warning and error boxes
// that empty the result field, the menu commands and the about box, and the window set.
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <new>
#include <stdexcept>

#include "core/number_text.h"
#include "core/record_table.h"
#include "core/text_file.h"
#include "support/ui_test.h"
#include "ui/approximation_window.h"
#include "ui/calculator_window.h"
#include "ui/platform.h"
#include "ui/prompted_field.h"
#include "ui/window_style.h"

namespace radexo::ui::test {
namespace {

// Fixture for the main window: each test starts from the main window of the window set, made
// active so that clicks and keys reach its controls.
class CalculatorWindowTest : public UiTest {
protected:
    // Runs the base setup before reading the window set, then keeps the main window for the
    // helpers below and activates it.
    void SetUp() override {
        UiTest::SetUp();
        form1_ = windows().form1();
        Activate(form1_);
    }

    // Clicks into a field (clearing its prompt) and types into it.
    void type(const QString& field, const QString& keys) {
        QLineEdit* edit = find(form1_, field);
        Click(edit);
        // Moving the cursor to the end without selecting means the typed keys are appended to what
        // the field holds instead of replacing a selection.
        edit->end(false);
        QTest::keyClicks(edit, keys);
    }

    // Each helper looks the control up by object name on every call, so a renamed control fails at
    // the lookup and not later.
    void press(const QString& button) { Click(find<QPushButton>(form1_, button)); }
    QString text(const QString& field) { return find(form1_, field)->text(); }
    QFont madeby_font() { return find<QLabel>(form1_, QStringLiteral("madeby"))->font(); }

    // Null until SetUp runs, and every helper dereferences it, so the helpers may only be used
    // from a test body.
    TForm1* form1_ = nullptr;
};

// One row of the calculator table: a button, one or two input fields with their typed text, the
// result field, and either the expected result text or the expected warning text.
struct CalcCase {
    const char* button;
    const char* first;  // field and typed text; empty text leaves the prompt
    const char* firstText;
    // Both are null for calculators of one input; the loop then neither clears nor types into a
    // second field.
    const char* second;
    const char* secondText;
    const char* result;  // result field
    const char* expected;
    const char* warning;  // set when a warning box is expected instead
};

// All cases run in turn on one window, so a result left by an earlier case is still in its field
// when a later case expects a warning to empty it.
TEST_F(CalculatorWindowTest, EveryCalculatorFromTypedInputToResultOrWarning) {
    const CalcCase cases[] = {
        {"Acal", "Aextracted", "2", nullptr, nullptr, "Asqrt", "1.4142135623731", nullptr},
        {"Acal", "Aextracted", "-1", nullptr, nullptr, "Asqrt", nullptr, "底数不能小于0！"},
        {"Bcal", "Bextracted", "-8", nullptr, nullptr, "Bcoert", "-2", nullptr},
        {"Bcal", "Bextracted", "", nullptr, nullptr, "Bcoert", nullptr, "被开方数不能为空！"},
        {"Ccal", "Cextracted", "-32", "Ctime", "5", "Crt", "-2", nullptr},
        {"Ccal", "Cextracted", "-16", "Ctime", "4", "Crt", nullptr,
         "当根指数为偶数时，被开方数不能小于0！"},
        {"Ccal", "Cextracted", "8", "Ctime", "", "Crt", nullptr, "根指数不能为空！"},
        {"Ccal", "Cextracted", "8", "Ctime", "0", "Crt", nullptr, "根指数不能为0！"},
        {"Dcal", "Dbase", "-3", nullptr, nullptr, "Dmi", "9", nullptr},
        {"Ecal", "Ebase", "-2", nullptr, nullptr, "Emi", "-8", nullptr},
        {"Ecal", "Ebase", "", nullptr, nullptr, "Emi", nullptr, "底数不能为空！"},
        {"Fcal", "Fbase", "2", "Ftime", "10", "Fmi", "1024", nullptr},
        {"Fcal", "Fbase", "0", "Ftime", "0", "Fmi", nullptr, "底数和指数不能同时为0！"},
        {"Fcal", "Fbase", "2", "Ftime", "", "Fmi", nullptr, "指数不能为空！"},
    };
    for (const CalcCase& c : cases) {
        // Labels failures with the button and the typed inputs, for example "Ccal -32, 5"; an
        // empty first text gives just the button name and a space.
        SCOPED_TRACE(std::string(c.button) + " " + c.firstText +
                     (c.secondText ? std::string(", ") + c.secondText : std::string()));
        // Fresh fields: empty ones get their prompts back when the focus leaves.
        for (const char* name : {c.first, c.second}) {
            // A null name is the missing second field of a one-input calculator.
            if (!name)
                continue;
            QLineEdit* edit = find(form1_, QString::fromUtf8(name));
            // The click gives the field the focus before it is emptied, so the prompt cannot come
            // back until the focus moves on.
            Click(edit);
            edit->clear();
        }
        type(QString::fromUtf8(c.first), QString::fromUtf8(c.firstText));
        if (c.second)
            type(QString::fromUtf8(c.second), QString::fromUtf8(c.secondText));
        press(QString::fromUtf8(c.button));
        // Every later size check expects exactly one box or none, which holds only if each take
        // leaves no boxes behind for the next case.
        const auto boxes = platform_.takeBoxes();
        if (c.warning) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].icon, BoxIcon::Warning);
            EXPECT_EQ(boxes[0].caption, QStringLiteral("警告"));
            EXPECT_EQ(boxes[0].text, QString::fromUtf8(c.warning));
            // With an empty typed text, the field shows its prompt again once the button takes the
            // focus, and the "cannot be empty" warning still shows, so the prompt counts as no
            // input.
            EXPECT_EQ(text(QString::fromUtf8(c.result)), QString());
        } else {
            EXPECT_TRUE(boxes.empty());
            // The comparison is on exact text, so formatting and rounding count: the square root
            // of 2 must read 1.4142135623731.
            EXPECT_EQ(text(QString::fromUtf8(c.result)), QString::fromUtf8(c.expected));
        }
    }
}

// Every prompted field shows its prompt in the prompt colour while it is empty and unfocused,
// drops the prompt on focus, and filters typed keys down to a signed decimal.
TEST_F(CalculatorWindowTest, EachInputFieldHasItsOwnPromptAndFilter) {
    const struct {
        const char* name;
        const char* prompt;
    } fields[] = {
        {"Aextracted", "请输入被开方数"}, {"Bextracted", "请输入被开方数"},
        {"Cextracted", "请输入被开方数"}, {"Ctime", "请输入根指数"},
        {"Dbase", "请输入底数"},          {"Ebase", "请输入底数"},
        {"Fbase", "请输入底数"},          {"Ftime", "请输入指数"},
    };
    // Clicking a field that has no prompt moves the focus without changing any prompt state, so it
    // serves as the neutral place to click.
    QWidget* elsewhere = find(form1_, QStringLiteral("Fmi"));  // a field without a prompt
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        QLineEdit* edit = find(form1_, QString::fromUtf8(f.name));
        const QString prompt = QString::fromUtf8(f.prompt);
        Click(elsewhere);  // every field but this one is left as it was
        EXPECT_EQ(edit->text(), prompt);
        EXPECT_EQ(TextColour(edit), kPromptColour);
        Click(edit);
        EXPECT_EQ(edit->text(), QString());
        EXPECT_EQ(TextColour(edit), kTextColour);
        QTest::keyClicks(edit, QStringLiteral("-1a.5.-"));
        // Traced through the filter, "-1a.5.-" keeps '-', '1', '.' and '5', and drops 'a', the
        // second '.' and the trailing '-': a minus sign only comes first, and only one point is
        // taken.
        EXPECT_EQ(edit->text(), QStringLiteral("-1.5"));
        Click(elsewhere);
        // A typed value survives losing the focus; only an empty field gets its prompt back.
        EXPECT_EQ(edit->text(), QStringLiteral("-1.5"));
        Click(edit);
        // Cleared while it has the focus, the field stays empty until the click away restores the
        // prompt and its colour.
        edit->clear();
        Click(elsewhere);
        EXPECT_EQ(edit->text(), prompt);
        EXPECT_EQ(TextColour(edit), kPromptColour);
    }
}

TEST_F(CalculatorWindowTest, ErrorBoxEmptiesTheResultAndLeavesTheWindowUsable) {
    type(QStringLiteral("Fbase"), QStringLiteral("2"));
    type(QStringLiteral("Ftime"), QStringLiteral("10"));
    press(QStringLiteral("Fcal"));
    // The result must be there first; otherwise the later checks that it was emptied would pass
    // without any error having emptied it.
    ASSERT_EQ(text(QStringLiteral("Fmi")), QStringLiteral("1024"));

    struct {
        const char* base;
        const char* exponent;
        const char* message;
    } const errors[] = {
        {"10", "400", "Floating point overflow."},
        {"0", "-1", "Floating point division by zero."},
        {"-8", "0.5", "Invalid floating point operation."},
        {"1-", "2", "'1-' is not a valid floating point value."},
    };
    // setText is used instead of typing, so the inputs can hold text the filter would refuse, such
    // as "1-". Traced: 10 to the power 400 is beyond double range, 0 to the power -1 divides by
    // zero, and -8 to the power 0.5 has no real value.
    for (const auto& e : errors) {
        find(form1_, QStringLiteral("Fbase"))->setText(QString::fromUtf8(e.base));
        find(form1_, QStringLiteral("Ftime"))->setText(QString::fromUtf8(e.exponent));
        press(QStringLiteral("Fcal"));
        const auto boxes = platform_.takeBoxes();
        ASSERT_EQ(boxes.size(), 1u) << e.base << " " << e.exponent;
        EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
        // Error boxes carry the application name as their caption, while warnings carry the
        // caption checked in the table test.
        EXPECT_EQ(boxes[0].caption, QStringLiteral("Radexo"));
        EXPECT_EQ(boxes[0].text, QString::fromUtf8(e.message));
        EXPECT_EQ(text(QStringLiteral("Fmi")), QString());
    }
    // The window goes on working after the errors.
    find(form1_, QStringLiteral("Fbase"))->setText(QStringLiteral("3"));
    find(form1_, QStringLiteral("Ftime"))->setText(QStringLiteral("2"));
    press(QStringLiteral("Fcal"));
    // 3 to the power 2 gives 9, showing that the errors left no state behind in the calculator.
    EXPECT_EQ(text(QStringLiteral("Fmi")), QStringLiteral("9"));
}

// Notes the text of one field whenever a box shows.
class FieldAtBoxPlatform : public ScriptedPlatform {
public:
    // The result field watched at each box; while it is null, "(no field)" is recorded instead,
    // which would make the check on seen fail.
    QLineEdit* field = nullptr;
    QStringList seen;
    // The text is noted before the call is passed on, so it is what the field held when the box
    // came up, and the base class still records the box for takeBoxes.
    void messageBox(BoxIcon icon, const QString& caption, const QString& text) override {
        seen.append(field ? field->text() : QStringLiteral("(no field)"));
        ScriptedPlatform::messageBox(icon, caption, text);
    }
};

// In each of the six calculators, a result stands in its field only beside
// the inputs it came from: a warning or an error empties the field before its
// box shows.
TEST_F(CalculatorWindowTest, AWarningOrAnErrorEmptiesTheResultBeforeItsBoxShows) {
    // Each case first gets a good result into the field, then feeds bad inputs and expects one box
    // with the given text.
    struct Case {
        const char* button;
        const char* first;
        const char* second;  // nullptr: a calculator of one input
        const char* result;
        // One-input calculators give a single initializer, so good[1] and bad[1] are null and
        // never read, because second is then null too.
        const char* good[2];
        const char* goodResult;
        const char* bad[2];
        const char* box;
    };
    // The Ccal rows show that "0" as the index brings the zero warning, while "00" gets past that
    // check and ends in a division-by-zero error.
    const Case cases[] = {
        {"Fcal", "Fbase", "Ftime", "Fmi", {"2", "0.5"}, "1.4142135623731", {"10", "400"},
         "Floating point overflow."},
        {"Fcal", "Fbase", "Ftime", "Fmi", {"2", "3"}, "8", {"0", "0"}, "底数和指数不能同时为0！"},
        {"Fcal", "Fbase", "Ftime", "Fmi", {"2", "3"}, "8", {"-8", "0.5"},
         "Invalid floating point operation."},
        {"Acal", "Aextracted", nullptr, "Asqrt", {"2"}, "1.4142135623731", {"-1"},
         "底数不能小于0！"},
        {"Acal", "Aextracted", nullptr, "Asqrt", {"16"}, "4", {"1E400"}, "Floating point overflow."},
        {"Bcal", "Bextracted", nullptr, "Bcoert", {"-8"}, "-2", {"1E400"},
         "Floating point overflow."},
        {"Bcal", "Bextracted", nullptr, "Bcoert", {"27"}, "3", {""}, "被开方数不能为空！"},
        {"Ccal", "Cextracted", "Ctime", "Crt", {"16", "4"}, "2", {"-16", "4"},
         "当根指数为偶数时，被开方数不能小于0！"},
        {"Ccal", "Cextracted", "Ctime", "Crt", {"16", "4"}, "2", {"8", "00"},
         "Floating point division by zero."},
        {"Ccal", "Cextracted", "Ctime", "Crt", {"16", "4"}, "2", {"8", "0"}, "根指数不能为0！"},
        {"Dcal", "Dbase", nullptr, "Dmi", {"-3"}, "9", {"1E200"}, "Floating point overflow."},
        {"Dcal", "Dbase", nullptr, "Dmi", {"-3"}, "9", {"1-"},
         "'1-' is not a valid floating point value."},
        {"Ecal", "Ebase", nullptr, "Emi", {"-2"}, "-8", {""}, "底数不能为空！"},
        {"Ecal", "Ebase", nullptr, "Emi", {"-2"}, "-8", {"1E200"}, "Floating point overflow."},
    };
    FieldAtBoxPlatform platform;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.bad[0] + (c.second ? " " : "") +
                     (c.second ? c.bad[1] : ""));
        QLineEdit* first = find(form1_, QString::fromUtf8(c.first));
        QLineEdit* second = c.second ? find(form1_, QString::fromUtf8(c.second)) : nullptr;
        // The box text and the emptying are both checked on the result field, so the platform is
        // pointed at it before each press.
        platform.field = find(form1_, QString::fromUtf8(c.result));
        first->setText(QString::fromUtf8(c.good[0]));
        if (second)
            second->setText(QString::fromUtf8(c.good[1]));
        press(QString::fromUtf8(c.button));
        // Without a good result standing first, finding the field empty at the box would prove
        // nothing.
        ASSERT_EQ(platform.field->text(), QString::fromUtf8(c.goodResult));
        first->setText(QString::fromUtf8(c.bad[0]));
        if (second)
            second->setText(QString::fromUtf8(c.bad[1]));
        press(QString::fromUtf8(c.button));
        const auto boxes = platform.takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QString::fromUtf8(c.box));
        // Exactly one empty string: the single box came after the result field had already been
        // emptied.
        EXPECT_EQ(platform.seen, QStringList{QString()});
        EXPECT_EQ(platform.field->text(), QString());
        // seen is cleared by hand each round; takeBoxes has already emptied the recorded boxes.
        platform.seen.clear();
    }
}

// The list ends where it starts, so the last Tab press must wrap from Fmi back to Aextracted; the
// first check relies on SetUp leaving the focus on Aextracted.
TEST_F(CalculatorWindowTest, TabRunsThroughRootGroupThenPowerGroup) {
    const char* const order[] = {
        "Aextracted", "Acal", "Asqrt", "Bextracted", "Bcal", "Bcoert", "Cextracted",
        "Ctime",      "Ccal", "Crt",   "Dbase",      "Dcal", "Dmi",    "Ebase",
        "Ecal",       "Emi",  "Fbase", "Ftime",      "Fcal", "Fmi",    "Aextracted"};
    for (const char* name : order) {
        // Asserted first, because the next line dereferences the focus widget.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromUtf8(name));
        Press(form1_, Qt::Key_Tab);
    }
}

// Geometries are relative to each parent, so sqrcal and sqrtcal share one rect, each inside its
// own group box.
TEST_F(CalculatorWindowTest, ControlsAtTheirPlaces) {
    struct Place {
        const char* name;
        QRect rect;
    } const places[] = {
        {"title", {0, 0, 737, 20}},       {"chengfang", {16, 32, 348, 273}},
        {"kaifang", {376, 32, 348, 273}}, {"sqrcal", {8, 16, 162, 121}},
        {"coecal", {178, 16, 162, 121}},  {"powcal", {8, 144, 332, 121}},
        {"sqrtcal", {8, 16, 162, 121}},   {"coertcal", {178, 16, 162, 121}},
        {"rtcal", {8, 144, 332, 121}},    {"Aextracted", {8, 24, 145, 24}},
        {"Acal", {110, 56, 43, 25}},      {"Asqrt", {8, 88, 145, 24}},
        {"Bcoert", {9, 88, 144, 24}},     {"Emi", {9, 88, 144, 24}},
        {"Cextracted", {8, 24, 153, 24}}, {"Ctime", {168, 24, 153, 24}},
        {"Ccal", {278, 56, 43, 25}},      {"Crt", {9, 88, 312, 24}},
        {"Fmi", {9, 88, 312, 24}},
    };
    for (const Place& p : places) {
        auto* w = find<QWidget>(form1_, QString::fromUtf8(p.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), p.rect) << p.name;
    }
    EXPECT_EQ(form1_->centralWidget()->size(), QSize(737, 333));
    EXPECT_EQ(form1_->windowTitle(), QStringLiteral("Radexo V1.1 Made By Vornak"));
    // The credit sits at 653, 312 with the fonts installed, and never runs
    // past the client area.
    const QRect madeby = find<QLabel>(form1_, QStringLiteral("madeby"))->geometry();
    EXPECT_EQ(madeby.top(), 312);
    EXPECT_EQ(madeby.left(), 653);
    EXPECT_LE(madeby.right(), 737);
    // The label must be at least as wide as its text in its own font, so the credit is never
    // clipped.
    EXPECT_GE(madeby.width(),
              QFontMetrics(madeby_font()).horizontalAdvance(QStringLiteral("Made By Vornak")));
    EXPECT_FALSE(form1_->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form1_->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Equal minimum and maximum sizes fix the window's size, which matches the missing maximize
    // button.
    EXPECT_EQ(form1_->minimumSize(), form1_->maximumSize());
    EXPECT_TRUE(find<QGroupBox>(form1_, QStringLiteral("kaifang"))->font().bold());
    EXPECT_FALSE(find<QGroupBox>(form1_, QStringLiteral("rtcal"))->font().bold());
    EXPECT_EQ(find(form1_, QStringLiteral("Fmi"))->font().pixelSize(), 13);
    // Every control but the labels has a name a screen reader can say.
    for (QWidget* w : form1_->centralWidget()->findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
}

TEST_F(CalculatorWindowTest, MenuCommandsShowWindowsWithoutResettingThem) {
    auto* kfinfapp = form1_->findChild<QAction*>(QStringLiteral("kfinfapp"));
    ASSERT_NE(kfinfapp, nullptr);
    EXPECT_EQ(kfinfapp->shortcut(), QKeySequence(Qt::Key_F7));
    TForm2* form2 = windows().form2();
    EXPECT_FALSE(form2->isVisible());

    // Settle lets the show and activation events be handled before visibility and the active
    // window are checked.
    Press(form1_, Qt::Key_F7);
    Settle();
    ASSERT_TRUE(form2->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), form2);
    QLineEdit* x = find(form2, QStringLiteral("xextracted"));
    QTest::keyClicks(x, QStringLiteral("2"));

    // Back in the main window, F7 brings the same window to the front as it was.
    Activate(form1_);
    Press(form1_, Qt::Key_F7);
    EXPECT_EQ(QApplication::activeWindow(), form2);
    EXPECT_EQ(x->text(), QStringLiteral("2"));

    // Closing hides it and keeps it; F7 shows it again with its contents.
    form2->close();
    Settle();
    EXPECT_FALSE(form2->isVisible());
    Activate(form1_);
    Press(form1_, Qt::Key_F7);
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(x->text(), QStringLiteral("2"));
    // The window set hands back the same object after the close, so closing hid the window and did
    // not replace it.
    EXPECT_EQ(windows().form2(), form2);
}

TEST_F(CalculatorWindowTest, CommandsOfWindowsNotInTheProgramAreDisabled) {
    const struct {
        const char* action;
        Qt::Key key;
        FormId window;
    } commands[] = {
        {"cfrecord", Qt::Key_F5, FormId::Form3},
        {"kfrecord", Qt::Key_F6, FormId::Form4},
        {"help", Qt::Key_F3, FormId::Form5},
    };
    for (const auto& c : commands) {
        auto* action = form1_->findChild<QAction*>(QString::fromUtf8(c.action));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), QKeySequence(c.key));
        // A null target means the window is not in this program's window set; its command is then
        // disabled.
        QWidget* target = windows().window(c.window);
        EXPECT_EQ(action->isEnabled(), target != nullptr) << c.action;
        // The window shown by the previous key has the focus now.
        Activate(form1_);
        Press(form1_, c.key);
        if (target) {
            EXPECT_TRUE(target->isVisible()) << c.action;
        } else {
            // Pressing the key of a disabled command leaves the main window active.
            EXPECT_EQ(QApplication::activeWindow(), form1_) << c.action;
        }
    }
}

TEST_F(CalculatorWindowTest, AboutBoxHasItsFiveLines) {
    Press(form1_, Qt::Key_F4);
    const auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, BoxIcon::Information);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("关于本软件"));
    // Lines are separated by '\r' alone; the check below confirms that no '\n' is present.
    const QStringList lines = boxes[0].text.split(QLatin1Char('\r'));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("软件名称：Radexo"));
    EXPECT_EQ(lines[1], QStringLiteral("软件版本：V1.1"));
    EXPECT_EQ(lines[2], QStringLiteral("作者：Vornak"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("作者邮箱：")));
    EXPECT_TRUE(lines[3].contains(QLatin1Char('@')));
    EXPECT_FALSE(lines[4].isEmpty());
    EXPECT_FALSE(boxes[0].text.contains(QLatin1Char('\n')));
}

TEST_F(CalculatorWindowTest, WindowSetInItsOrderAllHiddenButTheMain) {
    const std::vector<QWidget*> all = windows().windows();
    ASSERT_GE(all.size(), 2u);
    // The main window comes first and the power window second; any later windows are only checked
    // for being hidden.
    EXPECT_EQ(all[0], form1_);
    EXPECT_EQ(all[1], windows().form2());
    for (std::size_t i = 1; i < all.size(); ++i) {
        EXPECT_FALSE(all[i]->isVisible()) << all[i]->objectName().toStdString();
        // None is deleted on close, so closing a window only hides it, as the menu test depends
        // on.
        EXPECT_FALSE(all[i]->testAttribute(Qt::WA_DeleteOnClose));
    }
}

// Shell pieces outside the windows: the error box's period rule, the guard,
// fonts and Qt's own Chinese texts.
TEST(Shell, ErrorBoxAddsAPeriodAfterCharactersThatSortAfterIt) {
    // A period is added only when the last character sorts after '.', in code order: '!' (0x21),
    // '\'' (0x27) and '-' (0x2D) come before it and get none, '/' (0x2F) and Chinese characters
    // come after it and get one; empty text stays empty.
    EXPECT_EQ(ErrorBoxText(QStringLiteral("Floating point overflow")),
              QStringLiteral("Floating point overflow."));
    EXPECT_EQ(ErrorBoxText(QStringLiteral("ends.")), QStringLiteral("ends."));
    EXPECT_EQ(ErrorBoxText(QStringLiteral("ends!")), QStringLiteral("ends!"));  // '!' < '.'
    EXPECT_EQ(ErrorBoxText(QStringLiteral("ends-")), QStringLiteral("ends-"));
    EXPECT_EQ(ErrorBoxText(QStringLiteral("ends/")), QStringLiteral("ends/."));
    EXPECT_EQ(ErrorBoxText(QStringLiteral("''")), QStringLiteral("''"));
    EXPECT_EQ(ErrorBoxText(QStringLiteral("文件")), QStringLiteral("文件."));
    EXPECT_EQ(ErrorBoxText(QString()), QString());
}

TEST(Shell, GuardShowsTheErrorBoxAndKeepsWhatWasDone) {
    // The boxes are taken from this local platform, not from a fixture's.
    ScriptedPlatform platform;
    int done = 0;
    // The count goes up before the throw, so the effect of the work done before the failure is
    // kept; the guard catches the exception instead of passing it on.
    Guarded([&] {
        ++done;
        throw std::runtime_error("Cannot open file \"/x\". No such file or directory");
    });
    // A guarded call that does not throw shows no box, so one box in all.
    Guarded([&] { ++done; });
    EXPECT_EQ(done, 2);
    const auto boxes = platform.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Radexo"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Cannot open file \"/x\". No such file or directory."));
}

TEST(Shell, GuardShowsTheStandardErrorBoxForEveryErrorTheCoreThrows) {
    ScriptedPlatform platform;
    // Each error the core throws, raised by the core itself where it can be.
    Guarded([] { (void)TextToReal("abc"); });
    // A real failing file read, so the system's text follows the fixed start and still ends in the
    // added period.
    Guarded([] { (void)ReadWholeFile("/nonexistent-radexo-dir/none.txt"); });
    Guarded([] { throw TableLimitError("表格行数不能超过上限"); });
    // Four guarded failures give four boxes with an error icon and the application's caption,
    // including an allocation failure that carries no message of its own.
    Guarded([] { throw std::bad_alloc(); });
    const auto boxes = platform.takeBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    for (const RecordedBox& box : boxes) {
        EXPECT_EQ(box.icon, BoxIcon::Error);
        EXPECT_EQ(box.caption, QStringLiteral("Radexo"));
        EXPECT_FALSE(box.text.isEmpty());
    }
    EXPECT_EQ(boxes[0].text, QStringLiteral("'abc' is not a valid floating point value."));
    EXPECT_TRUE(boxes[1].text.startsWith(
        QStringLiteral("Cannot open file \"/nonexistent-radexo-dir/none.txt\". ")));
    EXPECT_TRUE(boxes[1].text.endsWith(QLatin1Char('.')));
    EXPECT_EQ(boxes[2].text, QStringLiteral("表格行数不能超过上限."));
}

TEST(Shell, DesignFontsResolveToInstalledFamilies) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : {kSansFont, kHeiFont, kSongFont}) {
        // DesignFont must map each design family to an installed one at the requested size of 12
        // pixels.
        const QFontInfo info(DesignFont(family, 12));
        EXPECT_TRUE(installed.contains(info.family())) << family.toStdString();
        EXPECT_EQ(info.pixelSize(), 12);
    }
    // The Chinese faces resolve to fonts that hold Chinese characters.
    for (const QString& family : {kHeiFont, kSongFont}) {
        const QFontInfo info(DesignFont(family, 12));
        EXPECT_TRUE(
            QFontDatabase::writingSystems(info.family()).contains(QFontDatabase::SimplifiedChinese))
            << family.toStdString() << " -> " << info.family().toStdString();
    }
}

// Standard buttons show Chinese texts, so Qt's own translations are loaded, and the application
// name is set to Radexo.
TEST(Shell, StandardButtonsSpeakChinese) {
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Radexo"));
}

}  // namespace
}  // namespace radexo::ui::test

int main(int argc, char** argv) {
    // Hands argc and argv to the shared runner, which returns the exit code.
    return radexo::ui::test::RunUiTests(argc, argv);
}

// What a screen reader hears in every window: names a user sees (never an
// internal name or a template's placeholder), dialogs as dialogs, and status
// bars that read out their panels.
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "support/ui_test.h"
#include "ui/recorder_window.h"
#include "ui/status_panels.h"

namespace radexo::ui::test {
namespace {

class AccessibilityTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        QAccessible::setActive(true);
    }
    void TearDown() override {
        // Every dialog a recorder opened is closed again.
        for (QWidget* w : windows().windows())
            w->hide();
        UiTest::TearDown();
    }

    static QString name(QObject* object) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
        return a ? a->text(QAccessible::Name) : QString();
    }
};

TEST_F(AccessibilityTest, NoControlIsKnownByItsInternalNameOrAPlaceholder) {
    // The dialogs' words are put in when a recorder opens them.
    RecorderWindow* root = windows().form4();
    Activate(root);
    for (const char* command : {"extaddvarbybatch", "tiaddconbybatch", "setcolwidth"})
        root->findChild<QAction*>(QString::fromLatin1(command))->trigger();
    Settle();
    for (QWidget* window : windows().windows()) {
        window->ensurePolished();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            const QString heard = name(w);
            const std::string where =
                window->objectName().toStdString() + "." + w->objectName().toStdString();
            EXPECT_NE(heard, w->objectName()) << where;
            EXPECT_FALSE(heard.contains(QLatin1String("xx")))
                << where << ": " << heard.toStdString();
        }
    }
}

TEST_F(AccessibilityTest, FillDialogFieldsAreNamedByTheirLabelsAsShown) {
    RecorderWindow* power = windows().form3();
    Activate(power);
    power->findChild<QAction*>(QStringLiteral("extaddvarbybatch"))->trigger();
    Settle();
    QWidget* dialog = windows().window(FormId::Form11);
    // (The operator's combo box is named by its value, as Qt names combo
    // boxes on Linux; its label reaches it as the label's buddy.)
    const std::pair<const char*, const char*> fields[] = {
        {"addvalue", "addvaluex"},
        {"addbatchz", "addbatchx"},
        {"addbegin", "addbeginx"},
        {"addend", "addendx"},
    };
    for (const auto& [field, label] : fields) {
        const QString shown = find<QLabel>(dialog, QString::fromLatin1(label))->text();
        EXPECT_TRUE(shown.contains(QStringLiteral("底数"))) << label;
        EXPECT_EQ(name(find<QWidget>(dialog, QString::fromLatin1(field))), shown) << field;
    }
    // The text field inside the operator's box, where a screen reader lands
    // when the user types an operator, is named by the label too.
    EXPECT_EQ(name(find<QComboBox>(dialog, QStringLiteral("addbatchy"))->lineEdit()),
              find<QLabel>(dialog, QStringLiteral("addbatchx"))->text());
}

TEST_F(AccessibilityTest, RecorderDialogsAreDialogsNamedByTheirCaptions) {
    for (FormId id : {FormId::Form6, FormId::Form7, FormId::Form8, FormId::Form9, FormId::Form10,
                      FormId::Form11, FormId::Form12}) {
        QWidget* dialog = windows().window(id);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(dialog);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Dialog) << dialog->objectName().toStdString();
        EXPECT_EQ(a->text(QAccessible::Name), dialog->windowTitle())
            << dialog->objectName().toStdString();
    }
    // Windows that are not dialogs stay windows.
    EXPECT_NE(QAccessible::queryAccessibleInterface(windows().window(FormId::Form5))->role(),
              QAccessible::Dialog);
}

TEST_F(AccessibilityTest, StatusBarsReadOutTheirPanels) {
    RecorderWindow* power = windows().form3();
    Activate(power);
    auto* stat1 = find<StatusPanels>(power, QStringLiteral("stat1"));
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(stat1);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);
    EXPECT_EQ(bar->text(QAccessible::Name),
              QStringLiteral("表格行数：9行 表格高度：214像素 表格宽度：478像素 行高：20像素"));
    ASSERT_EQ(bar->childCount(), 5);
    EXPECT_EQ(bar->child(0)->text(QAccessible::Name), QStringLiteral("表格行数：9行"));
    EXPECT_EQ(bar->indexOfChild(bar->child(3)), 3);
    // The row count is read as it changes.
    Press(power, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(bar->child(0)->text(QAccessible::Name), QStringLiteral("表格行数：10行"));
    // The root recorder's introduction and credit.
    RecorderWindow* root = windows().form4();
    Activate(root);
    QAccessibleInterface* stat3 =
        QAccessible::queryAccessibleInterface(find<StatusPanels>(root, QStringLiteral("stat3")));
    EXPECT_EQ(stat3->text(QAccessible::Name), QStringLiteral("简介：开方记录器 Made By Vornak"));
}

TEST_F(AccessibilityTest, TheCaptionlessHelpGroupIsKnownByWhatItSays) {
    QWidget* help = windows().window(FormId::Form5);
    Activate(help);
    const QString heard = name(find<QGroupBox>(help, QStringLiteral("feedback")));
    EXPECT_EQ(heard, find<QLabel>(help, QStringLiteral("feedbacktext"))->accessibleName());
    EXPECT_TRUE(heard.startsWith(QStringLiteral("如果您在使用中遇到问题"))) << heard.toStdString();
}

}  // namespace
}  // namespace radexo::ui::test

int main(int argc, char** argv) {
    return radexo::ui::test::RunUiTests(argc, argv);
}

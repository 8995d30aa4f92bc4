// The help window and its two manuals: F3 shows the help window; each link
// shows its manual by mouse, by keyboard and through screen readers, while
// the help window stays open; the windows' frames, titles and groups; and
// every paragraph fits inside its group and its window at the fonts
// installed, at each scale the test runs at.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTextDocument>
#include <tuple>
#include <utility>

#include "support/ui_test.h"
#include "ui/approximation_window.h"
#include "ui/calculator_window.h"
#include "ui/help_page.h"
#include "ui/help_window.h"
#include "ui/window_set.h"
#include "ui/window_style.h"

namespace radexo::ui::test {
namespace {

class HelpWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        help_ = windows().window(FormId::Form5);
        recorders_ = windows().window(FormId::Form52);
        approximation_ = windows().window(FormId::Form51);
        ASSERT_NE(help_, nullptr);
        ASSERT_NE(recorders_, nullptr);
        ASSERT_NE(approximation_, nullptr);
        Activate(windows().form1());
        Press(windows().form1(), Qt::Key_F3);
        ASSERT_TRUE(help_->isVisible());
    }

    QLabel* link(const char* name) { return find<QLabel>(help_, QString::fromLatin1(name)); }

    QWidget* help_ = nullptr;
    QWidget* recorders_ = nullptr;
    QWidget* approximation_ = nullptr;
};

TEST_F(HelpWindowTest, F3ShowsTheHelpWindowAndTheMainWindowStaysUsable) {
    EXPECT_EQ(QApplication::activeWindow(), help_);
    EXPECT_EQ(help_->windowTitle(), QStringLiteral("软件使用帮助 - Radexo V1.1 Made By Vornak"));
    EXPECT_FALSE(help_->isModal());
    EXPECT_FALSE(recorders_->isVisible());
    EXPECT_FALSE(approximation_->isVisible());

    // Closing hides it; F3 brings it back.
    help_->close();
    Settle();
    EXPECT_FALSE(help_->isVisible());
    Activate(windows().form1());
    Press(windows().form1(), Qt::Key_F3);
    EXPECT_TRUE(help_->isVisible());
    EXPECT_EQ(windows().window(FormId::Form5), help_);
}

TEST_F(HelpWindowTest, ClickingALinkShowsItsManualAndTheHelpWindowStays) {
    for (const auto& [name, manual] :
         {std::pair{"Label11", recorders_}, std::pair{"Label19", approximation_}}) {
        Activate(help_);
        QLabel* label = link(name);
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor) << name;
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        Settle();
        EXPECT_TRUE(manual->isVisible()) << name;
        EXPECT_EQ(QApplication::activeWindow(), manual) << name;
        EXPECT_TRUE(help_->isVisible()) << name;
        EXPECT_FALSE(manual->isModal()) << name;
    }
    // A second click on an open manual only brings it to the front.
    QTest::mouseClick(link("Label11"), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    Settle();
    EXPECT_TRUE(recorders_->isVisible());
    EXPECT_TRUE(approximation_->isVisible());
}

TEST_F(HelpWindowTest, APressThatLeavesTheLinkOpensNothing) {
    QLabel* label = link("Label11");
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(-20, 6));
    Settle();
    EXPECT_FALSE(recorders_->isVisible());
}

TEST_F(HelpWindowTest, LinksAreReachedWithTabAndActivatedWithEnterOrSpace) {
    Activate(help_);
    EXPECT_EQ(QApplication::focusWidget(), link("Label11"));
    Press(help_, Qt::Key_Return);
    EXPECT_TRUE(recorders_->isVisible());
    EXPECT_FALSE(approximation_->isVisible());

    Activate(help_);
    Press(help_, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), link("Label19"));
    Press(help_, Qt::Key_Space);
    EXPECT_TRUE(approximation_->isVisible());
    EXPECT_TRUE(help_->isVisible());

    // Tab goes round the two links only; the text does not take the focus.
    Activate(help_);
    Press(help_, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), link("Label11"));
}

TEST_F(HelpWindowTest, ScreenReadersSeeLinksTheyCanPress) {
    for (const auto& [name, text, manual] :
         {std::tuple{"Label11", "乘方记录器与开方记录器使用手册", recorders_},
          std::tuple{"Label19", "开方无限逼近求根使用手册", approximation_}}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(link(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->role(), QAccessible::Link) << name;
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(text)) << name;
        QAccessibleActionInterface* actions = a->actionInterface();
        ASSERT_NE(actions, nullptr) << name;
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        Settle();
        EXPECT_TRUE(manual->isVisible()) << name;
    }
}

TEST_F(HelpWindowTest, WindowsHaveTheirCaptionsSizesTitlesAndWhiteBackground) {
    ShowAndRaise(recorders_);
    ShowAndRaise(approximation_);
    Settle();
    const struct {
        QWidget* window;
        const char* caption;
        QSize client;
        const char* title;
    } cases[] = {
        {help_, "软件使用帮助 - Radexo V1.1 Made By Vornak", {545, 347}, "软件使用帮助"},
        {approximation_,
         "开方无限逼近求根使用手册 - 软件使用帮助 - Radexo V1.1 Made By Vornak",
         {683, 360},
         "开方无限逼近求根使用手册"},
        {recorders_,
         "乘方记录器与开方记录器使用手册 - 软件使用帮助 - Radexo V1.1 Made By Vornak",
         {958, 670},
         "乘方记录器与开方记录器使用手册"},
    };
    for (const auto& c : cases) {
        const QString name = c.window->objectName();
        EXPECT_EQ(c.window->windowTitle(), QString::fromUtf8(c.caption)) << name.toStdString();
        EXPECT_EQ(c.window->size(), c.client) << name.toStdString();
        EXPECT_EQ(c.window->minimumSize(), c.window->maximumSize()) << name.toStdString();
        const Qt::WindowFlags flags = c.window->windowFlags();
        EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(c.window->palette().color(QPalette::Window), QColor(Qt::white));
        auto* title = find<QLabel>(c.window, QStringLiteral("title"));
        EXPECT_EQ(title->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(title->font().pixelSize(), 16);
    }
}

TEST_F(HelpWindowTest, EveryWindowShowsTheProgramIconAndTheLinksTheirPictures) {
    // The window icon is one picture compiled into the program; window
    // managers scale it.
    for (QWidget* window : windows().windows()) {
        const QList<QSize> sizes = window->windowIcon().availableSizes();
        EXPECT_EQ(sizes, QList<QSize>{QSize(64, 64)}) << window->objectName().toStdString();
        EXPECT_FALSE(window->windowIcon().pixmap(16, 16).isNull())
            << window->objectName().toStdString();
    }
    for (const char* picture : {"img1", "img2"}) {
        auto* label = find<QLabel>(help_, QString::fromLatin1(picture));
        EXPECT_FALSE(label->pixmap().isNull()) << picture;
        EXPECT_EQ(label->size(), QSize(14, 14)) << picture;
    }
}

TEST_F(HelpWindowTest, HelpGroupsTellTheAuthorsAddress) {
    auto* feedback = find<QLabel>(help_, QStringLiteral("feedbacktext"));
    EXPECT_TRUE(feedback->accessibleName().contains(TForm1::AuthorAddress()));
    EXPECT_EQ(find<QGroupBox>(help_, QStringLiteral("feedback"))->title(), QString());
    const QStringList captions{QStringLiteral("软件简介"),
                               QStringLiteral("什么是“乘方记录器”？什么是“开方记录器”？"),
                               QStringLiteral("什么是“开方无限逼近求根”？")};
    for (const QString& caption : captions) {
        bool found = false;
        for (QGroupBox* group : help_->findChildren<QGroupBox*>())
            found = found || group->title() == caption;
        EXPECT_TRUE(found) << caption.toStdString();
    }
}

// The manuals say what the program does: the editor's selected text, the
// widths that come back, the fill's exception, undo and its bound, the
// refused exact roots, and how to open a result file.
TEST_F(HelpWindowTest, ManualsTellWhatTheProgramDoes) {
    Activate(recorders_);
    Activate(approximation_);
    QString recorderText, approximationText;
    QStringList captions;
    for (QGroupBox* group : recorders_->findChildren<QGroupBox*>())
        captions << group->title();
    for (QLabel* label : recorders_->findChildren<QLabel*>())
        recorderText += label->accessibleName();
    for (QLabel* label : approximation_->findChildren<QLabel*>())
        approximationText += label->accessibleName();
    EXPECT_TRUE(captions.contains(QStringLiteral("添加已保存的记录")));
    EXPECT_TRUE(captions.contains(QStringLiteral("读取已保存的记录")));
    EXPECT_FALSE(captions.join(QString()).contains(QStringLiteral("以保存")));
    for (const char* said :
         {"先按End键", "每次显示记录器窗口时，列宽都会恢复为默认值", "成功后须重新选择符号和递增值",
          "配偶数指数的行除外", "“删除所有行”删除的行可以用“撤销”（Ctrl+Z）恢复",
          "“重做”（Ctrl+Y）", "最多可撤销最近的100步操作"})
        EXPECT_TRUE(recorderText.contains(QString::fromUtf8(said))) << said;
    // Deleted rows are no longer said to be lost for good.
    EXPECT_FALSE(recorderText.contains(QStringLiteral("永久丢失")));
    for (const char* said : {"方根为有理数时会提示不能逼近", "“读取”（F5）并选择该文件",
                             "“逼近图示”（F9）", "“打印预览…”“打印…”（Ctrl+P）“导出PDF…”"})
        EXPECT_TRUE(approximationText.contains(QString::fromUtf8(said))) << said;
}

// The room a paragraph's text needs at a width, laid out as a label lays out
// its rich text.
QSizeF TextRoom(const QLabel* label, int width) {
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setDocumentMargin(0);
    document.setHtml(label->text());
    document.setTextWidth(width);
    return {document.idealWidth(), document.size().height()};
}

// Every paragraph of the three windows, at the scale the test runs at (1, and
// 1.5 and 2 in the runs named after them) and with the text font the run
// gives: its text has the room it needs; a paragraph in a group lies below
// the caption and above the frame's lower edge; only a page's introduction
// and closing note stand outside the groups, clear of them; groups and
// paragraphs lie inside the client area.
TEST_F(HelpWindowTest, EveryParagraphFitsItsGroupAndItsWindow) {
    for (QWidget* window : {help_, approximation_, recorders_}) {
        ShowAndRaise(window);
        Settle();
        const QRect client = window->rect();
        int paragraphs = 0;
        for (QGroupBox* group : window->findChildren<QGroupBox*>())
            EXPECT_TRUE(client.contains(group->geometry()))
                << window->objectName().toStdString() << '.' << group->objectName().toStdString();
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->textFormat() != Qt::RichText)
                continue;
            ++paragraphs;
            const std::string name =
                (window->objectName() + QLatin1Char('.') + label->objectName()).toStdString();
            const QRect place = label->geometry();
            EXPECT_GE(place.height(), label->heightForWidth(place.width())) << name;
            const QSizeF room = TextRoom(label, place.width());
            EXPECT_LE(room.width(), place.width()) << name;
            EXPECT_LE(room.height(), place.height()) << name;
            EXPECT_TRUE(client.contains(QRect(label->mapTo(window, QPoint(0, 0)), place.size())))
                << name;
            if (auto* group = qobject_cast<QGroupBox*>(label->parentWidget())) {
                EXPECT_GE(place.top(), help::GroupContentTop(group)) << name;
                EXPECT_LE(place.bottom(), help::GroupContentBottom(group)) << name;
                EXPECT_GE(place.left(), 1) << name;
                EXPECT_LE(place.right(), group->width() - 2) << name;
            } else {
                // Only a page's introduction and its closing note stand
                // outside the groups, clear of every one.
                EXPECT_TRUE(label->objectName() == QStringLiteral("intro") ||
                            label->objectName() == QStringLiteral("statusnote"))
                    << name << " stands outside the groups";
                for (QGroupBox* group : window->findChildren<QGroupBox*>())
                    EXPECT_FALSE(place.intersects(group->geometry()))
                        << name << " overlaps " << group->objectName().toStdString();
            }
        }
        EXPECT_GT(paragraphs, 0);
    }
}

// The results menu keeps its own commands and their order, then the picture,
// then the memo's three print commands (the actions its context menu has).
TEST_F(HelpWindowTest, TheResultsMenuEndsWithThePictureAndThePrintCommands) {
    QWidget* form2 = windows().form2();
    Activate(form2);
    auto* menu = form2->findChild<QMenu*>(QStringLiteral("results"));
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* action : menu->actions()) {
        entries << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        if (!action->isSeparator())
            EXPECT_EQ(form2->findChild<QAction*>(action->objectName()), action)
                << action->objectName().toStdString();
    }
    EXPECT_EQ(entries, (QStringList{"reading", "saving", "adding", "clearing", "-", "showpicture",
                                    "-", "printpreview", "print", "exportpdf"}));
    auto* print = form2->findChild<QAction*>(QStringLiteral("print"));
    EXPECT_EQ(print->text(), QStringLiteral("打印…"));
    EXPECT_EQ(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

}  // namespace
}  // namespace radexo::ui::test

int main(int argc, char** argv) {
    // The scale is the test's own (RADEXO_TEST_SCALE, else 1), whatever the
    // desktop it runs on says; Qt reads it when the application is made.
    const QByteArray scale = qgetenv("RADEXO_TEST_SCALE");
    qputenv("QT_SCALE_FACTOR", scale.isEmpty() ? QByteArray("1") : scale);
    // The text font ("宋体") as a desktop without its first choice shows it:
    // RADEXO_TEST_TEXT_FONT names the family it resolves to.
    const QString family = qEnvironmentVariable("RADEXO_TEST_TEXT_FONT");
    if (!family.isEmpty()) {
        radexo::ui::InstallFontSubstitutions();
        QFont::removeSubstitutions(radexo::ui::kSongFont);
        QFont::insertSubstitution(radexo::ui::kSongFont, family);
    }
    return radexo::ui::test::RunUiTests(argc, argv);
}

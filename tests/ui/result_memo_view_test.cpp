// The result memo's view on its own: selecting with mouse and keyboard and
// copying, typing that changes nothing, long lines that wrap, and a memo of a
// million lines that follows appended lines only when scrolled to the end.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "support/ui_test.h"
#include "ui/result_memo_view.h"

namespace radexo::ui::test {
namespace {

class ResultMemoViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.resize(300, 120);
        view_.show();
        view_.activateWindow();
        QCoreApplication::processEvents();
    }

    QString copied() {
        QApplication::clipboard()->clear();
        QTest::keyClick(&view_, Qt::Key_C, Qt::ControlModifier);
        return QApplication::clipboard()->text();
    }

    ResultLines lines_{"第一行 first", "x^2=2.\n", "third line"};
    ResultMemoView view_{lines_};
};

TEST_F(ResultMemoViewTest, MouseAndKeyboardSelectionsCopyTheirText) {
    QWidget* area = view_.viewport();
    // From the start of the first line, dragged to the right end of it.
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(1, 5));
    QMouseEvent drag(QEvent::MouseMove, QPointF(290, 5), area->mapToGlobal(QPointF(290, 5)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drag);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(290, 5));
    EXPECT_EQ(copied(), QStringLiteral("第一行 first"));

    // Shift+Down twice extends the selection over the line holding a line
    // feed, which is copied inside its line.
    QTest::keyClick(&view_, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&view_, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view_.selectedText(), QStringLiteral("第一行 first\nx^2=2.\n\nthird l"));

    // Home drops the selection; Shift+End selects to the end of the line.
    QTest::keyClick(&view_, Qt::Key_Home);
    EXPECT_FALSE(view_.hasSelection());
    QTest::keyClick(&view_, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(copied(), QStringLiteral("third line"));
    QTest::keyClick(&view_, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(view_.selectedText(), QStringLiteral("third lin"));

    QTest::keyClick(&view_, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(copied(), QStringLiteral("第一行 first\nx^2=2.\n\nthird line"));
}

TEST_F(ResultMemoViewTest, TypingChangesNothing) {
    const ResultLines before = lines_;
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClicks(&view_, QStringLiteral("abc 12"));
    for (int key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return})
        QTest::keyClick(&view_, Qt::Key(key));
    QTest::keyClick(&view_, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&view_, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_TRUE(lines_ == before);
}

TEST_F(ResultMemoViewTest, LongLinesWrapAtTheViewsWidth) {
    std::string longLine;
    for (int i = 0; i < 200; ++i)
        longLine += "word ";
    lines_ = ResultLines{longLine, "short"};
    view_.linesReset();
    QCoreApplication::processEvents();
    // The wrapped first line alone is taller than the view: the end of the
    // memo is only in sight with the second line at the top.
    EXPECT_EQ(view_.verticalScrollBar()->maximum(), 1);
}

TEST_F(ResultMemoViewTest, AMillionLinesFollowAppendsOnlyAtTheEnd) {
    lines_.clear();
    view_.linesReset();
    // Lines appended to an empty memo show from the top, as a file read does.
    for (int i = 0; i < 1000000; ++i)
        lines_.push_back("→又因为1.41^2=1.9881<2，1.42^2=2.0164>2，所以1.41<x<1.42。");
    view_.linesAppended(0);
    EXPECT_EQ(view_.firstVisibleLine(), 0u);
    QScrollBar* bar = view_.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 999000);

    // Scrolled to the top: appended lines do not move the view.
    lines_.append(std::vector<std::string>(12, "appended"));
    view_.linesAppended(1000000);
    EXPECT_EQ(view_.firstVisibleLine(), 0u);

    // At the end: the view follows, and the last line is in sight.
    bar->setValue(bar->maximum());
    lines_.append(std::vector<std::string>(12, "appended again"));
    view_.linesAppended(1000012);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(view_.firstVisibleLine(), 1000000u);
    QTest::keyClick(&view_, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&view_, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(view_.selectedText(), QStringLiteral("appended again"));
}

}  // namespace
}  // namespace radexo::ui::test

int main(int argc, char** argv) {
    return radexo::ui::test::RunUiTests(argc, argv);
}

// The result memo's view on its own: selecting with mouse and keyboard and
// copying, typing that changes nothing, long lines that wrap, and a memo of a
// million lines that follows appended lines only when scrolled to the end.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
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

// What a user may do with the mouse anywhere in the memo: clicks above,
// inside and below the lines, drags within and past both edges, double
// clicks, and the wheel both ways.
void UseTheMouseEverywhere(ResultMemoView& view) {
    QWidget* area = view.viewport();
    const int w = area->width();
    const int h = area->height();
    const QList<QPoint> points = {QPoint(0, 0),         QPoint(1, 5),          QPoint(w / 2, h / 2),
                                  QPoint(w - 1, h - 1), QPoint(w / 2, h + 40), QPoint(-10, -10)};
    for (const QPoint& at : points) {
        QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, at);
        QTest::mouseDClick(area, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, at);
        for (const QPoint& to : points) {
            QMouseEvent drag(QEvent::MouseMove, QPointF(to), area->mapToGlobal(QPointF(to)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(area, &drag);
        }
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, at);
        for (int delta : {-120, 120, -360}) {
            QWheelEvent wheel(QPointF(at), area->mapToGlobal(QPointF(at)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(area, &wheel);
        }
        view.repaint();
    }
    for (int key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Up, Qt::Key_Home,
                    Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp}) {
        QTest::keyClick(&view, Qt::Key(key), Qt::ShiftModifier);
        QTest::keyClick(&view, Qt::Key(key), Qt::ControlModifier);
    }
    view.repaint();
}

TEST_F(ResultMemoViewTest, TheMouseAndKeysWorkInEmptyOneLineAndClearedMemos) {
    struct Case {
        const char* name;
        ResultLines lines;
        bool clearAfterUse;  // used with its lines first, then cleared
        QString all;         // what select-all then gives
    };
    const std::vector<Case> cases = {
        {"empty", ResultLines{}, false, QString()},
        {"one line", ResultLines{"x^2=2."}, false, QStringLiteral("x^2=2.")},
        {"one empty line", ResultLines{""}, false, QString()},
        {"cleared", ResultLines{"第一行", "第二行", "第三行"}, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines_ = c.lines;
        view_.linesReset();
        if (c.clearAfterUse) {
            UseTheMouseEverywhere(view_);
            QTest::keyClick(&view_, Qt::Key_A, Qt::ControlModifier);
            EXPECT_TRUE(view_.hasSelection());
            lines_.clear();
            view_.linesReset();
            EXPECT_FALSE(view_.hasSelection());
        }
        UseTheMouseEverywhere(view_);
        EXPECT_EQ(view_.firstVisibleLine(), 0u);
        QTest::keyClick(&view_, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(view_.selectedText(), c.all);
        // A double click on the only line selects it whole.
        if (lines_.size() == 1) {
            QTest::mouseDClick(view_.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
            EXPECT_EQ(view_.selectedText(), c.all);
        }
    }
}

// What a screen reader gets: reading the memo line by line from the start.
QStringList ReadLineByLine(QAccessibleTextInterface* text) {
    QStringList read;
    int start = 0;
    int end = 0;
    QString line = text->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
    while (start >= 0 && !line.isEmpty()) {
        read << line;
        line = text->textAfterOffset(start, QAccessible::LineBoundary, &start, &end);
    }
    return read;
}

TEST_F(ResultMemoViewTest, AScreenReaderReadsTheLinesCaretAndSelection) {
    QAccessibleInterface* memo = QAccessible::queryAccessibleInterface(&view_);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->role(), QAccessible::EditableText);
    EXPECT_TRUE(memo->state().readOnly);
    EXPECT_TRUE(memo->state().multiLine);
    EXPECT_FALSE(memo->state().editable);
    QAccessibleTextInterface* text = memo->textInterface();
    ASSERT_NE(text, nullptr);

    // The lines, each with the line feed that ends it; a line's own line feed
    // stays inside it.
    const QString all = QStringLiteral("第一行 first\nx^2=2.\n\nthird line");
    EXPECT_EQ(text->characterCount(), all.size());
    EXPECT_EQ(text->text(0, text->characterCount()), all);
    EXPECT_EQ(memo->text(QAccessible::Value), all);
    EXPECT_EQ(ReadLineByLine(text),
              (QStringList{QStringLiteral("第一行 first\n"), QStringLiteral("x^2=2.\n\n"),
                           QStringLiteral("third line")}));
    int start = 0;
    int end = 0;
    EXPECT_EQ(text->textBeforeOffset(all.size(), QAccessible::LineBoundary, &start, &end),
              QStringLiteral("x^2=2.\n\n"));
    EXPECT_EQ(start, 10);
    EXPECT_EQ(text->textAtOffset(4, QAccessible::WordBoundary, &start, &end),
              QStringLiteral("first"));
    EXPECT_EQ(text->textAtOffset(10, QAccessible::CharBoundary, &start, &end), QStringLiteral("x"));
    EXPECT_EQ(text->textAfterOffset(10, QAccessible::CharBoundary, &start, &end),
              QStringLiteral("^"));
    // Words and characters are found across the end of a line.
    EXPECT_EQ(text->textAtOffset(25, QAccessible::WordBoundary, &start, &end),
              QStringLiteral("line"));
    EXPECT_EQ(text->textBeforeOffset(18, QAccessible::CharBoundary, &start, &end),
              QStringLiteral("\n"));
    EXPECT_EQ(start, 17);

    // The caret and the selection follow the keys, as offsets in that text.
    QTest::keyClick(&view_, Qt::Key_Down);
    EXPECT_EQ(text->cursorPosition(), 10);
    QTest::keyClick(&view_, Qt::Key_End, Qt::ShiftModifier);
    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(10, 17));
    EXPECT_EQ(text->textAtOffset(-2, QAccessible::LineBoundary, &start, &end),
              QStringLiteral("x^2=2.\n\n"));
    EXPECT_EQ(text->offsetAtPoint(text->characterRect(13).center()), 13);
    EXPECT_TRUE(text->characterRect(13).isValid());

    // And the screen reader may select: the view shows and copies that.
    text->setSelection(0, 2, 8);
    EXPECT_EQ(view_.selectedText(), QStringLiteral("行 firs"));
    text->removeSelection(0);
    EXPECT_FALSE(view_.hasSelection());
    text->setCursorPosition(all.size());
    EXPECT_EQ(text->cursorPosition(), all.size());

    // Appends and a clear are seen, and the empty memo is read without harm.
    lines_.push_back("added");
    view_.linesAppended(3);
    EXPECT_EQ(ReadLineByLine(text).back(), QStringLiteral("added"));
    lines_.clear();
    view_.linesReset();
    EXPECT_EQ(text->characterCount(), 0);
    EXPECT_TRUE(ReadLineByLine(text).isEmpty());
    EXPECT_TRUE(text->textAtOffset(0, QAccessible::WordBoundary, &start, &end).isEmpty());
    EXPECT_EQ(text->cursorPosition(), 0);
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_EQ(text->offsetAtPoint(view_.viewport()->mapToGlobal(QPoint(5, 5))), -1);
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

/*
 * Draws the lines of a list owned by someone else, laying out only the lines on screen with
 * QTextLayout each time they are painted, hit-tested or measured. The vertical scroll bar's value
 * is the index of the top line, so scrolling goes by whole lines, and the bar's range ends at the
 * top line of the last page. A caret and an anchor, each a line and a column, form the selection
 * that the mouse, the keys and the accessible interface move; moveCursor is the common path that
 * scrolls, repaints, announces and emits cursorMoved. For assistive technology the lines also form
 * one text joined by line feeds. Its line start offsets are counted lazily into starts_ and stay
 * right only because the owner reports every reset and every append.
 */
#include "ui/result_memo_view.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <climits>

#include "ui/result_memo_accessible.h"
#include "ui/utf8.h"

namespace radexo::ui {

namespace {

// Used on every side: layouts start kMargin in, and the room for lines is the viewport height less
// twice kMargin.
constexpr int kMargin = 4;  // around the text, as in Qt's own text views

}  // namespace

// Lines wrap at the width, so there is never a horizontal bar. A single step of 1 moves one line,
// because the bar's value is the top line's index, and every change of value repaints.
ResultMemoView::ResultMemoView(const ResultLines& lines, QWidget* parent)
    : QAbstractScrollArea(parent), lines_(lines) {
    InstallResultMemoAccessible();
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
            [this] { viewport()->update(); });
    updateScrollRange();
}

// Each line feed or carriage return becomes one U+2028 line separator, so QTextLayout breaks there
// while the UTF-16 length stays the same. Columns in the shown text therefore equal offsets in the
// line's plain text, which selectedText, endOf and the offset calls rely on.
QString ResultMemoView::ShownLine(std::string_view line) {
    QString shown = ToQString(line);
    shown.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    shown.replace(QLatin1Char('\r'), QChar(QChar::LineSeparator));
    return shown;
}

qreal ResultMemoView::layoutLine(QTextLayout& layout, std::size_t line) const {
    // A line past the end (an empty memo has none) lays out as an empty one:
    // the caret of an empty memo still has a row to stand in.
    layout.setText(line < lines_.size() ? ShownLine(lines_[line]) : QString());
    layout.setFont(font());
    QTextOption option;
    // Wrapping anywhere as a fallback breaks even a long unbroken token. The width is kept at
    // least 1 for a viewport narrower than the margins.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal width = std::max(1, viewport()->width() - 2 * kMargin);
    qreal height = 0;
    // Rows are stacked downward from y 0, relative to the line's top; callers add the line's place
    // on screen. The line's height is the sum of its row heights.
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(width);
        row.setPosition(QPointF(0, height));
        height += row.height();
    }
    layout.endLayout();
    return height;
}

// Lays out into a throwaway layout just to measure, so every call pays for a full layout.
qreal ResultMemoView::lineHeight(std::size_t line) const {
    QTextLayout layout;
    return layoutLine(layout, line);
}

std::size_t ResultMemoView::lastPageTop() const {
    if (lines_.empty())
        return 0;
    const qreal room = viewport()->height() - 2 * kMargin;
    std::size_t top = lines_.size() - 1;
    qreal used = lineHeight(top);
    while (top > 0) {
        const qreal above = lineHeight(top - 1);
        if (used + above > room)
            break;
        used += above;
        --top;
    }
    return top;
}

void ResultMemoView::updateScrollRange() {
    // The page step is only an estimate in single-spaced font rows, at least 1, and ignores
    // wrapping. The maximum is capped at INT_MAX because the bar holds ints.
    const int rows = std::max(
        1, (viewport()->height() - 2 * kMargin) / std::max(1, fontMetrics().lineSpacing()));
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(rows);
    bar->setRange(0, int(std::min<std::size_t>(lastPageTop(), INT_MAX)));
    viewport()->update();
}

bool ResultMemoView::atEnd() const {
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

std::size_t ResultMemoView::firstVisibleLine() const {
    return std::size_t(verticalScrollBar()->value());
}

void ResultMemoView::scrollToLine(std::size_t line) {
    verticalScrollBar()->setValue(int(std::min<std::size_t>(line, INT_MAX)));
}

void ResultMemoView::linesReset() {
    anchor_ = cursor_ = Position{};
    // Swapping with an empty vector also frees the capacity of what may be a huge table. The table
    // must be emptied here because the lines it counted are gone.
    std::vector<qint64>().swap(starts_);
    updateScrollRange();
    verticalScrollBar()->setValue(0);
    if (QAccessible::isActive()) {
        // The old text is gone by now: the whole text is announced as new.
        QAccessibleTextUpdateEvent event(this, 0, QString(), textBetween(0, characterCount()));
        QAccessible::updateAccessibility(&event);
        announceCursor();
    }
}

void ResultMemoView::linesAppended(std::size_t before) {
    // Whether to follow is read before the range grows: after updateScrollRange, a view at the old
    // end would no longer be at the new maximum. A memo that was empty does not follow and stays
    // at the top.
    const bool follow = before > 0 && atEnd();
    updateScrollRange();
    if (follow)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    if (QAccessible::isActive() && before < lines_.size()) {
        // The new text starts with the line feed that ends the line before it.
        const qint64 from = before == 0 ? 0 : lineEndOffset(before - 1);
        QAccessibleTextInsertEvent event(this, int(std::min<qint64>(from, INT_MAX)),
                                         textBetween(from, characterCount()));
        QAccessible::updateAccessibility(&event);
    }
}

// Offsets in the joined text.

void ResultMemoView::countOffsets() const {
    // starts_ holds one entry per counted line plus one more, so its last entry is where the first
    // uncounted line starts, and counting resumes there. Each line adds its UTF-16 length plus 1
    // for its line feed: lines "ab", "cde", "f" give 0, 3, 7, 9.
    if (starts_.empty())
        starts_.push_back(0);
    for (std::size_t line = starts_.size() - 1; line < lines_.size(); ++line)
        starts_.push_back(starts_.back() + ToQString(lines_[line]).size() + 1);
}

qint64 ResultMemoView::characterCount() const {
    if (lines_.empty())
        return 0;
    countOffsets();
    // The last entry less the line feed the last line does not have: 9 - 1 = 8 in the example.
    return starts_[lines_.size()] - 1;
}

std::size_t ResultMemoView::lineAtOffset(qint64 offset) const {
    if (lines_.empty())
        return 0;
    countOffsets();
    const auto first = starts_.begin();
    const auto after = std::upper_bound(first + 1, first + std::ptrdiff_t(lines_.size()), offset);
    return std::size_t(after - first) - 1;
}

qint64 ResultMemoView::lineStartOffset(std::size_t line) const {
    if (lines_.empty())
        return 0;
    countOffsets();
    // Lines past the end are clamped to the last line.
    return starts_[std::min(line, lines_.size() - 1)];
}

qint64 ResultMemoView::lineEndOffset(std::size_t line) const {
    if (lines_.empty())
        return 0;
    countOffsets();
    // The next line's start less one is where this line's line feed sits, so the end leaves the
    // feed out.
    return starts_[std::min(line, lines_.size() - 1) + 1] - 1;
}

ResultMemoView::Position ResultMemoView::positionOf(qint64 offset) const {
    if (lines_.empty())
        return {};
    // Out-of-range offsets are clamped to 0..count, so every offset maps to a real place.
    offset = std::clamp<qint64>(offset, 0, characterCount());
    const std::size_t line = lineAtOffset(offset);
    return {line, int(std::min(offset, lineEndOffset(line)) - lineStartOffset(line))};
}

qint64 ResultMemoView::offsetOf(const Position& at) const {
    if (lines_.empty())
        return 0;
    // A column beyond the line's length is capped at the line's end, so the offset never falls
    // into the next line.
    return std::min(lineStartOffset(at.line) + at.column, lineEndOffset(at.line));
}

qint64 ResultMemoView::cursorOffset() const {
    return offsetOf(cursor_);
}

qint64 ResultMemoView::anchorOffset() const {
    return offsetOf(anchor_);
}

QString ResultMemoView::textBetween(qint64 start, qint64 end) const {
    const qint64 count = characterCount();
    start = std::clamp<qint64>(start, 0, count);
    // Start is clamped first so that end cannot fall before it. End is clamped to count, so the
    // line feed added to the last line below is never returned.
    end = std::clamp<qint64>(end, start, count);
    if (start == end)
        return {};
    QString text;
    const std::size_t last = lineAtOffset(end - 1);
    for (std::size_t line = lineAtOffset(start); line <= last; ++line) {
        const qint64 lineStart = lineStartOffset(line);
        const QString whole = ToQString(lines_[line]) + QLatin1Char('\n');
        const qint64 from = std::max(start, lineStart) - lineStart;
        const qint64 to = std::min(end, lineStart + whole.size()) - lineStart;
        text += whole.mid(from, to - from);
    }
    return text;
}

void ResultMemoView::setSelectionOffsets(qint64 anchor, qint64 cursor) {
    // The anchor is set first and the caret moves with extend, so the anchor stays put.
    anchor_ = positionOf(anchor);
    moveCursor(positionOf(cursor), true);
}

void ResultMemoView::scrollToOffset(qint64 offset) {
    ensureVisible(positionOf(offset).line);
}

QRect ResultMemoView::characterRect(qint64 offset) const {
    if (lines_.empty())
        return {};
    const Position at = positionOf(offset);
    // Only lines from the top of the view down to its bottom edge are laid out, so a place above
    // or below them gives an empty rectangle.
    if (at.line < firstVisibleLine())
        return {};
    qreal y = kMargin;
    for (std::size_t line = firstVisibleLine(); line < lines_.size() && y < viewport()->height();
         ++line) {
        QTextLayout layout;
        const qreal height = layoutLine(layout, line);
        if (line == at.line) {
            const QTextLine row = layout.lineForTextPosition(at.column);
            if (!row.isValid())
                return {};
            const qreal x = row.cursorToX(at.column);
            // At the end of a line there is no next character, so the box takes the minimum width
            // of 1.
            const qreal next = at.column < layout.text().size() ? row.cursorToX(at.column + 1) : x;
            const QRectF box(kMargin + x, y + row.y(), std::max<qreal>(1, next - x), row.height());
            return QRect(viewport()->mapToGlobal(box.topLeft().toPoint()), box.size().toSize());
        }
        y += height;
    }
    return {};
}

qint64 ResultMemoView::offsetAtScreenPoint(const QPoint& point) const {
    const QPoint local = viewport()->mapFromGlobal(point);
    // Points outside the viewport, and any point in an empty memo, give -1. Other points go
    // through the same hit test as a mouse click.
    if (lines_.empty() || !viewport()->rect().contains(local))
        return -1;
    return offsetOf(positionAt(local));
}

void ResultMemoView::announceCursor() const {
    if (!QAccessible::isActive())
        return;
    // Qt's accessibility events take a non-const object; nothing of the view is changed through
    // it.
    auto* self = const_cast<ResultMemoView*>(this);
    const qint64 cursor = std::min<qint64>(cursorOffset(), INT_MAX);
    // The selection, start before end whichever way it was made, is sent before the caret event.
    // Offsets are capped at INT_MAX because the events hold ints.
    if (hasSelection()) {
        const qint64 anchor = std::min<qint64>(anchorOffset(), INT_MAX);
        QAccessibleTextSelectionEvent selection(self, int(std::min(anchor, cursor)),
                                                int(std::max(anchor, cursor)));
        selection.setCursorPosition(int(cursor));
        QAccessible::updateAccessibility(&selection);
    }
    QAccessibleTextCursorEvent moved(self, int(cursor));
    QAccessible::updateAccessibility(&moved);
}

ResultMemoView::Position ResultMemoView::endOf(std::size_t line) const {
    if (lines_.empty())
        return {};
    line = std::min(line, lines_.size() - 1);
    return {line, int(ToQString(lines_[line]).size())};
}

QString ResultMemoView::selectedText() const {
    if (!hasSelection() || lines_.empty())
        return {};
    // Position compares by line first, then by column, so min and max order the selection.
    const Position from = std::min(anchor_, cursor_);
    const Position to = std::max(anchor_, cursor_);
    QString text;
    for (std::size_t line = from.line; line <= to.line && line < lines_.size(); ++line) {
        const QString whole = ToQString(lines_[line]);
        const int begin = line == from.line ? from.column : 0;
        const int end = line == to.line ? to.column : int(whole.size());
        // Lines are joined by line feeds. A line's own \n or \r characters stay in it, because the
        // plain text is used, not the shown text.
        if (line != from.line)
            text += QLatin1Char('\n');
        text += whole.mid(begin, std::max(0, end - begin));
    }
    return text;
}

// Unlike moveCursor, this neither scrolls nor emits cursorMoved; it only repaints and announces.
void ResultMemoView::selectAll() {
    anchor_ = Position{};
    cursor_ = endOf(lines_.empty() ? 0 : lines_.size() - 1);
    viewport()->update();
    announceCursor();
}

void ResultMemoView::copy() const {
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void ResultMemoView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const Position from = std::min(anchor_, cursor_);
    const Position to = std::max(anchor_, cursor_);
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));

    // Painting stops once y passes the viewport's bottom, so it costs only the visible lines.
    qreal y = kMargin;
    for (std::size_t line = firstVisibleLine(); line < lines_.size() && y < viewport()->height();
         ++line) {
        QTextLayout layout;
        const qreal height = layoutLine(layout, line);
        QList<QTextLayout::FormatRange> selections;
        // A line's highlight runs from the selection's start column, or 0, to its end column, or
        // the line's end; an empty range is skipped. The line feeds between lines are never
        // highlighted.
        if (hasSelection() && line >= from.line && line <= to.line) {
            const int begin = line == from.line ? from.column : 0;
            const int end = line == to.line ? to.column : int(layout.text().size());
            if (end > begin)
                selections.append({begin, end - begin, selected});
        }
        layout.draw(&painter, QPointF(kMargin, y), selections);
        y += height;
    }
}

void ResultMemoView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new width changes how lines wrap, and so the last page's top.
    updateScrollRange();
}

void ResultMemoView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateScrollRange();
}

// A point in the top margin takes the start of the top line. Otherwise lines are laid out downward
// until one reaches below the point; within that line, the row under the point, or the last row,
// turns x into a column. A point below every laid-out line gives the end of the last one.
ResultMemoView::Position ResultMemoView::positionAt(const QPoint& point) const {
    if (lines_.empty())
        return {};
    if (point.y() < kMargin)
        return {firstVisibleLine(), 0};
    qreal y = kMargin;
    std::size_t line = firstVisibleLine();
    for (; line < lines_.size() && y < viewport()->height(); ++line) {
        QTextLayout layout;
        const qreal height = layoutLine(layout, line);
        if (point.y() < y + height) {
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine row = layout.lineAt(i);
                if (point.y() < y + row.y() + row.height() || i + 1 == layout.lineCount())
                    return {line, row.xToCursor(point.x() - kMargin)};
            }
        }
        y += height;
    }
    return endOf(line == 0 ? 0 : line - 1);
}

// The shared path for clicks, keys and setSelectionOffsets. Without extend the anchor follows the
// caret, which ends any selection.
void ResultMemoView::moveCursor(const Position& to, bool extend) {
    cursor_ = to;
    if (!extend)
        anchor_ = to;
    ensureVisible(to.line);
    viewport()->update();
    announceCursor();
    emit cursorMoved(to.line);
}

void ResultMemoView::ensureVisible(std::size_t line) {
    if (lines_.empty())
        return;
    line = std::min(line, lines_.size() - 1);
    if (line < firstVisibleLine()) {
        scrollToLine(line);
        return;
    }
    const qreal room = viewport()->height() - 2 * kMargin;
    qreal used = 0;
    std::size_t top = line + 1;
    while (top > firstVisibleLine()) {
        const qreal height = lineHeight(top - 1);
        if (used + height > room && top <= line)
            break;
        used += height;
        --top;
    }
    if (top > firstVisibleLine())
        scrollToLine(top);
}

void ResultMemoView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Shift keeps the anchor and extends from it; a plain click moves both anchor and caret.
    moveCursor(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void ResultMemoView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    // Dragging past the edges scrolls the selection along.
    if (point.y() < 0 && firstVisibleLine() > 0)
        scrollToLine(firstVisibleLine() - 1);
    else if (point.y() > viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Only the caret follows the drag, so the anchor set by the press stays. This bypasses
    // moveCursor, so dragging emits no cursorMoved.
    cursor_ = positionAt(point);
    viewport()->update();
    announceCursor();
}

void ResultMemoView::mouseReleaseEvent(QMouseEvent* event) {
    // The selection was made while the button was down; its release ends it.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void ResultMemoView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || lines_.empty())
        return;
    // A double click selects the whole line under the pointer.
    const Position at = positionAt(event->position().toPoint());
    // The caret goes to the line's end, so the selection holds no line feed after the line.
    anchor_ = {at.line, 0};
    cursor_ = endOf(at.line);
    viewport()->update();
    announceCursor();
}

void ResultMemoView::keyPressEvent(QKeyEvent* event) {
    // The event is compared with the platform's standard key sequences. Copy and select-all are
    // handled before the empty check, so they work in an empty memo too.
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    // With no lines there is no caret to move, so the key goes to the scroll area.
    if (lines_.empty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // The keys move an invisible caret; with Shift they extend the selection.
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const std::size_t last = lines_.size() - 1;
    const int page = std::max(1, verticalScrollBar()->pageStep());
    Position to = cursor_;
    switch (event->key()) {
        // Left at the start of a line goes to the end of the line before. Right at the end of a
        // line goes to the start of the next.
        case Qt::Key_Left:
            if (to.column > 0)
                --to.column;
            else if (to.line > 0)
                to = endOf(to.line - 1);
            break;
        case Qt::Key_Right:
            if (to.column < endOf(to.line).column)
                ++to.column;
            else if (to.line < last)
                to = {to.line + 1, 0};
            break;
        case Qt::Key_Up:
            // Up and Down keep the column, cut to the target line's length. Columns count UTF-16
            // units, not screen rows, so a wrapped line is crossed in one step.
            to.line = to.line > 0 ? to.line - 1 : 0;
            to.column = std::min(to.column, endOf(to.line).column);
            break;
        case Qt::Key_Down:
            to.line = std::min(last, to.line + 1);
            to.column = std::min(to.column, endOf(to.line).column);
            break;
        case Qt::Key_PageUp:
            to.line = to.line > std::size_t(page) ? to.line - std::size_t(page) : 0;
            to.column = std::min(to.column, endOf(to.line).column);
            break;
        case Qt::Key_PageDown:
            to.line = std::min(last, to.line + std::size_t(page));
            to.column = std::min(to.column, endOf(to.line).column);
            break;
        case Qt::Key_Home:
            to = control ? Position{} : Position{to.line, 0};
            break;
        case Qt::Key_End:
            to = endOf(control ? last : to.line);
            break;
        default:
            // Typing changes nothing: the memo is read-only.
            event->ignore();
            return;
    }
    moveCursor(to, extend);
}

void ResultMemoView::contextMenuEvent(QContextMenuEvent* event) {
    // Qt's own names for the commands, in the program's language.
    QMenu menu(this);
    QAction* copyAction = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"),
                                         this, [this] { copy(); });
    copyAction->setShortcut(QKeySequence::Copy);
    // Copy is offered only when there is a selection, and Select All only when there are lines.
    copyAction->setEnabled(hasSelection());
    menu.addSeparator();
    QAction* all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"),
                                  this, [this] { selectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(!lines_.empty());
    if (!extraActions_.isEmpty()) {
        menu.addSeparator();
        menu.addActions(extraActions_);
    }
    menu.exec(event->globalPos());
}

}  // namespace radexo::ui

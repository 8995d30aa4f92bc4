// The result memo's view: shows the lines of a list it does not own, wraps
// long lines at its width, scrolls by whole lines, and lets the user select
// with the mouse or the keyboard and copy, but never type. A line feed inside
// a line shows as a break within that line.
//
// Only the lines on screen are laid out, each time they are painted, so a
// memo of a million lines opens, grows and scrolls as fast as a short one and
// costs no memory beyond the list itself. The owner tells the view when the
// list was replaced or appended to.
//
// Screen readers reach the memo through its accessible interface
// (result_memo_accessible.h), which reads the text, caret and selection
// through the offset calls below; the view tells them of its changes.
#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QString>
#include <cstddef>
#include <string_view>
#include <vector>

#include "core/result_file.h"

class QAction;
class QTextLayout;

namespace radexo::ui {

class ResultMemoView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ResultMemoView(const ResultLines& lines, QWidget* parent = nullptr);

    // The list was emptied or replaced: no selection, back to the top.
    void linesReset();
    // Lines were appended to the `before` lines there were: a view scrolled
    // to the end of a memo that was not empty follows them.
    void linesAppended(std::size_t before);

    // The index of the line at the top of the view.
    std::size_t firstVisibleLine() const;
    void scrollToLine(std::size_t line);

    // The selected text; the lines of a selection across lines are joined by
    // line feeds, and a line's own line feeds stay in it.
    QString selectedText() const;
    bool hasSelection() const { return anchor_ != cursor_; }
    void selectAll();
    void copy() const;
    // Commands of the owner that the context menu offers after its own,
    // behind a separator.
    void setExtraActions(const QList<QAction*>& actions) { extraActions_ = actions; }

    // How a line shows: line feeds and carriage returns inside it break the
    // line on screen without starting a new one.
    static QString ShownLine(std::string_view line);

    // The memo as one text, for assistive technology: the lines joined by line
    // feeds, as a copy of everything gives them; places in it are UTF-16
    // offsets. The offsets of the lines are counted only when first asked
    // for, so a memo no screen reader looks at pays nothing for them.
    std::size_t lineCount() const { return lines_.size(); }
    qint64 characterCount() const;
    QString textBetween(qint64 start, qint64 end) const;
    // The line holding `offset` (the line feed after a line belongs to it),
    // and where it starts and ends (its own line feed left out).
    std::size_t lineAtOffset(qint64 offset) const;
    qint64 lineStartOffset(std::size_t line) const;
    qint64 lineEndOffset(std::size_t line) const;
    qint64 cursorOffset() const;
    // The line the caret is on.
    std::size_t cursorLine() const { return cursor_.line; }
    qint64 anchorOffset() const;
    // Selects from `anchor` to `cursor` (equal: no selection, the caret there).
    void setSelectionOffsets(qint64 anchor, qint64 cursor);
    // Where the character at `offset` shows, in screen coordinates; an empty
    // rectangle when it is not in sight.
    QRect characterRect(qint64 offset) const;
    // The offset under a point in screen coordinates, or -1.
    qint64 offsetAtScreenPoint(const QPoint& point) const;
    void scrollToOffset(qint64 offset);

signals:
    // The user (or assistive technology) moved the caret to `line`.
    void cursorMoved(std::size_t line);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A place in the text: a line and a UTF-16 offset in its shown text.
    struct Position {
        std::size_t line = 0;
        int column = 0;
        friend bool operator==(const Position&, const Position&) = default;
        friend auto operator<=>(const Position&, const Position&) = default;
    };

    // Lays out one line at the current width; returns its height.
    qreal layoutLine(QTextLayout& layout, std::size_t line) const;
    qreal lineHeight(std::size_t line) const;
    // The first line of the last page: the top line when scrolled to the end.
    std::size_t lastPageTop() const;
    void updateScrollRange();
    bool atEnd() const;
    Position positionAt(const QPoint& point) const;
    Position endOf(std::size_t line) const;
    void moveCursor(const Position& to, bool extend);
    void ensureVisible(std::size_t line);

    Position positionOf(qint64 offset) const;
    qint64 offsetOf(const Position& at) const;
    // Counts the offsets of lines not counted yet.
    void countOffsets() const;
    // Tells assistive technology (when any listens) where the caret went.
    void announceCursor() const;

    const ResultLines& lines_;
    QList<QAction*> extraActions_;
    Position anchor_;
    Position cursor_;
    // Where each counted line starts in the joined text, and one more entry
    // past the last: the start the next line would have.
    mutable std::vector<qint64> starts_;
};

}  // namespace radexo::ui

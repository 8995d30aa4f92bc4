/*
 * Gives the result memo a Qt accessibility interface that answers every text, caret and selection
 * query by asking the view through its offset calls, and keeps no copy of the text. A factory
 * installed once hands a MemoAccessible to each ResultMemoView that Qt asks about. Line queries
 * are answered straight from the view's line offsets. Character, word and sentence queries copy at
 * most three lines into a small Window, let Qt's default boundary rules run on that copy, and
 * shift the answers back by the window's start. Offsets stay qint64 inside the view and are
 * clamped to int only at this interface.
 */
#include "ui/result_memo_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <algorithm>
#include <climits>
#include <utility>

#include "ui/result_memo_view.h"

namespace radexo::ui {

namespace {

// The memo as assistive technology sees it: a read-only multi-line text whose
// lines, caret and selection are those of the view.
class MemoAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit MemoAccessible(ResultMemoView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    // Qt reaches the text calls through this cast; without the TextInterface branch a screen
    // reader would see a plain widget with nothing to read.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The role says editable text, so these flags mark the memo read-only and not editable while
    // keeping it focusable and its text selectable.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.editable = false;
        state.multiLine = true;
        state.selectableText = true;
        state.focusable = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        // The Value is the whole joined text, built anew on each request.
        if (kind == QAccessible::Value)
            return view()->textBetween(0, view()->characterCount());
        return QAccessibleWidget::text(kind);
    }

    // Selection and caret.
    int selectionCount() const override { return view()->hasSelection() ? 1 : 0; }
    // There is at most one selection, index 0. The view keeps anchor and caret, and either may
    // come first, so the smaller offset is the start. Any other index, or no selection, reports
    // 0..0.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !view()->hasSelection())
            return;
        const qint64 anchor = view()->anchorOffset();
        const qint64 cursor = view()->cursorOffset();
        *start = Int(std::min(anchor, cursor));
        *end = Int(std::max(anchor, cursor));
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    // Removing collapses the selection onto the caret: the anchor moves to the caret's offset and
    // the caret stays.
    void removeSelection(int index) override {
        if (index == 0)
            view()->setSelectionOffsets(view()->cursorOffset(), view()->cursorOffset());
    }
    // Only index 0 exists. The view moves the caret, scrolls to it, announces it and emits
    // cursorMoved.
    void setSelection(int index, int start, int end) override {
        if (index == 0)
            view()->setSelectionOffsets(start, end);
    }
    int cursorPosition() const override { return Int(view()->cursorOffset()); }
    // Equal anchor and caret put the caret there with no selection.
    void setCursorPosition(int position) override {
        view()->setSelectionOffsets(position, position);
    }

    // Text.
    QString text(int start, int end) const override { return view()->textBetween(start, end); }
    int characterCount() const override { return Int(view()->characterCount()); }
    QRect characterRect(int offset) const override { return view()->characterRect(offset); }
    int offsetAtPoint(const QPoint& point) const override {
        return Int(view()->offsetAtScreenPoint(point));
    }
    // Only the start is scrolled to; the end is not used.
    void scrollToSubstring(int start, int) override { view()->scrollToOffset(start); }
    // No formatting: one empty attribute run covers the whole text.
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

    // The three boundary queries differ only in the step passed to around: 0 for the piece holding
    // the offset, -1 for the piece before it, 1 for the piece after it.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                         int* end) const override {
        return around(offset, boundary, 0, start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override {
        return around(offset, boundary, -1, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override {
        return around(offset, boundary, 1, start, end);
    }

private:
    // A few lines of the memo as a text of their own, so that Qt's own
    // character, word and sentence rules look at them and not at a whole
    // memo of a million lines.
    class Window : public QAccessibleTextInterface {
    public:
        // The caret is given relative to the window's start and may lie outside the window.
        explicit Window(QString text, int cursor) : text_(std::move(text)), cursor_(cursor) {}
        // The window is never shown, so it has no selection, geometry or caret to change; these
        // calls report nothing and do nothing.
        int selectionCount() const override { return 0; }
        void selection(int, int* start, int* end) const override { *start = *end = 0; }
        void addSelection(int, int) override {}
        void removeSelection(int) override {}
        void setSelection(int, int, int) override {}
        int cursorPosition() const override { return cursor_; }
        void setCursorPosition(int) override {}
        // Offsets here are local to the window, 0 at its first character.
        QString text(int start, int end) const override { return text_.mid(start, end - start); }
        int characterCount() const override { return int(text_.size()); }
        QRect characterRect(int) const override { return {}; }
        int offsetAtPoint(const QPoint&) const override { return -1; }
        void scrollToSubstring(int, int) override {}
        QString attributes(int, int* start, int* end) const override {
            *start = *end = 0;
            return {};
        }

    private:
        QString text_;
        int cursor_;
    };

    // Clamps to -1..INT_MAX: -1 is the interface's "none", and places beyond what an int holds are
    // reported as INT_MAX.
    static int Int(qint64 n) { return int(std::clamp<qint64>(n, -1, INT_MAX)); }
    // The constructor always passes the view as the widget, so this cast is exact.
    ResultMemoView* view() const { return static_cast<ResultMemoView*>(widget()); }

    // The piece of text at, before (step -1) or after (step 1) `offset`.
    QString around(int offset, QAccessible::TextBoundaryType boundary, int step, int* start,
                   int* end) const {
        const ResultMemoView* memo = view();
        const qint64 count = memo->characterCount();
        *start = *end = -1;
        if (offset == -2)  // the caret's place
            offset = cursorPosition();
        // Offsets run 0..count inclusive, where count is the place after the last character.
        // Anything outside gives an empty piece with start and end -1.
        if (offset < 0 || offset > count)
            return {};
        // NoBoundary means the whole text, which has nothing before or after it.
        if (boundary == QAccessible::NoBoundary) {
            if (step != 0)
                return {};
            *start = 0;
            *end = Int(count);
            return memo->textBetween(0, count);
        }
        const std::size_t here = memo->lineAtOffset(offset);
        const std::size_t lines = memo->lineCount();
        if (boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary) {
            // A line with the line feed that ends it.
            if (lines == 0 || (step < 0 && here == 0) || (step > 0 && here + 1 >= lines))
                return {};
            const std::size_t line = step < 0 ? here - 1 : step > 0 ? here + 1 : here;
            const qint64 from = memo->lineStartOffset(line);
            const qint64 to = std::min(memo->lineEndOffset(line) + 1, count);
            *start = Int(from);
            *end = Int(to);
            return memo->textBetween(from, to);
        }
        // Characters, words and sentences: within the line and its neighbours.
        if (lines == 0)
            return {};
        // The window also takes the lines before and after, so a word or sentence at a line's edge
        // can still be found across it. The window is cut at the memo's end.
        const std::size_t first = here == 0 ? 0 : here - 1;
        const std::size_t last = std::min(lines - 1, here + 1);
        const qint64 base = memo->lineStartOffset(first);
        const qint64 limit = std::min(memo->lineEndOffset(last) + 1, count);
        // Qt's default boundary implementations run on this copy of at most three lines.
        const Window window(memo->textBetween(base, limit), Int(memo->cursorOffset() - base));
        const int local = int(offset - base);
        int from = -1;
        int to = -1;
        QString piece = step < 0   ? window.textBeforeOffset(local, boundary, &from, &to)
                        : step > 0 ? window.textAfterOffset(local, boundary, &from, &to)
                                   : window.textAtOffset(local, boundary, &from, &to);
        // When Qt found nothing, from stays -1 and so do start and end. A found piece is shifted
        // by base back into whole-memo offsets.
        if (from >= 0) {
            *start = Int(base + from);
            *end = Int(base + to);
        }
        return piece;
    }
};

// Only objects whose class is exactly ResultMemoView, and that are widgets, get this interface.
// Every other object gets nullptr, which leaves it to Qt's other factories.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String(ResultMemoView::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new MemoAccessible(static_cast<ResultMemoView*>(object));
    return nullptr;
}

}  // namespace

void InstallResultMemoAccessible() {
    // A function-local static is initialised exactly once, even across threads, which is what
    // keeps repeated calls from installing the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

}  // namespace radexo::ui

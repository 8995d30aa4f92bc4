#include "ui/record_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTimerEvent>
#include <algorithm>
#include <climits>

#include "core/record_table.h"
#include "ui/prompted_field.h"

namespace radexo::ui {

namespace {

bool ClosesTheEditor(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Escape;
}

// The cell editor: reports every text change and its closing to the window,
// filters typed characters through the grid, and opens with its text selected.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(RecordGrid& grid, GridClient& client)
        : QStyledItemDelegate(&grid), grid_(grid), client_(client) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("tavkeEditor"));
        editor->setFrame(false);
        TakeAsciiForms(editor, AsciiForms::DigitsAndSigns);
        const int column = index.column();
        const Whole row = index.row() + 1;
        GridClient* client = &client_;
        QObject::connect(editor, &QLineEdit::textEdited, editor,
                         [client, column, row](const QString& text) {
                             client->tavkeSetEditText(column, row, text);
                         });
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = static_cast<QLineEdit*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        // The row's result changes while the user types; the editor keeps its
        // text, its caret and its selection.
        if (line->text() == text)
            return;
        line->setText(text);
        line->selectAll();
    }

    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        client_.tavkeSetEditText(index.column(), index.row() + 1,
                                 static_cast<QLineEdit*>(editor)->text());
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // A cell of megabytes (a paste, an import) is drawn from its first
        // characters: no column shows more, and laying out all of it would
        // take seconds at every paint.
        constexpr qsizetype kShownCharacters = 1000;
        if (option->text.size() > kShownCharacters)
            option->text = option->text.left(kShownCharacters) + QChar(0x2026);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                if (pastesABlock(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event)))
                    return true;
                if (grid_.filterKey(watched, static_cast<QKeyEvent*>(event)))
                    return true;
                break;
            case QEvent::InputMethod:
                if (TypeCommittedText(static_cast<QWidget*>(watched), event))
                    return true;
                break;
            case QEvent::ShortcutOverride:
                // The window's menu commands win over the editor's own keys
                // (Ctrl+Delete, Ctrl+Insert).
                if (client_.isCommandKey(*static_cast<QKeyEvent*>(event))) {
                    event->ignore();
                    return true;
                }
                break;
            case QEvent::FocusOut: {
                // Another window taking the focus (an error box, the user
                // switching windows) leaves the editor open, as a focus move
                // inside the window would not.
                const auto reason = static_cast<QFocusEvent*>(event)->reason();
                if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                    return false;
                break;
            }
            default:
                break;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    // Ctrl+V of a block (text holding a tab or a line break) in the editor:
    // the editor closes on what was typed, an undo step of its own, and the
    // block is pasted from its cell as the grid pastes it. A single line
    // stays the editor's, as it was.
    bool pastesABlock(QWidget* editor, const QKeyEvent& key) {
        // Ctrl+V only: Shift+Insert and the context menu paste into the
        // editor as they always did.
        if (key.key() != Qt::Key_V || key.modifiers() != Qt::ControlModifier)
            return false;
        const QString text = QGuiApplication::clipboard()->text();
        if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) &&
            !text.contains(QLatin1Char('\r')))
            return false;
        QAbstractItemDelegate* self = this;
        emit self->commitData(editor);
        emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
        client_.pasteBlock();
        return true;
    }

    RecordGrid& grid_;
    GridClient& client_;
};

}  // namespace

GridHeader::GridHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), height_(RecordTable::kInitialRowHeight) {}

void GridHeader::setRowHeight(int height) {
    height_ = height;
    updateGeometry();
}

QSize GridHeader::sizeHint() const {
    return {QHeaderView::sizeHint().width(), height_};
}

RecordGrid::RecordGrid(GridClient& client, QWidget* parent)
    : QTableView(parent), client_(client), header_(new GridHeader(this)) {
    setHorizontalHeader(header_);
    setItemDelegate(new CellDelegate(*this, client));
}

bool RecordGrid::filterKey(QObject* receiver, QKeyEvent* event) {
    if (ClosesTheEditor(*event))
        return false;
    return FilterKeyPress(receiver, event, [this](QChar& c) { client_.tavkeKeyPress(c); });
}

QString RecordGrid::selectionText() const {
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty())
        return {};
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    for (const QItemSelectionRange& range : selection) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
        left = std::min(left, range.left());
        right = std::max(right, range.right());
    }
    QString text;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            if (c > left)
                text += QLatin1Char('\t');
            text += model()->index(r, c).data(Qt::DisplayRole).toString();
        }
        text += QLatin1Char('\n');
    }
    return text;
}

void RecordGrid::copySelection() const {
    const QString text = selectionText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

QModelIndex RecordGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    if (!next.isValid() || next.column() != 0)
        return next;
    const QModelIndex from = currentIndex();
    if (action == MovePrevious && from.isValid() && from.column() == 1) {
        // Shift+Tab from a row's first input cell: the row above's last cell,
        // from the first row the last row's, as Tab wraps the other way.
        const int rows = model()->rowCount();
        return model()->index(from.row() > 0 ? from.row() - 1 : rows - 1,
                              model()->columnCount() - 1);
    }
    return model()->index(next.row(), 1);
}

void RecordGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The view first closes an editor open on the cell left.
    QTableView::currentChanged(current, previous);
    if (current.isValid() && current.column() == 0 && model()->columnCount() > 1) {
        // Anything else that lands on a number (a drag across it): the row's
        // first input cell takes over, the selection left as it is.
        selectionModel()->setCurrentIndex(model()->index(current.row(), 1),
                                          QItemSelectionModel::NoUpdate);
    }
}

void RecordGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && at.column() == 0 && model()->columnCount() > 1) {
        // A press on a row's number is a press on its first input cell.
        const QRect cell = visualRect(model()->index(at.row(), 1));
        const QPointF point(cell.left() + 1, event->position().y());
        QMouseEvent moved(event->type(), point,
                          event->scenePosition() + (point - event->position()),
                          event->globalPosition() + (point - event->position()), event->button(),
                          event->buttons(), event->modifiers(), event->pointingDevice());
        mousePressEvent(&moved);
        event->setAccepted(moved.isAccepted());
        return;
    }
    pressedSelected_ = event->button() == Qt::LeftButton && at.isValid() &&
                               state() != EditingState && selectionModel()->isSelected(at)
                           ? at
                           : QModelIndex();
    delayedEdit_.stop();
    QTableView::mousePressEvent(event);
}

void RecordGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    const bool secondClick = pressedSelected_.isValid() && at == pressedSelected_ &&
                             event->button() == Qt::LeftButton &&
                             !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) &&
                             (model()->flags(at) & Qt::ItemIsEditable);
    pressedSelected_ = QModelIndex();
    QTableView::mouseReleaseEvent(event);
    if (secondClick && state() != EditingState) {
        // Wait whether this click is the first half of a double click.
        pendingEdit_ = at;
        delayedEdit_.start(QApplication::doubleClickInterval(), this);
    }
}

void RecordGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    delayedEdit_.stop();
    QTableView::mouseDoubleClickEvent(event);
}

void RecordGrid::keyPressEvent(QKeyEvent* event) {
    // A key decides now what the second click would have decided later.
    delayedEdit_.stop();
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        client_.pasteBlock();
        return;
    }
    // Selecting the whole grid (to copy it) types nothing.
    if (!event->matches(QKeySequence::SelectAll) && filterKey(this, event))
        return;
    QTableView::keyPressEvent(event);
}

void RecordGrid::inputMethodEvent(QInputMethodEvent* event) {
    delayedEdit_.stop();
    // Text committed with no editor open: typed key by key, the first opening
    // the editor on the current cell.
    if (!event->commitString().isEmpty() && event->preeditString().isEmpty()) {
        TypeText(this, event->commitString());
        return;
    }
    if (TypeCommittedText(this, event))
        return;
    QTableView::inputMethodEvent(event);
}

void RecordGrid::timerEvent(QTimerEvent* event) {
    if (event->timerId() != delayedEdit_.timerId()) {
        QTableView::timerEvent(event);
        return;
    }
    delayedEdit_.stop();
    if (pendingEdit_.isValid() && pendingEdit_ == currentIndex() && state() != EditingState)
        edit(pendingEdit_);
    pendingEdit_ = QModelIndex();
}

void RecordGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    client_.tavkeEditorClosed();
}

}  // namespace radexo::ui

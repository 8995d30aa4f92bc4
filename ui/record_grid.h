// The recorders' grid `tavke`: a QTableView over RecordTableModel with its
// header row, its cell editor and its one key filter.
//
// Typing always lands in the cell the user aims at. Qt's view has two habits
// that would send a fast typist's digits elsewhere: a character that cannot
// open an editor goes to the type-ahead search (which moves the current cell
// to the first row starting with that character), and a click on a cell that
// is already selected opens its editor only after the double-click interval,
// refusing every key until then. Here the type-ahead search does nothing, and
// the second click's delayed editor is the grid's own timer, which a typed key
// cancels: the key opens the editor on the current cell at once and goes into
// it, replacing the cell's text.
//
// Every character typed into the grid or its editor, by key or by an input
// method, passes the window's key handler (GridClient::tavkeKeyPress) once;
// the editor reports every change of its text and its closing to
// GridClient::tavkeSetEditText, then that it closed (tavkeEditorClosed).
// Ctrl+C copies the selected range. Ctrl+V pastes a block from the current
// cell; in an open editor it does so for a block (text holding a tab or a
// line break), after closing the editor on what was typed.
//
// The number column is fixed: it is never the current cell, where typed keys
// would open no editor and be lost. Tab, Shift+Tab and the arrow keys move
// past it (Tab from a row's last cell goes to the next row's first input
// cell), and a click on a row's number makes the row's first input cell
// current. A range selected across it still copies it.
#pragma once

#include <QBasicTimer>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QTableView>

#include "core/number_text.h"

class QKeyEvent;

namespace radexo::ui {

// What the grid asks of the window that shows it.
class GridClient {
public:
    virtual ~GridClient() = default;
    // The editor's whole current text of data cell (column, row), at every
    // change and once more when the editor closes.
    virtual void tavkeSetEditText(int column, Whole row, const QString& text) = 0;
    // A character typed into the grid or its editor; set to a null QChar to
    // discard it.
    virtual void tavkeKeyPress(QChar& key) = 0;
    // Whether a key press is the shortcut of one of the window's commands,
    // which then wins over the editor's own use of the key.
    virtual bool isCommandKey(const QKeyEvent& event) const = 0;
    // Ctrl+V with no editor open, or of a block in an open editor (closed
    // first): a block from the clipboard.
    virtual void pasteBlock() = 0;
    // The cell editor closed (after its last text was reported).
    virtual void tavkeEditorClosed() {}
};

// The header row: exactly one row high, whatever its font asks for.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget* parent);
    void setRowHeight(int height);
    QSize sizeHint() const override;

private:
    int height_;
};

class RecordGrid : public QTableView {
    Q_OBJECT
public:
    RecordGrid(GridClient& client, QWidget* parent);

    GridHeader* header() const { return header_; }

    // No type-ahead search: a typed character edits, or does nothing.
    void keyboardSearch(const QString&) override {}

    // The selected range as tab-separated lines, each ended by a line feed.
    QString selectionText() const;
    void copySelection() const;

    // The one key filter of the grid and its editor, for a key press sent to
    // `receiver`: returns true when the key is used up (discarded, or sent
    // again as the ASCII character a full-width form stands for). Enter,
    // Escape and keys that type nothing pass.
    bool filterKey(QObject* receiver, QKeyEvent* event);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    GridClient& client_;
    GridHeader* header_;
    // The cell a press landed on while it was already selected, and the timer
    // that opens its editor unless a double click or a key comes first.
    QPersistentModelIndex pressedSelected_;
    QPersistentModelIndex pendingEdit_;
    QBasicTimer delayedEdit_;
};

}  // namespace radexo::ui

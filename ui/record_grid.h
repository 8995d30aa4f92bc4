// The recorders' grid view: a QTableView in which typing always lands in the
// cell the user aims at.
//
// Qt's view has two habits that send a fast typist's digits elsewhere: a
// character that cannot open an editor goes to the type-ahead search (which
// moves the current cell to the first row starting with that character), and
// a click on a cell that is already selected opens its editor only after the
// double-click interval, refusing every key until then. Here the type-ahead
// search does nothing, and the second click's delayed editor is our own timer,
// which a typed key cancels: the key opens the editor on the current cell at
// once and goes into it, replacing the cell's text.
#pragma once

#include <QBasicTimer>
#include <QPersistentModelIndex>
#include <QTableView>

namespace radexo::ui {

class RecordGrid : public QTableView {
    Q_OBJECT
public:
    explicit RecordGrid(QWidget* parent = nullptr);

    // No type-ahead search: a typed character edits, or does nothing.
    void keyboardSearch(const QString&) override {}

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // The cell a press landed on while it was already selected, and the timer
    // that opens its editor unless a double click or a key comes first.
    QPersistentModelIndex pressedSelected_;
    QPersistentModelIndex pendingEdit_;
    QBasicTimer delayedEdit_;
};

}  // namespace radexo::ui

#include "ui/record_grid.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>

namespace radexo::ui {

RecordGrid::RecordGrid(QWidget* parent) : QTableView(parent) {}

void RecordGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    pressedSelected_ = event->button() == Qt::LeftButton && at.isValid() && state() != EditingState &&
                               selectionModel()->isSelected(at)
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
    QTableView::keyPressEvent(event);
}

void RecordGrid::inputMethodEvent(QInputMethodEvent* event) {
    delayedEdit_.stop();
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

}  // namespace radexo::ui

/*
 * Adapts a RecordTable into a four-column Qt model: column 0 shows each row's number and columns 1
 * to 3 the table's cells, with data row r at model row r - 1. shownRows_ holds the row count the
 * views were last told, and rowCount answers with it rather than with the table's own count. apply
 * turns a TableChange into at most one reset, insertion or removal, then a dataChanged for the
 * changed rows. An insertion or removal whose counts do not add up to the table's falls back to a
 * full reset.
 */
#include "ui/record_table_model.h"

#include <QPalette>

#include "ui/utf8.h"
#include "ui/window_style.h"

namespace radexo::ui {

RecordTableModel::RecordTableModel(RecordTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), shownRows_(table.rowCount()) {}

int RecordTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int RecordTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
    // shownRows_ can exceed the table's row count until a removal arrives, so a row the views
    // still show but the table no longer has yields no data.
    if (!index.isValid() || index.row() >= table_.rowCount())
        return {};
    const int column = index.column();
    const Whole row = index.row() + 1;
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // The number column's text is the row number itself, read from no cell.
            if (column == 0)
                return QString::number(row);
            return ToQString(table_.cell(column, row));
        case Qt::BackgroundRole:
            // The number column is fixed, drawn like the header row.
            if (column == 0)
                return GridColours().button();
            return {};
        case Qt::ForegroundRole:
            // Its text in the header's colour, readable on that background;
            // both light whatever the theme, as the whole grid is.
            if (column == 0)
                return GridColours().buttonText();
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return ToQString(table_.headerText(section));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The number column never becomes editable, so no editor opens on it.
    if (index.column() > 0)
        result |= Qt::ItemIsEditable;
    return result;
}

void RecordTableModel::apply(const TableChange& change) {
    // The else-if chain handles only one structural kind per change, with a full reset taking
    // precedence.
    if (change.allRows)
        reset();
    else if (!change.inserted.empty())
        rowsInsertedAt(change.inserted.first, change.inserted.size());
    else if (!change.removed.empty())
        rowsRemovedAt(change.removed.first, change.removed.last);
    // After a reset the views read every cell again, so a dataChanged would be redundant.
    if (!change.cells.empty() && !change.allRows)
        rowsChanged(change.cells);
}

void RecordTableModel::rowsChanged(RowRange rows) {
    // The range is clamped to the shown rows: cells 0..10 with shownRows_ 6 repaint rows 1..6, in
    // columns 1 to 3 only.
    const Whole first = std::max<Whole>(rows.first, 1);
    const Whole last = std::min(rows.last, shownRows_);
    if (last < first)
        return;
    const QList<int> roles{Qt::DisplayRole, Qt::EditRole};
    if (first == last) {
        // One row (a keystroke): each cell repaints alone, not the range's
        // bounding box with the grid line below it.
        for (int column = 1; column <= 3; ++column)
            emit dataChanged(cellIndex(column, first), cellIndex(column, first), roles);
        return;
    }
    emit dataChanged(cellIndex(1, first), cellIndex(3, last), roles);
}

void RecordTableModel::reset() {
    beginResetModel();
    // The count moves between begin and end, so the views read the new count once the reset ends.
    shownRows_ = table_.rowCount();
    endResetModel();
}

void RecordTableModel::rowsInsertedAt(Whole position, Whole count) {
    // An insertion of 2 rows at 3 with shownRows_ 5 passes only when the table now holds 7 rows;
    // it announces model rows 2 and 3.
    if (count <= 0 || position < 1 || position > shownRows_ + 1 ||
        shownRows_ + count != table_.rowCount()) {
        reset();
        return;
    }
    beginInsertRows({}, position - 1, position + count - 2);
    shownRows_ += count;
    endInsertRows();
}

void RecordTableModel::rowsRemovedAt(Whole first, Whole last) {
    // Removing rows 2..4 of 6 passes only when the table now holds 3; model rows 1..3 go.
    if (last < first || first < 1 || last > shownRows_ ||
        shownRows_ - (last - first + 1) != table_.rowCount()) {
        reset();
        return;
    }
    beginRemoveRows({}, first - 1, last - 1);
    shownRows_ -= last - first + 1;
    endRemoveRows();
}

}  // namespace radexo::ui

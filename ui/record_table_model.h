// The grid's view of a RecordTable: a Qt item model that reads the table's
// rows where they live (no copy), with the header row as the horizontal
// header and the number column as column 0. Nothing here changes the table:
// the core changes it, and the recorder window hands the model the
// TableChange that says how, which the model passes on to the views with one
// signal per range. The views are told the row count the model last gave
// them until a change moves it, so they are never asked about rows they have
// not been told of.
#pragma once

#include <QAbstractTableModel>

#include "core/record_table.h"

namespace radexo::ui {

class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordTableModel(RecordTable& table, QObject* parent = nullptr);

    RecordTable& table() const { return table_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Data row r of the table is model row r - 1; column c is column c.
    QModelIndex cellIndex(int column, Whole row) const { return index(row - 1, column); }

    // Tells the views what the change did to the rows (its format and texts
    // are the window's).
    void apply(const TableChange& change);

private:
    void rowsChanged(RowRange rows);
    void reset();
    void rowsInsertedAt(Whole position, Whole count);
    void rowsRemovedAt(Whole first, Whole last);

    RecordTable& table_;
    Whole shownRows_ = 0;  // rows the views were last told about
};

}  // namespace radexo::ui

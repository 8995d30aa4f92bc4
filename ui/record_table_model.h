// The grid's view of a RecordTable: a Qt item model that reads the table's
// rows where they live (no copy), with the header row as the horizontal
// header and the number column as column 0. Nothing here changes the table:
// the recorder window changes it through the core and then tells the model
// which rows changed, with one signal per range.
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

    // One cell of data row `row` changed.
    void cellChanged(int column, Whole row);
    // The data cells of these rows changed.
    void rowsChanged(RowRange rows);
    // The rows changed in number or place: the views read everything again.
    void reset();
    // Rows were added after the old last row (count rows, the table already
    // holds them) or removed from its end.
    void rowsAppended(Whole oldCount);
    // After the table inserted `count` rows so that the first is row
    // `position`, or removed rows first..last.
    void rowsInsertedAt(Whole position, Whole count);
    void rowsRemovedAt(Whole first, Whole last);

private:
    RecordTable& table_;
    Whole shownRows_ = 0;  // rows the views were last told about
};

}  // namespace radexo::ui

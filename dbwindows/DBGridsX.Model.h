#pragma once

#include <QAbstractTableModel>

// The records of a data set as a table model, one column per field. Rows reach the view a page at a
// time (canFetchMore/fetchMore), and the data set reads them from the database only then, so a view of
// a large data set costs what it shows. Values are
// read from the data set's buffer without moving its cursor; writing a cell edits and posts the record.
// Main thread only; the data set outlives the model.

class TADODataSet;

class TDataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int PageSize = 256;

    // The field's type of the column (a TFieldType) under this role.
    static constexpr int FieldTypeRole = Qt::UserRole + 1;

    // dataSet may be nullptr: the model is then empty.
    explicit TDataSetModel(TADODataSet *dataSet, QObject *parent = nullptr);
    TADODataSet *DataSet() const { return FDataSet; }
    // The data set's records are to be shown anew (it was reopened or closed): back to the first page.
    void Reload();
    // Makes every record a row.
    void FetchAll();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    // The records the view may show, up to rows: read from the data set as far as it has them.
    int Available(int rows) const;

    TADODataSet *FDataSet;
    int FFetched = 0;
};

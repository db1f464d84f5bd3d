/*
 * Presents the records of a data set as table rows that grow a page at a time. Available is the
 * one place that makes the data set read ahead; the constructor, Reload and fetchMore store its
 * answer in FFetched, which bounds rowCount and data. Cells are read by row and column without
 * moving the cursor, while setData must make the record current, edit it and post it.
 */
#include "dbwindows/DBGridsX.Model.h"

#include "dbaccess/Db.DataSet.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

namespace {

bool IsBinary(TFieldType type)
{
    return type == ftBlob || type == ftGraphic || type == ftBytes || type == ftVarBytes ||
           type == ftTypedBinary || type == ftOraBlob;
}

} // namespace

TDataSetModel::TDataSetModel(TADODataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent), FDataSet(dataSet)
{
    // No view is attached yet, so the first page needs no reset signals.
    FFetched = Available(PageSize);
}

int TDataSetModel::Available(int rows) const
{
    if (!FDataSet || !FDataSet->GetActive())
        return 0;
    try {
        // Record numbers start at 0, so asking for the last wanted one covers the whole range.
        FDataSet->HasRecord(rows - 1);
    } catch (const std::exception &error) {
        // The view asked; the records read before the failure are shown.
        TMessageDialog::Error(error);
    }
    // The data set may have read further than was asked; the limit keeps the model to whole pages.
    // With 300 records, Available(256) gives 256 and Available(512) gives 300.
    return std::min(FDataSet->FetchedCount(), rows);
}

void TDataSetModel::Reload()
{
    beginResetModel();
    FFetched = Available(PageSize);
    endResetModel();
}

void TDataSetModel::FetchAll()
{
    while (canFetchMore({}))
        fetchMore({});
}

int TDataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FFetched;
}

int TDataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !FDataSet || !FDataSet->GetActive() ? 0 : int(FDataSet->Fields().size());
}

bool TDataSetModel::canFetchMore(const QModelIndex &parent) const
{
    // The data set reads its rows as they are wanted: more may come while it has rows left to read.
    return !parent.isValid() && FDataSet && FDataSet->GetActive() &&
           (FFetched < FDataSet->FetchedCount() || !FDataSet->AllFetched());
}

void TDataSetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const int last = Available(FFetched + PageSize);
    // Nothing new arrived, and beginInsertRows must not get a last row below its first.
    if (last <= FFetched)
        return;
    // The range is inclusive: going from 256 to 300 rows announces 256 to 299.
    beginInsertRows({}, FFetched, last - 1);
    FFetched = last;
    endInsertRows();
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= FFetched || index.column() >= columnCount())
        return {};
    const TFieldType type = FDataSet->Fields()[std::size_t(index.column())].DataType;
    switch (role) {
    case FieldTypeRole:
        return int(type);
    case Qt::DisplayRole: {
        const QVariant value = FDataSet->ValueAt(index.row(), index.column());
        // Null stays Null, so an empty binary field shows no placeholder.
        if (IsBinary(type) && !value.isNull())
            return QStringLiteral("(BLOB)");
        return value;
    }
    case Qt::EditRole:
        return FDataSet->ValueAt(index.row(), index.column());
    default:
        return {};
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= columnCount())
        return {};
    return FDataSet->Fields()[std::size_t(section)].Name;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!FDataSet->ReadOnly && !FDataSet->Fields()[std::size_t(index.column())].Calculated)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Edit and SetValue work on the current record, so the cursor moves first and stays on this
    // row afterwards.
    FDataSet->MoveTo(index.row());
    FDataSet->Edit();
    try {
        FDataSet->SetValue(index.column(), value);
        FDataSet->Post();
    } catch (...) {
        // The record stays as stored; the error goes on to whoever reports it.
        FDataSet->Cancel();
        throw;
    }
    // The whole row is announced, not just the written cell.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

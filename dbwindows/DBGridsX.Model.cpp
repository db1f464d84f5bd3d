#include "dbwindows/DBGridsX.Model.h"

#include "dbaccess/Db.DataSet.h"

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
    FFetched = std::min(RecordCount(), PageSize);
}

int TDataSetModel::RecordCount() const
{
    return FDataSet ? FDataSet->GetRecordCount() : 0;
}

void TDataSetModel::Reload()
{
    beginResetModel();
    FFetched = std::min(RecordCount(), PageSize);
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
    return !parent.isValid() && FFetched < RecordCount();
}

void TDataSetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const int last = std::min(RecordCount(), FFetched + PageSize);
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
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

#pragma once

#include <QSortFilterProxyModel>

// The order of a data set model given as index field names: "Field" or "A;B", each name optionally
// followed by " DESC" (or " ASC"), names also separated by ",". An empty text is the data set's own
// order. Sorting needs every record, so a key makes the data set model fetch all of them first. Nulls
// come first in ascending order.

class TIndexSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    const QString &IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString &names);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    struct TKey
    {
        int Column;
        bool Desc;
    };
    // The keys of the names over the source's columns; unknown fields drop out.
    std::vector<TKey> Keys(const QString &names) const;

    QString FIndexFieldNames;
    std::vector<TKey> FKeys;
};

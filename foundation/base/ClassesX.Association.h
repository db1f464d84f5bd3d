#pragma once

#include "foundation/base/Exceptions.h"

#include <QHash>

// A two-way map between items and data, for example between the nodes of a tree view and the model's
// nodes. Each item and each datum occurs at most once; entering one again raises EListError.
template <class TKey, class TValue>
class TAssociation
{
public:
    void AddPair(const TKey &item, const TValue &data)
    {
        if (FItemToData.contains(item) || FDataToItem.contains(data))
            throw EListError::Duplicate();
        FItemToData.insert(item, data);
        FDataToItem.insert(data, item);
    }

    // Removes the pair of data and answers its item (a value-initialised item when there is none).
    TKey Remove(const TValue &data)
    {
        const auto found = FDataToItem.constFind(data);
        if (found == FDataToItem.constEnd())
            return TKey();
        const TKey item = *found;
        FDataToItem.erase(found);
        FItemToData.remove(item);
        return item;
    }

    void Clear()
    {
        FItemToData.clear();
        FDataToItem.clear();
    }

    // The item of data, or a value-initialised item (nullptr for pointers) when there is none.
    TKey ToItem(const TValue &data) const { return FDataToItem.value(data); }
    TValue ToData(const TKey &item) const { return FItemToData.value(item); }

private:
    QHash<TKey, TValue> FItemToData;
    QHash<TValue, TKey> FDataToItem;
};

/*
 * Guards the per-entity slots: ids outside eNone < id <= eProps are rejected before the cast to
 * TEntity, and 0 marks an empty slot.
 */
#include "dbtree/DbTree.Path.h"

namespace {

bool IsEntity(int typeID)
{
    return typeID > eNone && typeID <= eProps;
}

} // namespace

void TNodePath::SetItem(int typeID, int dataID)
{
    if (IsEntity(typeID))
        SetItems(TEntity(typeID), dataID);
}

bool TNodePath::HasItem(int typeID) const
{
    return IsEntity(typeID) && Items(TEntity(typeID)) != 0;
}

bool TNodePath::IsItem(int typeID, int dataID) const
{
    return HasItem(typeID) && Items(TEntity(typeID)) == dataID;
}

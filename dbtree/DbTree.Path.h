#pragma once

#include "resultdb/Data.Types.h"
#include "uicore/mvc/MVC.TreePath.h"

// The selection path of the database tree: one record id per entity, the node type ids being entities.
// Type ids outside the entities (the contexts' 0) have no slot and are ignored.
class TNodePath : public TSelectPath, public INodePath
{
public:
    void SetItem(int typeID, int dataID) override;
    bool HasItem(int typeID) const override;
    bool IsItem(int typeID, int dataID) const override;
};

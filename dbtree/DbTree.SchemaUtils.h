#pragma once

#include "measurement/Data.Enums.h"
#include "uicore/mvc/MVC.TreeTypes.h"

class TSchemaObject;
class TSchemaView;

// The parameters of the database tree's node types, taken from the schema's views and objects: names,
// captions, gender, hints, and what the view's standard columns allow (sorting, activating, renaming).
class TSchemaTreeUtils
{
public:
    TSchemaTreeUtils() = delete;

    // A native view: its unique table's position + 1 (0 without one); any other view: its own position
    // + 1, which for a table view is its entity.
    static int ViewTypeID(const TSchemaView *view);
    // Without view only Deleted is set.
    static TNodeParams NodeTypeParams(const TSchemaView *view);
    static TCatParam CategoryTypeParam(TEntity entity);
    // Key, captions, gender and hint from the object when there is one.
    static TContParam ContextTypeParam(const TSchemaObject *object, int typeID);
    static TRootParam RootTypeParam(const TSchemaView *view);
};

/*
 * Copies names, captions, gender and hint from a schema view or object into the parameter records
 * of node, category, context and root types, and adds fixed switches for each kind. Node and root
 * types both take their type id from ViewTypeID, so the same view gets the same id in either role.
 */
#include "dbtree/DbTree.SchemaUtils.h"

#include "schema/Schema.Tables.h"
#include "schema/Schema.ViewItems.h"

int TSchemaTreeUtils::ViewTypeID(const TSchemaView *view)
{
    if (!view)
        return 0;
    // A native view borrows the position of its unique table: position 3 gives id 4. Adding 1
    // keeps position 0 apart from the 0 that means no view or no unique table.
    if (view->Source() == vsNative)
        return view->Unique() ? view->Unique()->Pos() + 1 : 0;
    return view->Pos() + 1;
}

TNodeParams TSchemaTreeUtils::NodeTypeParams(const TSchemaView *view)
{
    TNodeParams params;
    if (!view) {
        params.TypeParam.Deleted = true;
        return params;
    }
    params.TypeParam.TypeID = ViewTypeID(view);
    params.TypeParam.Key = view->Name();
    params.TypeParam.Caption = view->Caption();
    params.TypeParam.CaptPlu = view->Plural();
    params.TypeParam.Gender = view->Gender();
    params.TypeParam.Hint = view->Hint();
    // A column's presence alone decides: a view without sfcOrder gives nodes that cannot be
    // sorted.
    params.NodeParam.CanSort = view->FindColumn(sfcOrder) != nullptr;
    params.NodeParam.CanActive = view->FindColumn(sfcActive) != nullptr;
    params.NodeParam.CanRename = view->FindColumn(sfcLabel) != nullptr;
    params.NodeParam.CanSkip = false;
    params.NodeParam.DelQuery = true;
    params.NodeParam.ShowSkipMenu = smTree;
    return params;
}

TCatParam TSchemaTreeUtils::CategoryTypeParam(TEntity entity)
{
    TCatParam params;
    params.TypeID = entity;
    params.AutoExp = 2;
    params.SkipLevel = 0;
    params.ShowPlural = true;
    params.DelQuery = true;
    return params;
}

TContParam TSchemaTreeUtils::ContextTypeParam(const TSchemaObject *object, int typeID)
{
    TContParam params;
    params.TypeID = typeID;
    if (object) {
        params.Key = object->Name();
        params.Caption = object->Caption();
        params.Gender = object->Gender();
        params.CaptPlu = object->Plural();
        params.Hint = object->Hint();
    }
    params.HideEmpty = false;
    params.DelQuery = true;
    return params;
}

TRootParam TSchemaTreeUtils::RootTypeParam(const TSchemaView *view)
{
    TRootParam params;
    params.TypeID = ViewTypeID(view);
    // Without a view the id is 0 and the texts keep their defaults, but the skip settings below
    // still apply.
    if (view) {
        params.Key = view->Name();
        params.Caption = view->Caption();
        params.Gender = view->Gender();
        params.Hint = view->Hint();
    }
    params.CanSkip = true;
    params.ShowSkipMenu = smTree;
    return params;
}

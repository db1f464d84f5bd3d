/*
 * Supplies the data sets behind the tree nodes, each group deriving or looking up one view per
 * entity. A data set is created once, then Prepare sets its mode and parameters and Open runs it
 * for a master, so Prepare has to come before each Open. TPassDataSets and TPassExistsSets replace
 * the views for bodies and passes and leave the other entities to their base groups.
 */
#include "dbtree/DbTree.DataSets.h"

#include "database/Data.Connect.h"
#include "dbtree/DbTree.ListViews.h"
#include "resultdb/Data.Schema.h"
#include "resultdb/Data.Types.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.ViewItems.h"
#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeNodes.h"

namespace {
using TFactory = TSchemaViewFactory;
}

void TNodeDataSet::Open(int master, bool all)
{
    SetRequest(TAccModeStrings::AsString(FAccMode));
    // The declared views name their active-flag parameter themselves; the derived ones get it here too.
    TSchemaAdoDataSet::SetParameter(QStringLiteral("pActive"), all);
    OpenActiveWithMaster(master, all);
}

// Since data sets are reused, mode and write protection are both set anew on each call; after
// amRead, a call with amCopy makes the same data set writable again.
void TNodeDataSets::Prepare(TNodeDataSet &dataSet, TEntity, TAccMode mode, TNode *)
{
    dataSet.SetAccMode(mode);
    dataSet.ReadOnly = mode == amRead || mode == amFetch || mode == amSingle;
}

TNodeDataSet *TTreeDataSets::CreateEntityDataSet(TEntity entity)
{
    return CreateViewDataSet(entity, QStringLiteral("Node"), EntityListSpec(entity, TEntityList::Node));
}

TNodeDataSet *TTreeExistsSets::CreateEntityDataSet(TEntity entity)
{
    // The primary key is enough, as only the presence of a row counts.
    return CreateViewDataSet(
        entity, QStringLiteral("Exists"),
        TFactory::Build(TFactory::Select(sfcPrimary), LmExists, TFactory::Where(smMaster, asParam)));
}

TNodeDataSet *TCopyDataSets::CreateEntityDataSet(TEntity entity)
{
    // asAll puts no condition on the active flag, so inactive records are copied too.
    return CreateViewDataSet(
        entity, QStringLiteral("Copy"),
        TFactory::Build(fsAll, lmNone, TFactory::Where(smMaster, asAll), TFactory::BuildOrder()));
}

TNodeDataSet *TPassDataSets::CreateEntityDataSet(TEntity entity)
{
    if (entity == eBody)
        return CreateDataSet(DeclaredView(Schema(), "InspectToBodies"));
    if (entity == ePass)
        return CreateDataSet(DeclaredView(Schema(), "BodyToPasses"));
    return TTreeDataSets::CreateEntityDataSet(entity);
}

void TPassDataSets::Prepare(TNodeDataSet &dataSet, TEntity entity, TAccMode mode, TNode *node)
{
    TTreeDataSets::Prepare(dataSet, entity, mode, node);
    // Without a node the parameters keep their earlier values.
    if (!node)
        return;
    if (entity == eBody) {
        // Values pair with entities by position: for rule 7 in project 3, eInspection gets 7 and
        // eProject 3.
        dataSet.SetParameter(std::vector<TEntity>{eInspection, eProject},
                             QVariantList{node->DataID(), node->MasterID()});
        // The view takes a second active flag, filled from the tree's own setting; pActive itself
        // follows in Open.
        dataSet.TSchemaAdoDataSet::SetParameter(QStringLiteral("pActive2"), node->Nodes().ShowInactive());
    } else if (entity == ePass) {
        // Below a body the master is the inspection rule, the reverse of the step above: the body
        // is the node's own id.
        dataSet.SetParameter(std::vector<TEntity>{eBody, eInspection},
                             QVariantList{node->DataID(), node->MasterID()});
    }
}

TNodeDataSet *TPassExistsSets::CreateEntityDataSet(TEntity entity)
{
    if (entity == eBody)
        return CreateDataSet(DeclaredView(Schema(), "InspectHasBodies"));
    if (entity == ePass)
        return CreateDataSet(DeclaredView(Schema(), "BodyHasPasses"));
    return TTreeExistsSets::CreateEntityDataSet(entity);
}

TNodeDataSet *TBodyDataSets::CreateSingleDataSet()
{
    return CreateViewDataSet(
        eBody, QStringLiteral("List"),
        TFactory::Build(TFactory::Select({sfcPrimary, sfcMaster, sfcActive, sfcOrder, sfcLabel}), lmNone,
                        TFactory::Where(smMaster, asParam), TFactory::ListViewOrder()));
}

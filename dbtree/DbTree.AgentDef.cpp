/*
 * Builds the type tree for the editable master data and decides per entity what is shown, skipped,
 * hidden or changed. The constructor creates the data set groups; DefineTree assembles the
 * branches from the leaves up and hands them to FRootType. NodeParams, CategoryParams and
 * ShowEntity each start from the base class's answer and adjust it. After a duplication
 * NotifyAfterOp calls CopyChildren, which opens the source's child records in copy mode and has
 * them copied below the new record.
 */
#include "dbtree/DbTree.AgentDef.h"

#include "database/Data.Adaption.h"
#include "database/Data.Main.h"
#include "dbtree/DbTree.SchemaUtils.h"
#include "resultdb/Data.Types.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.ViewItems.h"
#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeNodes.h"

TTreeAgentDef::TTreeAgentDef(TDataMain &dataMain) : TTreeAgentBasic(dataMain, dataMain.DefAdapter(), true)
{
    CreateDataSets<TTreeDataSets, TTreeExistsSets>();
}

// DefineTree still builds the "Used" type below the inspection rules; this override answers false
// for it whatever the adaption says.
bool TTreeAgentDef::ShowEntity(TEntity entity)
{
    return entity != eUsed && TTreeAgentBasic::ShowEntity(entity);
}

TNodeParams TTreeAgentDef::NodeParams(TEntity entity)
{
    TNodeParams params = TTreeAgentBasic::NodeParams(entity);
    if (entity == eCustomer || entity == eProject)
        params.NodeParam.AutoExp = 2;
    // Both flags are assigned for every entity, so whatever the base class set is lost. The two
    // entities that can be duplicated are the ones whose children NotifyAfterOp copies.
    params.NodeParam.CanDublic = entity == eBody || entity == eInspection;
    params.NodeParam.CanMove = entity == eInspection;
    return params;
}

TCatParam TTreeAgentDef::CategoryParams(TEntity entity)
{
    TCatParam params = TTreeAgentBasic::CategoryParams(entity);
    static const TEntities hideEmpty{eBodyType, eBody, eUnitType, eInspection, eBox, eSensor, eApp, ePass};
    static const TEntities skipping{eCustomer, eBodyType, eBody, eUnitType, eInspection};
    params.HideEmpty = hideEmpty.contains(entity);
    if (skipping.contains(entity))
        params.SkipLevel = FAdaption.SkipLevel(entity);
    // The or keeps a category disabled that the base class had already disabled; HideEmpty above
    // is overwritten instead.
    params.Disabled = params.Disabled || entity == eProject || entity == eResult;
    return params;
}

void TTreeAgentDef::DefineTree()
{
    TSchema &schema = FSystem.Schema();
    auto name = [](const char *text) { return QString::fromLatin1(text); };

    TContParam types = TSchemaTreeUtils::ContextTypeParam(schema.Objects().Find(name("Types")), 0);
    types.ImageIndex = 1;
    types.ShowPlural = true;
    // The context goes only when both of its categories are hidden: with body types hidden and
    // unit types shown, true && false gives false and it stays.
    types.Deleted = !ShowEntity(eBodyType) && !ShowEntity(eUnitType);
    auto typesContext = std::make_unique<TContext>(
        name("Types"), types,
        MakeNodeTypes(MakeCategory(name("BodyType Cat"), eBodyType,
                                   MakeType(name("BodyType"), eBodyType,
                                            MakeNodeTypes(MakeType(name("Location"), eLocation)))),
                      MakeCategory(name("UnitType Cat"), eUnitType, MakeType(name("UnitType"), eUnitType))));

    auto project = MakeType(
        name("Project"), eProject,
        MakeNodeTypes(
            MakeCategory(name("Body Cat"), eBody,
                         MakeType(name("Body"), eBody, MakeNodeTypes(MakeType(name("Unit"), eUnit)))),
            MakeCategory(
                name("Inpection Cat"), eInspection,
                MakeType(name("Inpection"), eInspection,
                         MakeNodeTypes(MakeType(name("Point"), ePoint), MakeType(name("Used"), eUsed))))));
    auto customers = MakeCategory(
        name("Customer Cat"), eCustomer,
        MakeType(name("Customer"), eCustomer,
                 MakeNodeTypes(MakeCategory(name("Project Cat"), eProject, std::move(project)))));

    TContParam globals = TSchemaTreeUtils::ContextTypeParam(GetEntityView(&schema, eProps), eProps);
    globals.ImageIndex = 0;
    globals.Deleted = !ShowEntity(eProps);
    auto globalContext = std::make_unique<TContext>(
        name("Globales"), globals,
        MakeNodeTypes(MakeCategory(name("Box Cat"), eBox, MakeType(name("Box"), eBox)),
                      MakeCategory(name("Sesnor Cat"), eSensor, MakeType(name("Sensor"), eSensor)),
                      MakeCategory(name("App Cat"), eApp, MakeType(name("App"), eApp))));

    // The root takes ownership of the finished branches, so the moved pointers are empty
    // afterwards. The argument order is the order of the branches below the root.
    FRootType = std::make_unique<TRootType>(
        name("Tree"), RootParams(),
        MakeNodeTypes(std::move(typesContext), std::move(customers),
                      MakeCategory(name("Company Cat"), eCompany, MakeType(name("Company"), eCompany)),
                      MakeCategory(name("Operator Cat"), eOperator, MakeType(name("Operator"), eOperator)),
                      MakePasses(), std::move(globalContext)));
}

bool TTreeAgentDef::AllowOnType(int typeID, TOperation op)
{
    // The devices, programs and results are the measurements' own: only whole passes may go.
    if (typeID == eBox || typeID == eSensor || typeID >= eApp)
        return typeID == ePass && (op == opDelete || op == opErase);
    return true;
}

void TTreeAgentDef::NotifyAfterOp(TNode *node, TNode *target, TOperation op, TNodeType *nodeType)
{
    TTreeAgentBasic::NotifyAfterOp(node, target, op, nodeType);
    // Here node is the duplicated record and target its new copy; without either there is nothing
    // to copy from or to.
    if (op != opDublic || !node || !target)
        return;
    const int typeID = target->NodeType()->TypeID();
    if (typeID == eBody)
        CopyChildren(node, target, eUnit);
    else if (typeID == eInspection)
        CopyChildren(node, target, ePoint);
}

// The records are read with inactive ones included, so the copy also gets children the tree may
// currently hide.
void TTreeAgentDef::CopyChildren(TNode *source, TNode *target, TEntity entity)
{
    // The cast relies on OpenDataSet handing out a TNodeDataSet, as CopySet is not reached through
    // IDataSet.
    auto &dataSet = static_cast<TNodeDataSet &>(OpenDataSet(source, entity, true, amCopy));
    // The data set is shared by later calls for the same entity, so the destructor closes it even
    // when CopySet throws.
    struct TCloser
    {
        TNodeDataSet &DataSet;
        ~TCloser() { DataSet.Close(); }
    } closer{dataSet};
    dataSet.CopySet(target->DataNode()->DataID());
}

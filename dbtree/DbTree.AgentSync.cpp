/*
 * Builds a single chain of types for picking what a series measures and narrows the base agent's
 * rights to deleting passes. Open chooses between the rule's own body list and the list of all
 * bodies in the project, depending on OnHasLoc. SelectionOf and AutoSelection both walk down the
 * loaded nodes to turn a position in the tree into a path of ids.
 */
#include "dbtree/DbTree.AgentSync.h"

#include "database/Data.Adaption.h"
#include "database/Data.Main.h"
#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeNodes.h"

TTreeAgentSync::TTreeAgentSync(TDataMain &dataMain) : TTreeAgentBasic(dataMain, dataMain.SyncAdapter(), false)
{
    CreateDataSets<TPassDataSets, TPassExistsSets>();
    FBodySets = std::make_unique<TBodyDataSets>(FSystem);
}

TNodeParams TTreeAgentSync::NodeParams(TEntity entity)
{
    TNodeParams params = TTreeAgentBasic::NodeParams(entity);
    if (entity == eCustomer || entity == eProject || entity == eInspection)
        params.NodeParam.CanSkip = FAdaption.CanSkip(entity);
    // One level fewer than the 2 the definition tree gives its customers and projects.
    if (entity == eCustomer || entity == eProject || entity == eBody || entity == eInspection)
        params.NodeParam.AutoExp = 1;
    params.NodeParam.CanInact = ciSelectOnly;
    params.NodeParam.CanRename = false;
    return params;
}

TCatParam TTreeAgentSync::CategoryParams(TEntity entity)
{
    TCatParam params = TTreeAgentBasic::CategoryParams(entity);
    params.HideEmpty = true;
    return params;
}

void TTreeAgentSync::DefineTree()
{
    auto name = [](const char *text) { return QString::fromLatin1(text); };
    // The chain is built from the bottom, since each level takes ownership of the one below it;
    // each moved pointer is empty afterwards.
    auto bodies =
        MakeCategory(name("Body Cat"), eBody, MakeType(name("Body"), eBody, MakeNodeTypes(MakePasses())));
    auto inspections =
        MakeCategory(name("Inspection Cat"), eInspection,
                     MakeType(name("Inspection"), eInspection, MakeNodeTypes(std::move(bodies))));
    auto projects = MakeCategory(name("Project Cat"), eProject,
                                 MakeType(name("Project"), eProject, MakeNodeTypes(std::move(inspections))));
    auto customers = MakeCategory(name("Customer Cat"), eCustomer,
                                  MakeType(name("Customer"), eCustomer, MakeNodeTypes(std::move(projects))));
    FRootType = std::make_unique<TRootType>(name("Tree"), RootParams(), std::move(customers));
}

IDataSet &TTreeAgentSync::Open(TNode *node, TNodeType *nodeType, TAccMode mode)
{
    TNode *dataNode = node ? node->DataNode() : nullptr;
    // The special list needs all four: bodies requested, a data node, a handler, and the handler
    // answering false. Without a handler the rule's own list is used.
    if (nodeType->TypeID() != eBody || !dataNode || !OnHasLoc || OnHasLoc(dataNode->DataID()))
        return TTreeAgentBasic::Open(node, nodeType, mode);
    // A rule without locations applies to no body type yet: every body of the project may be measured.
    TNodeDataSet *dataSet = FBodySets->GetDataSet();
    // This reaches TPassDataSets::Prepare, which sets the mode and the parameters from the rule's
    // node.
    FDataSets->Prepare(*dataSet, eBody, mode, dataNode);
    // The data node is the rule, so its master is the project: for rule 7 in project 3 the bodies
    // below 3 are opened.
    dataSet->Open(dataNode->MasterID(), Nodes()->ShowInactive());
    return *dataSet;
}

bool TTreeAgentSync::AllowOnType(int typeID, TOperation op)
{
    return typeID == ePass && (op == opDelete || op == opErase);
}

// Only the first child of each level is followed. The loop ends at a node without children or one
// whose first child has a view; node must not be null.
const TNodePath &TTreeAgentSync::SelectionOf(TNode *node)
{
    while (node->HasChilds() && !node->FirstChild()->HasView())
        node = node->FirstChild();
    return TTreeAgentBasic::SelectionOf(node);
}

bool TTreeAgentSync::AutoSelection(TNodePath &selection)
{
    TNodePath chain;
    Nodes()->GetSinglePath(chain);
    // A chain that ends above the rules leaves selection untouched.
    if (!chain.HasItem(eInspection))
        return false;
    // All four slots are overwritten. If the chain stops at the rule, the body slot becomes 0,
    // which HasItem reads as no body.
    for (const TEntity entity : {eCustomer, eProject, eInspection, eBody})
        selection.SetItems(entity, chain.Items(entity));
    return true;
}

/*
 * Binds a tree, its view adapter and its type tree to one owner; whichever of tree and adapter is
 * set second, the tree ends up with the current adapter.
 */
#include "uicore/mvc/MVC.TreeAgent.h"

#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeNodes.h"
#include "uicore/mvc/MVC.TreeOps.h"

TTreeAgent::TTreeAgent() = default;

TTreeAgent::~TTreeAgent()
{
    // The nodes go first: freeing them still talks to the adapter.
    FNodes.reset();
    FAdapter.reset();
    FRootType.reset();
}

void TTreeAgent::SetNodes(std::unique_ptr<TNodes> value)
{
    FNodes = std::move(value);
    FNodes->SetAgent(this);
    FNodes->SetAdapter(FAdapter.get());
}

void TTreeAgent::SetAdapter(std::unique_ptr<TTreeAdapter> value)
{
    FAdapter = std::move(value);
    if (FNodes)
        FNodes->SetAdapter(FAdapter.get());
    Done();
}

void TTreeAgent::EnterTree()
{
    if (OnEnter)
        OnEnter();
}

void TTreeAgent::Switch(TNode *node)
{
    if (FCheckMandatory)
        TNodeOps::CheckMissing(node);
}

void TTreeAgent::LoadTree()
{
    // Nodes point to their types, so the tree is emptied before the old type tree is freed and
    // rebuilt.
    FNodes->Clear();
    FRootType.reset();
    DefineTree();
    FNodes->LoadTree(*FRootType);
}

bool TTreeAgent::Allow(TNode *, TOperation op, TNodeType *)
{
    return op < opAgent0;
}

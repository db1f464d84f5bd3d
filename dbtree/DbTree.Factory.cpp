/*
 * Gives the agent its nodes first, because the adapter is constructed with a reference to them.
 */
#include "dbtree/DbTree.Factory.h"

#include "ui/mvc/MVC.Tree.h"
#include "ui/mvc/MVC.TreeAgent.h"
#include "ui/mvc/MVC.TreeView.h"

void TTreeFactory::BuildTreeView(TTreeAgent &agent, QTreeView &treeView)
{
    agent.SetNodes(std::make_unique<TNodes>());
    agent.SetAdapter(std::make_unique<TTreeViewAdapter>(treeView, *agent.Nodes()));
}

/*
 * Gives a tree agent its nodes first, then the view adapter, which is built on them.
 */
#include "serieswindows/DbTree.Factory.h"

#include "ui/mvc/MVC.TreeView.h"
#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeAgent.h"

void TTreeFactory::BuildTreeView(TTreeAgent &agent, QTreeView &treeView)
{
    agent.SetNodes(std::make_unique<TNodes>());
    agent.SetAdapter(std::make_unique<TTreeViewAdapter>(treeView, *agent.Nodes()));
}

#pragma once

#include "uicore/mvc/MVC.TreeAdapter.h"

class TNode;
class TNodes;

// The context menu of a tree: the operations that the node, its type and the agent allow, built when the
// menu is about to open, and the running of a chosen action. Main thread only.
class TNodeMenu
{
public:
    // Empties the list and fills it for node; answers whether it holds any action. Several selected nodes
    // of different types give an empty menu.
    static bool BuildActions(TNodes &nodes, TActionList &actionList, TNode *node, bool expand);
    // Runs the chosen action once the agent confirms it: on the root for the tree menu, else on the
    // selected nodes (the first shown node when none is selected).
    static void DoAction(TNodes &nodes, const TTreeActionExt &action);
};

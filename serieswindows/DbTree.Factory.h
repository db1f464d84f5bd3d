#pragma once

class QTreeView;
class TTreeAgent;

// Wires a tree agent to a tree view in one call.
class TTreeFactory
{
public:
    TTreeFactory() = delete;

    // Gives the agent a new tree and a view adapter on the view; the agent owns both.
    static void BuildTreeView(TTreeAgent &agent, QTreeView &treeView);
};

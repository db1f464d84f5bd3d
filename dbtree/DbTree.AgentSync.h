#pragma once

#include "dbtree/DbTree.Agent.h"

// The synchronisation tree: one chain from customer over project, inspection rule and body to passes and
// their results, to choose what a series measures. Read-only but for deleting passes.
class TTreeAgentSync : public TTreeAgentBasic
{
public:
    explicit TTreeAgentSync(TDataMain &dataMain);

    // An inspection rule without locations lists every body of its project.
    IDataSet &Open(TNode *node, TNodeType *nodeType, TAccMode mode) override;
    // Follows single-child chains from the root; true when that reaches an inspection rule above the
    // bodies, whose ids then fill selection.
    bool AutoSelection(TNodePath &selection) override;

protected:
    void DefineTree() override;
    // Only passes may be deleted.
    bool AllowOnType(int typeID, TOperation op) override;
    TNodeParams NodeParams(TEntity entity) override;
    TCatParam CategoryParams(TEntity entity) override;
    // Below a skipped level: the selection of the first node that has a view.
    const TNodePath &SelectionOf(TNode *node) override;
};

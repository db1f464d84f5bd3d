#pragma once

#include "dbtree/DbTree.Agent.h"

// The definition tree: the master data of the database (customers with projects, bodies and inspection
// rules, the type tables, companies, operators, passes and the global tables) to browse and edit; a
// duplicated body takes its units along, a duplicated inspection rule its points.
class TTreeAgentDef : public TTreeAgentBasic
{
public:
    explicit TTreeAgentDef(TDataMain &dataMain);

    void NotifyAfterOp(TNode *node, TNode *target, TOperation op, TNodeType *nodeType) override;

protected:
    void DefineTree() override;
    // Everything but changes of the devices, programs and results, which are the measurements' own.
    bool AllowOnType(int typeID, TOperation op) override;
    // Never the inspection rules' used locations.
    bool ShowEntity(TEntity entity) override;
    TNodeParams NodeParams(TEntity entity) override;
    TCatParam CategoryParams(TEntity entity) override;

private:
    // The records of entity below source, copied below target with positions 1, 2, 3 ...
    void CopyChildren(TNode *source, TNode *target, TEntity entity);
};

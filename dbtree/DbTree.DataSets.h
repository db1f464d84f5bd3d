#pragma once

#include "database/Data.DataSets.h"
#include "uicore/mvc/MVC.DataSet.h"

class TNode;

// The data sets that list the children of the database tree's nodes: one per entity and group, created
// on first use and re-prepared and re-opened for every node of that entity. Every group logs under
// ltdNode. Main thread only.

class TNodeDataSet : public TSchemaDataSet
{
public:
    using TSchemaDataSet::TSchemaDataSet;

    TAccMode AccMode() const { return FAccMode; }
    void SetAccMode(TAccMode value) { FAccMode = value; }
    // Opens the records below master; all: inactive ones too. The log names the access mode.
    void Open(int master, bool all);
    using TSchemaDataSet::Open;

private:
    TAccMode FAccMode = amRead;
};

// One node data set per entity; Prepare readies a data set for a mode and the node whose children it
// lists.
class TNodeDataSets : public TDataSetList<TNodeDataSet>
{
public:
    TNodeDataSets(TDataSystem &system) : TDataSetList(system, ltdNode) {}

    // Read-only for the reading modes; subclasses set the parameters of their views from node.
    virtual void Prepare(TNodeDataSet &dataSet, TEntity entity, TAccMode mode, TNode *node);
};

// The view "Node" of each entity: the fields the tree shows, below one master.
class TTreeDataSets : public TNodeDataSets
{
public:
    using TNodeDataSets::TNodeDataSets;

protected:
    TNodeDataSet *CreateEntityDataSet(TEntity entity) override;
};

// The view "Exists": whether an active record exists below a master, at most one row.
class TTreeExistsSets : public TNodeDataSets
{
public:
    using TNodeDataSets::TNodeDataSets;

protected:
    TNodeDataSet *CreateEntityDataSet(TEntity entity) override;
};

// The view "Copy": every field of every record below a master, in list order.
class TCopyDataSets : public TNodeDataSets
{
public:
    using TNodeDataSets::TNodeDataSets;

protected:
    TNodeDataSet *CreateEntityDataSet(TEntity entity) override;
};

// The synchronisation tree's bodies of an inspection rule and passes of a body, from declared views whose
// parameters Prepare sets from the node: rule and project for bodies, body and rule for passes.
class TPassDataSets : public TTreeDataSets
{
public:
    using TTreeDataSets::TTreeDataSets;
    void Prepare(TNodeDataSet &dataSet, TEntity entity, TAccMode mode, TNode *node) override;

protected:
    TNodeDataSet *CreateEntityDataSet(TEntity entity) override;
};

// Whether an inspection rule has bodies and a body passes. The tree group prepares these data sets too.
class TPassExistsSets : public TTreeExistsSets
{
public:
    using TTreeExistsSets::TTreeExistsSets;

protected:
    TNodeDataSet *CreateEntityDataSet(TEntity entity) override;
};

// The view "List" of the bodies of a project: the synchronisation tree's bodies of a rule without
// locations.
class TBodyDataSets : public TDataSetSingle<TNodeDataSet>
{
public:
    TBodyDataSets(TDataSystem &system) : TDataSetSingle(system, ltdNode) {}

protected:
    TNodeDataSet *CreateSingleDataSet() override;
};

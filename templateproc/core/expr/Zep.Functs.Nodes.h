#pragma once

#include "templateproc/core/expr/Zep.Functs.Item.h"

#include <vector>

// The node-list functions: lists of values, named value sets, node sets sorted by keys and the spreading
// of a node list into the arguments of another function.
namespace Functs {

// One sort key: a typed value read once into the form it is compared in. Missing (null or empty) keys
// come first in ascending order, then numbers (Booleans included) by value, date-times by time, texts
// ordinally (case-sensitive).
class TSortKey
{
public:
    TSortKey(const QVariant &value = QVariant());
    // -1 when this key goes first in ascending order, 1 when other does, 0 for equal keys.
    int Compare(const TSortKey &other) const;

private:
    enum class TKind
    {
        Missing,
        Number,
        DateTime,
        Text,
    };

    TKind FKind = TKind::Missing;
    double FNumber = 0;
    QString FText;
};

// The sort keys of one node, one per key expression.
using TKeys = std::vector<TSortKey>;
using TOrders = std::vector<TOrder>;

// The order of two key vectors: key by key, each in its order (a shorter vector has missing keys). -1 when
// a goes first, 1 when b does, 0 for equal keys.
int CompareKeys(const TKeys &a, const TKeys &b, const TOrders &orders);

// Base of the node-list functions: text, value, node and node list all come from the data.
class TNodes : public TFunctItem
{
public:
    using TFunctItem::TFunctItem;
    QString GetText() override;
    QString GetValue() override;
    bool IsSequel() override { return true; }
    xmlNode *GetNode() override;
    TNodeListRef AsNodes() override;
};

// The evaluated arguments, one entry per argument (nullptr for one that yielded nothing).
class TCluster : public TNodes
{
public:
    using TNodes::TNodes;
    int GetCount() override { return int(FFunctList.size()); }
    TFunctItem *GetItem(int index) override;
    // The list of the elements' current values while no conversion replaced it.
    TData *GetData() override;
    // The value of the first element.
    QString GetValue() override;
    // One attribute per element: its name, else "attr-" and its index; its value.
    TAttrs GetAttrs() override;
    TFunctItem *Bind(TContext *context) override;

protected:
    std::vector<TFunctItem *> FFunctList;

private:
    std::vector<TData *> ElementData() const;

    TDataList *FListData = nullptr;
};

// list: the arguments as elements.
class TList : public TCluster
{
public:
    using TCluster::TCluster;
};

// set: named elements; passes its callbacks on to every element that is no set itself.
class TSet : public TCluster
{
public:
    using TCluster::TCluster;
    QString GetValue() override { return GetText(); }
    void SetCallback(const TDefaultItem &dflt, const TDemandItem &demand) override;
};

// One node of a node set with its position in the source list and its sort keys.
class TNodeItem : public TFunctItem
{
public:
    TNodeItem(xmlNode *node, int index, const TExprFrame &frame, TKeys keys = {});

    int GetPosition() override { return FSrcPos; }
    // The node's text; reading it is reported.
    QString GetText() override;
    QString GetValue() override;
    xmlNode *GetNode() override;
    TNodeListRef AsNodes() override;
    // The node's label ("id", "label", "name" or "zel:name"), computed once.
    QString GetName() override;
    bool HasLabel() override { return !GetName().isEmpty(); }
    QString ParamContent() override;

    const TKeys &Keys() const { return FKeys; }
    xmlNode *Node() const { return FNode; }

private:
    xmlNode *FNode;
    int FSrcPos;
    TKeys FKeys;
    QString FLabel;
    bool FHasLabel = false;
};

// The node items of a node list, in set order.
class TNodeSet : public TNodes
{
public:
    using TNodes::TNodes;
    int GetCount() override { return int(FList.size()); }
    TFunctItem *GetItem(int index) override;

protected:
    std::vector<std::unique_ptr<TNodeItem>> FList;
};

// sort ("nodeList"): the node list of argument 1 sorted by the key of argument 2 evaluated at each node,
// in the orders of argument 3. Ties keep the source order ascending and reverse it descending.
class TSort : public TNodeSet
{
public:
    using TNodeSet::TNodeSet;
    TFunctItem *Bind(TContext *context) override;
    // Sorts nodes (nothing without a list) by the key item, evaluated anew at each node, in the orders
    // that the order item names.
    void Build(const TNodeListRef &nodes, TFunctItem *key, TFunctItem *order);
    bool Sorted() const { return FSorted; }

private:
    TOrders FOrders;
    bool FSorted = false;
};

// split: one node item per node of argument 1, in source order; spread into an open argument list.
class TSplit : public TNodeSet
{
public:
    using TNodeSet::TNodeSet;
    TFunctItem *Bind(TContext *context) override;
};

} // namespace Functs

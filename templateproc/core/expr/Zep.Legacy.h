#pragma once

#include "templateproc/core/expr/Zep.Functs.Nodes.h"
#include "templateproc/core/expr/Zep.Legacy.Scan.h"

// The item of an expression of language 1.0: every read scans its text anew (TLegScanner). Read as a list
// it walks the entries of a list or set, or the nodes of its node set.

// One node of a legacy node list with its place in the source list and its sort keys.
class TLegNodeItem
{
public:
    TLegNodeItem(xmlNode *node, int index, Functs::TKeys keys)
        : FNode(node), FIndex(index), FKeys(std::move(keys))
    {}
    xmlNode *Node() const { return FNode; }
    int Index() const { return FIndex; }
    const Functs::TKeys &Keys() const { return FKeys; }

private:
    xmlNode *FNode;
    int FIndex;
    Functs::TKeys FKeys;
};

// Nodes sorted by key entries evaluated at each node, or the source list read forwards or backwards.
class TLegNodeList
{
public:
    TLegNodeList(const TNodeListRef &nodes, const TExprList &keys, const TExprList &orders,
                 const TExprFrame &frame);
    int Count() const { return FOrgList->length(); }
    // The node item at index in set order.
    const TLegNodeItem &Items(int index);

private:
    std::vector<TLegNodeItem> FList;
    TNodeListRef FOrgList;
    TOrder FOrder = oAscending;
    TLegNodeItem FItem{nullptr, 0, {}};
};

class TLegFunct : public Functs::TFunctItem
{
public:
    // fuSet when the text begins with "set{", else funct.
    TLegFunct(const QString &expr, TFunction funct, const TExprFrame &frame);
    // One entry of a set.
    TLegFunct(const TExprItem &entry, const TExprFrame &frame);
    ~TLegFunct() override;

    int GetCount() override;
    TFunctItem *GetItem(int index) override;
    TFunctItem *GetList() override;
    int GetPosition() override;
    TData *GetData() override;
    QString GetText() override;
    QString GetValue() override;
    QString Content() const override { return FExpr; }
    QVariant GetVariant() override;
    QVariant AsCompare() override;
    xmlNode *GetNode() override;
    TFunctItem *GetNodeSet() override;
    QString GetName() override;
    QString FunctionName() const override;

private:
    TResult Scan();
    TExprList EntriesOf(TFunctItem *item);

    std::unique_ptr<TLegNodeList> FNodeList;
    const TLegNodeItem *FNodeItem = nullptr;
    TExprList FExprList;
    bool FHasExprList = false;
    TExprItem FExprItem;
    bool FHasExprItem = false;
    int FExprIndex = -1;
    std::vector<std::unique_ptr<TLegFunct>> FSetList;
};

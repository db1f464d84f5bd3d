#pragma once

#include "uicore/mvc/MVC.Action.Types.h"
#include "uicore/mvc/MVC.DataSet.h"
#include "uicore/mvc/MVC.TreeTypes.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class INodePath;
class TNodes;
class TTreeAdapter;
class TTreeAgent;

// The nodes of a tree, loaded lazily per node and child type from data sets that the agent opens. A node
// stands for one record (data nodes) or for none (root, category and context nodes, the void nodes). A node
// may have no item in the view of its own (a hidden category or skip node); its children's items then hang
// under its parent's item. Each node's child list owns the children; the tree (TNodes) owns the root.
// Main thread only.

// Whether records of a child type exist, as far as the child list knows.
MORV_ENUM(THasType, htUnknown, htMissing, htPresent);

using TNodeTester = std::function<bool(TNode *node)>;

// The children of a node with a cache per child type of whether records of that type exist.
class TChildren
{
public:
    explicit TChildren(int childTypeCount);
    int Count() const { return int(FItems.size()); }
    TNode *Items(int index) const;
    int IndexOf(const TNode *node) const;
    void Add(std::unique_ptr<TNode> node);
    void Insert(int index, std::unique_ptr<TNode> node);
    // Takes the node out and frees it.
    void Remove(TNode *node);
    // Takes the node out without freeing it.
    std::unique_ptr<TNode> Extract(TNode *node);
    // Empties the list and forgets what is known of every child type.
    void Clear();
    void ClearHasTypes();
    THasType HasTypeEntry(int index) const { return FHasChildTypes[index]; }
    void SetHasTypeEntry(int index, THasType value) { FHasChildTypes[index] = value; }
    // The list holds nodes, or it is empty and not every child type is known to be missing.
    bool Present() const;
    void Sort(const std::function<bool(const TNode *, const TNode *)> &less);
    std::vector<TNode *> Nodes() const;

private:
    void Taken(const TNode *node);

    std::vector<std::unique_ptr<TNode>> FItems;
    std::vector<THasType> FHasChildTypes;
};

class TNode
{
public:
    TNode(TNodeType *type, TNode *parent, TNodes &nodes);
    TNode(const TNode &) = delete;
    TNode &operator=(const TNode &) = delete;
    virtual ~TNode();

    const QString &Name() const { return FName; }
    const QString &Text() const { return FText; }
    // Also sets the item's text when the node has an item.
    void SetText(const QString &value);
    bool HasView() const { return FHasView; }
    TNodeType *NodeType() const { return FType; }
    TNode *Parent() const { return FParent; }
    TChildren *Children() const { return FChildren.get(); }
    TNodes &Nodes() const { return *FNodes; }
    int Order() const { return FOrder; }
    int SubOrder() const { return FSubOrder; }
    bool Extended() const { return FExtended; }
    bool Active() const { return GetActive(); }
    int DataID() const { return FDataID; }
    void SetDataID(int value) { FDataID = value; }
    int NodeID() const { return FNodeID; }
    int ImageIndex() const { return FImageIndex; }
    const QString &ImageName() const { return FImageName; }
    void SetImageIndex(int value);
    void SetImageName(const QString &value);
    QString Hint() { return GetHint(); }
    const TItemColors *Colors() const;
    const TItemFont *Font() const;
    bool PostFree() const { return FPostFree; }
    void SetActiveFlag(bool value) { FActive = value; }
    void SetPostFree(bool value) { FPostFree = value; }

    virtual bool GetActive() const;
    virtual void UpdateView() {}
    // After children were added: keeps the children's items and this node's item in step.
    virtual void Expand();
    // After children were removed.
    virtual void Collapse();
    virtual void Refresh() {}
    virtual QString GetHint();
    // Adds the child's item as last child of this node's view node and shows it.
    virtual void AddChild(TNode *child, bool hasKids);
    // Whether the node has an item of its own.
    virtual bool IsVisible() const { return true; }
    // The node's children must be loaded as soon as the node is, because its visibility depends on them.
    virtual bool HasChildren() const { return false; }
    // Reads the record the data set stands on; void nodes are called without data set.
    virtual void LoadData(IDataSet *dataSet);
    // Admits the inactive records below this node (the tree's ShowInactive was switched on).
    virtual void LoadChildren();
    virtual TNode *SelectPath(const INodePath &path, bool doSwitch, bool byType);
    // The node that stands for this node's record.
    virtual TNode *DataNode() { return this; }
    // Whether the node allows the operation for that many selected nodes.
    virtual bool Allow(TOperation op, TQuant quant) const;
    bool Enabled(TOperation op, TNodeType *type);

    bool HasData() const;
    bool HasChilds() const { return FChildren && FChildren->Count() > 0; }
    TNode *FirstChild() const;
    TNode *NextSibling() const;
    int IndexInParent() const;
    TNode *FindNode(const TNodeTester &tester);
    int MasterID() const;
    int DomainID(int typeID);
    TNode *TypedChild(const TNodeType *type) const;
    TNode *FindTypedChild(const TNodeType *type);
    int ChildCount(const TNodeType *type) const;
    // Whether records of the child type exist, from the cache or the data (EMvcError "Konflikt mit
    // Knotentyp" when type is no child type of this node's type).
    bool HasType(TNodeType *type);
    bool HasRecords(TNodeType *type);
    void ReloadChilds(TNodeType *type);
    // Loads the children anew and shows them; expand opens the node's item.
    void Extend(bool expand);
    void Extension(bool expand);
    // The view opens the node.
    void Expanding();
    // Runs in idle time for a queued node: decides whether its item shows an expand button.
    void CheckChildren();
    int Compare(const TNode &node) const;
    void GetSelected(INodePath &path);

    // Views.
    // The node itself when it has an item, else its parent's view node.
    TNode *ViewNode();
    // The node itself when it has an item, else the first node below it that has one.
    TNode *FirstView();
    void ShowView(bool hasKids);
    void InsertView(TNode *parent, TNode *before, bool hasKids);
    void SetHasChildren(bool hasKids, bool now);
    void HideView(bool withChildViews);
    void MoveView(TNode *target, TNode *sibling);
    void ExpandView();
    void CollapseView();
    // The adapter took the item away.
    void ViewGone() { FHasView = false; }
    bool HasVisibleChild() const;
    // The first item among the children's subtrees.
    TNode *FirstChildView();
    bool ViewExpanded();

    // Children.
    // Adds a child for the record the data set stands on (nullptr for void types) when it is admitted,
    // appended or before `before`; nullptr when not admitted.
    TNode *AddRecord(TNodeType *type, IDataSet *dataSet, TNode *before = nullptr);
    // Takes the child out of the list and frees it, with its item.
    void RemoveChild(TNode *child);
    void RemoveChildrenOf(TNodeType *type);
    void ExtendTree(bool expand);
    void RemoveInactive();
    // Takes a node that another parent gave up: inserted before sibling (appended when nullptr).
    void Adopt(std::unique_ptr<TNode> node, TNode *sibling);

    // Ordering.
    void InsertOrder(TNode &source, bool last);
    void SortChildren();
    void Renumber(const TNodeType *type);
    void ApplyOrder(TNodeType *type);
    void OrderData(TNodeType *type);
    void SetOrders(int order, int subOrder)
    {
        FOrder = order;
        FSubOrder = subOrder;
    }

protected:
    TTreeAgent &Agent() const;
    TTreeAdapter *Adapter() const;
    TNode *SelectIn(const INodePath &path, bool doSwitch);
    TNode *SelectInactive(const INodePath &path, bool doSwitch);
    void AddNodes();
    void AddNodes(TNodeType *type);
    void LoadImage();
    void MergeChildren();
    void EnhanceChilds(TNodeType *type, int &index);
    // Moves the children's items under newParent's view node, before the first view of sibling.
    void ReparentChildViews(TNode *newParent, TNode *sibling);

    bool IsShown(TNodeType *type, IDataSet *dataSet) const;

    QString FName;
    TNodeType *FType;
    int FDataID = 0;
    int FImageIndex = -1;
    QString FImageName;
    bool FHasView = false;
    TNode *FParent;
    TNodes *FNodes;
    bool FPostFree = false;
    QString FText;
    bool FActive = true;
    std::unique_ptr<TChildren> FChildren;
    bool FExtended = false;
    int FNodeID;
    int FOrder = 0;
    int FSubOrder = 0;
    int FNextOrder = 0;

    friend class TNodes;
};

// A record of a type that can skip: it has no item while it is the only child of its parent.
class TSkipNode : public TNode
{
public:
    using TNode::TNode;
    bool IsVisible() const override;
    bool HasChildren() const override;
    void UpdateView() override;
};

// A node without record.
class TVoidNode : public TNode
{
public:
    using TNode::TNode;
    // Gives the node its own item once it has become visible.
    void Expand() override;
    bool HasChildren() const override;
    void LoadData(IDataSet *dataSet) override;
    TNode *DataNode() override;
    bool GetActive() const override { return true; }
    bool Allow(TOperation op, TQuant quant) const override;
};

class TRootNode : public TVoidNode
{
public:
    TRootNode(TNodeType *type, TNodes &nodes) : TVoidNode(type, nullptr, nodes) {}
    bool IsVisible() const override;
    void LoadChildren() override;
    TNode *SelectPath(const INodePath &path, bool doSwitch, bool byType) override;
    TNode *DataNode() override { return this; }
};

class TCatNode : public TVoidNode
{
public:
    using TVoidNode::TVoidNode;
    bool IsVisible() const override;
    void Collapse() override;
    void Refresh() override;
    QString GetHint() override;
    TNode *SelectPath(const INodePath &path, bool doSwitch, bool byType) override;
};

class TContNode : public TVoidNode
{
public:
    using TVoidNode::TVoidNode;
    bool IsVisible() const override;
    void Collapse() override;
    TNode *SelectPath(const INodePath &path, bool doSwitch, bool byType) override;
};

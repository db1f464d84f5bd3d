#pragma once

#include "uicore/mvc/MVC.Action.Types.h"

#include <Qt>

#include <functional>
#include <vector>

class QAction;
class TNode;
class TNodeType;

// The view side of a tree as the tree model sees it. The tree calls it for every change of the view; a
// concrete adapter (TTreeViewAdapter) shows the items in a view and calls back into the nodes and the
// agent for every user action. Main thread only.

MORV_ENUM(TMenuType, mtNorm, mtExt, mtTree);

// What one tree action does: the operation on a node (or on the children of one type of it).
struct TTreeActionExt
{
    TMenuType MenuType = mtNorm;
    TNode *Node = nullptr;
    TNodeType *NodeType = nullptr;
    TOperation Op = opNone;
    TQuant Quant = quNone;
};

using THandleNode = std::function<void(TNode *node)>;

class TTreeAdapter
{
public:
    TTreeAdapter() = default;
    TTreeAdapter(const TTreeAdapter &) = delete;
    TTreeAdapter &operator=(const TTreeAdapter &) = delete;
    virtual ~TTreeAdapter() = default;

    // False: the view refuses a change of the selection by the user.
    bool AllowChange() const { return FAllowChange; }
    void SetAllowChange(bool value) { FAllowChange = value; }
    // False: a change of the selection does not call the agent's Switch.
    bool AllowSwitch() const { return FAllowSwitch; }
    void SetAllowSwitch(bool value) { FAllowSwitch = value; }

    // The node of the focused selected item, nullptr when none.
    virtual TNode *GetSelected() = 0;
    virtual TNode *GetSelection(int index) = 0;
    virtual int GetSelectionCount() = 0;
    virtual void SetSelected(TNode *node) = 0;
    virtual void SetDragEnabled(bool value) = 0;
    virtual void SetMultiSelect(bool value) = 0;
    // Bracket many changes; pairs nest.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void Invalidate(TNode *node, bool textOnly) = 0;
    // The selected nodes in the tree's order.
    virtual std::vector<TNode *> GetSelections() = 0;
    // Calls handler for every selected node in the tree's order, reversed when backward.
    virtual void HandleSelections(const THandleNode &handler, bool backward);
    // A new item with text as last child of parent's item (top level when parent is nullptr), shown
    // enabled when the node is active; item and node know each other from then on.
    virtual void AddChild(TNode *parent, TNode *node, const QString &text) = 0;
    virtual void AddChildFirst(TNode *parent, TNode *node, const QString &text) = 0;
    // The same before sibling's item.
    virtual void Insert(TNode *sibling, TNode *node, const QString &text) = 0;
    // Moves node's item with its subtree to the end of parent's item (top level for nullptr).
    virtual void MoveTo(TNode *node, TNode *parent) = 0;
    // Moves node's item before sibling's item.
    virtual void ShiftTo(TNode *node, TNode *sibling) = 0;
    // Deletes node's item; withChildViews: the nodes below lose their items too, else the caller has
    // moved them away before.
    virtual void Delete(TNode *node, bool withChildViews) = 0;
    virtual void Expand(TNode *node, bool recurse) = 0;
    virtual void Collapse(TNode *node, bool recurse) = 0;
    virtual bool Expanded(TNode *node) = 0;
    virtual void FullCollapse() = 0;
    virtual void SetText(TNode *node, const QString &value) = 0;
    virtual void DeleteChildren(TNode *node) = 0;
    // Shows or hides the item's expand button.
    virtual void SetChildren(TNode *node, bool value) = 0;
    virtual void SetImage(TNode *node) = 0;
    // Sorts the items below node's item (top items for nullptr) by TNode::Compare.
    virtual void Sort(TNode *node, bool recurse) = 0;
    virtual void Enable(TNode *node, bool active) = 0;
    // Starts editing the item's text in place; the view later calls TNode::Rename.
    virtual void EditText(TNode *node) = 0;
    virtual Qt::KeyboardModifiers ShiftState() = 0;
    // An action in the view's action list whose execution runs TNodes::DoAction with its record.
    virtual QAction *GetAction(TTreeActionExt *&actionExt) = 0;
    // Removes all items; AllowSwitch := true, AllowChange := false.
    virtual void Clear() = 0;

private:
    bool FAllowChange = true;
    bool FAllowSwitch = true;
};

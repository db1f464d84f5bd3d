/*
 * Checks whether dragged nodes may be dropped on a target node and then carries out the drop.
 * AcceptDrag settles one drag type for the whole selection and leaves it in the target's TNodes;
 * DragDrop reads it back from there, so the check has to run first for the same target. Each node
 * is then moved or copied: its record gets the new master, the node is hung in its new place and
 * its order is set. Parents whose children need ordering are gathered in MustSort and handled
 * after the loop.
 */
#include "ui/mvc/MVC.TreeDrag.h"

#include "ui/mvc/MVC.TreeView.h"
#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeAgent.h"
#include "uicore/mvc/MVC.TreeNodes.h"
#include "uicore/mvc/MVC.TreeOps.h"

#include <climits>

namespace {

// Climbs from node towards the root, so a node counts as its own ancestor and a null node gives
// false.
bool IsAncestorOrSelf(const TNode *ancestor, const TNode *node)
{
    for (; node; node = node->Parent())
        if (node == ancestor)
            return true;
    return false;
}

} // namespace

bool TNodeDrag::AcceptDrag(TNode &target, TTreeViewAdapter *source)
{
    TNodes &nodes = target.Nodes();
    // With no source there is no node to check, so the agent alone decides, starting from dtNone.
    if (!source) {
        nodes.SetDragType(nodes.Agent()->Dragging(nullptr, &target, dtNone));
        return nodes.DragType() != dtNone;
    }
    // CheckDrop takes the first accepted answer as the common type only while this is dtNone; a
    // type left from an earlier hover would bind the new drag.
    nodes.SetDragType(dtNone);
    const bool accepted = nodes.CheckSelected(
        [&](TNode *node) { return node && &node->Nodes() == &nodes && CheckDrop(*node, target); }, aqAll);
    // An accepted node may have set the type before a later one was refused.
    if (!accepted)
        nodes.SetDragType(dtNone);
    return accepted;
}

bool TNodeDrag::CheckDrop(TNode &source, TNode &target)
{
    TNodes &nodes = target.Nodes();
    const TNodeType *type = source.NodeType();
    TDragType proposed = dtNone;
    // A node dropped into its own subtree would hang below itself.
    if (&source != &target && IsAncestorOrSelf(&source, &target))
        proposed = dtNone;
    else if ((type->CanSort() && source.Parent() == target.Parent() && type == target.NodeType()) ||
             &source == &target)
        proposed = dtMove;
    else if (type == target.NodeType() ||
             (source.Parent() && source.Parent()->NodeType() == target.NodeType()) ||
             target.NodeType()->IsVoidChild(type))
        proposed = type->CanMove() ? dtMove : type->CanCopy() ? dtCopy : dtNone;
    // The agent has the last word: it is asked even when the rules above propose dtNone.
    const TDragType answer = nodes.Agent()->Dragging(&source, &target, proposed);
    // The first accepted node fixes the type for the rest: if it answers dtMove and the next node
    // dtCopy, the second is refused.
    if (nodes.DragType() == dtNone && answer != dtNone)
        nodes.SetDragType(answer);
    return answer != dtNone && answer == nodes.DragType();
}

void TNodeDrag::DragDrop(TNode &target, TTreeViewAdapter *source)
{
    TNodes &nodes = target.Nodes();
    TTreeAgent &agent = *nodes.Agent();
    const TDragType dragType = nodes.DragType();
    if (!source) {
        agent.NotifyBeforeOp(&target, &target, opDragDrop, target.NodeType());
        agent.DragDrop(nullptr, &target, dragType);
        agent.NotifyAfterOp(&target, &target, opDragDrop, target.NodeType());
        return;
    }
    const std::vector<TNode *> selected = source->GetSelections();
    TNode *single = selected.size() == 1 ? selected.front() : nullptr;
    TNode *focused = source->GetSelected();
    // Noted before the loop, because a move changes Parent(); the comparison at the end tells a
    // new parent from a mere reordering.
    TNode *focusedParent = focused ? focused->Parent() : nullptr;
    agent.NotifyBeforeOp(single, &target, opDragDrop, target.NodeType());
    {
        TUpdateScope update(nodes.Adapter());
        nodes.MustSort().Clear();
        for (TNode *node : selected) {
            if (dragType == dtMove)
                Move(*node, target);
            else if (dragType == dtCopy)
                Copy(*node, target, selected.size() == 1);
            else if (dragType != dtNone)
                agent.DragDrop(node, &target, dragType);
        }
        for (const auto &[parent, type] : nodes.MustSort().Items())
            parent->ApplyOrder(type);
        nodes.MustSort().Clear();
    }
    agent.NotifyAfterOp(single, &target, opDragDrop, target.NodeType());
    if (dragType == dtMove && focused && focused->Parent() != focusedParent)
        agent.Switch(focused);
}

// Ownership goes from the old parent's child list through taken to target, so node must have a
// parent; the root cannot be moved.
void TNodeDrag::MoveTo(TNode &node, TNode &target, TNode *sibling)
{
    TNode *parent = node.Parent();
    node.MoveView(&target, sibling);
    std::unique_ptr<TNode> taken = parent->Children()->Extract(&node);
    target.Adopt(std::move(taken), sibling);
}

void TNodeDrag::Move(TNode &source, TNode &target)
{
    TSortList &sort = target.Nodes().MustSort();
    TNode *parent = target.Parent();
    if (source.Parent() == parent) {
        if (&source == &target)
            return;
        target.InsertOrder(source, false);
        sort.Add(source);
        return;
    }
    if (source.Parent() == &target) {
        target.InsertOrder(source, true);
        sort.Add(source);
        return;
    }
    TNode *newParent = nullptr;
    TNode *sibling = nullptr;
    int master = 0;
    // Dropped on a node of its own type, source becomes that node's sibling and so takes over its
    // master, not its ID.
    if (source.NodeType() == target.NodeType() && parent) {
        master = target.MasterID();
        newParent = parent;
        sibling = &target;
    } else if (source.Parent() && source.Parent()->NodeType() == target.NodeType()) {
        target.Extension(false);
        master = target.DataID();
        newParent = &target;
    } else if (target.NodeType()->IsVoidChild(source.NodeType())) {
        target.Extension(false);
        master = target.DataID();
        // The void case hangs source under the node of its type's parent type, searched from
        // target. If none is found, newParent stays null and nothing is changed.
        const TNodeType *group = source.NodeType()->Parent();
        newParent = target.FindNode([group](TNode *node) { return node->NodeType() == group; });
    }
    if (!newParent)
        return;
    // Added here while source still hangs under its old parent and again after the move, so both
    // the old and the new parent get their order applied.
    sort.Add(source);
    TNodeOps::SetMaster(source, master);
    MoveTo(source, *newParent, sibling);
    if (sibling)
        sibling->InsertOrder(source, false);
    else
        newParent->InsertOrder(source, true);
    sort.Add(source);
}

void TNodeDrag::Copy(TNode &source, TNode &target, bool single)
{
    TNodes &nodes = target.Nodes();
    TNode *parent = nullptr;
    TNode *before = nullptr;
    int master = 0;
    if (source.NodeType() == target.NodeType() && target.Parent()) {
        parent = target.Parent();
        before = &target;
        master = target.MasterID();
    } else if (source.Parent() && source.Parent()->NodeType() == target.NodeType()) {
        target.Extension(false);
        parent = &target;
        master = target.DataNode()->DataID();
    } else if (target.NodeType()->IsVoidChild(source.NodeType())) {
        target.Extension(false);
        const TNodeType *group = source.NodeType()->Parent();
        parent = target.FindNode([group](TNode *node) { return node->NodeType() == group; });
        master = target.DataNode()->DataID();
    }
    if (!parent)
        return;
    TNode *copy = nullptr;
    {
        // The data set lives only in this block, so it is released before the copy is ordered,
        // shown and renamed.
        TOpenedSet dataSet(*nodes.Agent(), source.Parent(), source.NodeType(), amCopy);
        dataSet->SetLocation(source.DataID());
        dataSet->Copy(master, before ? before->DataID() : 0);
        // The copy belongs where it is dropped: the target's record is its master.
        if (dataSet->Supports(dsHasMasterField))
            dataSet->SetMaster(master);
        dataSet->SetActiveRec(true);
        // Before a sibling the copy starts with that sibling's order value; without one, INT_MAX
        // puts it last. InsertOrder settles the final place below.
        if (dataSet->Supports(dsHasOrderField))
            dataSet->SetOrder(before ? before->Order() : INT_MAX);
        dataSet->Post();
        copy = parent->AddRecord(source.NodeType(), &*dataSet, before);
    }
    if (!copy)
        return;
    if (before)
        before->InsertOrder(*copy, false);
    else
        parent->InsertOrder(*copy, true);
    if (copy->IsVisible() && parent->ViewNode())
        copy->InsertView(parent, copy->NextSibling(), copy->NodeType()->HasChild());
    parent->Expand();
    // A single copy is ordered at once and opened for renaming; several are left to the MustSort
    // pass in DragDrop.
    if (single) {
        parent->ApplyOrder(copy->NodeType());
        if (copy->HasView()) {
            nodes.Adapter()->SetSelected(copy);
            TNodeOps::Operation(*copy, opRename, copy->NodeType());
        }
    } else {
        nodes.MustSort().Add(*copy);
    }
}

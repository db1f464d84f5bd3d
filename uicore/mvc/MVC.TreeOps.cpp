/*
 * Runs the editing operations on tree nodes, changing the record through a data set the agent
 * opens and bringing nodes, items and order in line with it. Operation asks node and agent for
 * leave, DoOperation finds the node that takes the operation, and Run dispatches it between the
 * agent's before and after notices. Insert, Append and Dublic share one path: PrepareRecord posts
 * the record, AddPosted builds the node while the data set still stands on it, and Finish orders,
 * selects and starts renaming once that data set's scope has ended. Delete and SetActive only mark
 * a node that must go; Run takes it out of its parent.
 */
#include "uicore/mvc/MVC.TreeOps.h"

#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeAgent.h"
#include "uicore/mvc/MVC.TreeNodes.h"

#include <climits>
#include <memory>

namespace {

// For these operations the type passed along is a child type of the node, not the node's own type;
// DoOperation matches accordingly.
bool PerChildType(TOperation op)
{
    return op == opAppend || op == opErase;
}

// Writes master and order where the data set has those fields, then the rest of a new record.
void PrepareRecord(IDataSet &dataSet, int master, int order, const QString &name)
{
    if (dataSet.Supports(dsHasMasterField))
        dataSet.SetMaster(master);
    dataSet.SetActiveRec(true);
    if (dataSet.Supports(dsHasOrderField))
        dataSet.SetOrder(order);
    // With an empty name the caption is left alone, and Finish later opens the editor for the same
    // reason.
    if (!name.isEmpty())
        dataSet.SetCaption(name);
    // Posting comes last so that all fields set above go into the one new record, which AddRecord
    // then reads.
    dataSet.Post();
}

} // namespace

// Judges by node type, active state and quantity alone; the agent's view is asked separately in
// Operation. Disable and enable exclude each other, as each needs the opposite state.
bool TNodeOps::Allow(const TNode &node, TOperation op, TQuant quant)
{
    const TNodeType &type = *node.NodeType();
    switch (op) {
    case opInsert:
        return quant == quOne;
    case opDelete:
    case opRemove:
    case opLine:
        return true;
    case opDisable:
        return type.CanActive() && node.Active();
    case opEnable:
        return type.CanActive() && !node.Active();
    case opReset:
        return type.CanReset();
    case opRename:
        return type.CanRename() && quant == quOne;
    case opAppend:
        return type.HasChild() && quant == quOne;
    case opDublic:
        return type.CanDublic();
    case opErase:
        return type.HasChild();
    // Operations not listed above pass only when they belong to the agent.
    default:
        return AgentOps.contains(op);
    }
}

// Without a record there is nothing to delete, rename or copy, so only opLine and the two
// operations on child types remain, under the same conditions as in Allow.
bool TNodeOps::AllowVoid(const TNode &node, TOperation op, TQuant quant)
{
    return (op == opLine || op == opAppend || op == opErase) && Allow(node, op, quant);
}

// True means that all four checks passed on this node. The operation itself may then run on a node
// further down, because DoOperation searches the subtree.
bool TNodeOps::Operation(TNode &node, TOperation op, TNodeType *type, const QString &name)
{
    TTreeAgent &agent = *node.Nodes().Agent();
    if (!node.Allow(op, quOne) || !agent.Allow(&node, op, type) || !node.Enabled(op, type) ||
        !agent.Enabled(&node, op, type))
        return false;
    DoOperation(node, op, type, name);
    return true;
}

// Depth-first search for the first node that takes the operation; the search ends there, so at
// most one node is changed.
bool TNodeOps::DoOperation(TNode &start, TOperation op, TNodeType *type, const QString &name)
{
    const bool perChild = PerChildType(op);
    // opDelete with the start node's own type runs on the start node, unless that type is void.
    // opAppend with type T runs on the first node whose type is T's parent type.
    const bool takes = type == start.NodeType() && !perChild && !start.NodeType()->IsVoid()
                           ? true
                           : perChild && type && type->Parent() == start.NodeType();
    if (takes) {
        Run(start, op, type, name);
        return true;
    }
    if (start.Children())
        for (TNode *child : start.Children()->Nodes())
            if (DoOperation(*child, op, type, name))
                return true;
    return false;
}

void TNodeOps::Run(TNode &node, TOperation op, TNodeType *type, const QString &name)
{
    TNodes &nodes = node.Nodes();
    TTreeAgent &agent = *nodes.Agent();
    // A node that its own operation removes stays alive until the agent has been told, then goes.
    std::unique_ptr<TNode> freeLast;
    agent.NotifyBeforeOp(&node, nullptr, op, type);
    TNode *created = nullptr;
    switch (op) {
    case opInsert:
        created = Insert(node, name);
        break;
    case opAppend:
        created = Append(node, type, name);
        break;
    case opDublic:
        created = Dublic(node, name);
        break;
    case opDelete:
    case opRemove:
        Delete(node);
        break;
    case opErase:
        Erase(node, type);
        break;
    case opRename:
        nodes.Adapter()->EditText(&node);
        break;
    case opDisable:
    case opEnable:
        SetActive(node, op == opEnable);
        break;
    // Resets and agent operations are handed to the agent; what is left, such as an opLine outside
    // AgentOps, only causes the two notices.
    default:
        if (op == opReset || AgentOps.contains(op))
            agent.Operation(&node, nullptr, op, type);
        break;
    }
    // Take set this mark. Extract hands ownership to freeLast, so the node is out of the list but
    // the reference stays valid for the after notice and until Run returns.
    if (node.PostFree() && node.Parent()) {
        TNode *parent = node.Parent();
        freeLast = parent->Children()->Extract(&node);
        parent->Collapse();
    }
    agent.NotifyAfterOp(&node, created, op, type);
    // Drops what the copy's child list noted about its child types, so that the next HasType asks
    // the data as it stands after the agent's notice.
    if (op == opDublic && created && created->Children())
        created->Children()->ClearHasTypes();
    // Looks at the node selected now, which after an insert is the new node if it has an item.
    // CheckMissing accepts a null selection.
    if (StructOps.contains(op) && agent.CheckMandatory())
        CheckMissing(nodes.Adapter()->GetSelected());
}

// The data set must still stand on the posted record, as AddRecord reads it. Returns nullptr when
// the record is not admitted; a node that is not visible is returned without an item.
TNode *TNodeOps::AddPosted(TNode &parent, TNodeType *type, IDataSet &dataSet, TNode *before, bool hasKids)
{
    TNode *node = parent.AddRecord(type, &dataSet, before);
    // A parent without any shown ancestor lies below a hidden root: its children's items are at the top.
    if (node && node->IsVisible()) {
        if (before)
            node->InsertView(&parent, before, hasKids);
        else
            parent.AddChild(node, hasKids);
    }
    return node;
}

// Last stage for a new node, which must already be in its parent's list with its orders set.
// Skip-type children are added first, then the parent's items and order are settled, and only then
// is the node selected.
void TNodeOps::Finish(TNode &node, TNodeType *type, const QString &name, bool autoAppend)
{
    TNode &parent = *node.Parent();
    if (autoAppend && node.Nodes().CanAutoAppend() && node.Children())
        for (const auto &childType : node.NodeType()->ChildTypes())
            if (childType->CanSkip())
                AutoAppend(node, childType.get());
    parent.Expand();
    parent.ApplyOrder(type);
    // A node without an item can be neither selected nor edited.
    if (node.HasView()) {
        node.Nodes().Adapter()->SetSelected(&node);
        // Goes through the permission checks again. When Finish runs under Run, the notices of
        // this rename fall between those of the outer operation.
        if (name.isEmpty())
            Operation(node, opRename, node.NodeType());
    }
}

// Adds one record of a skip type below a new node, named after the type's caption so that no
// editing is needed. The node gets no item here.
void TNodeOps::AutoAppend(TNode &parent, TNodeType *type)
{
    TTreeAgent &agent = *parent.Nodes().Agent();
    TNode *created = nullptr;
    agent.NotifyBeforeOp(&parent, nullptr, opAutoAppend, type);
    // Sends the after notice from its destructor, so the before notice is matched even if opening
    // or posting throws. Created is a reference and therefore shows the value assigned further
    // down. Being declared before the data set, it is destroyed after it.
    struct TAfter
    {
        TTreeAgent &Agent;
        TNode &Parent;
        TNode *&Created;
        TNodeType *Type;
        ~TAfter() { Agent.NotifyAfterOp(&Parent, Created, opAutoAppend, Type); }
    } after{agent, parent, created, type};
    TOpenedSet dataSet(agent, &parent, type, amAppend);
    dataSet->Append();
    PrepareRecord(*dataSet, parent.DataNode()->DataID(), 1, type->Caption());
    created = parent.AddRecord(type, &*dataSet);
}

// Puts a new record in front of the node, which must have a parent. Returns nullptr when the
// posted record is not admitted to the tree.
TNode *TNodeOps::Insert(TNode &node, const QString &name)
{
    TNode &parent = *node.Parent();
    TUpdateScope update(node.Nodes().Adapter());
    TNode *created = nullptr;
    {
        TOpenedSet dataSet(*node.Nodes().Agent(), &parent, node.NodeType(), amInsert);
        // The data set has to stand on the node's record first, as that is the place to insert at.
        dataSet->SetLocation(node.DataID());
        dataSet->Insert();
        PrepareRecord(*dataSet, node.MasterID(), node.Order(), name);
        created = AddPosted(parent, node.NodeType(), *dataSet, &node, false);
    }
    if (!created)
        return nullptr;
    // Both share one order and the sub-order decides: with order 3 the new node gets 3/0 and the
    // old one 3/1, so the new one comes first when Finish applies the order.
    created->SetOrders(node.Order(), 0);
    node.SetOrders(node.Order(), 1);
    Finish(*created, node.NodeType(), name, true);
    return created;
}

TNode *TNodeOps::Append(TNode &parent, TNodeType *type, const QString &name)
{
    TNodes &nodes = parent.Nodes();
    TUpdateScope update(nodes.Adapter());
    // The child list must be filled before the new record exists, because the count and the search
    // for the insert position below rely on it.
    parent.Extension(true);
    parent.ExpandView();
    TNode *created = nullptr;
    {
        TOpenedSet dataSet(*nodes.Agent(), &parent, type, amAppend);
        dataSet->Append();
        // With inactive records hidden, the child count says too little about the orders in use,
        // so a sortable type takes the largest value to land at the end. Otherwise four children
        // give order 5.
        const int order = type->CanSort() && !nodes.ShowInactive() ? INT_MAX : parent.Children()->Count() + 1;
        TNode *before = nullptr;
        TNode *last =
            parent.Children()->Count() ? parent.Children()->Items(parent.Children()->Count() - 1) : nullptr;
        // Children of unsortable types stand grouped by type order. With children of type orders
        // 1, 1, 3 and a new one of 2, the new node goes before the 3; if the last child's type
        // order is not greater, it is simply appended.
        if (!type->CanSort() && last && type->Order() < last->NodeType()->Order())
            for (TNode *child : parent.Children()->Nodes())
                if (child->NodeType()->Order() > type->Order()) {
                    before = child;
                    break;
                }
        PrepareRecord(*dataSet, parent.DataNode()->DataID(), order, name);
        created = AddPosted(parent, type, *dataSet, before, false);
    }
    if (created)
        Finish(*created, type, name, true);
    return created;
}

// Copies the record and places the copy between the node and its next sibling. Unlike Insert and
// Append it adds no automatic children.
TNode *TNodeOps::Dublic(TNode &node, const QString &name)
{
    TNode &parent = *node.Parent();
    TUpdateScope update(node.Nodes().Adapter());
    TNode *next = node.NextSibling();
    const bool nextSameType = next && next->NodeType() == node.NodeType();
    TNode *created = nullptr;
    {
        TOpenedSet dataSet(*node.Nodes().Agent(), &parent, node.NodeType(), amCopy);
        dataSet->SetLocation(node.DataID());
        // The following record is named only if it has the same type; 0 stands for none, and the
        // order then becomes INT_MAX to put the copy last.
        dataSet->Copy(node.MasterID(), nextSameType ? next->DataID() : 0);
        PrepareRecord(*dataSet, node.MasterID(), nextSameType ? next->Order() : INT_MAX, name);
        created = AddPosted(parent, node.NodeType(), *dataSet, next, node.NodeType()->HasChild());
    }
    if (!created)
        return nullptr;
    // The copy sorts directly after its source: same order, the next sub-order.
    created->SetOrders(node.Order(), node.SubOrder() + 1);
    Finish(*created, node.NodeType(), name, false);
    return created;
}

// Removes the items at once but leaves the node alive, since callers up to Run still use it. Run
// does the extraction.
void TNodeOps::Take(TNode &node)
{
    if (node.HasView())
        node.HideView(true);
    node.SetPostFree(true);
}

// The record goes first; if that throws, node and item stay as they were.
void TNodeOps::Delete(TNode &node)
{
    {
        TOpenedSet dataSet(*node.Nodes().Agent(), node.Parent(), node.NodeType(), amDelete);
        dataSet->SetLocation(node.DataID());
        dataSet->Delete();
    }
    Take(node);
}

// Deletes the parent's records of one type, then their nodes. The parent itself stays, so nothing
// is marked for Run.
void TNodeOps::Erase(TNode &parent, TNodeType *type)
{
    {
        TOpenedSet dataSet(*parent.Nodes().Agent(), &parent, type, amErase);
        dataSet->DeleteRecords();
    }
    parent.RemoveChildrenOf(type);
    parent.Collapse();
}

void TNodeOps::SetActive(TNode &node, bool active)
{
    if (node.Active() == active || !node.NodeType()->CanActive() || !node.HasData())
        return;
    node.SetActiveFlag(active);
    {
        TOpenedSet dataSet(*node.Nodes().Agent(), node.Parent(), node.NodeType(), amUpdate);
        dataSet->SetLocation(node.DataID());
        dataSet->SetActiveRec(active);
    }
    // While inactive records are shown, or when enabling, the node stays and only its item
    // changes. Otherwise a disabled node leaves the tree like a deleted one, though its record
    // remains.
    if (node.Nodes().ShowInactive() || active) {
        if (node.HasView())
            node.Nodes().Adapter()->Enable(&node, active);
    } else {
        Take(node);
    }
}

// Writes the new caption, whereas opRename in Run only opens the editor. Its notices carry opName;
// the before notice is sent here, the after notice by UpdateName.
void TNodeOps::Rename(TNode &node, const QString &name)
{
    TTreeAgent &agent = *node.Nodes().Agent();
    agent.NotifyBeforeOp(&node, nullptr, opName, node.NodeType());
    {
        TOpenedSet dataSet(agent, node.Parent(), node.NodeType(), amUpdate);
        dataSet->SetLocation(node.DataID());
        dataSet->SetCaption(name);
    }
    UpdateName(node, name);
}

void TNodeOps::UpdateName(TNode &node, const QString &name)
{
    TNodes &nodes = node.Nodes();
    node.SetText(name);
    if (node.HasView()) {
        // The node keeps its empty text and only the item shows the placeholder. This must follow
        // SetText, which writes the empty text to the item.
        if (name.isEmpty())
            nodes.Adapter()->SetText(&node, nodes.Unnamed());
        nodes.Adapter()->Invalidate(&node, true);
    }
    // Siblings of a type that cannot be sorted by hand are put in order again with the new text.
    if (!node.NodeType()->CanSort() && node.Parent())
        node.Parent()->SortChildren();
    nodes.Agent()->NotifyAfterOp(&node, &node, opName, node.NodeType());
    if (nodes.Agent()->CheckMandatory())
        CheckMissing(&node);
}

// Shifts the selected nodes among siblings of the same type, and only if they form an unbroken run
// in list order. Nodes of other types in between do not count.
void TNodeOps::MoveStep(TNode &node, int delta)
{
    TNodes &nodes = node.Nodes();
    TNode *parent = node.Parent();
    if (!node.NodeType()->CanSort() || !parent)
        return;
    std::vector<TNode *> selected = nodes.Adapter()->GetSelections();
    if (selected.empty())
        selected.push_back(&node);
    std::vector<TNode *> same;
    for (TNode *child : parent->Children()->Nodes())
        if (child->NodeType() == node.NodeType())
            same.push_back(child);
    const auto first = std::find(same.begin(), same.end(), selected.front());
    if (first == same.end())
        return;
    const int begin = int(first - same.begin());
    const int count = int(selected.size());
    if (begin + delta < 0 || begin + count + delta > int(same.size()))
        return;
    for (int i = 0; i < count; ++i)
        if (same[begin + i] != selected[i])
            return;
    TNode *neighbour = nullptr;
    if (delta < 0)
        neighbour = same[begin + delta];
    else if (begin + count + delta < int(same.size()))
        neighbour = same[begin + count + delta];
    // The block takes the neighbour's order, with sub-orders telling them apart. For A B C D with
    // orders 1 to 4, moving B and C up gives B 1/1, C 1/2, A 1/3, hence B C A D. Moving them down
    // finds no neighbour behind D, so they get 5/1 and 5/2, hence A D B C.
    const int order = neighbour ? neighbour->Order() : same.back()->Order() + 1;
    int subOrder = 0;
    for (TNode *moved : selected)
        moved->SetOrders(order, ++subOrder);
    if (neighbour)
        neighbour->SetOrders(order, ++subOrder);
    nodes.Agent()->NotifyBeforeOp(&node, neighbour, opMoveStep, node.NodeType());
    parent->ApplyOrder(node.NodeType());
    nodes.Agent()->NotifyAfterOp(&node, neighbour, opMoveStep, node.NodeType());
}

// Changes the record only; the node keeps its place in the tree.
void TNodeOps::SetMaster(TNode &node, int master)
{
    TOpenedSet dataSet(*node.Nodes().Agent(), node.Parent(), node.NodeType(), amUpdate);
    dataSet->SetLocation(node.DataID());
    dataSet->SetMaster(master);
}

void TNodeOps::KeyDown(TNode &node, int &key, Qt::KeyboardModifiers shift)
{
    TNodes &nodes = node.Nodes();
    nodes.Agent()->KeyDown(&node, key, shift);
    nodes.KeyDown(key, shift, false);
    // Drops other modifiers, such as the keypad flag Qt can set on arrow keys, which would spoil
    // the exact comparisons below.
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_F2 && mods == Qt::NoModifier) {
        Operation(node, opRename, node.NodeType());
        key = 0;
    } else if (mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
        if (key == Qt::Key_Up)
            MoveStep(node, -1);
        else if (key == Qt::Key_Down)
            MoveStep(node, +1);
        else if (key == Qt::Key_F4)
            node.Extend(true);
        else
            return;
        // Zero tells the caller the key is used up, even if MoveStep found nothing to move. Other
        // keys leave through the return above unchanged.
        key = 0;
    }
}

// Reports each mandatory child type without records to the agent, which can end the round through
// the flag it is passed.
void TNodeOps::CheckMissing(TNode *node)
{
    if (!node)
        return;
    TTreeAgent &agent = *node->Nodes().Agent();
    bool more = true;
    bool missing = false;
    for (const auto &type : node->NodeType()->ChildTypes())
        if (type->Mandatory() && !node->HasType(type.get())) {
            missing = true;
            agent.Missing(node, type.get(), more);
            if (!more)
                return;
        }
    // A null type tells the agent that nothing mandatory is missing below this node.
    if (!missing)
        agent.Missing(node, nullptr, more);
}

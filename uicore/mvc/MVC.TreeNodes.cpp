/*
 * Loads the nodes of a tree on demand, mirrors them as items in the view, orders them and selects
 * them by path. Extend empties a node, reads its children through AddNodes and AddRecord, and lets
 * ExtendTree create the items. FExtended says that the children are loaded and FHasView that the
 * node has an item; a node without an item leaves its children's items under the nearest ancestor
 * that has one. After the children change, Expand, Collapse and UpdateView bring items back in
 * line with IsVisible.
 */
#include "uicore/mvc/MVC.TreeNodes.h"

#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeAgent.h"
#include "uicore/mvc/MVC.TreeOps.h"
#include "uicore/mvc/MVC.TreePath.h"
#include "uicore/mvc/MVC.Types.h"

#include <QCollator>
#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <climits>

// ---- TChildren

TChildren::TChildren(int childTypeCount) : FHasChildTypes(childTypeCount, htUnknown)
{}

// An index outside the list throws std::out_of_range.
TNode *TChildren::Items(int index) const
{
    return FItems.at(index).get();
}

int TChildren::IndexOf(const TNode *node) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].get() == node)
            return i;
    return -1;
}

void TChildren::Add(std::unique_ptr<TNode> node)
{
    Insert(Count(), std::move(node));
}

// Marks the node's type as present, so a later HasType needs no query. The node must not be null
// and index must lie in 0..Count().
void TChildren::Insert(int index, std::unique_ptr<TNode> node)
{
    FHasChildTypes[node->NodeType()->Index()] = htPresent;
    FItems.insert(FItems.begin() + index, std::move(node));
}

// The extracted pointer is dropped at once, which destroys the node and its subtree; a node that
// is not in the list is left alone.
void TChildren::Remove(TNode *node)
{
    Extract(node);
}

std::unique_ptr<TNode> TChildren::Extract(TNode *node)
{
    const int index = IndexOf(node);
    if (index < 0)
        return nullptr;
    std::unique_ptr<TNode> result = std::move(FItems[index]);
    FItems.erase(FItems.begin() + index);
    Taken(result.get());
    return result;
}

// Must run after the node has left FItems, or the search would find the leaving node itself. With
// two nodes of a type the entry stays present when the first goes and turns missing with the
// second.
void TChildren::Taken(const TNode *node)
{
    const TNodeType *type = node->NodeType();
    const bool others = std::any_of(FItems.begin(), FItems.end(),
                                    [type](const auto &item) { return item->NodeType() == type; });
    if (!others)
        FHasChildTypes[type->Index()] = htMissing;
}

void TChildren::Clear()
{
    FItems.clear();
    ClearHasTypes();
}

void TChildren::ClearHasTypes()
{
    std::fill(FHasChildTypes.begin(), FHasChildTypes.end(), htUnknown);
}

// An unknown entry counts as possible children: with no items, {missing, unknown} answers true and
// {missing, missing} false.
bool TChildren::Present() const
{
    return !FItems.empty() || !std::all_of(FHasChildTypes.begin(), FHasChildTypes.end(),
                                           [](THasType t) { return t == htMissing; });
}

void TChildren::Sort(const std::function<bool(const TNode *, const TNode *)> &less)
{
    std::stable_sort(FItems.begin(), FItems.end(),
                     [&less](const auto &left, const auto &right) { return less(left.get(), right.get()); });
}

std::vector<TNode *> TChildren::Nodes() const
{
    std::vector<TNode *> result;
    result.reserve(FItems.size());
    for (const auto &item : FItems)
        result.push_back(item.get());
    return result;
}

// ---- TNode: data

TNode::TNode(TNodeType *type, TNode *parent, TNodes &nodes)
    : FName(type->Name()), FType(type), FParent(parent), FNodes(&nodes), FNodeID(nodes.NewNodeID())
{
    // A node whose type has no child types keeps FChildren null, which is why many methods test it
    // first. Otherwise there is one presence entry per child type, addressed by the type's
    // Index().
    if (type->HasChild())
        FChildren = std::make_unique<TChildren>(int(type->ChildTypes().size()));
}

TNode::~TNode()
{
    FChildren.reset();
    FNodes->ReleaseNodeID(FNodeID);
    FNodeID = 0;
}

TTreeAgent &TNode::Agent() const
{
    return *FNodes->Agent();
}

TTreeAdapter *TNode::Adapter() const
{
    return FNodes->Adapter();
}

void TNode::SetText(const QString &value)
{
    FText = value;
    if (FHasView)
        Adapter()->SetText(this, value);
}

void TNode::SetImageIndex(int value)
{
    FImageIndex = value;
    if (FHasView) {
        Adapter()->SetImage(this);
        Adapter()->Invalidate(this, false);
    }
}

void TNode::SetImageName(const QString &value)
{
    FImageName = value;
    if (FHasView) {
        Adapter()->SetImage(this);
        Adapter()->Invalidate(this, false);
    }
}

const TItemColors *TNode::Colors() const
{
    const TItemColors *colors = Agent().Colors(const_cast<TNode *>(this));
    return colors ? colors : FType->Colors();
}

const TItemFont *TNode::Font() const
{
    const TItemFont *font = Agent().Font(const_cast<TNode *>(this));
    return font ? font : FType->Font();
}

bool TNode::GetActive() const
{
    // The flag counts only for types that can be active; a node of another type is active whatever
    // its record says.
    return !(FType->CanActive() && !FActive);
}

QString TNode::GetHint()
{
    const QString hint = Agent().Hint(this);
    return hint.isEmpty() ? FType->Hint() : hint;
}

void TNode::LoadImage()
{
    FImageIndex = Agent().GetImageIndex(this);
    if (FImageIndex < 0)
        FImageIndex = FType->ImageIndex();
    // An agent that names images gets the type's picture name; one that names none leaves the index.
    FImageName = Agent().GetImageName(this);
    if (!FImageName.isEmpty())
        FImageName = FType->ImageName();
}

// Reads the record the data set stands on, so the pointer must not be null here; the override for
// void nodes is the one that takes nullptr.
void TNode::LoadData(IDataSet *dataSet)
{
    FDataID = dataSet->GetLocation();
    FOrder = dataSet->GetOrder();
    FText = dataSet->GetCaption();
    FActive = dataSet->GetActiveRec();
    LoadImage();
}

bool TNode::HasData() const
{
    return FParent && !FType->IsVoid();
}

TNode *TNode::FirstChild() const
{
    return HasChilds() ? FChildren->Items(0) : nullptr;
}

int TNode::IndexInParent() const
{
    return FParent ? FParent->FChildren->IndexOf(this) : -1;
}

TNode *TNode::NextSibling() const
{
    if (!FParent)
        return nullptr;
    const int index = IndexInParent() + 1;
    return index < FParent->FChildren->Count() ? FParent->FChildren->Items(index) : nullptr;
}

TNode *TNode::FindNode(const TNodeTester &tester)
{
    if (!FChildren)
        return nullptr;
    for (TNode *child : FChildren->Nodes()) {
        if (tester(child))
            return child;
        if (TNode *found = child->FindNode(tester))
            return found;
    }
    return nullptr;
}

// A void parent passes DataNode upward, so a record inside a group gets the id of the data node
// above the group, not one of the group itself.
int TNode::MasterID() const
{
    return FParent ? FParent->DataNode()->DataID() : 0;
}

// The search starts at this node and goes up, so the nearest match wins; 0 means that no node on
// the way has the type and data.
int TNode::DomainID(int typeID)
{
    for (TNode *node = this; node; node = node->FParent) {
        TNode *data = node->DataNode();
        if (data && data->FType->TypeID() == typeID && data->HasData())
            return data->FDataID;
    }
    return 0;
}

TNode *TNode::TypedChild(const TNodeType *type) const
{
    if (FChildren)
        for (TNode *child : FChildren->Nodes())
            if (child->FType == type)
                return child;
    return nullptr;
}

TNode *TNode::FindTypedChild(const TNodeType *type)
{
    return FindNode([type](TNode *node) { return node->FType == type; });
}

int TNode::ChildCount(const TNodeType *type) const
{
    if (!FChildren)
        return 0;
    // With HasSingleChild the type is not compared and all children count.
    if (FType->HasSingleChild())
        return FChildren->Count();
    int count = 0;
    for (TNode *child : FChildren->Nodes())
        count += child->FType == type;
    return count;
}

bool TNode::Allow(TOperation op, TQuant quant) const
{
    return TNodeOps::Allow(*this, op, quant);
}

bool TNode::Enabled(TOperation op, TNodeType *type)
{
    // Erasing is the one operation that depends on the data. HasType may query a data set for it,
    // and throws when type is null or not a child type of this node's type.
    return op != opErase || HasType(type);
}

// ---- Visibility

bool TNode::HasVisibleChild() const
{
    // Looks through hidden children too: a hidden group with a shown record below it still counts.
    if (FChildren)
        for (TNode *child : FChildren->Nodes())
            if (child->IsVisible() || child->HasVisibleChild())
                return true;
    return false;
}

// A skippable node hides when it is active, has no siblings and something below it can stand in
// its place. One active child is hidden this way; when a second arrives, Count() is 2, single
// becomes false and both are visible.
bool TSkipNode::IsVisible() const
{
    const bool single = !FParent || (GetActive() && FParent->Children()->Count() == 1);
    return !(FType->CanSkip() && single && HasVisibleChild());
}

// Answers whether the node may be hidden in favour of its children, not whether it has any.
// ExtendTree uses it to pick the nodes whose children must be loaded at once.
bool TSkipNode::HasChildren() const
{
    return FType->MayHide() && (!FParent || (GetActive() && FParent->Children()->Count() == 1));
}

bool TVoidNode::HasChildren() const
{
    return FType->MayHide();
}

bool TRootNode::IsVisible() const
{
    return !FType->CanSkip();
}

bool TCatNode::IsVisible() const
{
    if (!HasChilds())
        return !FType->HideEmpty();
    // With SkipLevel 1 a category of one record is hidden and the record stands in its place; a
    // second record gives 2 > 1 and shows the category.
    return FChildren->Count() > FType->SkipLevel();
}

bool TContNode::IsVisible() const
{
    return HasVisibleChild() || !FType->HideEmpty();
}

// ---- Views

TNode *TNode::ViewNode()
{
    // The search includes this node. A null result means that no node up to the root has an item,
    // so items belong at the top level of the view.
    for (TNode *node = this; node; node = node->FParent)
        if (node->FHasView)
            return node;
    return nullptr;
}

// Finds the first item of this subtree in depth-first order. Callers use it as the position to
// insert before, which works for a hidden node because its children's items stand in its place.
TNode *TNode::FirstView()
{
    if (FHasView)
        return this;
    if (FChildren)
        for (TNode *child : FChildren->Nodes())
            if (TNode *view = child->FirstView())
                return view;
    return nullptr;
}

// The item must exist already: callers create it with an empty text and this fills it in. hasKids
// asks for an expand button, which may be decided later through the idle queue.
void TNode::ShowView(bool hasKids)
{
    FHasView = true;
    Adapter()->SetText(this, FText.isEmpty() ? FNodes->Unnamed() : FText);
    Adapter()->SetImage(this);
    if (!GetActive())
        Adapter()->Enable(this, false);
    if (hasKids && FType->HasChild())
        SetHasChildren(true, false);
}

void TNode::AddChild(TNode *child, bool hasKids)
{
    Adapter()->AddChild(ViewNode(), child, QString());
    child->ShowView(hasKids);
}

void TNode::InsertView(TNode *parent, TNode *before, bool hasKids)
{
    TNode *beforeView = before ? before->FirstView() : nullptr;
    if (beforeView)
        Adapter()->Insert(beforeView, this, QString());
    else
        Adapter()->AddChildFirst(parent && parent->FParent ? parent->FParent->ViewNode() : nullptr, this,
                                 QString());
    ShowView(hasKids);
}

// With an idle queue and now unset, hasKids is not used: the node is queued and the idle step
// finds the answer. That spares a data query for every node at the moment it is shown.
void TNode::SetHasChildren(bool hasKids, bool now)
{
    if (now || !FNodes->HasIdleQueue())
        Adapter()->SetChildren(this, hasKids);
    else
        FNodes->Enter(*this);
}

void TNode::HideView(bool withChildViews)
{
    Adapter()->Delete(this, withChildViews);
    FHasView = false;
}

bool TNode::ViewExpanded()
{
    // Without any item above, the children stand at the top level, which cannot be collapsed and
    // so counts as expanded.
    TNode *view = ViewNode();
    return !view || Adapter()->Expanded(view);
}

// Moves the node's item, or, when it has none, the items of its children in the same way, so a
// hidden group's records travel together.
void TNode::MoveView(TNode *target, TNode *sibling)
{
    // Read before the move, because the expanded state is put back afterwards in case the move
    // loses it.
    const bool expanded = !FHasView || Adapter()->Expanded(this);
    TNode *targetView = target ? target->ViewNode() : nullptr;
    if (FHasView) {
        TNode *siblingView = sibling ? sibling->FirstView() : nullptr;
        // A hidden sibling can have this very item as its first view, and an item cannot be placed
        // before itself; it then goes to the end of the target.
        if (siblingView && siblingView != this)
            Adapter()->ShiftTo(this, siblingView);
        else
            Adapter()->MoveTo(this, targetView);
        if (expanded)
            Adapter()->Expand(this, false);
    } else if (FChildren) {
        for (TNode *child : FChildren->Nodes())
            child->MoveView(target, sibling);
    }
}

TNode *TNode::FirstChildView()
{
    if (FChildren)
        for (TNode *child : FChildren->Nodes())
            if (TNode *view = child->FirstView())
                return view;
    return nullptr;
}

void TNode::ReparentChildViews(TNode *newParent, TNode *sibling)
{
    if (!FChildren)
        return;
    // The sibling is a usable position only among the children of the new parent; otherwise the
    // items go to the end.
    const bool beforeSibling = sibling && sibling->FParent == newParent;
    for (TNode *child : FChildren->Nodes())
        child->MoveView(newParent, beforeSibling ? sibling : nullptr);
}

void TNode::ExpandView()
{
    if (FHasView)
        Adapter()->Expand(this, false);
}

void TNode::CollapseView()
{
    if (FHasView)
        Adapter()->Collapse(this, false);
}

// Does not open the item, which ExpandView does. It lets each child show or hide its own item
// after the children have changed.
void TNode::Expand()
{
    if (FChildren)
        for (TNode *child : FChildren->Nodes())
            child->UpdateView();
}

void TNode::Collapse()
{
    if (FChildren)
        for (TNode *child : FChildren->Nodes())
            child->UpdateView();
}

void TSkipNode::UpdateView()
{
    const bool visible = IsVisible();
    // Nothing to do while the item's existence agrees with the wanted visibility, so repeated
    // calls are harmless.
    if (visible == FHasView)
        return;
    TNode *parentView = FParent ? FParent->ViewNode() : nullptr;
    const bool parentExpanded = !parentView || Adapter()->Expanded(parentView);
    if (visible) {
        // The new item takes the place of the first item below it, and only then gathers the
        // children's items under itself.
        if (TNode *first = FirstChildView())
            Adapter()->Insert(first, this, QString());
        else
            Adapter()->AddChildFirst(parentView, this, QString());
        ShowView(false);
        if (FChildren)
            for (TNode *child : FChildren->Nodes())
                child->MoveView(this, nullptr);
        if (parentExpanded)
            ExpandView();
    } else {
        // The children's items move out before this node's item, which still marks the place, and
        // only then is it deleted; deleting it first would lose both the position and their parent
        // item.
        if (FChildren)
            for (TNode *child : FChildren->Nodes())
                child->MoveView(FParent, this);
        HideView(false);
        if (parentView) {
            if (parentExpanded)
                parentView->ExpandView();
            // Without an item of its own, the node now works on an ancestor's: Extend empties that
            // item and loads the children afresh below it.
            Extend(true);
        }
    }
}

void TVoidNode::Expand()
{
    // The children settle their own items first, since the test for visibility and the place of
    // the group's item both depend on them.
    TNode::Expand();
    if (FHasView || !IsVisible())
        return;
    // The group has become visible: it takes its place before its children's items and gathers them.
    TNode *first = FirstChild() ? FirstChild()->FirstView() : nullptr;
    if (first)
        Adapter()->Insert(first, this, QString());
    else
        Adapter()->AddChildFirst(FParent ? FParent->ViewNode() : nullptr, this, QString());
    ShowView(false);
    ReparentChildViews(this, nullptr);
    ExpandView();
}

void TCatNode::Collapse()
{
    TVoidNode::Collapse();
    if (!FHasView || IsVisible())
        return;
    // FHasView is still set here, so FirstView of this node is its own item and the children's
    // items land right before it. Hiding it afterwards leaves them where the category stood.
    ReparentChildViews(FParent, this);
    HideView(false);
}

// No items need moving: a container becomes invisible only when nothing visible is left below it.
void TContNode::Collapse()
{
    TVoidNode::Collapse();
    if (FHasView && !IsVisible())
        HideView(false);
}

void TCatNode::Refresh()
{
    LoadData(nullptr);
    if (FHasView)
        ShowView(false);
}

QString TCatNode::GetHint()
{
    return FType->ShowPlural() ? FType->CaptionPlural() : TVoidNode::GetHint();
}

// There is no record behind a void node, so the argument is ignored. The text comes from the agent
// or else from the type, and the node counts as active, so filtering by activity keeps it.
void TVoidNode::LoadData(IDataSet *)
{
    FText = Agent().Caption(this, FType->ShowPlural());
    if (FText.isEmpty())
        FText = FType->Title(FType->ShowPlural());
    LoadImage();
    FActive = true;
}

TNode *TVoidNode::DataNode()
{
    return FParent ? FParent->DataNode() : this;
}

bool TVoidNode::Allow(TOperation op, TQuant quant) const
{
    return TNodeOps::AllowVoid(*this, op, quant);
}

// ---- Loading children

bool TNode::IsShown(TNodeType *type, IDataSet *dataSet) const
{
    // Void nodes come without a data set and are shown, as are active records.
    if (!dataSet || dataSet->GetActiveRec())
        return true;
    if (FNodes->ShowInactive() && type->CanShowInactive() == ciEver)
        return true;
    // A type that is neither ciEver nor ciNever shows its inactive records only while a selection
    // by path is running, even when the tree shows inactive ones.
    return FNodes->InSelection() && type->CanShowInactive() != ciNever;
}

// Answers nullptr for a record that stays hidden. A null or unknown before appends the node. No
// item is created here; that is left to the caller.
TNode *TNode::AddRecord(TNodeType *type, IDataSet *dataSet, TNode *before)
{
    if (!IsShown(type, dataSet))
        return nullptr;
    std::unique_ptr<TNode> node = type->CreateNode(*FNodes, this);
    TNode *result = node.get();
    const int index = before ? FChildren->IndexOf(before) : -1;
    if (index >= 0)
        FChildren->Insert(index, std::move(node));
    else
        FChildren->Add(std::move(node));
    // Loaded after insertion, so the agent's callbacks for caption and image already find the node
    // among its parent's children.
    result->LoadData(dataSet);
    return result;
}

void TNode::AddNodes(TNodeType *type)
{
    TOpenedSet dataSet(Agent(), this, type, amRead);
    dataSet->GetRecords([this, type](IDataSet &record) { AddRecord(type, &record); });
}

void TNode::AddNodes()
{
    for (const auto &type : FType->ChildTypes()) {
        if (type->IsVoid())
            AddRecord(type.get(), nullptr);
        else
            AddNodes(type.get());
    }
    // Automatic appending is tried only when not a single child came up, and only for types that
    // can be skipped.
    if (!FNodes->CanAutoAppend() || HasChilds())
        return;
    for (const auto &type : FType->ChildTypes())
        if (type->CanSkip())
            TNodeOps::AutoAppend(*this, type.get());
}

// Discards all children and loads them again, also when they were loaded before; node pointers
// below this node are invalid afterwards. Extension and Expanding are the calls that load only
// once.
void TNode::Extend(bool expand)
{
    if (!FType->HasChild())
        return;
    TNotifyScope notify(Agent(), this, notifChilds, FType);
    // The items go before the nodes they show are freed. Without an item here or above, the
    // children stand at the top level, so the whole view is emptied.
    if (TNode *view = ViewNode())
        Adapter()->DeleteChildren(view);
    else
        FNodes->ClearView();
    for (TNode *child : FChildren->Nodes())
        child->FHasView = false;
    FChildren->Clear();
    // The node has no children at this point, so this acts on the node alone: a category or
    // container that hides when empty gives up its item, and ExtendTree makes a new one if needed.
    Collapse();
    AddNodes();
    FExtended = true;
    Adapter()->SetAllowChange(true);
    ExtendTree(expand);
}

void TNode::Extension(bool expand)
{
    if (!FExtended)
        Extend(expand);
}

void TNode::Expanding()
{
    if (!FExtended)
        Extend(true);
}

void TNode::ExtendTree(bool expand)
{
    // Whether a node that may hide is visible depends on its children, so those are loaded before
    // any item is made. The recursion goes on only through nodes loaded in this pass.
    const std::function<void(TNode &)> eager = [&eager](TNode &node) {
        if (!node.FChildren)
            return;
        for (TNode *child : node.FChildren->Nodes())
            if (!child->FExtended && child->HasChildren()) {
                child->AddNodes();
                child->FExtended = true;
                eager(*child);
            }
    };
    eager(*this);
    // The loaded children can make this node visible. Its item goes before the next sibling's
    // first item, or to the end when that sibling has none.
    if (!FHasView && IsVisible() && FParent) {
        TNode *next = NextSibling();
        TNode *nextView = next ? next->FirstView() : nullptr;
        if (nextView)
            Adapter()->Insert(nextView, this, QString());
        else
            Adapter()->AddChild(FParent->ViewNode(), this, QString());
        ShowView(false);
    }
    // Creates the missing items from the top down. Below a hidden child the walk continues, and
    // AddChild hangs those items under the nearest ancestor that has one. A button is asked for
    // only where the children are not loaded yet.
    const std::function<void(TNode &)> show = [&show](TNode &node) {
        if (!node.FChildren)
            return;
        for (TNode *child : node.FChildren->Nodes()) {
            if (!child->FHasView && child->IsVisible())
                node.AddChild(child, !child->FExtended);
            if (child->FExtended)
                show(*child);
        }
    };
    show(*this);
    const int count = FChildren ? FChildren->Count() : 0;
    // With AutoExp 3, one to three children are loaded at once and four are not; 0 turns it off.
    // Each Extend runs this step again, so it can go down several levels.
    if (count >= 1 && count <= FType->AutoExp())
        for (TNode *child : FChildren->Nodes())
            if (child->FType->HasChild() && !child->FExtended)
                child->Extend(false);
    if (expand)
        ExpandView();
}

// Decides whether the item gets an expand button, stopping at the first child type that gives a
// reason for one. A node without an item or with loaded children needs no answer.
void TNode::CheckChildren()
{
    if (!FHasView || FExtended)
        return;
    bool answer = false;
    for (const auto &type : FType->ChildTypes()) {
        if (type->MayHide()) {
            // Children that may hide can all end up without an item, so an existence query is not
            // enough: they are loaded and searched for items.
            Extend(false);
            const std::vector<TNode *> children = FChildren->Nodes();
            answer = std::any_of(children.begin(), children.end(),
                                 [](TNode *child) { return child->FirstView() != nullptr; });
        } else if (type->IsVoid()) {
            answer = true;
        } else {
            answer = HasType(type.get());
        }
        if (answer)
            break;
    }
    Adapter()->SetChildren(this, answer);
}

// Tells whether there is a child of the given type, asking the data set only while the entry is
// unknown. Throws when type is null or belongs to another parent type.
bool TNode::HasType(TNodeType *type)
{
    if (!type || type->Parent() != FType)
        throw EMvcError(QCoreApplication::translate("MVC.TreeNodes", "Konflikt mit Knotentyp"));
    const int index = type->Index();
    if (FChildren->HasTypeEntry(index) == htUnknown)
        FChildren->SetHasTypeEntry(index, type->IsVoid() || HasRecords(type) ? htPresent : htMissing);
    // A void type's entry is present even when the group is empty. A group with HasSingleChild is
    // therefore loaded and judged by its records, so an empty one answers false.
    if (type->IsVoid()) {
        Extension(false);
        TNode *child = TypedChild(type);
        if (child && type->HasSingleChild()) {
            child->Extension(false);
            return child->HasChilds();
        }
    }
    return FChildren->HasTypeEntry(index) == htPresent;
}

bool TNode::HasRecords(TNodeType *type)
{
    TNotifyScope notify(Agent(), this, notifUpdate, type);
    TOpenedSet dataSet(Agent(), this, type, amExists);
    return dataSet->HasRecords();
}

void TNode::RemoveChild(TNode *child)
{
    // The item goes first, because removing the child destroys the node the adapter needs for it.
    if (child->FHasView)
        child->HideView(true);
    FChildren->Remove(child);
}

void TNode::RemoveChildrenOf(TNodeType *type)
{
    // A copy of the list, since each removal changes FChildren.
    const std::vector<TNode *> children = FChildren->Nodes();
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        if (FType->HasSingleChild() || (*child)->FType == type)
            RemoveChild(*child);
}

void TNode::ReloadChilds(TNodeType *type)
{
    if (FExtended) {
        Extend(true);
        // The old children are gone by now. The loop meets new nodes that came already loaded,
        // because they may hide or through AutoExp, and loads those with data once more.
        const std::function<void(TNode &)> again = [&again](TNode &node) {
            for (TNode *child : node.FChildren->Nodes())
                if (child->HasData() && child->FExtended && child->FChildren) {
                    child->Extend(true);
                    again(*child);
                }
        };
        again(*this);
    } else if (FType->HasChild()) {
        // The node stays unextended and gets no items here; opening it later runs Extend, which
        // builds the list again.
        RemoveChildrenOf(type);
        AddNodes(type);
    }
    Refresh();
}

// Takes ownership and puts the node before sibling, or at the end when sibling is null or not a
// child here. The node's item is not moved.
void TNode::Adopt(std::unique_ptr<TNode> node, TNode *sibling)
{
    node->FParent = this;
    const int index = sibling ? FChildren->IndexOf(sibling) : -1;
    if (index >= 0)
        FChildren->Insert(index, std::move(node));
    else
        FChildren->Add(std::move(node));
}

// ---- Inactive records

void TNode::LoadChildren()
{
    if (!HasChilds())
        return;
    // An open node takes in the additional records now, and its children follow.
    if (ViewExpanded()) {
        MergeChildren();
        for (TNode *child : FChildren->Nodes())
            child->LoadChildren();
    } else {
        // A closed node only forgets that it was loaded, so opening it reads everything again.
        FExtended = false;
        SetHasChildren(true, false);
    }
}

void TRootNode::LoadChildren()
{
    TNotifyScope notify(Agent(), this, notifEnhance, FType);
    TVoidNode::LoadChildren();
    // Merging needs existing children to walk along; an empty root is loaded as a whole instead.
    if (!HasChilds())
        Extend(true);
}

// Walks the children and the child types side by side, with index at the first child not yet
// passed. This relies on the children standing in the order of the child types.
void TNode::MergeChildren()
{
    int index = 0;
    for (const auto &type : FType->ChildTypes()) {
        if (type->IsVoid() || (type->CanActive() && type->CanShowInactive() == ciEver)) {
            if (index < FChildren->Count() && FChildren->Items(index)->FType->IsVoid())
                ++index;
            else if (!type->IsVoid())
                EnhanceChilds(type.get(), index);
        } else {
            while (index < FChildren->Count() && FChildren->Items(index)->FType == type.get())
                ++index;
        }
    }
    Expand();
}

// Merges the records into the existing children, which must stand in the order the data set
// delivers. With children 1, 3 and records 1, 2, 3: record 1 matches and index becomes 1; record 2
// differs from child 3, is inserted before it and index becomes 2; record 3 matches and index ends
// at 3.
void TNode::EnhanceChilds(TNodeType *type, int &index)
{
    TOpenedSet dataSet(Agent(), this, type, amRead);
    dataSet->GetRecords([&](IDataSet &record) {
        TNode *before = index < FChildren->Count() ? FChildren->Items(index) : nullptr;
        if (before && before->FType == type && before->FDataID == record.GetLocation()) {
            ++index;
            return;
        }
        // When no child of this type is left at index, the record goes before a child whose type
        // has a higher order, else to the end.
        const bool typeFirst = before && type->Order() < before->FType->Order();
        TNode *added =
            AddRecord(type, &record, before && (typeFirst || before->FType == type) ? before : nullptr);
        if (!added)
            return;
        if (FHasView || ViewNode()) {
            added->InsertView(this, added->NextSibling(), true);
        } else {
            // Neither this node nor any above it has an item (a category of a single record at the top):
            // the children stand in its place, before the first item of a node that follows.
            TNode *before = nullptr;
            for (TNode *node = added; node && !before; node = node->FParent)
                for (TNode *next = node->NextSibling(); next && !before; next = next->NextSibling())
                    if (next->FirstView())
                        before = next;
            added->InsertView(this, before, true);
        }
        ++index;
    });
}

void TNode::RemoveInactive()
{
    if (!FChildren)
        return;
    // Works on a copy because RemoveChild changes the list. The inactive children go with their
    // subtrees first, so the second loop visits only the remaining ones.
    const std::vector<TNode *> children = FChildren->Nodes();
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        if (!(*child)->Active())
            RemoveChild(*child);
    for (TNode *child : FChildren->Nodes())
        child->RemoveInactive();
}

// ---- Ordering

int TNode::Compare(const TNode &node) const
{
    if (this == &node)
        return 0;
    if (FType->Order() != node.FType->Order())
        return FType->Order() < node.FType->Order() ? -1 : 1;
    if (FOrder != node.FOrder)
        return FOrder < node.FOrder ? -1 : 1;
    if (FSubOrder != node.FSubOrder)
        return FSubOrder < node.FSubOrder ? -1 : 1;
    // A comparer replaces the comparison by text and is reached only when type order, order and
    // suborder are all equal.
    if (FType->Comparer())
        return FType->Comparer()(*this, node);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return collator.compare(FText, node.FText);
}

// Gives source a sort position without touching its neighbours. With last, sources get (INT_MAX,
// 0), (INT_MAX, 1) and so follow all smaller orders in the sequence of the calls. Otherwise source
// goes right before this node: from (5, 0), source takes (5, 0) and this node becomes (5, 1).
void TNode::InsertOrder(TNode &source, bool last)
{
    if (last) {
        source.SetOrders(INT_MAX, FNextOrder++);
    } else {
        source.SetOrders(FOrder, FSubOrder++);
    }
}

void TNode::SortChildren()
{
    if (!FChildren)
        return;
    FChildren->Sort([this](const TNode *left, const TNode *right) { return FNodes->LessThan(left, right); });
    // A node without an item has its children's items under an ancestor, so that ancestor's item
    // is the one to sort.
    Adapter()->Sort(ViewNode(), false);
}

// Expects sorted children and turns positions into plain numbers: (2, 0), (2, 1), (INT_MAX, 0)
// become 1, 2, 3 with suborder 0. Children of other types keep theirs.
void TNode::Renumber(const TNodeType *type)
{
    int order = 0;
    for (TNode *child : FChildren->Nodes())
        if (child->FType == type)
            child->SetOrders(++order, 0);
    FNextOrder = 0;
}

void TNode::ApplyOrder(TNodeType *type)
{
    if (!HasChilds())
        return;
    // Sorting comes first, because Renumber takes the new numbers from the positions in the list;
    // OrderData then writes those numbers.
    SortChildren();
    Renumber(type);
    if (type->CanSort())
        OrderData(type);
}

void TNode::OrderData(TNodeType *type)
{
    // Read before the scope below switches inactive records on, after which the answer would be
    // true in any case.
    const bool wasShown = FNodes->ShowInactive();
    // Every record is read while the orders are written, also those the tree hides.
    TShowInactiveScope showAll(*FNodes);
    TOpenedSet dataSet(Agent(), this, type, amWrite);
    // Here the tree already holds the inactive records too, or the type has none, so the
    // children's numbers are written directly.
    if (!type->CanActive() || (wasShown && type->CanShowInactive() == ciEver)) {
        for (TNode *child : FChildren->Nodes())
            if (child->FType == type) {
                dataSet->SetLocation(child->FDataID);
                dataSet->SetOrder(child->FOrder);
            }
        return;
    }
    // Shown records keep their numbers and hidden ones follow in reading order: with three shown
    // and two hidden, the hidden ones get 4 and 5.
    QHash<int, int> shown;
    for (TNode *child : FChildren->Nodes())
        if (child->FType == type)
            shown.insert(child->FDataID, child->FOrder);
    std::vector<std::pair<int, int>> orders;
    int next = int(shown.size());
    dataSet->GetRecords([&](IDataSet &record) {
        const int location = record.GetLocation();
        const auto found = shown.constFind(location);
        orders.emplace_back(location, found != shown.constEnd() ? *found : ++next);
    });
    // Reading every record closed the data set: the orders are written into it open again.
    dataSet->Open();
    for (const auto &[location, order] : orders) {
        dataSet->SetLocation(location);
        dataSet->SetOrder(order);
    }
}

// ---- Selecting by path

void TNode::GetSelected(INodePath &path)
{
    for (TNode *node = this; node; node = node->FParent)
        if (node->HasData())
            path.SetItem(node->FType->TypeID(), node->FDataID);
}

// A null result means that the path does not lead through this node. With byType, a path item of
// the same type is enough, whatever its id.
TNode *TNode::SelectPath(const INodePath &path, bool doSwitch, bool byType)
{
    const bool match = byType ? path.HasItem(FType->TypeID()) : path.IsItem(FType->TypeID(), FDataID);
    return match ? SelectIn(path, doSwitch) : nullptr;
}

TNode *TRootNode::SelectPath(const INodePath &path, bool doSwitch, bool)
{
    return SelectIn(path, doSwitch);
}

TNode *TCatNode::SelectPath(const INodePath &path, bool doSwitch, bool byType)
{
    // A category is the way to its records, not a goal of its own: a path that names no record of its
    // type passes it by.
    const bool named = FType->HasChild() && path.HasItem(FType->ChildTypes().front()->TypeID());
    return named || byType ? SelectIn(path, doSwitch) : nullptr;
}

// A container only passes the question to its children and is never the result itself.
TNode *TContNode::SelectPath(const INodePath &path, bool doSwitch, bool)
{
    if (FChildren)
        for (TNode *child : FChildren->Nodes())
            if (TNode *found = child->SelectPath(path, doSwitch, false))
                return found;
    return nullptr;
}

// Goes as deep as the path matches and selects the last node reached, so it answers this node when
// no child takes the path further.
TNode *TNode::SelectIn(const INodePath &path, bool doSwitch)
{
    bool loadedNow = false;
    if (!FExtended) {
        Extend(true);
        loadedNow = true;
    } else if (HasData() && Agent().MustReload(FType)) {
        Extend(true);
    }
    if (FType->HasChild()) {
        const auto ask = [&](bool byType) -> TNode * {
            for (TNode *child : FChildren->Nodes())
                if (TNode *found = child->SelectPath(path, doSwitch, byType))
                    return found;
            return nullptr;
        };
        // The exact records come first, then an inactive one the tree hides, and a match by type
        // alone comes last, so a weaker match cannot win over a better one.
        TNode *found = ask(false);
        if (!found && !FNodes->ShowInactive() && FNodes->CanSelectInactive() &&
            FType->CanShowInactive() != ciNever)
            found = SelectInactive(path, doSwitch);
        if (!found && FNodes->CanSelectType())
            found = ask(true);
        if (found)
            return found;
    }
    // The children were loaded just for this search and none matched, so the item is closed again.
    if (loadedNow)
        CollapseView();
    Adapter()->SetAllowChange(true);
    // Holds for this one change of the selection and is set back to true right after it.
    Adapter()->SetAllowSwitch(doSwitch);
    // A hidden node has the nearest item above it selected, yet the node itself is still the
    // result.
    if (TNode *view = ViewNode())
        Adapter()->SetSelected(view);
    Adapter()->SetAllowSwitch(true);
    return this;
}

TNode *TNode::SelectInactive(const INodePath &path, bool doSwitch)
{
    TNodeType *type = nullptr;
    // When the path names several of these child types, the last one is used.
    for (const auto &child : FType->ChildTypes())
        if (child->CanActive() && path.HasItem(child->TypeID()))
            type = child.get();
    if (!type)
        return nullptr;
    TNode *found = nullptr;
    bool added = false;
    {
        // Ends the selection state when the block is left, also on an exception.
        struct TRestore
        {
            TNodes &Nodes;
            ~TRestore() { Nodes.SetInSelection(false); }
        } restore{*FNodes};
        FNodes->SetInSelection(true);
        TOpenedSet dataSet(Agent(), this, type, amRead);
        dataSet->GetRecords([&](IDataSet &record) {
            if (!path.IsItem(type->TypeID(), record.GetLocation()))
                return;
            // A child that is already loaded was asked by SelectIn before, so it is not added
            // twice.
            for (TNode *child : FChildren->Nodes())
                if (child->FType == type && child->FDataID == record.GetLocation())
                    return;
            found = AddRecord(type, &record);
            if (found) {
                added = true;
                AddChild(found, true);
            }
        });
    }
    // Runs after the selection state has ended: while it lasts, ShowInactive answers true and
    // SelectIn would not search for inactive records further down. The new node was appended at
    // the end, so it is sorted into place first.
    if (added) {
        SortChildren();
        found = found->SelectPath(path, doSwitch, false);
    }
    // One more child can change which nodes are skipped, so the children check their items again.
    Expand();
    return found;
}

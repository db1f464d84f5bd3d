/*
 * Keeps a tree of nodes and its view in step while it is loaded, refreshed, filtered and selected
 * in. FRoot owns the nodes and the view's items point to them, so a rebuild empties the view
 * before it frees nodes. Expansion and selection are read from the view, so RefreshTree saves them
 * first, as FExtended marks and as a path in FSelPath. Nodes wait in FChildQueue for their
 * children check, which an idle timer runs one node per turn.
 */
#include "uicore/mvc/MVC.Tree.h"

#include "uicore/mvc/MVC.TreeAgent.h"
#include "uicore/mvc/MVC.TreeNodes.h"

#include <climits>

void TNodeQueue::Enter(TNode &node)
{
    FItems.emplace_back(&node, node.NodeID());
}

// The queue must not be empty. The id is compared as stored, since a node freed while waiting can
// no longer be asked; its entry gives nullptr.
TNode *TNodeQueue::Release(const std::unordered_set<int> &liveIDs)
{
    const auto [node, id] = FItems.front();
    FItems.pop_front();
    // Ids are never handed out twice, so a live id means the very node that was queued.
    return liveIDs.contains(id) ? node : nullptr;
}

void TSortList::Add(TNode &node)
{
    const std::pair<TNode *, TNodeType *> item{node.Parent(), node.NodeType()};
    if (std::find(FItems.begin(), FItems.end(), item) == FItems.end())
        FItems.push_back(item);
}

TNodes::TNodes()
{
    FIdleTimer.setInterval(0);
    QObject::connect(&FIdleTimer, &QTimer::timeout, &FIdleTimer, [this]() {
        if (IdleHandler())
            FIdleTimer.stop();
    });
}

TNodes::~TNodes()
{
    FIdleTimer.stop();
    // The adapter forgets the items first, so that none of them points to a freed node.
    Clear();
}

int TNodes::NewNodeID()
{
    if (FNodeIDsGone)
        throw EIntOverflow();
    const int id = FNodeID;
    // INT_MAX itself is still handed out; the flag then makes the next call throw instead of
    // letting the counter overflow.
    if (FNodeID == INT_MAX)
        FNodeIDsGone = true;
    else
        ++FNodeID;
    FLiveIDs.insert(id);
    return id;
}

void TNodes::Enter(TNode &node)
{
    // The queue must exist by now; IdleHandler makes it on the first idle turn.
    FChildQueue->Enter(node);
    if (FIdleTimer.isActive() || !FIdleStarted)
        return;
    FIdleTimer.start();
}

void TNodes::StartIdle()
{
    FIdleStarted = true;
    FIdleTimer.start();
}

// True means the queue is empty and stops the timer. Entries of freed nodes do not use up a turn:
// with two of them before a live one, a single turn drops both and checks the third node.
bool TNodes::IdleHandler()
{
    if (!FChildQueue)
        FChildQueue = std::make_unique<TNodeQueue>();
    while (!FChildQueue->IsEmpty()) {
        if (TNode *node = FChildQueue->Release(FLiveIDs)) {
            node->CheckChildren();
            return false;
        }
    }
    return true;
}

void TNodes::ClearQueue()
{
    if (FChildQueue)
        FChildQueue->Clear();
}

void TNodes::ClearView()
{
    ClearQueue();
    FAdapter->Clear();
}

void TNodes::Clear()
{
    ClearQueue();
    if (FAdapter)
        FAdapter->Clear();
    FRoot.reset();
}

void TNodes::ShowRoot()
{
    FRoot->LoadData(nullptr);
    if (!FRoot->IsVisible())
        return;
    FAdapter->AddChild(nullptr, FRoot.get(), QString());
    FRoot->ShowView(true);
}

void TNodes::LoadTree(TRootType &rootType)
{
    TUpdateScope update(FAdapter);
    // Declared after update and so destroyed before it, also on an exception: changes are allowed
    // again before the update scope ends.
    struct TAllow
    {
        TTreeAdapter *Adapter;
        ~TAllow() { Adapter->SetAllowChange(true); }
    } allow{FAdapter};
    FAdapter->SetAllowChange(false);
    Clear();
    FRoot = rootType.CreateNode(*this, nullptr);
    ShowRoot();
    FRoot->Extend(true);
    // The nodes shown so far got their buttons at once; from the first idle turn on, nodes shown later
    // wait in the queue.
    StartIdle();
}

void TNodes::ReloadTree()
{
    TUpdateScope update(FAdapter);
    ClearView();
    FRoot->FChildren->Clear();
    FRoot->FExtended = false;
    ShowRoot();
    FRoot->Extend(true);
}

// Builds a second tree and uses the old one as the record of what was open. Children match by type
// and data id, so an open node with id 7 is opened again although it is a new object. Nodes
// without data are not matched, and nothing below them is restored.
void TNodes::RefreshTree()
{
    TUpdateScope update(FAdapter);
    StoreSelected();
    // Must run before ClearView, as it asks the view. A child without a view counts as closed and
    // its descendants are not visited; a root without one counts as open.
    const std::function<void(TNode &)> mark = [&](TNode &node) {
        if (!node.FChildren)
            return;
        for (TNode *child : node.FChildren->Nodes()) {
            if (!child->FHasView) {
                child->FExtended = false;
                continue;
            }
            child->FExtended = FAdapter->Expanded(child);
            mark(*child);
        }
    };
    FRoot->FExtended = !FRoot->FHasView || FAdapter->Expanded(FRoot.get());
    mark(*FRoot);
    ClearView();
    std::unique_ptr<TNode> old = std::move(FRoot);
    FRoot = old->FType->CreateNode(*this, nullptr);
    ShowRoot();
    const std::function<void(TNode &, TNode &)> restore = [&](TNode &now, TNode &before) {
        if (!before.FExtended)
            return;
        now.Extend(true);
        if (!now.FChildren || !before.FChildren)
            return;
        for (TNode *child : now.FChildren->Nodes()) {
            if (!child->HasData())
                continue;
            for (TNode *oldChild : before.FChildren->Nodes())
                if (oldChild->FType == child->FType && oldChild->FDataID == child->FDataID) {
                    restore(*child, *oldChild);
                    break;
                }
        }
    };
    restore(*FRoot, *old);
    RestoreSelected();
}

void TNodes::ShowViews(TNode &node)
{
    if (!node.FChildren)
        return;
    for (TNode *child : node.FChildren->Nodes()) {
        if (!child->FHasView && child->IsVisible())
            node.AddChild(child, !child->FExtended);
        ShowViews(*child);
    }
}

void TNodes::RefreshView()
{
    TUpdateScope update(FAdapter);
    ClearView();
    if (FRoot->IsVisible()) {
        FAdapter->AddChild(nullptr, FRoot.get(), QString());
        FRoot->ShowView(false);
    }
    ShowViews(*FRoot);
    FAdapter->Expand(nullptr, true);
}

void TNodes::SetShowInactive(bool value)
{
    if (value == FShowInactive)
        return;
    TUpdateScope update(FAdapter);
    // Resets both flags even when loading throws: FCanSelInact returns to its earlier value,
    // FCanSelectType to false whatever it was.
    struct TRestore
    {
        TNodes &Nodes;
        bool CanSelInact;
        ~TRestore()
        {
            Nodes.FCanSelInact = CanSelInact;
            Nodes.FCanSelectType = false;
        }
    } restore{*this, FCanSelInact};
    FCanSelInact = false;
    FCanSelectType = true;
    FShowInactive = value;
    StoreSelected();
    if (value)
        FRoot->LoadChildren();
    else
        FRoot->RemoveInactive();
    RestoreSelected();
}

void TNodes::HandleNode(const TNodeTester &tester, const THandleNode &action)
{
    TUpdateScope update(FAdapter);
    action(FRoot->FindNode(tester));
}

// Stops at the first answer that settles the question: the first true for aqExists, the first
// false otherwise. Answers true, false, true thus give true after one node or false after two.
// Without selected nodes the result is false for either quantor.
bool TNodes::CheckSelected(const TNodeChecker &checker, TAllQuantor quantor)
{
    if (FAdapter->GetSelectionCount() == 1)
        return checker(FAdapter->GetSelected());
    bool result = false;
    for (TNode *node : FAdapter->GetSelections()) {
        result = checker(node);
        if (result == (quantor == aqExists))
            break;
    }
    return result;
}

TNode *TNodes::Select(const INodePath &path, bool collapse, bool doSwitch)
{
    TNotifyScope notify(*FAgent, nullptr, notifSelect, nullptr);
    TUpdateScope update(FAdapter);
    if (collapse)
        FAdapter->FullCollapse();
    TNode *result = FRoot->SelectPath(path, doSwitch, false);
    notify.SetEndNode(result);
    return result;
}

TNode *TNodes::StoreSelected()
{
    if (!FSelPath)
        FSelPath = std::make_unique<TSelPath>();
    FSelPath->Clear();
    TNode *selected = FAdapter->GetSelected();
    if (selected)
        selected->GetSelected(*FSelPath);
    return selected;
}

TNode *TNodes::RestoreSelected()
{
    if (!FSelPath || FSelPath->IsEmpty())
        return nullptr;
    return FRoot->SelectPath(*FSelPath, false, false);
}

// Descends while there is exactly one child. Nodes without data are passed but left out of the
// path, as is the root: if root, A and B form a chain, A has no data and B has two children, the
// path gets B alone and B is returned.
TNode *TNodes::GetSinglePath(INodePath &path)
{
    TNode *node = FRoot.get();
    while (node->FChildren && node->FChildren->Count() == 1) {
        node = node->FChildren->Items(0);
        if (node->HasData())
            path.SetItem(node->FType->TypeID(), node->FDataID);
    }
    return node;
}

void TNodes::KeyDown(int &key, Qt::KeyboardModifiers shift, bool withAgent)
{
    if (withAgent)
        FAgent->KeyDown(nullptr, key, shift);
    if ((shift & (Qt::ShiftModifier | Qt::ControlModifier)) != (Qt::ShiftModifier | Qt::ControlModifier))
        return;
    if (key == Qt::Key_F1)
        ReloadTree();
    else if (key == Qt::Key_F2)
        RefreshTree();
    else if (key == Qt::Key_F3)
        RefreshView();
    else
        return;
    // Reached only after one of the three keys was handled; any other key keeps its value.
    key = 0;
}

bool TNodes::LessThan(const TNode *left, const TNode *right) const
{
    return left->Compare(*right) < 0;
}

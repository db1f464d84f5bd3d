#pragma once

#include "uicore/mvc/MVC.Action.Types.h"
#include "uicore/mvc/MVC.TreeAdapter.h"
#include "uicore/mvc/MVC.TreeNodes.h"
#include "uicore/mvc/MVC.TreePath.h"
#include "uicore/mvc/MVC.TreeTypes.h"

#include <QString>
#include <QTimer>

#include <deque>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

class TNode;
class TTreeAgent;

MORV_ENUM(TAllQuantor, aqExists, aqAll);
using TNodeChecker = std::function<bool(TNode *node)>;

// The nodes waiting for the idle step, each with the id it had when it was queued. A node freed meanwhile
// is recognised by its id no longer being live in the tree, without reading the freed node.
class TNodeQueue
{
public:
    void Enter(TNode &node);
    // The oldest entry's node when that node still lives, else nullptr; the entry is gone either way.
    TNode *Release(const std::unordered_set<int> &liveIDs);
    bool IsEmpty() const { return FItems.empty(); }
    void Clear() { FItems.clear(); }

private:
    std::deque<std::pair<TNode *, int>> FItems;
};

// The (parent, type) pairs whose order is applied once at the end of a drop.
class TSortList
{
public:
    void Add(TNode &node);
    void Clear() { FItems.clear(); }
    const std::vector<std::pair<TNode *, TNodeType *>> &Items() const { return FItems; }

private:
    std::vector<std::pair<TNode *, TNodeType *>> FItems;
};

// One tree of nodes: the root, the tree-wide flags, loading and reloading, selection by path, the idle
// step that decides which collapsed nodes show an expand button, and the tree's debug keys. The agent
// owns the tree; the tree owns the root. Main thread only.
class TNodes
{
public:
    TNodes();
    TNodes(const TNodes &) = delete;
    TNodes &operator=(const TNodes &) = delete;
    ~TNodes();

    TTreeAdapter *Adapter() const { return FAdapter; }
    void SetAdapter(TTreeAdapter *value) { FAdapter = value; }
    TTreeAgent *Agent() const { return FAgent; }
    void SetAgent(TTreeAgent *value) { FAgent = value; }
    TNode *Root() const { return FRoot.get(); }
    const QString &Unnamed() const { return FUnnamed; }
    void SetUnnamed(const QString &value) { FUnnamed = value; }
    bool CanSelectInactive() const { return FCanSelInact; }
    void SetCanSelectInactive(bool value) { FCanSelInact = value; }
    bool CanAutoAppend() const { return FCanAutoAppend; }
    void SetCanAutoAppend(bool value) { FCanAutoAppend = value; }
    bool ShowInactive() const { return FShowInactive || FInSelection; }
    void SetShowInactive(bool value);
    bool InSelection() const { return FInSelection; }
    // The switch alone, without loading or removing nodes; answers the value before.
    bool SwapShowInactive(bool value) { return std::exchange(FShowInactive, value); }
    void SetInSelection(bool value) { FInSelection = value; }
    bool CanSelectType() const { return FCanSelectType; }
    TDragType DragType() const { return FDragType; }
    void SetDragType(TDragType value) { FDragType = value; }
    TSortList &MustSort() { return FMustSort; }
    bool HasIdleQueue() const { return FChildQueue != nullptr; }

    void Clear();
    // Empties the idle queue and the view; every node loses its item.
    void ClearView();
    void LoadTree(TRootType &rootType);
    void ReloadTree();
    void RefreshTree();
    void RefreshView();
    void HandleNode(const TNodeTester &tester, const THandleNode &action);
    bool CheckSelected(const TNodeChecker &checker, TAllQuantor quantor);
    TNode *Select(const INodePath &path, bool collapse, bool doSwitch);
    TNode *StoreSelected();
    TNode *RestoreSelected();
    TNode *GetSinglePath(INodePath &path);
    // One idle step: checks one queued node that still lives; true when nothing was left to do.
    bool IdleHandler();
    // Runs the idle step on a zero-interval timer, one node per turn, until the queue is empty; queuing a
    // node starts it again. LoadTree starts it.
    void StartIdle();
    void KeyDown(int &key, Qt::KeyboardModifiers shift, bool withAgent);
    bool LessThan(const TNode *left, const TNode *right) const;

    // For the nodes: ids, the idle queue and the comparer.
    int NewNodeID();
    void ReleaseNodeID(int id) { FLiveIDs.erase(id); }
    bool IsLive(int id) const { return FLiveIDs.contains(id); }
    void Enter(TNode &node);
    // For tests of the id counter: the id the next node gets.
    void SetNextNodeID(int value) { FNodeID = value; }

private:
    void ClearQueue();
    void ShowRoot();
    void ShowViews(TNode &node);

    TTreeAdapter *FAdapter = nullptr;
    TTreeAgent *FAgent = nullptr;
    std::unique_ptr<TNode> FRoot;
    QString FUnnamed;
    std::unique_ptr<TSelPath> FSelPath;
    bool FCanSelInact = true;
    bool FCanAutoAppend = false;
    int FNodeID = 1000000001;
    bool FNodeIDsGone = false;
    std::unordered_set<int> FLiveIDs;
    bool FShowInactive = false;
    bool FInSelection = false;
    bool FCanSelectType = false;
    std::unique_ptr<TNodeQueue> FChildQueue;
    TSortList FMustSort;
    TDragType FDragType = dtNone;
    bool FIdleStarted = false;
    QTimer FIdleTimer;
};

// Shows inactive records while the scope lasts, without loading or removing nodes.
class TShowInactiveScope
{
public:
    explicit TShowInactiveScope(TNodes &nodes) : FNodes(nodes), FOld(nodes.SwapShowInactive(true)) {}
    TShowInactiveScope(const TShowInactiveScope &) = delete;
    TShowInactiveScope &operator=(const TShowInactiveScope &) = delete;
    ~TShowInactiveScope() { FNodes.SwapShowInactive(FOld); }

private:
    TNodes &FNodes;
    bool FOld;
};

// Begins an update of the adapter (when there is one) and ends it when the scope ends.
class TUpdateScope
{
public:
    explicit TUpdateScope(TTreeAdapter *adapter) : FAdapter(adapter)
    {
        if (FAdapter)
            FAdapter->BeginUpdate();
    }
    TUpdateScope(const TUpdateScope &) = delete;
    TUpdateScope &operator=(const TUpdateScope &) = delete;
    ~TUpdateScope()
    {
        if (FAdapter)
            FAdapter->EndUpdate();
    }

private:
    TTreeAdapter *FAdapter;
};

#pragma once

#include "uicore/mvc/MVC.Action.Types.h"
#include "uicore/mvc/MVC.DataSet.h"
#include "uicore/mvc/MVC.TreeTypes.h"

#include <QString>

#include <functional>
#include <memory>

class QAction;
class TNode;
class TNodes;
class TTreeAdapter;
struct TTreeActionExt;

// What the tree is busy with between an agent's NotifyBegin and NotifyEnd.
MORV_ENUM(TNotification, notifSelect, notifExpand, notifMenu, notifChilds, notifUpdate, notifEnhance);

// The controller of one tree: an application subclasses it per tree, defines the node types, opens a
// data set per node and type, supplies captions, hints, images, colours and fonts and is told of every
// operation. The agent owns the tree, the root type and the view adapter. Main thread only.
class TTreeAgent
{
public:
    TTreeAgent();
    TTreeAgent(const TTreeAgent &) = delete;
    TTreeAgent &operator=(const TTreeAgent &) = delete;
    virtual ~TTreeAgent();

    TNodes *Nodes() const { return FNodes.get(); }
    // Takes the tree and becomes its agent.
    void SetNodes(std::unique_ptr<TNodes> value);
    TTreeAdapter *Adapter() const { return FAdapter.get(); }
    // Takes the adapter, hands it to the tree and then calls Done.
    void SetAdapter(std::unique_ptr<TTreeAdapter> value);
    TRootType *RootType() const { return FRootType.get(); }
    bool CheckMandatory() const { return FCheckMandatory; }
    std::function<void()> OnEnter;

    virtual void Done() {}
    virtual void EnterTree();
    virtual bool CanSwitch() { return true; }
    virtual void BeforeSwitch() {}
    // With CheckMandatory, checks the node's mandatory children.
    virtual void Switch(TNode *node);
    virtual bool Confirm(const TTreeActionExt &) { return true; }
    // Clears the tree, builds the type tree anew and loads the tree from it.
    virtual void LoadTree();
    // A data set over the records of nodeType below node's record, opened and prepared for mode. The agent
    // keeps ownership; the tree calls Close when it is done with it.
    virtual IDataSet &Open(TNode *node, TNodeType *nodeType, TAccMode mode) = 0;
    virtual void Missing(TNode *, TNodeType *, bool &more) { more = false; }
    virtual bool MustReload(TNodeType *) { return false; }
    virtual QString Caption(TNode *, bool) { return {}; }
    virtual QString Hint(TNode *) { return {}; }
    virtual void KeyDown(TNode *, int &, Qt::KeyboardModifiers) {}
    virtual const TItemColors *Colors(TNode *) { return nullptr; }
    virtual const TItemFont *Font(TNode *) { return nullptr; }
    virtual int GetImageIndex(TNode *) { return -1; }
    virtual QString GetImageName(TNode *) { return {}; }
    virtual void NodeClick(TNode *, Qt::KeyboardModifiers) {}
    virtual void ImageClick(TNode *, Qt::KeyboardModifiers) {}
    // Every operation before opAgent0 is allowed, the agent operations are not.
    virtual bool Allow(TNode *node, TOperation op, TNodeType *nodeType);
    virtual bool Enabled(TNode *, TOperation, TNodeType *) { return true; }
    virtual void AlterAction(QAction *, const TOpActionDef &, const TTreeActionExt &) {}
    virtual void NotifyBeforeOp(TNode *, TNode *, TOperation, TNodeType *) {}
    virtual void NotifyAfterOp(TNode *, TNode *, TOperation, TNodeType *) {}
    virtual void NotifyBegin(TNode *, TNotification, TNodeType *) {}
    virtual void NotifyEnd(TNode *, TNotification, TNodeType *) {}
    virtual void Operation(TNode *, TNode *, TOperation, TNodeType *) {}
    virtual void StartDrag(TNode *) {}
    virtual TDragType Dragging(TNode *, TNode *, TDragType dragType) { return dragType; }
    virtual void DragOver(TNode *, bool &) {}
    virtual void DragDrop(TNode *, TNode *, TDragType) {}

protected:
    // Builds the type tree into FRootType.
    virtual void DefineTree() = 0;

    std::unique_ptr<TRootType> FRootType;
    bool FCheckMandatory = false;

private:
    std::unique_ptr<TNodes> FNodes;
    std::unique_ptr<TTreeAdapter> FAdapter;
};

// Closes a data set the agent opened when the scope ends, also on an exception.
class TOpenedSet
{
public:
    TOpenedSet(TTreeAgent &agent, TNode *node, TNodeType *nodeType, TAccMode mode)
        : FDataSet(agent.Open(node, nodeType, mode))
    {}
    TOpenedSet(const TOpenedSet &) = delete;
    TOpenedSet &operator=(const TOpenedSet &) = delete;
    ~TOpenedSet() { FDataSet.Close(); }
    IDataSet *operator->() const { return &FDataSet; }
    IDataSet &operator*() const { return FDataSet; }

private:
    IDataSet &FDataSet;
};

// Sends NotifyBegin now and NotifyEnd when the scope ends, also on an exception.
class TNotifyScope
{
public:
    TNotifyScope(TTreeAgent &agent, TNode *node, TNotification notification, TNodeType *nodeType)
        : FAgent(agent), FNode(node), FNotification(notification), FNodeType(nodeType)
    {
        FAgent.NotifyBegin(node, notification, nodeType);
    }
    TNotifyScope(const TNotifyScope &) = delete;
    TNotifyScope &operator=(const TNotifyScope &) = delete;
    ~TNotifyScope() { FAgent.NotifyEnd(FNode, FNotification, FNodeType); }
    // The node NotifyEnd names, when it differs from the one NotifyBegin named.
    void SetEndNode(TNode *node) { FNode = node; }

private:
    TTreeAgent &FAgent;
    TNode *FNode;
    TNotification FNotification;
    TNodeType *FNodeType;
};

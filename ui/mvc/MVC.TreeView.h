#pragma once

#include "ui/mvc/MVC.ListDrag.h"
#include "uicore/mvc/MVC.TreeAdapter.h"

#include "ui/controls/ImageList.Types.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTreeView>

#include <memory>
#include <unordered_map>
#include <vector>

class TNodes;

// An action of a tree's context menu with the operation it runs.
class TTreeAction : public QAction
{
public:
    using QAction::QAction;
    TTreeActionExt Ext;
};

// The view side of a tree: a Qt item model over the tree's shown nodes, set on a QTreeView. A collapsed
// node loads its children through the model's fetch-more protocol when the view opens it. User actions on
// the view (selection, keys, clicks, in-place renaming, context menu, drag and drop) go to the nodes and
// the agent. A drag starts when the mouse moves more than a few pixels with the left button held on a
// node; its cursor shows a move or a copy of one or several nodes, and a drop on empty space goes to the
// root. The view's hint follows the mouse: the node's hint over a node, the view's own elsewhere. The
// adapter does not own the view; the agent owns the adapter. Main thread only.
class TTreeViewAdapter : public QAbstractItemModel, public TTreeAdapter, private IRecordDrag
{
public:
    TTreeViewAdapter(QTreeView &view, TNodes &nodes);
    ~TTreeViewAdapter() override;

    QTreeView &View() const { return *FView; }
    // The item of the node, invalid when it has none.
    QModelIndex IndexOf(const TNode *node) const;
    TNode *NodeAt(const QModelIndex &index) const;
    // The actions of the last context menu.
    TActionList &ActionList() { return *FActionList; }
    // The view's context menu (a child "PopupMenu" of the view); nullptr when the view's context menu
    // belonged to someone else already.
    QMenu *PopupMenu() const { return FPopupMenu; }
    // Fills the action list and the context menu for the node (the root over empty space), loading its
    // children first, and answers whether it holds any action.
    bool BuildMenu(TNode *node);
    // The adapter of a view's tree, or nullptr: how a drop finds the source tree of a drag.
    static TTreeViewAdapter *FromMime(const QMimeData *data);
    // The pictures of the items (not owned; nullptr for none).
    void SetImages(const TImageList *images) { FImages = images; }
    // The picture of the node's item: by its image name where the list finds pictures by name and has
    // that name, else by its image index; -1 for an index the list does not hold.
    int ImageOf(const TNode *node) const;
    // The node the context actions were last rebuilt for after a selection change.
    TNode *LastChanged() const;
    // The cursor of the last drag over the view (dcNone when it was refused).
    TDragCursor DragCursor() const { return FDragCursor; }

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

    // TTreeAdapter
    TNode *GetSelected() override;
    TNode *GetSelection(int index) override;
    int GetSelectionCount() override;
    void SetSelected(TNode *node) override;
    void SetDragEnabled(bool value) override;
    void SetMultiSelect(bool value) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void Invalidate(TNode *node, bool textOnly) override;
    std::vector<TNode *> GetSelections() override;
    // With several selected nodes no context actions are rebuilt while the handler runs; afterwards
    // once, when the selection moved meanwhile.
    void HandleSelections(const THandleNode &handler, bool backward) override;
    void AddChild(TNode *parent, TNode *node, const QString &text) override;
    void AddChildFirst(TNode *parent, TNode *node, const QString &text) override;
    void Insert(TNode *sibling, TNode *node, const QString &text) override;
    void MoveTo(TNode *node, TNode *parent) override;
    void ShiftTo(TNode *node, TNode *sibling) override;
    void Delete(TNode *node, bool withChildViews) override;
    void Expand(TNode *node, bool recurse) override;
    void Collapse(TNode *node, bool recurse) override;
    bool Expanded(TNode *node) override;
    void FullCollapse() override;
    void SetText(TNode *node, const QString &value) override;
    void DeleteChildren(TNode *node) override;
    void SetChildren(TNode *node, bool value) override;
    void SetImage(TNode *node) override;
    void Sort(TNode *node, bool recurse) override;
    void Enable(TNode *node, bool active) override;
    void EditText(TNode *node) override;
    Qt::KeyboardModifiers ShiftState() override;
    QAction *GetAction(TTreeActionExt *&actionExt) override;
    void Clear() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TItem
    {
        TNode *Node = nullptr;
        TItem *Parent = nullptr;
        int Row = 0;
        std::vector<std::unique_ptr<TItem>> Kids;
        QString Text;
        bool HasKids = false;
        bool Enabled = true;
    };

    TItem *ItemOf(const TNode *node) const;
    TItem *ItemAt(const QModelIndex &index) const;
    QModelIndex IndexOfItem(const TItem *item) const;
    void InsertItem(TItem *parent, int row, TNode *node, const QString &text);
    void MoveItem(TItem *item, TItem *target, int row);
    void Forget(TItem &item);
    static void Renumber(TItem &parent, int from);
    void SortItem(TItem &parent, bool recurse);
    void ItemChanged(TItem *item);
    std::vector<int> PathOf(const TItem *item) const;
    void CurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    // The context menu at a point of the view: for the node there, which becomes the selected one, or
    // for the selected node over empty space.
    void ContextPopup(const QPoint &pos);
    // The action list and the menu for the node; expand: its children are loaded first. The view takes
    // the actions, so that their short-cuts work while the tree has the focus.
    bool RebuildActions(TNode *node, bool expand);
    // Rebuilds the context actions for the node on a later turn of the event loop, so that a selection
    // change itself stays quick; dropped when the adapter or the node is gone by then, or when a context
    // menu was built meanwhile (a rebuild would replace the open menu's actions).
    void PostMenuRebuild(TNode *node);
    void ButtonsChanged();
    // The view's hint for the node under the mouse (nullptr: empty space).
    void HintAt(QPoint pos);

    // IRecordDrag, on the view's viewport: 0 for a node, -1 for empty space.
    int RecordAt(QPoint pos) const override;
    void StartDrag() override;
    bool DragOver(QDropEvent *event) override;
    void DragDrop(QDropEvent *event) override;

    QPointer<QTreeView> FView;
    TNodes &FNodes;
    TItem FTop;
    std::unordered_map<const TNode *, TItem *> FItems;
    int FUpdates = 0;
    bool FSelecting = false;
    bool FButtonsChanged = false;
    std::unique_ptr<TActionList> FActionList;
    QPointer<QMenu> FPopupMenu;
    // Counts the context menus built; a rebuild posted before the last one is dropped.
    int FPopups = 0;
    const TImageList *FImages = nullptr;
    // Suppresses the rebuild after selection changes while several selected nodes are handled.
    int FNoAfterChange = 0;
    // The node the last rebuild was posted for, and the one it last ran for (by id: nodes may go).
    int FPopupNodeID = 0;
    int FLastChangedID = 0;
    TNode *FLastChanged = nullptr;
    TDragGesture FGesture{*this};
    bool FDragEnabled = false;
    TDragCursor FDragCursor = dcNone;
    // The view's own hint, shown over empty space, and the node whose hint is shown (by id).
    QString FHint;
    int FHintNodeID = -1;
};

/*
 * Connects a tree of TNode objects to a QTreeView, serving both as the view's item model and as
 * the interface through which the tree changes what is shown. The shown rows are mirrored as TItem
 * objects under FTop, with FItems finding the item of a node; tree calls change this mirror
 * between Qt's begin and end notifications, and the view reads it back. User input arrives through
 * view signals and an event filter and goes on to the nodes, the agent, TNodeDrag and TNodeMenu. A
 * new current node also queues a rebuild of the actions.
 */
#include "ui/mvc/MVC.TreeView.h"

#include "ui/mvc/MVC.Action.Utils.Vcl.h"
#include "ui/mvc/MVC.TreeDrag.h"
#include "ui/mvc/MVC.TreeMenu.h"
#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeAgent.h"
#include "uicore/mvc/MVC.TreeNodes.h"
#include "uicore/mvc/MVC.TreeOps.h"

#include <QDrag>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>
#include <set>

namespace {

// The payload is the address of the source adapter, so it has a meaning only within this process.
const QString TreeNodesMime = QStringLiteral("application/x-morvellant-tree-nodes");

// The live adapters: a drop accepts a source adapter only while it still exists.
std::set<const TTreeViewAdapter *> &LiveAdapters()
{
    static std::set<const TTreeViewAdapter *> adapters;
    return adapters;
}

} // namespace

TTreeViewAdapter::TTreeViewAdapter(QTreeView &view, TNodes &nodes)
    : FView(&view), FNodes(nodes), FActionList(std::make_unique<TActionList>())
{
    LiveAdapters().insert(this);
    FActionList->setObjectName(view.objectName() + QStringLiteral("ListActions"));
    view.setModel(this);
    view.setHeaderHidden(true);
    view.setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    view.setDropIndicatorShown(true);
    // The drag is the adapter's own (its cursors, its drop on empty space), never the view's.
    view.setDragDropMode(QAbstractItemView::NoDragDrop);
    view.setMouseTracking(true);
    // Kept because HintAt overwrites the view's tooltip with that of the node under the mouse and
    // puts this one back over empty space.
    FHint = view.toolTip();
    // Both are watched: key and focus events reach the view itself, mouse events its viewport.
    view.installEventFilter(this);
    view.viewport()->installEventFilter(this);
    // Must come after setModel, which gives the view a new selection model; a connection to the
    // earlier one would stay silent.
    connect(view.selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                CurrentChanged(current, previous);
            });
    connect(&view, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (TNode *node = NodeAt(index))
            node->Expanding();
    });
    connect(&view, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        if (TNode *node = NodeAt(index))
            FNodes.Agent()->NodeClick(node, QGuiApplication::keyboardModifiers());
    });
    FPopupMenu = TActionUtils::GetPopupMenu(&view, [this](const QPoint &pos) { ContextPopup(pos); });
}

TTreeViewAdapter::~TTreeViewAdapter()
{
    LiveAdapters().erase(this);
    // The view may have been destroyed first, in which case there is nothing to detach from.
    if (FView) {
        FView->removeEventFilter(this);
        FView->viewport()->removeEventFilter(this);
        FView->setModel(nullptr);
    }
}

// ---- items

TTreeViewAdapter::TItem *TTreeViewAdapter::ItemOf(const TNode *node) const
{
    // A null node stands for FTop, the unseen item above the top rows, while a node without an
    // item gives nullptr. Callers rely on the difference: inserting under null adds a top row,
    // inserting under an unknown node does nothing.
    if (!node)
        return const_cast<TItem *>(&FTop);
    const auto found = FItems.find(node);
    return found == FItems.end() ? nullptr : found->second;
}

TTreeViewAdapter::TItem *TTreeViewAdapter::ItemAt(const QModelIndex &index) const
{
    // Qt's invalid index means the root of the model, which here is FTop; IndexOfItem does the
    // reverse.
    return index.isValid() ? static_cast<TItem *>(index.internalPointer()) : const_cast<TItem *>(&FTop);
}

QModelIndex TTreeViewAdapter::IndexOfItem(const TItem *item) const
{
    if (!item || item == &FTop)
        return {};
    // The index carries the item's address. Items are held by unique_ptr, so the address stays the
    // same when a Kids vector grows or is sorted.
    return createIndex(item->Row, 0, const_cast<TItem *>(item));
}

QModelIndex TTreeViewAdapter::IndexOf(const TNode *node) const
{
    if (!node)
        return {};
    return IndexOfItem(ItemOf(node));
}

TNode *TTreeViewAdapter::NodeAt(const QModelIndex &index) const
{
    return index.isValid() ? ItemAt(index)->Node : nullptr;
}

// Row caches the position in Kids, and IndexOfItem builds indexes from it, so each change of Kids
// must be followed by this before Qt is told that the change is over. After an insertion at row 2,
// the rows from 2 on are stale.
void TTreeViewAdapter::Renumber(TItem &parent, int from)
{
    for (int i = from; i < int(parent.Kids.size()); ++i)
        parent.Kids[i]->Row = i;
}

void TTreeViewAdapter::InsertItem(TItem *parent, int row, TNode *node, const QString &text)
{
    if (!parent)
        return;
    auto item = std::make_unique<TItem>();
    item->Node = node;
    item->Parent = parent;
    item->Text = text;
    item->Enabled = node->Active();
    // The parent's index and the row are announced before Kids changes, as Qt requires; the view
    // may read the model again once endInsertRows is called.
    beginInsertRows(IndexOfItem(parent), row, row);
    FItems[node] = item.get();
    parent->Kids.insert(parent->Kids.begin() + row, std::move(item));
    Renumber(*parent, row);
    endInsertRows();
}

void TTreeViewAdapter::MoveItem(TItem *item, TItem *target, int row)
{
    if (!item || !target)
        return;
    TItem *source = item->Parent;
    const int from = item->Row;
    // Here row counts positions before the item is taken out. Qt refuses a move to the item's
    // present place or into its own subtree, and then neither the change nor endMoveRows may
    // follow.
    if (!beginMoveRows(IndexOfItem(source), from, from, IndexOfItem(target), row))
        return;
    std::unique_ptr<TItem> taken = std::move(source->Kids[from]);
    source->Kids.erase(source->Kids.begin() + from);
    // Taking the item out shifts later siblings up. Moving row 1 to position 4 under the same
    // parent therefore inserts at 3.
    if (source == target && row > from)
        --row;
    taken->Parent = target;
    target->Kids.insert(target->Kids.begin() + row, std::move(taken));
    Renumber(*source, 0);
    Renumber(*target, 0);
    endMoveRows();
}

// Drops the whole subtree from FItems, deepest items first, and tells each node that its view is
// gone. The items themselves are not freed; the caller erases them from Kids afterwards.
void TTreeViewAdapter::Forget(TItem &item)
{
    for (auto &kid : item.Kids)
        Forget(*kid);
    if (item.Node) {
        FItems.erase(item.Node);
        item.Node->ViewGone();
    }
}

void TTreeViewAdapter::ItemChanged(TItem *item)
{
    if (!item || item == &FTop)
        return;
    const QModelIndex index = IndexOfItem(item);
    emit dataChanged(index, index);
}

// Gives the rows from the top down to the item, such as {0, 2} for the third child of the first
// top item. Compared as vectors, these paths sort in display order, a parent {0} coming before its
// child {0, 2}.
std::vector<int> TTreeViewAdapter::PathOf(const TItem *item) const
{
    std::vector<int> path;
    for (; item && item != &FTop; item = item->Parent)
        path.push_back(item->Row);
    std::reverse(path.begin(), path.end());
    return path;
}

// ---- QAbstractItemModel

QModelIndex TTreeViewAdapter::index(int row, int column, const QModelIndex &parent) const
{
    const TItem *item = ItemAt(parent);
    if (column != 0 || row < 0 || row >= int(item->Kids.size()))
        return {};
    return createIndex(row, 0, item->Kids[row].get());
}

QModelIndex TTreeViewAdapter::parent(const QModelIndex &index) const
{
    return index.isValid() ? IndexOfItem(ItemAt(index)->Parent) : QModelIndex();
}

int TTreeViewAdapter::rowCount(const QModelIndex &parent) const
{
    // By Qt convention only column 0 has children.
    return parent.column() > 0 ? 0 : int(ItemAt(parent)->Kids.size());
}

int TTreeViewAdapter::columnCount(const QModelIndex &) const
{
    return 1;
}

bool TTreeViewAdapter::hasChildren(const QModelIndex &parent) const
{
    const TItem *item = ItemAt(parent);
    // HasKids lets the view draw an expander before the children have been added as items.
    return !item->Kids.empty() || item->HasKids;
}

bool TTreeViewAdapter::canFetchMore(const QModelIndex &parent) const
{
    const TNode *node = NodeAt(parent);
    // True only while the node is not yet extended, so the view stops asking once the children are
    // there. The top level has no node and never fetches.
    return node && !node->Extended() && node->NodeType()->HasChild();
}

void TTreeViewAdapter::fetchMore(const QModelIndex &parent)
{
    if (TNode *node = NodeAt(parent))
        node->Expanding();
}

QVariant TTreeViewAdapter::data(const QModelIndex &index, int role) const
{
    const TItem *item = ItemAt(index);
    if (!index.isValid() || !item->Node)
        return {};
    TNode *node = item->Node;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item->Text;
    case Qt::ToolTipRole:
        return node->Hint();
    case Qt::DecorationRole:
        // ImageOf answers -1 when there is no image list, so FImages is not null inside this
        // branch.
        if (const int image = ImageOf(node); image >= 0)
            return FImages->Image(image);
        return {};
    case Qt::FontRole:
        if (const TItemFont *font = node->Font()) {
            QFont result = FView ? FView->font() : QFont();
            if (!font->Name.isEmpty())
                result.setFamily(font->Name);
            if (font->Size > 0)
                result.setPointSize(font->Size);
            result.setBold(font->Style.contains(fsBold));
            result.setItalic(font->Style.contains(fsItalic));
            result.setUnderline(font->Style.contains(fsUnderline));
            result.setStrikeOut(font->Style.contains(fsStrikeOut));
            return result;
        }
        return {};
    case Qt::ForegroundRole:
        // The first match wins: the disabled colour, then the node's own default colour, then its
        // font colour. With none of them the view uses its palette.
        if (!item->Enabled)
            return QPalette().color(QPalette::Disabled, QPalette::Text);
        if (const TItemColors *colors = node->Colors(); colors && colors->Default.isValid())
            return colors->Default;
        if (const TItemFont *font = node->Font(); font && font->Color.isValid())
            return font->Color;
        return {};
    case Qt::BackgroundRole:
        if (const TItemColors *colors = node->Colors(); colors && colors->Back.isValid())
            return colors->Back;
        return {};
    default:
        return {};
    }
}

bool TTreeViewAdapter::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TNode *node = NodeAt(index);
    if (role != Qt::EditRole || !node)
        return false;
    // The item's text is not written here: the rename goes through TNodeOps, and SetText is what
    // changes the text of an existing item.
    TNodeOps::Rename(*node, value.toString());
    return true;
}

Qt::ItemFlags TTreeViewAdapter::flags(const QModelIndex &index) const
{
    const TNode *node = NodeAt(index);
    // Set for the empty area too, because a drop there goes to the root node.
    Qt::ItemFlags result = Qt::ItemIsDropEnabled;
    if (!node)
        return result;
    result |= Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (node->Allow(opRename, quOne))
        result |= Qt::ItemIsEditable;
    return result;
}

QStringList TTreeViewAdapter::mimeTypes() const
{
    return {TreeNodesMime};
}

QMimeData *TTreeViewAdapter::mimeData(const QModelIndexList &) const
{
    auto *data = new QMimeData;
    data->setData(TreeNodesMime, QByteArray::number(quintptr(this)));
    auto *self = const_cast<TTreeViewAdapter *>(this);
    // The agent hears of the drag here, as the data is made, so calling mimeData without starting
    // a drag would still notify it.
    self->FNodes.Agent()->StartDrag(self->GetSelected());
    return data;
}

TTreeViewAdapter *TTreeViewAdapter::FromMime(const QMimeData *data)
{
    if (!data || !data->hasFormat(TreeNodesMime))
        return nullptr;
    // The address serves only as a key for the lookup and is not followed. An unknown one gives
    // nullptr, which TNodeDrag treats as a drag from outside.
    const auto *adapter = reinterpret_cast<const TTreeViewAdapter *>(data->data(TreeNodesMime).toULongLong());
    return LiveAdapters().contains(adapter) ? const_cast<TTreeViewAdapter *>(adapter) : nullptr;
}

bool TTreeViewAdapter::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                                       const QModelIndex &parent) const
{
    TNode *target = NodeAt(parent);
    if (!target)
        target = FNodes.Root();
    if (!target)
        return false;
    // Although this method is const, the check stores the drag type in the tree, and both DragOver
    // and the drop itself read it from there.
    bool accept = TNodeDrag::AcceptDrag(*target, FromMime(data));
    FNodes.Agent()->DragOver(target, accept);
    return accept;
}

bool TTreeViewAdapter::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                    const QModelIndex &parent)
{
    // Asked again at the moment of the drop, so that the stored drag type belongs to this very
    // target when DragDrop reads it.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    TNode *target = NodeAt(parent);
    TNodeDrag::DragDrop(target ? *target : *FNodes.Root(), FromMime(data));
    // The nodes were moved or copied by the tree itself: the view must not remove the source rows.
    return false;
}

Qt::DropActions TTreeViewAdapter::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions TTreeViewAdapter::supportedDragActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

// ---- TTreeAdapter

TNode *TTreeViewAdapter::GetSelected()
{
    if (!FView)
        return nullptr;
    // The current item can be unselected, for instance after Ctrl+click; then the first selected
    // item is used instead.
    const QModelIndex current = FView->selectionModel()->currentIndex();
    if (current.isValid() && FView->selectionModel()->isSelected(current))
        return NodeAt(current);
    const QModelIndexList selected = FView->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : NodeAt(selected.front());
}

TNode *TTreeViewAdapter::GetSelection(int index)
{
    const auto nodes = GetSelections();
    return index >= 0 && index < int(nodes.size()) ? nodes[index] : nullptr;
}

int TTreeViewAdapter::GetSelectionCount()
{
    // The model has one column, so each selected index is one node.
    return FView ? int(FView->selectionModel()->selectedIndexes().size()) : 0;
}

std::vector<TNode *> TTreeViewAdapter::GetSelections()
{
    std::vector<TItem *> items;
    if (FView)
        for (const QModelIndex &index : FView->selectionModel()->selectedIndexes())
            items.push_back(ItemAt(index));
    // The selection model lists indexes in no useful order; sorting by path gives the nodes from
    // top to bottom as displayed.
    std::sort(items.begin(), items.end(),
              [this](const TItem *left, const TItem *right) { return PathOf(left) < PathOf(right); });
    std::vector<TNode *> nodes;
    for (TItem *item : items)
        nodes.push_back(item->Node);
    return nodes;
}

void TTreeViewAdapter::SetSelected(TNode *node)
{
    const QModelIndex index = IndexOf(node);
    if (!FView || !index.isValid())
        return;
    // Marks the change as made by code, so CurrentChanged asks nobody for permission. The previous
    // value is put back so that nested calls do not clear the mark early.
    const bool selecting = std::exchange(FSelecting, true);
    FView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    FSelecting = selecting;
    FView->scrollTo(index);
}

int TTreeViewAdapter::ImageOf(const TNode *node) const
{
    if (!FImages || !node)
        return -1;
    // An image found by name wins; otherwise the index is used if it lies within the list, and -1
    // means no image.
    if (FImages->FindsByName())
        if (const int named = FImages->IndexOfName(node->ImageName()); named >= 0)
            return named;
    const int index = node->ImageIndex();
    return index >= 0 && index < FImages->Count() ? index : -1;
}

TNode *TTreeViewAdapter::LastChanged() const
{
    // The stored pointer may outlive its node, so the ID is checked first and a dead node gives
    // nullptr.
    return FLastChanged && FNodes.IsLive(FLastChangedID) ? FLastChanged : nullptr;
}

void TTreeViewAdapter::PostMenuRebuild(TNode *node)
{
    const int id = node->NodeID();
    // Recorded at once rather than when the queued call runs, so a repeated change to the same
    // node does not queue a second rebuild.
    FPopupNodeID = id;
    // The adapter is the call's context: a call still queued when the adapter goes is dropped with it.
    QMetaObject::invokeMethod(
        this,
        [this, node, id, popups = FPopups]() {
            // By now the node may be gone, or a context menu may have been opened since, which
            // raises FPopups above the value captured here.
            if (!FNodes.IsLive(id) || popups != FPopups)
                return;
            FLastChanged = node;
            FLastChangedID = id;
            RebuildActions(node, false);
        },
        Qt::QueuedConnection);
}

// Works on a copy of the selection, so the handler may change it. While several nodes are handled,
// menu rebuilds are held back and at most one is posted at the end.
void TTreeViewAdapter::HandleSelections(const THandleNode &handler, bool backward)
{
    const std::vector<TNode *> nodes = GetSelections();
    if (nodes.size() < 2) {
        if (TNode *selected = GetSelected())
            handler(selected);
        return;
    }
    struct TSuppress
    {
        TTreeViewAdapter &Adapter;
        ~TSuppress()
        {
            // The counter allows nesting: only the outermost call goes on to the rebuild. As this
            // is a destructor, the count is also restored when a handler throws.
            if (--Adapter.FNoAfterChange > 0)
                return;
            TNode *selected = Adapter.GetSelected();
            // If the selection still rests on the node the actions were last built for, no rebuild
            // is needed.
            if (selected && selected->NodeID() != Adapter.FPopupNodeID)
                Adapter.PostMenuRebuild(selected);
        }
    } suppress{*this};
    ++FNoAfterChange;
    if (backward)
        std::for_each(nodes.rbegin(), nodes.rend(), handler);
    else
        std::for_each(nodes.begin(), nodes.end(), handler);
}

void TTreeViewAdapter::CurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    TTreeAgent &agent = *FNodes.Agent();
    // Only a change by the user can be vetoed; one made through SetSelected skips these questions
    // but still reaches the rebuild and the switch below.
    if (!FSelecting) {
        agent.BeforeSwitch();
        if (!AllowChange() || !agent.CanSwitch()) {
            // The change is refused: back to the item that was current.
            FSelecting = true;
            // This raises currentChanged again from inside the handler; with FSelecting set, that
            // inner call passes without being vetoed in turn.
            FView->selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
            FSelecting = false;
            return;
        }
    }
    TNode *node = NodeAt(current);
    if (node && node->NodeID() != FPopupNodeID && FNoAfterChange == 0)
        PostMenuRebuild(node);
    if (AllowSwitch() && node)
        agent.Switch(node);
}

void TTreeViewAdapter::SetDragEnabled(bool value)
{
    FDragEnabled = value;
    FView->viewport()->setAcceptDrops(value);
}

int TTreeViewAdapter::RecordAt(QPoint pos) const
{
    // Answers only whether there is a node at the point: 0 for a node, -1 for empty space.
    return NodeAt(FView->indexAt(pos)) ? 0 : -1;
}

void TTreeViewAdapter::StartDrag()
{
    auto *drag = new QDrag(FView);
    // The index list is empty because mimeData ignores it; the payload names the adapter, and the
    // selection is read when the drop happens.
    drag->setMimeData(mimeData({}));
    const int count = GetSelectionCount();
    drag->setDragCursor(DragCursorImage(DragCursorFor(dtMove, count)), Qt::MoveAction);
    drag->setDragCursor(DragCursorImage(DragCursorFor(dtCopy, count)), Qt::CopyAction);
    // The drag frees itself when it is over; the drop moved or copied the nodes already.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

bool TTreeViewAdapter::DragOver(QDropEvent *event)
{
    const QModelIndex target = FView->indexAt(event->position().toPoint());
    // Must run before DragType is read below, since this call sets it.
    const bool accept = canDropMimeData(event->mimeData(), event->dropAction(), -1, 0, target);
    const TTreeViewAdapter *source = FromMime(event->mimeData());
    // The count comes from the tree the drag started in, which may be another one; a drag from
    // outside counts as one object.
    const int count = source ? int(source->FView->selectionModel()->selectedIndexes().size()) : 1;
    FDragCursor = accept ? DragCursorFor(FNodes.DragType(), count) : dcNone;
    // Tells Qt which cursor and action apply. Accepted types other than dtCopy are passed on as a
    // move.
    if (accept)
        event->setDropAction(FNodes.DragType() == dtCopy ? Qt::CopyAction : Qt::MoveAction);
    return accept;
}

void TTreeViewAdapter::DragDrop(QDropEvent *event)
{
    dropMimeData(event->mimeData(), event->dropAction(), -1, 0, FView->indexAt(event->position().toPoint()));
}

void TTreeViewAdapter::HintAt(QPoint pos)
{
    TNode *node = NodeAt(FView->indexAt(pos));
    // Mouse moves come in quick succession, so the tooltip is touched only when the node under the
    // mouse changes; 0 stands for empty space.
    const int id = node ? node->NodeID() : 0;
    if (id == FHintNodeID)
        return;
    FHintNodeID = id;
    QToolTip::hideText();
    FView->setToolTip(node ? node->Hint() : FHint);
}

void TTreeViewAdapter::SetMultiSelect(bool value)
{
    FView->setSelectionMode(value ? QAbstractItemView::ExtendedSelection
                                  : QAbstractItemView::SingleSelection);
}

void TTreeViewAdapter::BeginUpdate()
{
    // Calls may nest: with two begins, painting stops at the first and resumes at the second
    // EndUpdate.
    if (FUpdates++ == 0 && FView)
        FView->setUpdatesEnabled(false);
}

void TTreeViewAdapter::EndUpdate()
{
    if (--FUpdates > 0)
        return;
    // The delayed layout change is sent while painting is still off, so it is drawn together with
    // the other updates.
    if (std::exchange(FButtonsChanged, false))
        ButtonsChanged();
    if (FView)
        FView->setUpdatesEnabled(true);
}

void TTreeViewAdapter::ButtonsChanged()
{
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

void TTreeViewAdapter::Invalidate(TNode *node, bool)
{
    ItemChanged(ItemOf(node));
}

void TTreeViewAdapter::AddChild(TNode *parent, TNode *node, const QString &text)
{
    TItem *item = ItemOf(parent);
    if (item)
        InsertItem(item, int(item->Kids.size()), node, text);
}

void TTreeViewAdapter::AddChildFirst(TNode *parent, TNode *node, const QString &text)
{
    InsertItem(ItemOf(parent), 0, node, text);
}

void TTreeViewAdapter::Insert(TNode *sibling, TNode *node, const QString &text)
{
    if (TItem *item = ItemOf(sibling); item && item != &FTop)
        InsertItem(item->Parent, item->Row, node, text);
}

void TTreeViewAdapter::MoveTo(TNode *node, TNode *parent)
{
    TItem *target = ItemOf(parent);
    if (target)
        MoveItem(ItemOf(node), target, int(target->Kids.size()));
}

void TTreeViewAdapter::ShiftTo(TNode *node, TNode *sibling)
{
    TItem *item = ItemOf(sibling);
    // The row is the sibling's place before the move, so the node lands directly before it. From
    // row 1 to a sibling at row 4, the node ends at 3 and the sibling stays at 4.
    if (item && item != &FTop)
        MoveItem(ItemOf(node), item->Parent, item->Row);
}

void TTreeViewAdapter::Delete(TNode *node, bool)
{
    TItem *item = ItemOf(node);
    if (!item || item == &FTop)
        return;
    // Read now, because erasing the entry from Kids frees the item.
    TItem *parent = item->Parent;
    const int row = item->Row;
    beginRemoveRows(IndexOfItem(parent), row, row);
    // Runs while the items still exist, as it walks them to inform the nodes.
    Forget(*item);
    parent->Kids.erase(parent->Kids.begin() + row);
    Renumber(*parent, row);
    endRemoveRows();
}

void TTreeViewAdapter::DeleteChildren(TNode *node)
{
    TItem *item = ItemOf(node);
    if (!item || item->Kids.empty())
        return;
    // Both ends are inclusive: five children give rows 0 to 4. An empty list would give -1 as the
    // last row, hence the check above.
    beginRemoveRows(IndexOfItem(item), 0, int(item->Kids.size()) - 1);
    for (auto &kid : item->Kids)
        Forget(*kid);
    item->Kids.clear();
    endRemoveRows();
}

void TTreeViewAdapter::Expand(TNode *node, bool recurse)
{
    if (!FView)
        return;
    if (!node) {
        FView->expandAll();
        return;
    }
    const QModelIndex index = IndexOf(node);
    if (!index.isValid())
        return;
    if (recurse)
        FView->expandRecursively(index);
    else
        FView->expand(index);
}

void TTreeViewAdapter::Collapse(TNode *node, bool recurse)
{
    if (!FView)
        return;
    const QModelIndex index = IndexOf(node);
    if (!index.isValid())
        return;
    if (recurse) {
        // Held in a std::function so that the lambda can call itself; the children are collapsed
        // before their parent, leaving the branch closed at all depths.
        const std::function<void(const QModelIndex &)> collapse = [&](const QModelIndex &parent) {
            for (int row = 0; row < rowCount(parent); ++row)
                collapse(this->index(row, 0, parent));
            FView->collapse(parent);
        };
        collapse(index);
    } else {
        FView->collapse(index);
    }
}

bool TTreeViewAdapter::Expanded(TNode *node)
{
    const QModelIndex index = IndexOf(node);
    return FView && index.isValid() && FView->isExpanded(index);
}

void TTreeViewAdapter::FullCollapse()
{
    if (FView)
        FView->collapseAll();
}

void TTreeViewAdapter::SetText(TNode *node, const QString &value)
{
    if (TItem *item = ItemOf(node); item && item != &FTop) {
        item->Text = value;
        ItemChanged(item);
    }
}

void TTreeViewAdapter::SetChildren(TNode *node, bool value)
{
    if (TItem *item = ItemOf(node); item && item != &FTop && item->HasKids != value) {
        item->HasKids = value;
        // The view asks hasChildren again only after a layout change; within an update one at the end.
        if (FUpdates > 0)
            FButtonsChanged = true;
        else
            ButtonsChanged();
    }
}

void TTreeViewAdapter::SetImage(TNode *node)
{
    ItemChanged(ItemOf(node));
}

// Nodes that compare equal keep their present order, so sorting again does not shuffle them. Row
// is stale until the renumbering that follows.
void TTreeViewAdapter::SortItem(TItem &parent, bool recurse)
{
    std::stable_sort(parent.Kids.begin(), parent.Kids.end(), [](const auto &left, const auto &right) {
        return left->Node->Compare(*right->Node) < 0;
    });
    Renumber(parent, 0);
    if (recurse)
        for (auto &kid : parent.Kids)
            SortItem(*kid, true);
}

void TTreeViewAdapter::Sort(TNode *node, bool recurse)
{
    TItem *item = ItemOf(node);
    if (!item || item->Kids.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The view keeps its selection and expanded rows as persistent indexes, which hold row
    // numbers. The items behind them are collected before the sort and turned into new indexes
    // after it, so these states follow the nodes rather than the rows.
    const QModelIndexList before = persistentIndexList();
    std::vector<TItem *> items;
    for (const QModelIndex &index : before)
        items.push_back(ItemAt(index));
    SortItem(*item, recurse);
    QModelIndexList after;
    for (TItem *moved : items)
        after.push_back(IndexOfItem(moved));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TTreeViewAdapter::Enable(TNode *node, bool active)
{
    if (TItem *item = ItemOf(node); item && item != &FTop) {
        item->Enabled = active;
        ItemChanged(item);
    }
}

void TTreeViewAdapter::EditText(TNode *node)
{
    const QModelIndex index = IndexOf(node);
    if (FView && index.isValid())
        FView->edit(index);
}

Qt::KeyboardModifiers TTreeViewAdapter::ShiftState()
{
    return QGuiApplication::keyboardModifiers();
}

QAction *TTreeViewAdapter::GetAction(TTreeActionExt *&actionExt)
{
    auto *action = new TTreeAction(FActionList.get());
    // The action belongs to the action list, and actionExt points into it, so the caller may fill
    // the data only as long as the action exists.
    actionExt = &action->Ext;
    // A copy of the operation: the action may be freed with its list while the operation runs.
    connect(action, &QAction::triggered, this, [this, action]() {
        const TTreeActionExt ext = action->Ext;
        TNodeMenu::DoAction(FNodes, ext);
    });
    return action;
}

void TTreeViewAdapter::Clear()
{
    beginResetModel();
    // The nodes are told while their items still exist; freeing Kids first would leave them
    // believing they have a view.
    for (auto &kid : FTop.Kids)
        Forget(*kid);
    FTop.Kids.clear();
    FItems.clear();
    endResetModel();
    SetAllowSwitch(true);
    // Until this is allowed again, CurrentChanged turns back changes that do not come from
    // SetSelected.
    SetAllowChange(false);
}

bool TTreeViewAdapter::BuildMenu(TNode *node)
{
    return RebuildActions(node ? node : FNodes.Root(), true);
}

bool TTreeViewAdapter::RebuildActions(TNode *node, bool expand)
{
    const auto build = [&](TActionList &list) { TNodeMenu::BuildActions(FNodes, list, node, expand); };
    if (!FPopupMenu) {
        build(*FActionList);
        return FActionList->Count() > 0;
    }
    // The cast below relies on the list holding only actions made by GetAction, which are
    // TTreeAction objects.
    return TActionUtils::BuildPopupMenu(FPopupMenu, *FActionList, build, [](QAction *action) {
        return static_cast<TTreeAction *>(action)->Ext.Op;
    });
}

void TTreeViewAdapter::ContextPopup(const QPoint &pos)
{
    // The position arrives in the view's coordinates, while indexAt and the popup need those of
    // the viewport.
    const QPoint at = FView->viewport()->mapFrom(FView.data(), pos);
    TNode *node = NodeAt(FView->indexAt(at));
    // A click outside the selection first selects the node under the mouse, and the agent may
    // refuse that. A click inside a multiple selection leaves it whole, so the menu covers all its
    // nodes.
    if (node && !FView->selectionModel()->isSelected(IndexOf(node)))
        FView->selectionModel()->setCurrentIndex(IndexOf(node), QItemSelectionModel::ClearAndSelect);
    // The actions run on the selection: where the switch was refused, the menu is the selected node's.
    if (!node || !FView->selectionModel()->isSelected(IndexOf(node)))
        node = GetSelected();
    // This build stands for the selection's own: one still queued would replace the open menu's actions.
    ++FPopups;
    if (node) {
        // Recorded as if the rebuild had run, so a later change to the same node does not queue
        // another one.
        FPopupNodeID = node->NodeID();
        FLastChanged = node;
        FLastChangedID = node->NodeID();
    }
    if (BuildMenu(node))
        FPopupMenu->popup(FView->viewport()->mapToGlobal(at));
}

bool TTreeViewAdapter::eventFilter(QObject *watched, QEvent *event)
{
    if (FView && watched == FView->viewport()) {
        if (event->type() == QEvent::MouseMove)
            HintAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        // The gesture handler sees the viewport events, and its answer decides whether the view
        // gets them too.
        return FGesture.Filter(event, FDragEnabled);
    }
    if (watched == FView && event->type() == QEvent::FocusIn)
        FNodes.Agent()->EnterTree();
    if (watched != FView || event->type() != QEvent::KeyPress)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    int key = keyEvent->key();
    if (TNode *node = GetSelected())
        TNodeOps::KeyDown(*node, key, keyEvent->modifiers());
    else
        FNodes.KeyDown(key, keyEvent->modifiers(), true);
    // A key that comes back as 0 counts as handled, and the event is then kept from the view;
    // other keys go on to it as usual.
    return key == 0;
}

/*
 * Presents a table of records in a tree view and carries its multiple selection, its operations
 * menu, its re-sorting and its drag and drop. Mouse and drop events of the viewport pass through
 * eventFilter to the drag gesture, which works with the adapter through IRecordDrag. A map from
 * views to adapters, filled by the constructor and emptied by the destructor, lets a drop find the
 * adapter it came from. The popup actions exist only after InitMenu: until then GetAction throws,
 * while UpdatePopup and the selection handlers do nothing.
 */
#include "ui/mvc/MVC.TableAdapter.Vcl.h"

#include "ui/mvc/MVC.ListAction.Vcl.h"
#include "uicore/mvc/MVC.Types.h"

#include <QDrag>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>

#include <algorithm>
#include <map>
#include <utility>

namespace {

// The list views of the table adapters: a drop finds its source's adapter here.
std::map<const QObject *, ITableAdapter *> &TableViews()
{
    static std::map<const QObject *, ITableAdapter *> views;
    return views;
}

} // namespace

TListAdapterTable::TListAdapterTable(QTreeView *listView, TEntryTable *entries, TImageList *images)
    : TListAdapterSet(listView, entries, images), FTable(entries)
{
    // A later adapter on the same view takes over the entry.
    TableViews()[listView] = this;
    listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The actions' enabled states follow the selection and the rows, also for their short-cuts.
    const auto follow = [this] {
        if (FPopupActions)
            FPopupActions->SelectItem();
    };
    // This needs the view's model in place already: setModel gives a view another selection model,
    // and the connection would stay with the old one.
    connect(listView->selectionModel(), &QItemSelectionModel::selectionChanged, this, follow);
    connect(this, &QAbstractItemModel::layoutChanged, this, follow);
    connect(this, &QAbstractItemModel::rowsInserted, this, follow);
    connect(this, &QAbstractItemModel::rowsRemoved, this, follow);
}

TListAdapterTable::~TListAdapterTable()
{
    FPopupActions.reset();
    // Searched by adapter, not by view, so an entry that another adapter has taken over for the
    // same view stays.
    std::erase_if(TableViews(), [this](const auto &item) { return item.second == this; });
}

ITableAdapter *TListAdapterTable::FromView(const QObject *view)
{
    // The view is compared by address only and never dereferenced.
    const auto found = TableViews().find(view);
    return found != TableViews().end() ? found->second : nullptr;
}

QStringList TListAdapterTable::mimeTypes() const
{
    // Built only to read its formats, which keeps the announced types in step with what mimeData
    // delivers.
    std::unique_ptr<QMimeData> data(ViewMimeData(ListView()));
    return data->formats();
}

QMimeData *TListAdapterTable::mimeData(const QModelIndexList &) const
{
    // The indexes are not needed: the data names the view, and the drop gets the selection from
    // that view's adapter.
    return ViewMimeData(ListView());
}

void TListAdapterTable::SetDragMode(TDragMode value)
{
    // The base comes first, so that the two settings below have the last word.
    TListAdapter::SetDragMode(value);
    // The adapter starts the drags itself; the view only takes drops.
    ListView()->setDragEnabled(false);
    ListView()->viewport()->setAcceptDrops(value == dmAutomatic);
}

void TListAdapterTable::InitMenu()
{
    TListAdapterSet::InitMenu();
    FPopupActions = std::make_unique<TPopupActionsTable>(ListView(), FTable);
}

void TListAdapterTable::UpdatePopup()
{
    if (FPopupActions)
        FPopupActions->BuildPopup();
}

void TListAdapterTable::HandleSelections(const THandleListItem &handleListItem)
{
    const TEntryListSet &items = FTable->Items();
    // Goes from top to bottom and asks the selection anew for each row, so a handler that changes
    // rows or selection affects the rest of the walk. Rows before a failing one have already been
    // handled.
    for (int row = 0; row < rowCount(); ++row) {
        if (!IsSelected(row))
            continue;
        if (row >= items.Count())
            throw EMvcError(QStringLiteral("Die Zeile %1 der Tabelle hat keinen Datensatz").arg(row + 1));
        handleListItem(items.Items(row));
    }
}

int TListAdapterTable::SelCount()
{
    // selectedRows counts rows selected in full, which fits the SelectRows behaviour set in the
    // constructor.
    return int(ListView()->selectionModel()->selectedRows().size());
}

bool TListAdapterTable::IsSelected(int index)
{
    return ListView()->selectionModel()->isRowSelected(index, QModelIndex());
}

int TListAdapterTable::GetItemIndex()
{
    // The topmost selected row, not the current one: with rows 2 and 5 selected the result is 2,
    // and -1 with none.
    for (int row = 0; row < rowCount(); ++row)
        if (IsSelected(row))
            return row;
    return -1;
}

QAction *TListAdapterTable::GetAction(PActionExt &actionExt)
{
    if (!FPopupActions)
        throw EMvcError(QStringLiteral("Die Tabelle hat noch kein Menü für ihre Operationen"));
    return FPopupActions->GetAction(actionExt);
}

void TListAdapterTable::UpdatePosition(TEntryListSet *entrySet)
{
    BeginUpdate();
    // The catch keeps BeginUpdate and EndUpdate paired when a list is refused; rows reported
    // before it stay reported.
    try {
        for (const auto &list : *entrySet) {
            if (list->Count() == 0)
                throw EMvcError(QStringLiteral("Der Datensatz %1 hat keine Einträge").arg(list->DataID()));
            // Valid indexes run from 0 to rowCount() - 1, while the message counts from 1: index 4
            // in a table of four rows is reported as row 5.
            if (list->Index() < 0 || list->Index() >= rowCount())
                throw EMvcError(QStringLiteral("Die Zeile %1 der Tabelle fehlt").arg(list->Index() + 1));
            const QModelIndex cell = index(list->Index(), 0);
            emit dataChanged(cell, cell);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The rows follow their records' Order; rows of the same Order keep their order among themselves.
// The view's rows are the set's records, so the records are sorted, and the selection moves with them.
void TListAdapterTable::Move()
{
    TEntryListSet &items = FTable->Items();
    const int count = items.Count();
    std::vector<TEntryList *> sorted;
    for (const auto &list : items)
        sorted.push_back(list.get());
    // Index breaks ties and is unique, so std::sort gives one definite result. Records A, B, C at
    // rows 0, 1, 2 with Order 3, 1, 1 become B, C, A.
    std::sort(sorted.begin(), sorted.end(), [](const TEntryList *a, const TEntryList *b) {
        return std::pair(a->Order(), a->Index()) < std::pair(b->Order(), b->Index());
    });
    // Has to come before any record moves: the selection model answers it by saving the selection
    // as persistent indexes, which are remapped below.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Maps old rows to new ones and must be filled while Index still gives the old row. In the
    // example it holds 2, 0, 1: A goes from row 0 to row 2.
    std::vector<int> newRow(size_t(count), 0);
    for (int row = 0; row < count; ++row)
        newRow[size_t(sorted[size_t(row)]->Index())] = row;
    // Rows above the current one are final, so each record is fetched from its place or further
    // down. Index is read again each time because earlier moves shift the records: B from 1 to 0
    // gives B, A, C, then C from 2 to 1 gives B, C, A.
    for (int row = 0; row < count; ++row)
        items.Move(sorted[size_t(row)]->Index(), row);
    // Read after the first signal, so that the indexes the views saved in answer to it are
    // included.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    // Only the row changes; the column stays, and an index beyond the records is kept as it is.
    // Both lists must match entry by entry.
    for (const QModelIndex &old : before)
        after << (old.row() < count ? index(newRow[size_t(old.row())], old.column()) : old);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QDrag *TListAdapterTable::CreateDrag()
{
    auto *drag = new QDrag(ListView());
    drag->setMimeData(ViewMimeData(ListView()));
    // The number of selected rows takes part in choosing the cursor, for moving as well as for
    // copying.
    const int count = SelCount();
    drag->setDragCursor(DragCursorImage(DragCursorFor(dtMove, count)), Qt::MoveAction);
    drag->setDragCursor(DragCursorImage(DragCursorFor(dtCopy, count)), Qt::CopyAction);
    return drag;
}

void TListAdapterTable::StartDrag()
{
    // Set before exec, which returns only when the drag is over, so that eventFilter knows of the
    // drag throughout.
    FDragging = true;
    if (FTable->Agent())
        FTable->Agent()->StartDrag();
    // The drag frees itself when it is over.
    CreateDrag()->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

int TListAdapterTable::RecordAt(QPoint pos) const
{
    // The position is in viewport coordinates; where no row lies, the invalid index gives -1.
    return ListView()->indexAt(pos).row();
}

bool TListAdapterTable::DragOver(QDropEvent *event)
{
    const int target = RecordAt(event->position().toPoint());
    if (target < 0)
        return false;
    // The source is null when the data names no registered table view; the drag then counts as one
    // record.
    ITableAdapter *source = SourceFromMime(event->mimeData(), TableViews());
    return DragOverSet(*FTable, event, target, source, source ? source->SelCount() : 1, FDragCursor);
}

void TListAdapterTable::DragDrop(QDropEvent *event)
{
    // Row and source are worked out anew from the drop itself; nothing is carried over from
    // DragOver.
    DropOnSet(*FTable, RecordAt(event->position().toPoint()),
              SourceFromMime(event->mimeData(), TableViews()));
}

bool TListAdapterTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ListView()->viewport())
        return TListAdapterSet::eventFilter(watched, event);
    const bool leftHeld =
        event->type() == QEvent::MouseMove && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton);
    // While a drag runs, the view gets no moves; after it, the drag took the press, and the view must
    // not turn the release into a new selection.
    if (event->type() == QEvent::MouseMove && FDragging && leftHeld)
        return true;
    // A new press, or a move without the left button, shows that the drag is over, so the release
    // that follows belongs to an ordinary click.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)
        FDragging = false;
    // The gesture sees the event after the flag is settled and before the view does; what it
    // consumes goes no further.
    if (FGesture.Filter(event, GetDragMode() == dmAutomatic))
        return true;
    // The exchange runs only for a release and clears the flag, so one release is swallowed per
    // drag and the next reaches the view.
    if (event->type() == QEvent::MouseButtonRelease && std::exchange(FDragging, false))
        return true;
    return TListAdapterSet::eventFilter(watched, event);
}

/*
 * Shows the records of a data set in a control list that paints its items through one shared item
 * panel. Before an item is drawn, its record is read into the entries, and the links made by the
 * base class fill the panel's controls. Loading and reloading therefore just set the item count
 * and ask for a repaint. The adapter for an operation set adds a menu, dragging and the delayed
 * highlight, and registers its list in a map so that a drop can be traced back to the adapter it
 * came from.
 */
#include "ui/mvc/MVC.CtrlListAdapter.Vcl.h"

#include "ui/controls/ControlList.h"
#include "ui/mvc/MVC.Link.Entry.h"
#include "ui/mvc/MVC.ListAction.Vcl.h"
#include "ui/mvc/MVC.TableAdapter.Vcl.h"
#include "ui/mvc/MVC.ViewUtils.h"
#include "uicore/mvc/MVC.DataSet.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.Types.h"

#include <QDrag>
#include <QDropEvent>
#include <QFileDialog>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeView>

#include <map>
#include <utility>

namespace {

// The mouse moves after a full reload until the hot item is highlighted again.
constexpr int HotColorMoves = 11;

// Maps each live control list to its adapter. The constructor of TControlListAdapter enters the
// list; its destructor or the list's destroyed signal takes it out, whichever comes first, so that
// no key outlives its list.
std::map<const QObject *, IOpSetAdapter *> &ControlLists()
{
    static std::map<const QObject *, IOpSetAdapter *> lists;
    return lists;
}

} // namespace

// Binds the children of the item panel, not those of the list itself. Both callbacks capture this,
// which is why the destructor has to take them back from a list that lives on.
TCtrlListAdapter::TCtrlListAdapter(TControlList *list, TEntries *entries, const QString &prefix)
    : TEditAdapter(list->ItemPanel(), entries, prefix), FEntries(entries), FCtrlList(list)
{
    list->OnBeforeDrawItems = [this] { BeforeDrawItems(); };
    list->OnBeforeDrawItem = [this](int index) { BeforeDrawItem(index); };
}

TCtrlListAdapter::~TCtrlListAdapter()
{
    FPopupActions.reset();
    if (!FCtrlList)
        return;
    FCtrlList->OnBeforeDrawItems = nullptr;
    FCtrlList->OnBeforeDrawItem = nullptr;
    FCtrlList->OnItemClick = nullptr;
}

void TCtrlListAdapter::BeforeDrawItems()
{
    // Without a data set the list is empty. Besides the list's own call before painting, the
    // methods that select, scroll or export call this first, because they need the current count
    // before the next paint.
    FCtrlList->SetItemCount(FEntries->DataSet() ? FEntries->DataSet()->GetRecordCount() : 0);
}

// Reading the record shows it through the links in the panel's controls.
void TCtrlListAdapter::BeforeDrawItem(int index)
{
    if (FEntries->DataSet())
        FEntries->Read(FEntries->DataSet(), FEntries->IdFromIndex(index));
}

void TCtrlListAdapter::SetOnSelected(const TOnSelected &value)
{
    // The click callback changes only when a handler is set for the first time or removed.
    // Replacing one handler by another needs no new callback, since ItemClick looks at FOnSelected
    // when the click happens.
    if (bool(value) != bool(FOnSelected))
        FCtrlList->OnItemClick = value ? std::function<void()>([this] { ItemClick(); }) : nullptr;
    TEditAdapter::SetOnSelected(value);
}

void TCtrlListAdapter::ItemClick()
{
    // An item index of -1 means that nothing is selected, so nothing is reported. The handler gets
    // the record's ID, not its position in the list.
    if (FOnSelected && FCtrlList->ItemIndex() >= 0)
        FOnSelected(FEntries->Entity(), FEntries->IdFromIndex(FCtrlList->ItemIndex()));
}

bool TCtrlListAdapter::Load(IDataSet *dataSet, int)
{
    FEntries->SetDataSet(dataSet);
    // The count is the list's at once, so that what is selected or clicked next finds its item.
    BeforeDrawItems();
    FCtrlList->viewport()->update();
    return true;
}

// Moves the list's selection instead of reading the record as the base class does; the panel is
// filled when the item is drawn. A record that is already selected is left alone, and one of
// another entity is ignored.
void TCtrlListAdapter::SelectItem(int entity, int dataID)
{
    if (!FEntries->DataSet() || entity != FEntries->Entity())
        return;
    const int index = FCtrlList->ItemIndex();
    if (index >= 0 && FEntries->IdFromIndex(index) == dataID)
        return;
    BeforeDrawItems();
    FCtrlList->SetItemIndex(FEntries->IndexFromId(dataID));
}

void TCtrlListAdapter::ScrollToEnd(bool andSelect)
{
    BeforeDrawItems();
    // With 5 items this selects index 4; an empty list gives -1, which is no selection. If
    // andSelect is false the selection is dropped afterwards, and an earlier one is not restored.
    FCtrlList->SetItemIndex(FCtrlList->ItemCount() - 1);
    if (!andSelect)
        FCtrlList->SetItemIndex(-1);
}

void TCtrlListAdapter::Refresh(TEntry *entry)
{
    TEditAdapter::Refresh(entry);
    // The base call reaches just the panel's control; the item on screen changes when it is
    // painted again from its record.
    FCtrlList->viewport()->update();
}

void TCtrlListAdapter::Reload(TEntryList *entryList)
{
    if (entryList)
        return;
    // Rows may have come or gone: the count follows at once, as on loading.
    BeforeDrawItems();
    FCtrlList->viewport()->update();
}

void TCtrlListAdapter::SaveAs()
{
    // The dialog is made at the first export and used again later. It is a child of the list,
    // which deletes it.
    if (!FSaveDialog) {
        FSaveDialog = new QFileDialog(FCtrlList, QStringLiteral("Liste speichern unter"));
        if (const TEntryTypeSet *typeSet = FEntries->EntityTypeSet())
            FSaveDialog->selectFile(typeSet->DataSetName(quAll));
    }
    // Titles follow the order in which the controls were bound. Two controls linked to the same
    // type give the same title twice.
    QStringList titles;
    for (const auto &link : Links())
        titles << link->EntryType()->Caption();
    BeforeDrawItems();
    // The export has no grid to read from: for each row the callback loads that record into the
    // item panel, whose controls then supply the texts.
    const TControlRows rows{FCtrlList->objectName(), FCtrlList->ItemCount(), FCtrlList->ItemPanel(),
                            [this](int row) { BeforeDrawItem(row); }};
    TViewToStrings::SaveListAs(rows, titles, *FSaveDialog);
}

void TCtrlListAdapter::InitMenu()
{
    if (FEntries->Agent() && FEntries->Agent()->SaveAsMenuOnly())
        FPopupActions = std::make_unique<TPopupActionsList>(FCtrlList, FEntries, this);
}

// ---- the control list of an operation set

TListEntriesHolder::TListEntriesHolder(TEntryOpSet *set)
    : FListEntries(std::make_unique<TEntries>(set->TypeBase()))
{
    // The item panel's record belongs to the set's entity.
    FListEntries->SetAgent(set->Agent());
}

// TListEntriesHolder is the first base class, so FListEntries exists when TCtrlListAdapter binds
// the panel with it. The list's highlight strength is remembered here because Reload sets it to 0
// for a while.
TControlListAdapter::TControlListAdapter(TControlList *list, const QString &prefix, TEntryOpSet *entries)
    : TListEntriesHolder(entries), TCtrlListAdapter(list, FListEntries.get(), prefix), FSet(entries),
      FViewport(list->viewport()), FHotColorAlpha(list->HotColorAlpha())
{
    FListEntries->SetAdapter(this);
    ControlLists()[list] = this;
    // A list that goes first is no view of this adapter any more.
    connect(list, &QObject::destroyed, this, [list] { ControlLists().erase(list); });
    // Set here without waiting for SetOnSelected, so that a click reaches the menu even when
    // nobody listens for the selection.
    list->OnItemClick = [this] { ItemClick(); };
    FViewport->installEventFilter(this);
}

TControlListAdapter::~TControlListAdapter()
{
    FPopupActions.reset();
    if (FViewport)
        FViewport->removeEventFilter(this);
    if (List())
        ControlLists().erase(List());
}

// Looks among the control lists first and then among the table views, so that records can be
// dragged between both kinds of view.
IOpSetAdapter *TControlListAdapter::FromView(const QObject *view)
{
    const auto found = ControlLists().find(view);
    if (found != ControlLists().end())
        return found->second;
    return TListAdapterTable::FromView(view);
}

void TControlListAdapter::SetDragMode(TDragMode value)
{
    TCtrlListAdapter::SetDragMode(value);
    // The viewport takes drops in the same mode in which eventFilter lets the gesture start a
    // drag.
    List()->viewport()->setAcceptDrops(value == dmAutomatic);
}

void TControlListAdapter::InitMenu()
{
    TCtrlListAdapter::InitMenu();
    // This member is separate from the private one of the same name in the base class, so the save
    // menu and the operations menu can exist side by side.
    FPopupActions = std::make_unique<TPopupActionsTable>(List(), FSet);
}

void TControlListAdapter::ItemClick()
{
    // The selection handler runs before the menu is told about the item.
    TCtrlListAdapter::ItemClick();
    if (FPopupActions)
        FPopupActions->SelectItem();
}

bool TControlListAdapter::Load(IDataSet *dataSet, int dataID)
{
    const bool loaded = TCtrlListAdapter::Load(dataSet, dataID);
    // Drawing reads into FListEntries, while the operations work on FSet, so the set has to read
    // from the new data set separately.
    FSet->Read(dataSet, 0);
    return loaded;
}

// After a full reload the item under a resting mouse is not highlighted until the mouse moves on.
void TControlListAdapter::Reload(TEntryList *entryList)
{
    TCtrlListAdapter::Reload(entryList);
    if (entryList)
        return;
    // Alpha 0 also marks the waiting state that eventFilter tests. Resetting the counter makes a
    // second reload during the wait start the count again.
    List()->SetHotColorAlpha(0);
    FHotColorCount = 0;
}

int TControlListAdapter::GetItemIndex()
{
    return List()->ItemIndex();
}

// Works only after InitMenu has built the menu; before that it throws EMvcError.
QAction *TControlListAdapter::GetAction(PActionExt &actionExt)
{
    if (!FPopupActions)
        throw EMvcError(QStringLiteral("Die Liste hat noch kein Menü für ihre Operationen"));
    return FPopupActions->GetAction(actionExt);
}

void TControlListAdapter::SetItemIndex(int index)
{
    List()->SetItemIndex(index);
}

void TControlListAdapter::StartDrag()
{
    if (FSet->Agent())
        FSet->Agent()->StartDrag();
    auto *drag = new QDrag(List());
    // The mime data names this list as the source; DragOver and DragDrop get it back through
    // ViewFromMime.
    drag->setMimeData(ViewMimeData(List()));
    drag->setDragCursor(DragCursorImage(dcDrag), Qt::MoveAction);
    drag->setDragCursor(DragCursorImage(dcCopy), Qt::CopyAction);
    // The drag frees itself when it is over.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

bool TControlListAdapter::DragOver(QDropEvent *event)
{
    // Away from the items there is no target, and the drag is refused there.
    const int target = List()->ItemAt(event->position().toPoint());
    if (target < 0)
        return false;
    const QObject *view = reinterpret_cast<const QObject *>(ViewFromMime(event->mimeData()));
    IOpSetAdapter *source = view ? FromView(view) : nullptr;
    // Only a view that an adapter knows is alive, so only its class is named.
    if (FSet->Agent() && FSet->Agent()->OnDebug)
        FSet->Agent()->Debug(QStringLiteral("Source = %1,  Target = %2 [%3]")
                                 .arg(QString::fromLatin1(source ? view->metaObject()->className() : "nil"),
                                      QString::fromLatin1(List()->metaObject()->className()))
                                 .arg(target));
    return DragOverSet(*FSet, event, target, source, 1, FDragCursor);
}

void TControlListAdapter::DragDrop(QDropEvent *event)
{
    const QObject *view = reinterpret_cast<const QObject *>(ViewFromMime(event->mimeData()));
    DropOnSet(*FSet, List()->ItemAt(event->position().toPoint()), view ? FromView(view) : nullptr);
}

int TControlListAdapter::RecordAt(QPoint pos) const
{
    return List()->ItemAt(pos);
}

// The filter sits on the viewport and on the bound controls of the panel; events of the controls
// go straight to the base class.
bool TControlListAdapter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FViewport)
        return TCtrlListAdapter::eventFilter(watched, event);
    // The menu acts on the item under the mouse.
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            // A right click beside the items yields -1 and clears the selection, so ItemClick then
            // reports no record.
            List()->SetItemIndex(RecordAt(mouse->position().toPoint()));
            ItemClick();
        }
    }
    // After a reload the first ten moves are merely counted; the eleventh makes the counter 11 and
    // restores the remembered alpha.
    if (event->type() == QEvent::MouseMove && List()->HotColorAlpha() == 0 &&
        ++FHotColorCount >= HotColorMoves)
        List()->SetHotColorAlpha(FHotColorAlpha);
    return FGesture.Filter(event, GetDragMode() == dmAutomatic) ||
           TCtrlListAdapter::eventFilter(watched, event);
}

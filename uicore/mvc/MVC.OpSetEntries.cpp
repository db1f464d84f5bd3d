/*
 * Carries out the operations of a record list, such as insert, delete, move and drop, and builds
 * the actions that offer them. ExecuteOp notifies the agent, runs the operation and notifies it
 * again; the operations keep data set, entry lists and view in step and report through SetChanged.
 * The selection is read from FHandleAdapter, which is the set's own view except during a drop,
 * when it is the view dragged from. Insert, append and replace share one frame, Import, that lets
 * the agent supply the field values. The agent class at the end connects set, agent and view in
 * whichever order they arrive.
 */
#include "uicore/mvc/MVC.OpSetEntries.h"

#include "uicore/mvc/MVC.DataSet.h"
#include "uicore/mvc/MVC.EntryTypes.h"

#include <QAction>

#include <algorithm>

// The agent is kept twice, typed here and as TBaseAgent in the base class, whose methods use their
// own pointer. Setting just one would leave half of the calls without an agent.
void TEntryOpSet::SetAgent(TOpSetAgent *value)
{
    FOpSetAgent = value;
    TEntryCollection::SetAgent(value);
}

void TEntryOpSet::SetAdapter(IOpSetAdapter *value)
{
    FOpSetAdapter = value;
    FHandleAdapter = value;
    TEntryCollection::SetAdapter(value);
}

void TEntryOpSet::SetChanged(TOperation op)
{
    if (FOpSetAgent && FOpSetAgent->OnSetChanged)
        FOpSetAgent->OnSetChanged(this, op);
}

// Finds the one selected record and notes the count, 0 or 1, in FSelectionCount, which Insert
// relies on. An index beyond the entry lists counts as no selection.
TEntryList *TEntryOpSet::HandleItem()
{
    const int index = FHandleAdapter ? FHandleAdapter->GetItemIndex() : -1;
    TEntryList *item = index >= 0 && index < Items().Count() ? Items().Items(index) : nullptr;
    FSelectionCount = item ? 1 : 0;
    return item;
}

void TEntryOpSet::HandleSelected(const THandleItem &handler)
{
    if (TEntryList *item = HandleItem())
        handler(item);
}

void TEntryOpSet::HandleSelectedIndex(const THandleItemIndex &handler)
{
    if (TEntryList *item = HandleItem())
        handler(item, 0);
}

void TEntryOpSet::HandleSelectedTarget(const THandleItemTarget &handler, int target)
{
    if (TEntryList *item = HandleItem())
        handler(item, 0, target);
}

TQuant TEntryOpSet::HasSelection()
{
    return FOpSetAdapter && FOpSetAdapter->GetItemIndex() >= 0 ? quOne : quNone;
}

int TEntryOpSet::SelectedId()
{
    const int index = FOpSetAdapter ? FOpSetAdapter->GetItemIndex() : -1;
    return index >= 0 && index < Items().Count() ? Items().Items(index)->DataID() : 0;
}

// Moving needs a neighbour on that side. Of three records, index 0 cannot go up and index 2 cannot
// go down; with no selection (-1) both are refused.
bool TEntryOpSet::CanOperate(TOperation op)
{
    const int index = FOpSetAdapter ? FOpSetAdapter->GetItemIndex() : -1;
    if (op == opMoveUp)
        return index > 0;
    if (op == opMoveDn)
        return index >= 0 && index < Items().Count() - 1;
    return true;
}

// True when the selected record is not yet in the state asked for, so enabling can be offered for
// an inactive record and disabling for an active one. It moves the data set to that record.
bool TEntryOpSet::CanActive(bool value)
{
    bool differs = false;
    HandleSelected([&](TEntryList *item) {
        DataSet()->SetLocation(item->DataID());
        if (DataSet()->GetActiveRec() != value)
            differs = true;
    });
    return differs;
}

void TEntryOpSet::SetHandleAdapter(IOpSetAdapter *adapter)
{
    FHandleAdapter = adapter ? adapter : FOpSetAdapter;
}

// The general rule, the position in the list and the agent must all agree. CanActive is passed as
// a function, so it costs a data set move only if OpAvailable calls it.
bool TEntryOpSet::OpEnabled(TOperation op, TQuant quant)
{
    return OpAvailable(op, quant, Items().Count(), [this](bool value) { return CanActive(value); }) &&
           CanOperate(op) && (!FOpSetAgent || FOpSetAgent->Enabled(op, quant));
}

bool TEntryOpSet::BuildActions(TActionList &actionList)
{
    ClearActionList(actionList);
    const TQuant quant = HasSelection();
    for (const TOpActionDef &row : OpActions)
        if (row.Op != opDublic)
            BuildAction(actionList, row, quant);
    // The agent's own ten operations have no caption here, so their text has to come from
    // AlterAction. They appear only if the agent's Allow admits them.
    for (int k = 0; k < 10; ++k)
        BuildAction(actionList, {TOperation(opAgent0 + k), nullptr, 13 + k, 0}, quant);
    return actionList.Count() > 0;
}

void TEntryOpSet::BuildAction(TActionList &actionList, const TOpActionDef &row, TQuant quant)
{
    // Without an agent the standard operations are allowed and the agent's are not. Separator
    // lines need no permission.
    const bool allowed = FOpSetAgent ? FOpSetAgent->Allow(row.Op) : row.Op < opAgent0;
    if (row.Op != opLine && !allowed)
        return;
    PActionExt actionExt = nullptr;
    // Requires a view, since the view supplies both the action and the actionExt record filled in
    // below.
    QAction *action = FOpSetAdapter->GetAction(actionExt);
    actionExt->Op = row.Op;
    if (row.Op == opLine) {
        action->setSeparator(true);
        action->setText(QStringLiteral("-"));
        actionList.Add(action);
        return;
    }
    action->setObjectName(QStringLiteral("MvcList") + TOperationStrings::AsString(row.Op));
    // Erasing and saving concern the whole list, whatever is selected.
    actionExt->Quant = row.Op == opErase || row.Op == opSaveAs ? quAll : quant;
    SetActionImageIndex(action, row.Icon);
    const QKeySequence shortCut(row.ShortCut);
    // Qt triggers neither of two enabled actions that share a shortcut, so the first one in the
    // list keeps it.
    if (row.ShortCut != 0 && !ShortCutUsed(actionList, shortCut))
        action->setShortcut(shortCut);
    action->setEnabled(OpEnabled(row.Op, actionExt->Quant));
    // The agent comes after the defaults and can override them. A text it sets here also stops the
    // caption below.
    if (FOpSetAgent)
        FOpSetAgent->AlterAction(action, *actionExt);
    if (action->text().isEmpty() && row.Op <= opSaveAs && row.Caption) {
        TQuant nounQuant = actionExt->Quant;
        // The noun follows the number of records to be added, not the selection: an import of
        // quSel or quAll names several, anything else one.
        if (row.Op == opInsert || row.Op == opAppend) {
            const TQuant import = FOpSetAgent ? FOpSetAgent->HasImport() : quNone;
            nounQuant = import == quSel || import == quAll ? quSel : quOne;
        } else if (row.Op == opReplace) {
            nounQuant = HasSelection();
        }
        const TEntryTypeSet *typeSet = EntityTypeSet();
        action->setText(ActionCaption(row.Caption, typeSet ? typeSet->DataSetName(nounQuant) : QString()));
    }
    actionList.Add(action);
}

void TEntryOpSet::DoUpdate(QAction *action, const TActionExt &actionExt)
{
    action->setEnabled(OpEnabled(actionExt.Op, HasSelection()));
}

void TEntryOpSet::DoAction(const TActionExt &actionExt)
{
    ExecuteOp(actionExt.Op);
}

void TEntryOpSet::Reload(TEntryList *entryList)
{
    if (FOpSetAdapter)
        FOpSetAdapter->Reload(entryList);
}

void TEntryOpSet::ExecuteOp(TOperation op)
{
    if (FOpSetAgent)
        FOpSetAgent->NotifyBeforeOp(op);
    // Taken now because the operations move the data set; the agent gets this earlier location
    // afterwards.
    const int source = DataSet() ? DataSet()->GetLocation() : 0;
    switch (op) {
    case opInsert:
        Insert();
        break;
    case opAppend:
        Append();
        break;
    case opReplace:
        Replace();
        break;
    case opDelete:
    case opRemove:
        Delete();
        break;
    case opErase:
        Erase();
        break;
    case opDisable:
    case opEnable:
        SetActive(op);
        break;
    case opRename:
        Rename();
        break;
    case opMoveUp:
        MoveBy(-1);
        break;
    case opMoveDn:
        MoveBy(1);
        break;
    case opSaveAs:
        if (FOpSetAdapter)
            FOpSetAdapter->SaveAs();
        break;
    default:
        // The agent does these itself, and the list is then reloaded because its changes are not
        // known here. Any other operation does nothing, though both notifications still run.
        if (op == opReset || AgentOps.contains(op)) {
            if (FOpSetAgent)
                FOpSetAgent->Operation(op);
            Reload(nullptr);
            SetChanged(op);
        }
        break;
    }
    if (FOpSetAgent)
        FOpSetAgent->NotifyAfterOp(source, op);
}

void TEntryOpSet::Import(TOperation op, const std::function<void(const TImport &)> &steps)
{
    TEntryTypeSet *typeSet = EntityTypeSet();
    const int count = FOpSetAgent ? FOpSetAgent->ImportCount() : 0;
    const bool imports = FOpSetAgent && FOpSetAgent->HasImport() != quNone;
    // An agent that imports but has nothing to offer ends the call before any change. Without an
    // import the steps still run, and Imports being false tells them to handle a record even with
    // a count of 0.
    if ((count < 1 && imports) || !typeSet)
        return;
    steps({typeSet, count, imports});
    Reload(nullptr);
    SetChanged(op);
}

// Expects the data set in insert or edit state. The agent fills in the fields of import number
// index before the Post, and the location after it identifies the stored record.
int TEntryOpSet::PostImport(int index)
{
    if (FOpSetAgent)
        FOpSetAgent->ImportDataSet(index);
    DataSet()->Post();
    return DataSet()->GetLocation();
}

void TEntryOpSet::AddItem(int id, TEntryTypeSet *typeSet, const TPlaceItem &place)
{
    auto created = std::make_unique<TEntryList>();
    created->SetDataID(id);
    created->SetTypeList(typeSet);
    // Ownership goes to Items, and the plain pointer that comes back is used from here on. The
    // list has to be in Items before WriteData, which searches it there by its id.
    TEntryList *list = place(std::move(created));
    CreateEntries(typeSet, *list);
    WriteData(id, nullptr);
    Reload(list);
}

void TEntryOpSet::InsertItem(TEntryList *item, TEntryTypeSet *typeSet, int index)
{
    DataSet()->SetLocation(item->DataID());
    DataSet()->Insert();
    // The new list takes the index of the selected item, so it stands before that item in the
    // lists and in the view.
    AddItem(PostImport(index), typeSet, [this, item](std::unique_ptr<TEntryList> created) {
        TEntryList *list = Items().Insert(item->Index(), std::move(created));
        if (FOpSetAdapter)
            FOpSetAdapter->Insert(list->Index());
        return list;
    });
}

void TEntryOpSet::AppendItem(TEntryTypeSet *typeSet, int index)
{
    DataSet()->Append();
    AddItem(PostImport(index), typeSet, [this](std::unique_ptr<TEntryList> created) {
        TEntryList *list = Items().Add(std::move(created));
        if (FOpSetAdapter)
            FOpSetAdapter->Append();
        return list;
    });
}

// The record is edited in place, so its id and its list object stay and just the entries are
// rebuilt from the posted values.
void TEntryOpSet::ReplaceItem(TEntryList *item, TEntryTypeSet *typeSet, int index)
{
    DataSet()->SetLocation(item->DataID());
    DataSet()->Edit();
    PostImport(index);
    item->Clear();
    CreateEntries(typeSet, *item);
    WriteData(item->DataID(), nullptr);
    Reload(item);
}

void TEntryOpSet::Insert()
{
    Import(opInsert, [this](const TImport &import) {
        HandleSelectedIndex([&](TEntryList *item, int index) {
            if (index < import.Count || !import.Imports)
                InsertItem(item, import.TypeSet, index);
            // The selected record takes import 0 and this loop adds the rest before the same item.
            // With one record selected and three imports, the loop handles 1 and 2. Without an
            // import and with a count of 0, one blank record is inserted.
            if (index + 1 == FSelectionCount)
                for (int k = FSelectionCount; k < import.Count; ++k)
                    InsertItem(item, import.TypeSet, k);
        });
    });
}

void TEntryOpSet::Append()
{
    Import(opAppend, [this](const TImport &import) {
        // At least one pass, so that without an import a single blank record is appended.
        for (int k = 0; k < std::max(import.Count, 1); ++k)
            AppendItem(import.TypeSet, k);
    });
}

void TEntryOpSet::Replace()
{
    Import(opReplace, [this](const TImport &import) {
        HandleSelectedIndex([&](TEntryList *item, int index) {
            if (index < import.Count || !import.Imports)
                ReplaceItem(item, import.TypeSet, index);
        });
    });
}

void TEntryOpSet::Delete()
{
    HandleSelectedIndex([this](TEntryList *item, int) {
        // A DoDelete handler replaces DeleteItem entirely, so removing the row, the record and the
        // list is then up to it.
        if (DoDelete)
            DoDelete(item);
        else
            DeleteItem(item);
    });
    Reload(nullptr);
    SetChanged(opDelete);
}

// The list goes last, because its index is needed for the view and its id for the data set.
void TEntryOpSet::DeleteItem(TEntryList *item)
{
    if (FOpSetAdapter)
        FOpSetAdapter->Delete(item->Index());
    DataSet()->SetLocation(item->DataID());
    DataSet()->Delete();
    Items().Delete(item);
}

void TEntryOpSet::Erase()
{
    DataSet()->DeleteRecords();
    Close();
    Reload(nullptr);
    SetChanged(opErase);
}

void TEntryOpSet::SetActive(TOperation op)
{
    const bool active = op == opEnable;
    HandleSelected([&](TEntryList *item) {
        DataSet()->SetLocation(item->DataID());
        DataSet()->SetActiveRec(active);
        // No Reload follows, so the entry that shows the active state, if the list has one, is
        // updated here to match the record.
        if (TEntry *entry = item->FindByClass(sfcActive, -1))
            entry->UpdateValue(active, false);
    });
    SetChanged(op);
}

// Gives each list its new order, counted from 1, without moving anything yet. With four records,
// index 0 and delta 2, the target is 3: the selected record gets 3 and the others 1, 2 and 4.
// False means there is nothing to move.
bool TEntryOpSet::SetMoveOrder(int delta)
{
    const int count = Items().Count();
    const int selected = FHandleAdapter ? FHandleAdapter->GetItemIndex() : -1;
    if (delta == 0 || selected < 0 || selected >= count)
        return false;
    int target = selected + 1 + delta;
    // A move past either end stops there. Of four records, index 2 with delta 5 aims at 8, which
    // becomes target 4 and delta 1. A record already at that end gets delta 0.
    if (target < 1) {
        delta = -selected;
        target = 1;
    } else if (target > count) {
        delta = count - selected - 1;
        target = count;
    }
    if (delta != 0) {
        int position = 1;
        for (int index = 0; index < count; ++index) {
            if (index == selected) {
                Items().Items(index)->SetOrder(target);
                continue;
            }
            // Leaves the target number free for the selected record.
            if (position == target)
                ++position;
            Items().Items(index)->SetOrder(position++);
        }
        DebugOrders();
    }
    return delta != 0;
}

// Works while the lists are still in their old places, so index and order differ just where
// something moves. Taking the first of three records to the end gives [1->3] [2->1] [3->2].
void TEntryOpSet::DebugOrders()
{
    if (!FOpSetAgent || !FOpSetAgent->OnDebug)
        return;
    QString line;
    for (const auto &list : Items())
        if (list->Order() != list->Index() + 1)
            line = QStringLiteral("%1[%2->%3]  ").arg(line).arg(list->Index() + 1).arg(list->Order());
    FOpSetAgent->Debug(line);
}

// The orders come first, because MoveItem takes its destination from them. WriteOrders follows
// once the lists stand in their new places.
void TEntryOpSet::MoveBy(int delta)
{
    if (!SetMoveOrder(delta))
        return;
    HandleSelected([this](TEntryList *item) { MoveItem(item); });
    Renumber();
    WriteOrders();
    Reload(nullptr);
    SetChanged(opMove);
}

void TEntryOpSet::MoveItem(TEntryList *item)
{
    // Orders count from 1 and positions from 0, hence the minus 1.
    Items().Move(item->Index(), item->Order() - 1);
    if (FOpSetAdapter)
        FOpSetAdapter->SetItemIndex(item->Order() - 1);
    // Without an order field the data set is told of the moved record alone; with one, WriteOrders
    // stores the order of every record.
    if (!DataSet()->Supports(dsHasOrderField)) {
        DataSet()->SetLocation(item->DataID());
        DataSet()->SetOrder(item->Order());
    }
}

void TEntryOpSet::WriteOrders()
{
    if (!DataSet()->Supports(dsHasOrderField))
        return;
    for (const auto &list : Items()) {
        DataSet()->SetLocation(list->DataID());
        DataSet()->SetOrder(list->Order());
    }
}

void TEntryOpSet::MoveTo(int target)
{
    // Turns a row into a distance: from row 4 to row 1 is -3.
    MoveBy(target - (FOpSetAdapter ? FOpSetAdapter->GetItemIndex() : 0));
}

bool TEntryOpSet::CanDropFrom(IOpSetAdapter *)
{
    return true;
}

bool TEntryOpSet::AcceptDrag(IOpSetAdapter *adapter, int target)
{
    if (adapter && !CanDropFrom(adapter)) {
        FDragType = dtNone;
        return false;
    }
    // The result is kept for DragDrop, which acts on it, so this has to run before the drop. By
    // default only a drag within the own view is a move; the agent can change that, also for a
    // drag without an adapter.
    FDragType = adapter == FOpSetAdapter && adapter ? dtMove : dtNone;
    if (FOpSetAgent)
        FDragType = FOpSetAgent->Dragging(adapter, target, FDragType);
    return FDragType != dtNone;
}

void TEntryOpSet::DragDrop(int target)
{
    if (!FOpSetAgent)
        return;
    FOpSetAgent->NotifyBeforeOp(opDragDrop);
    FOpSetAgent->DragDrop(nullptr, 0, target);
    FOpSetAgent->NotifyAfterOp(-1, opDragDrop);
}

void TEntryOpSet::DragDrop(IOpSetAdapter *adapter, int target)
{
    if (!adapter) {
        DragDrop(target);
        return;
    }
    if (!CanDropFrom(adapter))
        return;
    if (FOpSetAgent)
        FOpSetAgent->NotifyBeforeOp(opDragDrop);
    adapter->BeginUpdate();
    // The handlers below now find the selection of the view dragged from.
    SetHandleAdapter(adapter);
    try {
        if (FDragType == dtMove && adapter == FOpSetAdapter) {
            MoveTo(target);
        } else if (FDragType == dtMove) {
            HandleSelectedTarget([this](TEntryList *item, int index, int to) { DropMoved(item, index, to); },
                                 target);
        } else if (FDragType == dtCopy) {
            HandleSelectedTarget([this](TEntryList *item, int index, int to) { DropCopied(item, index, to); },
                                 target);
        } else if (FDragType >= dtAgent0 && FOpSetAgent) {
            HandleSelectedTarget(
                [this](TEntryList *item, int index, int to) { FOpSetAgent->DragDrop(item, index, to); },
                target);
        }
    } catch (...) {
        // Both ways out restore the own view; otherwise later operations would go by the other
        // view's selection.
        SetHandleAdapter(nullptr);
        adapter->EndUpdate();
        throw;
    }
    SetHandleAdapter(nullptr);
    adapter->EndUpdate();
    if (FOpSetAgent)
        FOpSetAgent->NotifyAfterOp(-1, opDragDrop);
}

void TOpSetAgent::SetEntries(std::unique_ptr<TEntryOpSet> entries)
{
    // The plain pointers are taken before the base class receives ownership, as entries is empty
    // after the move. The set must not be nullptr.
    FEntries = entries.get();
    TEntryOpSet *set = entries.get();
    TSetAgent::SetEntries(std::move(entries));
    set->SetAgent(this);
    // A view that was set before the entries is passed on now, provided it is an operation view.
    if (IOpSetAdapter *view = dynamic_cast<IOpSetAdapter *>(TBaseAgent::Adapter()))
        set->SetAdapter(view);
}

void TOpSetAgent::SetAdapter(IOpSetAdapter *value)
{
    // The set switches to the new view before the base class, which owns the adapter, replaces the
    // old one.
    if (FEntries)
        FEntries->SetAdapter(value);
    TBaseAgent::SetAdapter(value);
}

// Admits the standard operations; an agent with operations of its own has to allow them itself, or
// BuildActions leaves them out.
bool TOpSetAgent::Allow(TOperation op)
{
    return op < opAgent0;
}

/*
 * Runs a table's operations on the selected rows and moves them as one block. A move is planned
 * first: SetMoveOrder writes target positions into the records' Order and leaves the moving
 * records in FSelections, and MoveBy then brings view, items and orders in line. Beside its own
 * view the set keeps a handle view that SetHandleAdapter can exchange. The agent joins set and
 * view in whichever order they arrive.
 */
#include "uicore/mvc/MVC.TableEntries.h"

#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.Types.h"

#include <QCoreApplication>

void TEntryTable::SetAgent(TTableAgent *value)
{
    // This setter and SetAdapter hide the base ones without overriding them, so a call through a
    // TEntryOpSet pointer leaves the typed pointers unchanged.
    FTableAgent = value;
    TEntryOpSet::SetAgent(value);
}

void TEntryTable::SetAdapter(ITableAdapter *value)
{
    FTableAdapter = value;
    FHandleAdapter = value;
    TEntryOpSet::SetAdapter(value);
}

const std::vector<TEntryList *> &TEntryTable::GetSelections()
{
    FSelections.clear();
    if (FTableAdapter)
        FTableAdapter->HandleSelections([this](TEntryList *item) { FSelections.push_back(item); });
    return FSelections;
}

TQuant TEntryTable::HasSelection()
{
    const int count = FTableAdapter ? FTableAdapter->SelCount() : 0;
    return count == 0 ? quNone : count == 1 ? quOne : quSel;
}

bool TEntryTable::CanOperate(TOperation op)
{
    if (op != opMoveUp && op != opMoveDn)
        return true;
    const std::vector<TEntryList *> &selected = GetSelections();
    if (selected.empty())
        return false;
    // Relies on row order: with rows 0 and 3 selected, moving up is refused because the front one
    // is already at the top.
    return op == opMoveUp ? selected.front()->Index() != 0 : selected.back()->Index() != Items().Count() - 1;
}

void TEntryTable::HandleSelected(const THandleItem &handler)
{
    FSelectionCount = FHandleAdapter ? FHandleAdapter->SelCount() : 0;
    if (FSelectionCount == 1) {
        const int index = FHandleAdapter->GetItemIndex();
        if (index >= 0 && index < Items().Count())
            handler(Items().Items(index));
    } else if (FHandleAdapter) {
        FHandleAdapter->HandleSelections(handler);
    }
}

void TEntryTable::WalkSelection(const THandleItemIndex &handler)
{
    FSelectionCount = FHandleAdapter ? FHandleAdapter->SelCount() : 0;
    if (FSelectionCount == 1) {
        const int index = FHandleAdapter->GetItemIndex();
        if (index >= 0 && index < Items().Count())
            handler(Items().Items(index), 0);
        return;
    }
    // A copy: the handlers may insert and delete records, which refills nothing here.
    const std::vector<TEntryList *> selected = GetSelections();
    for (size_t i = 0; i < selected.size(); ++i)
        handler(selected[i], int(i));
}

void TEntryTable::HandleSelectedIndex(const THandleItemIndex &handler)
{
    WalkSelection(handler);
}

void TEntryTable::HandleSelectedTarget(const THandleItemTarget &handler, int target)
{
    WalkSelection([&](TEntryList *item, int index) { handler(item, index, target); });
}

void TEntryTable::SetHandleAdapter(IOpSetAdapter *adapter)
{
    if (!adapter) {
        FHandleAdapter = FTableAdapter;
    } else {
        // Checked before anything is stored, so a refused view leaves the handle view as it was.
        auto *table = dynamic_cast<ITableAdapter *>(adapter);
        if (!table)
            throw EMvcError(QCoreApplication::translate("MVC.TableEntries", "Ungültige Typumwandlung"));
        FHandleAdapter = table;
    }
    TEntryOpSet::SetHandleAdapter(adapter);
}

bool TEntryTable::CanDropFrom(IOpSetAdapter *source)
{
    return source == FTableAdapter;
}

void TEntryTable::SetChanged(TOperation op)
{
    TEntryOpSet::SetChanged(op);
    if (!FTableAdapter || Items().Count() == 0)
        return;
    const TEntryList *first = Items().Items(0);
    if (first->Count() > 0 && first->Items(0)->EntryType()->EditType() == etPosition)
        FTableAdapter->UpdatePosition(&Items());
}

// Walks from the edge the block moves towards, so the first selected row decides how far the block
// can go, and the shortened delta holds for the rest and keeps the gaps. With five rows, rows 1
// and 3 selected and delta -3, row 1 would land at -1; delta becomes -1 and the targets are 1 and
// 3.
bool TEntryTable::SetMoveOrder(int delta)
{
    FSelections.clear();
    if (delta == 0 || !FTableAdapter)
        return false;
    const int count = Items().Count();
    const bool upwards = delta < 0;
    for (int step = 0; step < count && delta != 0; ++step) {
        const int index = upwards ? step : count - 1 - step;
        TEntryList *list = Items().Items(index);
        if (!FTableAdapter->IsSelected(index)) {
            list->SetOrder(0);
            continue;
        }
        int target = index + 1 + delta;
        if (upwards && target < 1) {
            delta = -index;
            target = 1;
        } else if (!upwards && target > count) {
            delta = count - index - 1;
            target = count;
        }
        // Delta becomes 0 only for a selected row already at the edge, the first one walked, so no
        // Order has been changed yet.
        if (delta == 0)
            break;
        list->SetOrder(target);
        FSelections.push_back(list);
    }
    if (delta != 0) {
        NumberUnselected(upwards);
        DebugOrders();
    }
    return delta != 0;
}

// Order 0 marks a record outside the block. FSelections runs in the walk's direction, so one pass
// is enough: of five rows, rows 2 and 1 move down to 4 and 3; row 4 gets 5, row 3 skips to 2, row
// 0 gets 1.
void TEntryTable::NumberUnselected(bool upwards)
{
    const int count = Items().Count();
    int position = upwards ? 1 : count;
    size_t next = 0;
    for (int step = 0; step < count; ++step) {
        TEntryList *list = Items().Items(upwards ? step : count - 1 - step);
        if (list->Order() != 0)
            continue;
        while (next < FSelections.size() && FSelections[next]->Order() == position) {
            position += upwards ? 1 : -1;
            ++next;
        }
        list->SetOrder(position);
        position += upwards ? 1 : -1;
    }
}

void TEntryTable::MoveBy(int delta)
{
    if (!SetMoveOrder(delta))
        return;
    FTableAdapter->Move();
    // GetSelections must not run between SetMoveOrder and the end of this loop, as it refills the
    // same list.
    for (TEntryList *list : FSelections)
        MoveItem(list);
    Renumber();
    WriteOrders();
    SetChanged(opMove);
}

void TTableAgent::SetEntries(std::unique_ptr<TEntryTable> entries)
{
    FEntries = entries.get();
    TEntryTable *table = entries.get();
    TOpSetAgent::SetEntries(std::move(entries));
    table->SetAgent(this);
    // The base getter is named because this class's own Adapter asks the new set, which may have
    // no view yet.
    if (ITableAdapter *view = dynamic_cast<ITableAdapter *>(TBaseAgent::Adapter()))
        table->SetAdapter(view);
}

void TTableAgent::SetAdapter(ITableAdapter *value)
{
    if (FEntries)
        FEntries->SetAdapter(value);
    TOpSetAgent::SetAdapter(value);
}

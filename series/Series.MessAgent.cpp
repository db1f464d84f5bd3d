/*
 * Backs a table of measurements whose rows pair by index with the points of the sibling agent, so
 * row n here belongs to point n there. Edits arrive as operations: Allow and Enabled gate them,
 * NotifyBeforeOp prepares an append, and Operation handles the two agent-specific ones and passes
 * the rest to the base class. An import first fills FImport and then writes record by record
 * through the cursor. Two independent snapshots exist: FOrigin serves the base class's copy hooks,
 * FBackup the dirty state.
 */
#include "series/Series.MessAgent.h"

#include "series/Series.PunktAgent.h"
#include "uicore/mvc/MVC.EntryTypes.h"

#include <QAction>
#include <QCoreApplication>

namespace {

constexpr int MessEntity = 1;
// Entries of this group can be edited only for manual points, see CanEditEntry.
constexpr int ValidGroup = 3;

QString Text(const char *text)
{
    return QCoreApplication::translate("Series.Agents", text);
}

TGroups Groups(std::initializer_list<int> groups)
{
    TGroups result;
    for (int group : groups)
        result.set(size_t(group));
    return result;
}

// The states opAgent0 may override; a single selected row outside them disables the operation.
bool Ignorable(TState state)
{
    return state == TState::sLimit || state == TState::sRule || state == TState::sError;
}

} // namespace

// FMessungen is declared before FCursor in the class, so it is already constructed when the cursor
// receives it.
TMessAgent::TMessAgent(TEntryTypeBase &typeBase, TTableMode mode, TSeriesAgents &agents)
    : TCommAgent(typeBase, MessEntity, mode, agents),
      FCursor(FMessungen, MessEntity, [] { return PSyncItem(); })
{
    if (TEntryType *state = TypeSet()->FindType(QStringLiteral("State")))
        state->OnValidate = [this](TEntry *entry, int &code) { ValidateState(entry, code); };
    MakeEntries();
}

TSyncItem *TMessAgent::ItemAt(int row) const
{
    // With 4 rows, both -1 and 4 give nullptr, the same answer as for an empty row, so callers
    // need only one check.
    return row >= 0 && row < FMessungen.Count() ? FMessungen[row].get() : nullptr;
}

TGroups TMessAgent::ShownGroups() const
{
    // Group 2 appears in database mode only.
    return Mode() == tmDatabase ? Groups({0, 1, 2, 3, 5}) : Groups({0, 1, 3, 5});
}

TGroups TMessAgent::EditGroups() const
{
    return Groups({ValidGroup, 5});
}

void TMessAgent::InitEntries()
{
    TCommAgent::InitEntries();
    Entries()->DoDelete = [this](TEntryList *item) { DeleteRowItem(item); };
}

void TMessAgent::AttachAdapter()
{
    Adapter()->SetOnHint([this](TEntry *entry, QString &hint) { return Hint(entry, hint); });
    Adapter()->SetOnDblClick([this](TEntry *entry) {
        TSyncItem *item = ItemAt(RowOf(entry));
        if (item && item->State() != TState::sNoSync && ShowFile)
            ShowFile(item);
    });
    // SetCanChange may have run before an adapter existed, so the drag mode is applied here as
    // well.
    Adapter()->SetDragMode(FCanChange ? dmAutomatic : dmManual);
}

void TMessAgent::SetCanChange(bool value)
{
    FCanChange = value;
    if (Adapter())
        Adapter()->SetDragMode(FCanChange ? dmAutomatic : dmManual);
}

void TMessAgent::SetDirty(bool value)
{
    TCommAgent::SetDirty(value);
    // Once the list is clean the backup is dropped, and a later GetBackup has nothing to bring
    // back.
    if (!value)
        FBackup.Close();
}

bool TMessAgent::Allow(TOperation op)
{
    if (!FCanChange)
        return false;
    switch (op) {
    case opInsert:
    case opRemove:
    case opReset:
    case opAppend:
    case opReplace:
    case opErase:
    case opMoveUp:
    case opMoveDn:
    case opSaveAs:
    case opAgent0:
    case opAgent1:
        return true;
    default:
        return false;
    }
}

bool TMessAgent::Enabled(TOperation op, TQuant quant)
{
    if (op != opAgent0)
        return TCommAgent::Enabled(op, quant);
    const std::vector<int> rows = SelectedRows();
    // Without this test an empty selection would pass the loop below and enable the operation.
    if (rows.empty())
        return false;
    for (int row : rows) {
        const TSyncItem *item = ItemAt(row);
        if (!item || !Ignorable(item->State()))
            return false;
    }
    return true;
}

void TMessAgent::AlterAction(QAction *action, const TActionExt &actionExt)
{
    if (actionExt.Op == opAgent0)
        action->setText(Text("Abgleich-Fehler ignorieren"));
    else if (actionExt.Op == opAgent1)
        action->setText(Text("Nicht selektierte entfernen"));
    else
        TCommAgent::AlterAction(action, actionExt);
}

void TMessAgent::NotifyBeforeOp(TOperation op)
{
    TCommAgent::NotifyBeforeOp(op);
    if (op != opAppend)
        return;
    // New measurements go behind the last one, not behind the free rows.
    const int before = FMessungen.Count();
    // Only trailing empty rows go: A, empty, B, empty, empty shrinks from 5 rows to 3, and the gap
    // between A and B stays.
    while (FMessungen.Count() > 0 && !FMessungen[FMessungen.Count() - 1])
        FMessungen.Delete(FMessungen.Count() - 1);
    if (FMessungen.Count() != before)
        Reload();
}

void TMessAgent::Operation(TOperation op)
{
    if (op == opAgent0) {
        for (int row : SelectedRows())
            if (TSyncItem *item = ItemAt(row))
                item->Ignore();
        ValidateAndReload();
        SetDirty(true);
    } else if (op == opAgent1) {
        const std::vector<int> selected = SelectedRows();
        // Runs from the last row up, because deleting a row shifts those behind it while selected
        // still holds the original indexes. With 4 rows and row 1 selected, rows 3, 2 and 0 are
        // dropped in that order.
        for (int row = FMessungen.Count() - 1; row >= 0; --row)
            if (std::find(selected.begin(), selected.end(), row) == selected.end())
                DropRow(row);
    } else {
        TCommAgent::Operation(op);
    }
}

void TMessAgent::DropRow(int index)
{
    // After a barcode assignment every measurement belongs to its point: the row stays, empty.
    if (FMessungen.HasAssigned())
        FMessungen[index] = nullptr;
    else
        FMessungen.Delete(index);
}

void TMessAgent::DeleteRowItem(TEntryList *item)
{
    if (!FMessungen.HasAssigned()) {
        Entries()->DeleteItem(item);
        return;
    }
    // The cursor must stand on the entry's record before its data is emptied, as SetData takes no
    // row.
    FCursor.SetLocation(item->DataID());
    FCursor.SetData(nullptr);
}

int TMessAgent::ImportCount()
{
    // Emptied first, so that without a callback the count is 0 and not that of the previous
    // import.
    FImport.Close();
    if (OnOpenFiles)
        OnOpenFiles(FImport);
    return FImport.Count();
}

void TMessAgent::ImportDataSet(int index)
{
    const PSyncItem &imported = FImport[index];
    // A measurement already in the row is updated in place, so pointers to it stay valid; an empty
    // row takes the imported one.
    if (TSyncItem *item = FCursor.Data())
        item->Replace(*imported);
    else
        FCursor.SetData(imported);
}

bool TMessAgent::CanEditEntry(TEntry *entry)
{
    if (entry->EntryType()->Group() != ValidGroup)
        return true;
    // The row's point decides, not the measurement: without a point, or with one that is not
    // manual, the entry stays locked.
    const TPunkt *point = Agents().PunktAgent().PunktAt(RowOf(entry));
    return FCanChange && point && point->Manuell();
}

void TMessAgent::ValidateState(TEntry *entry, int &code)
{
    const int row = RowOf(entry);
    TPunktAgent &points = Agents().PunktAgent();
    TPunkt *point = points.PunktAt(row);
    TSyncItem *item = ItemAt(row);
    // Leaves code as the caller set it when the row lacks a point or a measurement, or no IsValid
    // callback is assigned.
    if (!point || !item || !IsValid)
        return;
    // Validation can change the point: one without a rule point takes over that of the default
    // point, and this has to happen before the rating below.
    if (!point->RulePoint() && points.DefaultPoint())
        point->SetRulePoint(points.DefaultPoint()->RulePoint());
    if (!IsValid(item, point, SyncMode()))
        code = 1;
}

bool TMessAgent::Hint(TEntry *entry, QString &hint)
{
    const TSyncItem *item = ItemAt(RowOf(entry));
    if (!item)
        return false;
    const QString &name = entry->EntryType()->Name();
    if (name == QLatin1String("State"))
        hint = TSyncItem::GetSyncHint(item->State());
    else if (name == QLatin1String("ShortName"))
        hint = item->WorkFileName();
    else
        return false;
    return true;
}

void TMessAgent::CopyData()
{
    FOrigin = std::make_unique<TSyncList>();
    FOrigin->Assign(FMessungen);
}

void TMessAgent::RestoreCopy()
{
    // Needs an earlier CopyData, since FOrigin is dereferenced here; HasCopy tells whether one
    // exists.
    FMessungen.Assign(*FOrigin);
    FMessungen.Reset();
}

void TMessAgent::Update(const QString &fileName)
{
    // Only the first measurement that matches is reloaded, but validation runs even when none
    // does.
    for (const PSyncItem &item : FMessungen)
        if (item && (item->WorkFileName() == fileName || item->LastFile() == fileName)) {
            item->ReLoadFile();
            break;
        }
    ValidateAndReload();
}

void TMessAgent::Select(int dataID)
{
    if (Adapter())
        Adapter()->SelectItem(Entity(), dataID);
}

void TMessAgent::SetBackup()
{
    // The first backup wins: later calls while it holds entries do not overwrite it.
    if (Dirty() && FBackup.Count() == 0)
        FBackup.Assign(FMessungen);
}

void TMessAgent::GetBackup()
{
    if (!Dirty() || FBackup.Count() == 0)
        return;
    FMessungen.Assign(FBackup);
    // Closing makes the restore a one-time step; a second call returns early until SetBackup has
    // run again.
    FBackup.Close();
}

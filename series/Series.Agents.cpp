/*
 * Carries what both lists of a series window do alike and keeps the two in step. A change first
 * takes a snapshot if the list is still unchanged, then marks it dirty. Operations that alter the
 * rows go on to AdjustRows, which resizes and reloads both lists, and most are followed by a
 * validation. Reset goes back to the snapshot, which is dropped as soon as the dirty flag is
 * cleared. The column types must exist before the agents, whose constructors look up their type
 * sets.
 */
#include "series/Series.Agents.h"

#include "measurement/Rule.Points.h"
#include "series/Series.Factories.h"
#include "series/Series.MessAgent.h"
#include "series/Series.PunktAgent.h"
#include "uicore/mvc/MVC.EntryTypes.h"

#include <QAction>
#include <QCoreApplication>

namespace {

QString Text(const char *text)
{
    return QCoreApplication::translate("Series.Agents", text);
}

} // namespace

// FindSet's result is used at once, so the types of this entity must already be built. The
// handlers capture this agent and sit on types owned by the type base.
TCommAgent::TCommAgent(TEntryTypeBase &typeBase, int entity, TTableMode mode, TSeriesAgents &agents)
    : TTableAgent(&typeBase, entity), FTableMode(mode), FTypeSet(typeBase.FindSet(entity)), FAgents(agents)
{
    for (const auto &type : FTypeSet->Types()) {
        type->OnChanged = [this](TEntry *entry) { ValueChanged(entry); };
        type->OnCanEdit = [this](TEntry *entry) { return CanEditEntry(entry); };
    }
    SetName(FTypeSet->Name());
    TRemoteEntries::Instance().Add(FTypeSet->Name(), this);
}

TCommAgent::~TCommAgent() = default;

void TCommAgent::MakeEntries()
{
    SetEntries(std::make_unique<TEntryTable>(TypeBase()));
}

void TCommAgent::InitEntries()
{
    ApplyGroups();
    // The snapshot is taken before the first edit reaches the list.
    TEntryCollection *entries = TBaseAgent::Entries();
    // Later edits find FDirty or a copy and keep the first snapshot, so a reset undoes all of them
    // together.
    entries->OnEditDone = [this, entries](TEntry *entry) {
        if (!FDirty && !HasCopy())
            CopyData();
        entries->WriteEntry(entry);
    };
}

// Does nothing until the entry table exists. Shown columns are also the readable ones, and
// editable columns the writable ones.
void TCommAgent::ApplyGroups()
{
    TEntryCollection *entries = TBaseAgent::Entries();
    if (!entries)
        return;
    entries->SetVisible(ShownGroups());
    entries->SetCanRead(ShownGroups());
    entries->SetCanEdit(EditGroups());
    entries->SetCanWrite(EditGroups());
}

void TCommAgent::SetDirty(bool value)
{
    FDirty = value;
    FDataLoss = value;
    if (!value)
        DropCopy();
}

int TCommAgent::RowOf(const TEntry *entry)
{
    return entry && entry->EntryList() ? entry->EntryList()->Index() : -1;
}

bool TCommAgent::CanEditEntry(TEntry *)
{
    return true;
}

void TCommAgent::ValueChanged(TEntry *)
{
    SetDirty(true);
}

void TCommAgent::Validate()
{
    if (Validation)
        Validation(SyncMode());
}

void TCommAgent::Open()
{
    SetDirty(false);
    Validate();
    Cursor().Open();
    LoadRows();
    // AdjustRows reloads both agents, so opening one list also closes and reopens the cursor of
    // the other.
    FAgents.AdjustRows();
    AfterOpen();
}

void TCommAgent::LoadRows()
{
    for (const auto &type : FTypeSet->Types())
        if (type->OnValueList)
            type->GetValueStrings();
    Load(&Cursor(), 0);
}

void TCommAgent::Reload()
{
    Cursor().Close();
    Cursor().Open();
    LoadRows();
}

void TCommAgent::ValidateAndReload()
{
    Validate();
    Reload();
}

void TCommAgent::Close()
{
    // An agent without a view has no adapter.
    if (Adapter())
        Adapter()->Clear();
    Entries()->Close();
    Cursor().Close();
    ClearData();
    SetDirty(false);
}

QString TCommAgent::ItemCaption(TEntry *entry)
{
    return entry && entry->EntryType() ? entry->EntryType()->TypeSet()->Name() : QString();
}

std::vector<int> TCommAgent::SelectedRows()
{
    std::vector<int> rows;
    if (ITableAdapter *adapter = Adapter())
        for (int row = 0; row < Entries()->Items().Count(); ++row)
            if (adapter->IsSelected(row))
                rows.push_back(row);
    return rows;
}

TSelEmpty TCommAgent::CheckEmpty()
{
    int empty = 0;
    const std::vector<int> rows = SelectedRows();
    for (int row : rows)
        if (IsEmptyRow(row))
            ++empty;
    // Tested first, so that no selection (0 of 0) counts as all empty. With three rows selected
    // and one of them empty, 1 is neither 3 nor 0, which gives SomeEmpty.
    if (empty == int(rows.size()))
        return TSelEmpty::AllEmpty;
    return empty == 0 ? TSelEmpty::NoneEmpty : TSelEmpty::SomeEmpty;
}

bool TCommAgent::Enabled(TOperation op, TQuant)
{
    switch (op) {
    case opRemove:
    case opMoveUp:
    case opMoveDn:
    case opAgent1:
        // One filled row in the selection is enough; empty rows selected along with it do not
        // block the operation.
        return CheckEmpty() != TSelEmpty::AllEmpty;
    case opReset:
        return FDirty;
    case opErase:
        return ActiveCount() > 0;
    default:
        return true;
    }
}

void TCommAgent::AlterAction(QAction *action, const TActionExt &actionExt)
{
    if (actionExt.Op == opReset)
        action->setText(Text("Alles rücksetzen"));
    else if (actionExt.Op == opSaveAs)
        action->setVisible(CanSaveList());
}

bool TCommAgent::CanSaveList()
{
    return FAgents.RecorderRunning && FAgents.RecorderRunning();
}

void TCommAgent::NotifyBeforeOp(TOperation op)
{
    // A reset must not take a snapshot, as it needs the one already there.
    if (op != opReset && !FDirty && !HasCopy())
        CopyData();
}

void TCommAgent::NotifyAfterOp(int, TOperation op)
{
    if (op != opReset) {
        FDirty = true;
        // Erasing marks the list as changed but leaves nothing that saving could keep.
        FDataLoss = op != opErase;
    }
    if (op == opInsert || op == opRemove || op == opReset || op == opAppend || op == opErase ||
        op == opAgent1)
        FAgents.AdjustRows();
    // AdjustRows reloads without validating, so the validation and another reload of this list
    // follow. A reset has validated in Reset already.
    if (op != opReset && op != opRename && op != opSaveAs)
        ValidateAndReload();
}

void TCommAgent::Operation(TOperation op)
{
    if (op == opReset)
        Reset();
}

void TCommAgent::Reset()
{
    if (!FDirty || !HasCopy())
        return;
    // The cursor stays closed while the list behind it is exchanged.
    Cursor().Close();
    RestoreCopy();
    if (OnReset)
        OnReset();
    Validate();
    Cursor().Open();
    // Only now, since clearing the flag drops the snapshot that RestoreCopy reads.
    SetDirty(false);
    LoadRows();
    FAgents.AdjustRows();
    AfterOpen();
}

TSeriesAgents::TSeriesAgents(TTableMode mode, const TSchema &schema)
    : FTypeBase(std::make_unique<TEntryTypeBase>())
{
    // Both callbacks use FPunktAgent, which is created further down, so they may run only after
    // the constructor has made it.
    TPunktFactory::BuildTypes(
        *FTypeBase, schema,
        [this](TEntry *entry, const QVariant &) {
            // Rows are numbered from 1: the point in row 0 shows "1", and a row without a point
            // shows nothing.
            const int row = entry && entry->EntryList() ? entry->EntryList()->Index() : -1;
            return FPunktAgent->PunktAt(row) ? QString::number(row + 1) : QString();
        },
        [this](TIdentStrings &strings) {
            strings.Clear();
            const TPunkteList &points = FPunktAgent->Punkte();
            // The default point decides which point types are offered; the first point of the list
            // stands in for it. Without either, or without point rules, the choice stays empty.
            const TPunkt *point = FPunktAgent->DefaultPoint();
            if (!point && points.Count() > 0)
                point = points[0].get();
            if (!point || !point->RulePoint())
                return;
            const TRulePoint &rule = *point->RulePoint();
            rule.ToIdentStrings(strings, point->Limit(), true);
            // A standard with one limit for every point offers no point types: its points are of none,
            // and the column names that one limit.
            if (!rule.HasPoints())
                strings.Add(rule.PointTypeName(ptNone, point->Limit(), true), std::int32_t(ptNone));
        });
    TMessFactory::BuildTypes(*FTypeBase, schema);
    FPunktAgent = std::make_unique<TPunktAgent>(*FTypeBase, mode, *this);
    FMessAgent = std::make_unique<TMessAgent>(*FTypeBase, mode, *this);
}

TSeriesAgents::~TSeriesAgents()
{
    // The agents go before the type base, whose type sets they point to.
    FMessAgent.reset();
    FPunktAgent.reset();
}

void TSeriesAgents::CloseEdit()
{
    for (TCommAgent *agent : std::initializer_list<TCommAgent *>{FPunktAgent.get(), FMessAgent.get()})
        if (agent->Adapter())
            agent->Adapter()->CloseEdit();
}

void TSeriesAgents::Close()
{
    FPunktAgent->Close();
    FMessAgent->Close();
}

void TSeriesAgents::AdjustRows()
{
    // In express mode with 3 active points, the last one set, this gives 4; with 6 active
    // measurements both lists get 6 rows. Surplus rows are deleted from the end, and they lie
    // beyond both active counts.
    int rows = FPunktAgent->ActiveCount();
    if (FPunktAgent->Mode() == tmExpress && (rows == 0 || !FPunktAgent->IsEmptyRow(rows - 1)))
        ++rows;
    rows = std::max(rows, FMessAgent->ActiveCount());
    for (TCommAgent *agent : std::initializer_list<TCommAgent *>{FPunktAgent.get(), FMessAgent.get()}) {
        while (agent->RowCount() < rows)
            agent->AppendEmptyRow();
        while (agent->RowCount() > rows)
            agent->DeleteRow(agent->RowCount() - 1);
        agent->Reload();
    }
}

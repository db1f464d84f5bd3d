/*
 * Implements the controllers between a data set, a collection of entries and a view adapter.
 * Loading takes the entity from the data set, offers the data to the adapter and otherwise lets
 * the collection read it. The UpdateData overloads keep agents of the same entity in step when a
 * value, a field or the records of another set change. Remote reads and writes find their entry by
 * field, index and caption. Entries must be set before updates arrive, since FEntries is used
 * there without a check.
 */
#include "uicore/mvc/MVC.Agents.h"

#include "uicore/mvc/MVC.DataSet.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.Types.h"

#include <QCoreApplication>
#include <QMetaObject>

// FTypeBase is initialised from FMyBase, so FMyBase must stay declared before it in the class.
TBaseAgent::TBaseAgent(TEntryTypeBase *typeBase, int entity)
    : FEntity(entity), FMyBase(typeBase ? nullptr : std::make_unique<TEntryTypeBase>()),
      FTypeBase(typeBase ? typeBase : FMyBase.get())
{}

TBaseAgent::~TBaseAgent()
{
    // Leaves the remote registry first, so that it no longer names an agent whose collection is
    // about to go.
    if (TRemoteEntries *remote = TRemoteEntries::Existing())
        remote->Unregister(this);
    // The collection goes first: it may still name the adapter, never the other way round.
    FEntryColl.reset();
    if (FAdapter)
        FAdapter->Release();
}

void TBaseAgent::SetCollection(std::unique_ptr<TEntryCollection> entries)
{
    FEntryColl = std::move(entries);
    FEntryColl->SetAgent(this);
    // Passes the name as it is now; a later SetName changes FName alone, so name the agent before
    // setting its entries.
    FEntryColl->SetName(FName);
    FEntryColl->SetAdapter(FAdapter);
    InitEntries();
}

void TBaseAgent::SetAdapter(IListAdapter *value)
{
    // Going on with the same adapter would release the one still in use.
    if (value == FAdapter)
        return;
    IListAdapter *old = FAdapter;
    FAdapter = value;
    // The collection switches before the old adapter is released, so it is not left using a
    // released one.
    if (FEntryColl)
        FEntryColl->SetAdapter(value);
    if (old)
        old->Release();
    if (FAdapter) {
        FAdapter->InitMenu();
        AttachAdapter();
    }
}

TEntryTypeSet *TBaseAgent::TypeSet() const
{
    TEntryTypeSet *typeSet = FTypeBase->FindSet(FEntity);
    if (!typeSet)
        throw EMvcError(QCoreApplication::translate("MVC.Agents", "Entität fehlt"));
    return typeSet;
}

void TBaseAgent::Load(IDataSet *dataSet, int dataID)
{
    // Must come first, because it sets the FEntity by which TypeSet searches. When TypeSet throws,
    // the columns and popup are not updated.
    LoadEntries(dataSet, dataID);
    if (FAdapter) {
        FAdapter->LoadColumns(TypeSet());
        FAdapter->UpdatePopup();
    }
}

void TBaseAgent::LoadEntries(IDataSet *dataSet, int dataID)
{
    CheckMainThread();
    FEntity = dataSet->GetEntity();
    if (!FAdapter || !FAdapter->Load(dataSet, dataID))
        FEntryColl->Read(dataSet, dataID);
}

void TBaseAgent::PostLoad(IDataSet *dataSet, int dataID)
{
    // The agent as context object is what makes Qt drop the call with it. An exception from Load
    // surfaces in the event loop, not at the caller.
    QMetaObject::invokeMethod(
        this, [this, dataSet, dataID] { Load(dataSet, dataID); }, Qt::QueuedConnection);
}

void TBaseAgent::ScrollToEnd(bool andSelect)
{
    if (FAdapter)
        FAdapter->ScrollToEnd(andSelect);
}

void TBaseAgent::Debug(const QString &value)
{
    if (OnDebug)
        OnDebug(value);
}

QString TBaseAgent::ItemCaption(TEntry *)
{
    // With this empty default FindRemoteEntry matches just an empty entityName, so a subclass must
    // override it to be reachable by name.
    return {};
}

bool TBaseAgent::SelectPath(TEntry *, QString &)
{
    return false;
}

TEntry *TBaseAgent::FindRemoteEntry(const QString &entityName, const QString &fieldName, int index)
{
    TEntry *entry = FEntryColl ? FEntryColl->FindEntry(fieldName, index) : nullptr;
    return entry && ItemCaption(entry) == entityName ? entry : nullptr;
}

bool TBaseAgent::GetEntry(const QString &entityName, const QString &fieldName, int index, QVariant &value)
{
    value = QVariant();
    TEntry *entry = FindRemoteEntry(entityName, fieldName, index);
    if (!entry)
        return false;
    value = entry->Value();
    // The number of an enumeration means nothing to a reader outside the program (and is no type the
    // bus carries): it reads the text the list shows.
    if (value.metaType().flags().testFlag(QMetaType::IsEnumeration))
        value = entry->DisplayValue();
    // Runs after value is filled, so a change the handler makes to the entry does not reach this
    // reader.
    if (OnGetValue)
        OnGetValue(entry);
    return true;
}

bool TBaseAgent::SetEntry(const QString &entityName, const QString &fieldName, int index,
                          const QVariant &value)
{
    TEntry *entry = FindRemoteEntry(entityName, fieldName, index);
    if (!entry)
        return false;
    entry->WriteEntry(value);
    // True means that the entry was found, not that WriteEntry accepted the value.
    return true;
}

namespace {

// Another collection of the same entity changed an entry: the entry of the same field and record in
// these items takes the value, without becoming dirty.
template <class TItems>
void TakeValue(TEntryCollection *own, const TItems &items, TEntry *changed)
{
    TEntryCollection *other = changed->Entries();
    // The own collection already holds the change, and the same ID in another entity would name a
    // different record.
    if (other == own || other->Entity() != own->Entity())
        return;
    if (TEntry *entry = items.FindByName(changed->EntryType()->Name(), changed->DataID()))
        entry->UpdateValue(changed->Value(), false);
}

template <class TItems>
void ReadAgain(TEntryCollection *own, const TItems &items, int dataID, const QString &fieldName)
{
    if (TEntry *entry = items.FindByName(fieldName, dataID))
        own->ReadEntry(entry);
}

} // namespace

void TListAgent::SetEntries(std::unique_ptr<TEntries> entries)
{
    // Taken before the move empties entries and before SetCollection runs, so that InitEntries
    // already sees the new collection.
    FEntries = entries.get();
    SetCollection(std::move(entries));
}

void TListAgent::UpdateData(TEntry *entry)
{
    TakeValue(FEntries, FEntries->Items(), entry);
}

void TListAgent::UpdateData(int dataID, const QString &fieldName)
{
    ReadAgain(FEntries, FEntries->Items(), dataID, fieldName);
}

void TListAgent::UpdateData(TEntrySet *entries, TOperation op)
{
    if (entries->Entity() != FEntries->Entity())
        return;
    // Suppose this agent shows record 7. After opDelete it stays there if the set still holds 7;
    // if the set holds 3 and 5, record 3 is loaded, and for an empty set -1 is passed. An
    // operation outside this group, such as opInsert, leads to the set's first record even when 7
    // is still present.
    const bool concerned = op == opReplace || DeleteOps.contains(op) || AgentOps.contains(op);
    if (concerned && entries->Items().FindByID(FEntries->DataID())) {
        if (op == opReplace)
            LoadEntries(FEntries->DataSet(), FEntries->DataID());
        return;
    }
    const TEntryListSet &lists = entries->Items();
    LoadEntries(FEntries->DataSet(), lists.Count() > 0 ? lists.Items(0)->DataID() : -1);
}

void TSetAgent::SetEntries(std::unique_ptr<TEntrySet> entries)
{
    FEntries = entries.get();
    SetCollection(std::move(entries));
}

void TSetAgent::UpdateData(TEntry *entry)
{
    TakeValue(FEntries, FEntries->Items(), entry);
}

void TSetAgent::UpdateData(int dataID, const QString &fieldName)
{
    ReadAgain(FEntries, FEntries->Items(), dataID, fieldName);
}

void TSetAgent::UpdateData(TEntrySet *entries, TOperation op)
{
    if (entries->Entity() != FEntries->Entity() || entries == FEntries)
        return;
    // Operations outside these groups, such as opRename, opEnable or opSaveAs, cause no new read.
    const bool concerned = op == opReplace || op == opMoveUp || op == opMoveDn || op == opMove ||
                           StructOps.contains(op) || AgentOps.contains(op);
    if (!concerned)
        return;
    // Unlike in LoadEntries, the adapter's answer is not used: the collection reads afterwards in
    // either case.
    if (Adapter())
        Adapter()->Load(FEntries->DataSet(), 0);
    FEntries->Read(nullptr, 0);
}

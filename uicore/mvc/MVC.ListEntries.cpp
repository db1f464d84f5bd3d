/*
 * Moves records between a data set and lists of entries and hands those lists to a view adapter. A
 * read picks the data set, finds the type set for its entity, creates one entry per type that may
 * be shown, writes back what the read left dirty and loads the view. A write positions the data
 * set on the record, edits, posts and then tells the entries. The types are shared by the lists
 * and hold the position of their entry, so a type number leads to an entry through the type. The
 * data set has one current record, which many of these methods move.
 */
#include "uicore/mvc/MVC.ListEntries.h"

#include "uicore/mvc/MVC.Agents.h"
#include "uicore/mvc/MVC.DataSet.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.Types.h"

TEntryCollection::TEntryCollection(TEntryTypeBase *typeBase) : FTypeBase(typeBase)
{}

TEntryCollection::~TEntryCollection() = default;

// Both pointers change together: FDataList is the same object seen as an IDataList, or nullptr
// when it is none, and then IndexFromId gives -1 and IdFromIndex gives 0.
void TEntryCollection::SetDataSet(IDataSet *value)
{
    if (!value || value == FDataSet)
        return;
    FDataSet = value;
    FDataList = dynamic_cast<IDataList *>(value);
}

int TEntryCollection::Entity() const
{
    if (FDataSet)
        return FDataSet->GetEntity();
    return FAgent ? FAgent->Entity() : 0;
}

// Looked up at each call, because the entity follows the data set. The read methods therefore call
// SetDataSet first.
TEntryTypeSet *TEntryCollection::EntityTypeSet() const
{
    return FTypeBase ? FTypeBase->FindSet(Entity()) : nullptr;
}

void TEntryCollection::LoadView(TEntryList *entryList)
{
    CheckMainThread();
    if (FAdapter)
        FAdapter->LoadView(entryList);
}

void TEntryCollection::LoadView(TEntryListSet *entrySet)
{
    CheckMainThread();
    if (!FAdapter)
        return;
    FAdapter->BeginUpdate();
    try {
        FAdapter->LoadView(entrySet);
    } catch (...) {
        FAdapter->EndUpdate();
        throw;
    }
    FAdapter->EndUpdate();
}

// The subclasses call this before they clear their own lists, so the view ends its edit and drops
// its rows while the entries still exist.
void TEntryCollection::Close()
{
    CheckMainThread();
    if (FAdapter) {
        FAdapter->CloseEdit();
        FAdapter->Clear();
    }
}

void TEntryCollection::EditDone(TEntry *entry)
{
    CheckMainThread();
    FChanged = true;
    if (FAgent && FAgent->OnEditChanged)
        FAgent->OnEditChanged(entry);
    // A handler takes over the whole write: WriteEntry does not run then, so the handler has to
    // store the value itself if it is to be kept.
    if (OnEditDone)
        OnEditDone(entry);
    else
        WriteEntry(entry);
}

// Group numbers must stay below 8, the size of TGroups; test throws std::out_of_range for a larger
// one.
bool TEntryCollection::CanShow(TEntryType *entryType) const
{
    return FVisible.test(size_t(entryType->Group())) && entryType->IsShown();
}

int TEntryCollection::IndexFromId(int id) const
{
    return FDataList ? FDataList->IndexFromId(id) : -1;
}

int TEntryCollection::IdFromIndex(int index) const
{
    return FDataList ? FDataList->IdFromIndex(index) : 0;
}

// Turns the field name into a type number and leaves the rest to the subclass's GetEntry. The
// index is that of the record, so a single-record collection finds entries at index 0 alone.
TEntry *TEntryCollection::FindEntry(const QString &field, int index)
{
    TEntryTypeSet *typeSet = EntityTypeSet();
    TEntryType *type = typeSet ? typeSet->FindType(field) : nullptr;
    return type ? GetEntry(index, type->Index()) : nullptr;
}

void TEntryCollection::ReadEntry(TEntry *entry)
{
    if (!FDataSet)
        return;
    FDataSet->SetLocation(entry->DataID());
    entry->ReadValue(*FDataSet);
    entry->ShowValue();
}

void TEntryCollection::WriteEntry(TEntry *entry)
{
    if (!entry->Dirty())
        return;
    if (FDataSet && FCanWrite.test(size_t(entry->EntryType()->Group()))) {
        // An edit that is already open is joined: the value goes into the record being edited,
        // without a move or a Post, and whoever opened the edit has to finish it.
        if (FDataSet->IsEditing()) {
            entry->WriteValue(*FDataSet);
        } else {
            FDataSet->SetLocation(entry->DataID());
            FDataSet->Edit();
            try {
                entry->WriteValue(*FDataSet);
                FDataSet->Post();
            } catch (...) {
                // Ends the edit opened above; left open, it would make the next WriteEntry take
                // the IsEditing branch and never post.
                FDataSet->Cancel();
                throw;
            }
            FChanged = true;
        }
    }
    entry->DataChanged();
}

void TEntryCollection::Rename()
{
    TEntryTypeSet *typeSet = EntityTypeSet();
    if (!typeSet || !FAdapter)
        return;
    for (const auto &type : typeSet->Types())
        if ((type->FieldClass() == sfcLabel || type->EditType() == etString) &&
            FCanEdit.test(size_t(type->Group()))) {
            FAdapter->StartEdit(type.get());
            return;
        }
}

// Each type is told where its entry went, or -1 if it has none. With types A, B and C and B not
// shown, the indexes are 0, -1 and 1.
void TEntryCollection::CreateEntries(TEntryTypeSet *typeSet, TEntryList &entryList)
{
    for (const auto &type : typeSet->Types()) {
        if (CanShow(type.get())) {
            entryList.Add(std::make_unique<TEntry>(type.get(), this, &entryList));
            type->SetEntryIndex(entryList.Count() - 1);
        } else {
            type->SetEntryIndex(-1);
        }
    }
    // Values are read only while the data set stands on the list's record, so callers position it
    // first. If the move failed, the entries stay unread instead of taking another record's
    // values.
    if (FDataSet && FDataSet->GetLocation() == entryList.DataID())
        ReadValues(entryList);
}

void TEntryCollection::ReadValues(TEntryList &entryList)
{
    for (const auto &entry : entryList)
        entry->ReadValue(*FDataSet);
}

// Needs a data set that is on the right record with an edit open; WriteList sees to both.
void TEntryCollection::WriteValues(TEntryList &entryList)
{
    for (const auto &entry : entryList)
        if (entry->Dirty() && FCanWrite.test(size_t(entry->EntryType()->Group())))
            entry->WriteValue(*FDataSet);
}

// A dirty entry in a group without the write right does not count, so it cannot start a write by
// itself.
bool TEntryCollection::IsDirty(const TEntryList &entryList) const
{
    for (const auto &entry : entryList)
        if (entry->Dirty() && FCanWrite.test(size_t(entry->EntryType()->Group())))
            return true;
    return false;
}

void TEntryCollection::CommitValues(TEntryList &entryList)
{
    // Asked before the loop, while DataChanged has not yet touched the entries.
    if (IsDirty(entryList))
        FChanged = true;
    for (const auto &entry : entryList)
        if (entry->Dirty())
            entry->DataChanged();
}

void TEntryCollection::ResetList(TEntryList &entryList)
{
    FChanged = false;
    for (const auto &entry : entryList)
        entry->Reset();
}

void TEntryCollection::WriteList(TEntryList &entryList)
{
    FDataSet->SetLocation(entryList.DataID());
    // Without this test, a failed move would open the edit on whichever record is current.
    if (FDataSet->GetLocation() != entryList.DataID())
        return;
    FDataSet->Edit();
    try {
        WriteValues(entryList);
        FDataSet->Post();
        // Comes after Post, so a write that fails there never reports its values as stored.
        CommitValues(entryList);
    } catch (...) {
        FDataSet->Cancel();
        throw;
    }
}

TEntries::TEntries(TEntryTypeBase *typeBase)
    : TEntryCollection(typeBase), FEntryList(std::make_unique<TEntryList>())
{}

TEntries::~TEntries() = default;

bool TEntries::GetDirty()
{
    return IsDirty(*FEntryList);
}

void TEntries::Read(IDataSet *dataSet, int dataID)
{
    CheckMainThread();
    Close();
    SetDataSet(dataSet);
    if (TEntryTypeSet *typeSet = EntityTypeSet()) {
        FEntryList->SetDataID(dataID);
        FEntryList->SetTypeList(typeSet);
        DataSet()->SetLocation(dataID);
        CreateEntries(typeSet, *FEntryList);
        // Must precede RemoveHidden, or a dirty entry that is about to be dropped would go
        // unwritten.
        Write(nullptr);
        RemoveHidden();
    }
    // Also runs without a type set; the list is empty after Close, and the view then shows that.
    LoadView(FEntryList.get());
}

void TEntries::RemoveHidden()
{
    int i = 0;
    while (i < FEntryList->Count()) {
        TEntry *entry = FEntryList->Items(i);
        TEntryType *type = entry->EntryType();
        const bool hidden = (type->Optional() && VarIsNull(entry->Value()) && !entry->CanEdit()) ||
                            (type->HideEmpty() && entry->IsEmpty());
        if (!hidden) {
            ++i;
            continue;
        }
        // Types whose entries lie behind the dropped one move up. If A, B and C are at 0, 1 and 2
        // and B goes, C gets 1 and B gets -1. The counter i stays, because the next entry slides
        // into its place.
        for (const auto &other : FEntryList->TypeList()->Types())
            if (other->EntryIndex() > i)
                other->SetEntryIndex(other->EntryIndex() - 1);
        type->SetEntryIndex(-1);
        FEntryList->DeleteEntry(i);
    }
}

void TEntries::Write(IDataSet *dataSet)
{
    CheckMainThread();
    SetDataSet(dataSet);
    if (IsDirty(*FEntryList))
        WriteList(*FEntryList);
}

// The type number counts all types, shown or not, and EntryIndex turns it into a position in the
// list. A type without an entry has -1 and yields nullptr.
TEntry *TEntries::GetEntry(int dataIndex, int typeIndex)
{
    const TEntryTypeSet *typeSet = FEntryList->TypeList();
    if (dataIndex != 0 || !typeSet || typeIndex < 0 || typeIndex >= typeSet->Count())
        return nullptr;
    const int entryIndex = typeSet->Type(typeIndex)->EntryIndex();
    return entryIndex >= 0 && entryIndex < FEntryList->Count() ? FEntryList->Items(entryIndex) : nullptr;
}

void TEntries::Reset()
{
    ResetList(*FEntryList);
}

void TEntries::Close()
{
    TEntryCollection::Close();
    FEntryList->Clear();
}

TEntrySet::TEntrySet(TEntryTypeBase *typeBase)
    : TEntryCollection(typeBase), FEntryListSet(std::make_unique<TEntryListSet>())
{}

TEntrySet::~TEntrySet() = default;

bool TEntrySet::GetDirty()
{
    for (const auto &list : *FEntryListSet)
        if (IsDirty(*list))
            return true;
    return false;
}

void TEntrySet::Read(IDataSet *dataSet, int dataID)
{
    if (dataID < 1)
        ReadDataSet(dataSet);
    else
        ReadData(dataSet, dataID);
}

void TEntrySet::ReadDataSet(IDataSet *dataSet)
{
    CheckMainThread();
    Close();
    SetDataSet(dataSet);
    TEntryTypeSet *typeSet = EntityTypeSet();
    // CreateEntries reads through the collection's own data set, so values arrive only while that
    // stands on the record being visited.
    if (typeSet)
        DataSet()->GetRecords([&](IDataSet &record) {
            TEntryList *list = FEntryListSet->Add(std::make_unique<TEntryList>());
            list->SetDataID(record.GetLocation());
            list->SetTypeList(typeSet);
            CreateEntries(typeSet, *list);
            WriteIfDirty(list);
            if (FSingleUpdate)
                LoadView(list);
        });
    if (!FSingleUpdate)
        LoadView(FEntryListSet.get());
}

void TEntrySet::ReadData(IDataSet *dataSet, int dataID)
{
    CheckMainThread();
    SetDataSet(dataSet);
    TEntryTypeSet *typeSet = EntityTypeSet();
    if (!typeSet)
        return;
    // A known record keeps its list object, and with it its place in the set; just the entries are
    // made anew.
    TEntryList *list = FEntryListSet->FindByID(dataID);
    if (list)
        list->Clear();
    else
        list = FEntryListSet->Add(std::make_unique<TEntryList>());
    list->SetDataID(dataID);
    list->SetTypeList(typeSet);
    DataSet()->SetLocation(dataID);
    CreateEntries(typeSet, *list);
    WriteIfDirty(list);
    LoadView(list);
}

void TEntrySet::WriteIfDirty(TEntryList *entryList)
{
    if (entryList && IsDirty(*entryList))
        WriteList(*entryList);
}

void TEntrySet::Write(IDataSet *dataSet)
{
    CheckMainThread();
    SetDataSet(dataSet);
    if (!GetDirty())
        return;
    for (const auto &list : *FEntryListSet)
        WriteList(*list);
}

// An unknown dataID is harmless: the search finds no list and WriteIfDirty ignores nullptr.
void TEntrySet::WriteData(int dataID, IDataSet *dataSet)
{
    SetDataSet(dataSet);
    WriteIfDirty(FEntryListSet->FindByID(dataID));
}

TEntry *TEntrySet::GetEntry(int dataIndex, int typeIndex)
{
    if (dataIndex < 0 || typeIndex < 0 || dataIndex >= FEntryListSet->Count())
        return nullptr;
    const TEntryList *list = FEntryListSet->Items(dataIndex);
    const TEntryTypeSet *typeSet = list->TypeList();
    if (!typeSet || typeIndex >= typeSet->Count())
        return nullptr;
    // The position belongs to the type and so holds for all records at once. Dropping an entry
    // from one list, as TEntries does, would shift the positions for the others too.
    const int entryIndex = typeSet->Type(typeIndex)->EntryIndex();
    return entryIndex >= 0 && entryIndex < list->Count() ? list->Items(entryIndex) : nullptr;
}

void TEntrySet::Reset()
{
    for (const auto &list : *FEntryListSet)
        ResetList(*list);
}

void TEntrySet::Close()
{
    TEntryCollection::Close();
    FEntryListSet->Clear();
}

void TEntrySet::Renumber()
{
    FEntryListSet->Renumber();
}

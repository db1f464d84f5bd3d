/*
 * Keeps a field value per entry, checks and colours it, and carries it between a data set and the
 * display. ReadValue() loads a value and validates it as a read; SetValue() marks a changed value
 * dirty and validates it as a write. WriteValue() hands the value to the data set, and
 * DataChanged() informs the handlers and then clears the dirty flag. The list set keeps each
 * list's index equal to its place.
 */
#include "uicore/mvc/MVC.Entry.h"

#include "uicore/mvc/MVC.Agents.h"
#include "uicore/mvc/MVC.DataSet.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.ListEntries.h"
#include "uicore/mvc/MVC.Types.h"

#include <QCoreApplication>

#include <algorithm>

TEntry::TEntry(TEntryType *entryType, TEntryCollection *entries, TEntryList *entryList)
    : FType(entryType), FValue(VarNull()), FColor(entryType->Color()), FEntryList(entryList),
      FEntries(entries)
{}

int TEntry::DataID() const
{
    return FEntryList ? FEntryList->DataID() : 0;
}

void TEntry::SetValue(const QVariant &value)
{
    // Empty text is stored as null, so clearing an entry that is already null counts as no change
    // and neither marks it dirty nor validates it.
    const QVariant stored = VarIsEmptyText(value) ? VarNull() : value;
    if (VarSameValue(stored, FValue))
        return;
    FValue = stored;
    FDirty = true;
    Validate(vmWrite);
}

QVariant TEntry::EditValue()
{
    if (FType->EditType() == etDisplay)
        return DisplayValue();
    QVariant value = FValue;
    FType->DataToEdit(value);
    return value;
}

void TEntry::SetEditValue(const QVariant &value)
{
    QVariant stored = value;
    FType->EditToData(stored);
    SetValue(stored);
}

QVariant TEntry::ViewValue()
{
    QVariant value = FValue;
    FType->DataToView(value);
    return value;
}

QString TEntry::DisplayValue()
{
    try {
        if (FType->EditType() == etPosition) {
            // Position entries show their list's index plus one, so index 0 reads "1"; a display
            // handler gets the 0-based index instead.
            const int index = FEntryList ? FEntryList->Index() : 0;
            return FType->OnDisplayValue ? FType->OnDisplayValue(this, index) : QString::number(index + 1);
        }
        if (FType->OnDisplayValue)
            return FType->OnDisplayValue(this, ViewValue());
        if (VarIsNull(FValue))
            return FType->EmptyText();
        return FType->ValueToText(ViewValue());
    } catch (const std::exception &) {
        return QStringLiteral("<Error>");
    }
}

bool TEntry::CanEdit()
{
    return FEntries->CanEdit().test(size_t(FType->Group())) && FType->CanEdit(this);
}

void TEntry::UpdateValue(const QVariant &value, bool withDirty)
{
    SetValue(value);
    // This also clears a flag that was set before the call.
    if (!withDirty)
        FDirty = false;
    ShowValue();
}

void TEntry::WriteEntry(const QVariant &value)
{
    UpdateValue(value, true);
    FEntries->WriteEntry(this);
}

int TEntry::ImageIndex()
{
    return FType->ImageIndex(FValue);
}

QString TEntry::ImageName()
{
    return FType->ImageName(FValue);
}

bool TEntry::SetByClick(int click)
{
    return FType->SetByClick(this, click);
}

// Codes above 0 are errors, codes below 0 warnings. The agent hears only of a changed code: a
// mandatory entry found null goes from 0 to 1 and is reported, a second check that still finds
// null is not, and a return to 0 is reported again. The colour is set after that call.
void TEntry::Validate(TValidMode validMode)
{
    const int oldError = FError;
    FError = 0;
    if (FType->Mandatory() && VarIsNull(FValue))
        FError = 1;
    else if (FType->OnValidate)
        FType->OnValidate(this, FError);
    if (FError != oldError && FEntries->Agent())
        FEntries->Agent()->HandleError(this, validMode);
    if (FError > 0)
        FColor = FType->ErrorColor();
    else if (FError < 0)
        FColor = FType->WarningColor();
    else if (FType->IsMissing(FValue))
        FColor = FType->ListOptions().contains(loWarnEmpty) ? FType->WarningColor() : FType->ErrorColor();
    else
        FColor = FType->Color();
}

// Assigns FValue directly, since SetValue() would mark the entry dirty and validate it as a write.
void TEntry::ReadValue(IDataSet &dataSet)
{
    if (FType->EditType() == etPosition)
        return;
    FDirty = false;
    if (FEntries->CanRead().test(size_t(FType->Group()))) {
        QVariant value = dataSet.GetFieldValue(FType->Name());
        // Has to be noted before the value is replaced by null below, where the difference between
        // unassigned and null is lost.
        FIsEmpty = VarIsEmpty(value);
        if (VarIsNullOrEmpty(value)) {
            value = VarNull();
            // A default filled in for a missing value did not come from the data set, so the
            // result of GetDefault() becomes the dirty flag.
            FDirty = FType->GetDefault(value);
        }
        FValue = VarIsEmptyText(value) ? VarNull() : value;
    } else {
        // Without read access for the type's group the data set is not asked at all.
        FValue = FType->Default();
    }
    Validate(vmRead);
}

void TEntry::WriteValue(IDataSet &dataSet)
{
    if (FType->EditType() == etPosition)
        return;
    try {
        dataSet.SetFieldValue(FType->Name(), FValue);
    } catch (...) {
        // On failure the entry falls back to null and the caller still gets the exception; the
        // dirty flag and the colour stay as they were.
        FValue = VarNull();
        throw;
    }
}

void TEntry::DataChanged()
{
    if (TBaseAgent *agent = FEntries->Agent(); agent && agent->OnDataChanged)
        agent->OnDataChanged(this);
    if (FType->OnChanged)
        FType->OnChanged(this);
    // Cleared last, so both handlers still see the flag as it was.
    FDirty = false;
}

void TEntry::ShowValue()
{
    CheckMainThread();
    if (IListAdapter *adapter = FEntries->Adapter())
        adapter->Refresh(this);
}

TEntry *TEntryList::Add(std::unique_ptr<TEntry> entry)
{
    // The list takes ownership; the returned pointer survives later additions, because growing the
    // list moves the owning pointers and not the entries.
    FItems.push_back(std::move(entry));
    return FItems.back().get();
}

void TEntryList::DeleteEntry(int index)
{
    FItems.erase(FItems.begin() + index);
}

TEntry *TEntryList::FindByName(const QString &name, int dataID) const
{
    // A negative dataID matches whatever id the list has.
    if (dataID >= 0 && dataID != FDataID)
        return nullptr;
    for (const auto &entry : FItems)
        if (entry->EntryType()->Name() == name)
            return entry.get();
    return nullptr;
}

TEntry *TEntryList::FindByClass(TSchemaStdFieldClass fieldClass, int dataID) const
{
    if (dataID >= 0 && dataID != FDataID)
        return nullptr;
    for (const auto &entry : FItems)
        if (entry->EntryType()->FieldClass() == fieldClass)
            return entry.get();
    return nullptr;
}

TEntryList *TEntryListSet::Add(std::unique_ptr<TEntryList> entryList)
{
    return Insert(Count(), std::move(entryList));
}

TEntryList *TEntryListSet::Insert(int index, std::unique_ptr<TEntryList> entryList)
{
    TEntryList *inserted = entryList.get();
    FItems.insert(FItems.begin() + index, std::move(entryList));
    RenumberFrom(index);
    return inserted;
}

void TEntryListSet::Delete(TEntryList *entryList)
{
    const auto found = std::find_if(FItems.begin(), FItems.end(),
                                    [entryList](const auto &item) { return item.get() == entryList; });
    if (found != FItems.end())
        Delete(int(found - FItems.begin()));
}

void TEntryListSet::Delete(int index)
{
    FItems.erase(FItems.begin() + index);
    RenumberFrom(index);
}

// The target counts after the removal: moving 0 to 2 in A, B, C gives B, C, A. Renumbering starts
// at the lower of both indexes, as the lists before it kept their place.
void TEntryListSet::Move(int from, int to)
{
    if (from == to)
        return;
    std::unique_ptr<TEntryList> moved = std::move(FItems[size_t(from)]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, std::move(moved));
    RenumberFrom(std::min(from, to));
}

bool TEntryListSet::Contains(const TEntryList *entryList) const
{
    return std::any_of(FItems.begin(), FItems.end(),
                       [entryList](const auto &item) { return item.get() == entryList; });
}

TEntry *TEntryListSet::FindByName(const QString &name, int dataID) const
{
    for (const auto &list : FItems)
        if (TEntry *entry = list->FindByName(name, dataID))
            return entry;
    return nullptr;
}

TEntryList *TEntryListSet::FindByID(int dataID) const
{
    for (const auto &list : FItems)
        if (list->DataID() == dataID)
            return list.get();
    return nullptr;
}

int TEntryListSet::IndexByID(int dataID) const
{
    const TEntryList *list = FindByID(dataID);
    // Returns the stored index, so changes to FItems must be followed by renumbering.
    return list ? list->Index() : -1;
}

void TEntryListSet::Renumber()
{
    RenumberFrom(0);
}

void TEntryListSet::RenumberFrom(int index)
{
    for (int i = std::max(index, 0); i < Count(); ++i)
        FItems[size_t(i)]->SetIndex(i);
}

/*
 * Holds the behaviour that all kinds of edit share, and the sets and the base that own the types
 * and find them. A type keeps its texts in its parameters and wraps them in identified strings on
 * first use; a type with a reference type passes these calls on, so both work on one list. Methods
 * that refill a list set FListChanged, which tells links and editors to rebuild. The conversions
 * do nothing here and are replaced by the list types. Sets and base own their objects and keep
 * plain pointers in hashes for lookup.
 */
#include "uicore/mvc/MVC.EntryTypes.h"

#include "foundation/base/Exceptions.h"
#include "uicore/mvc/MVC.DataSet.h"
#include "uicore/mvc/MVC.Types.h"

#include <QCoreApplication>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("MVC.EntryTypes", text);
}

} // namespace

QColor WindowTextColor()
{
    return QColor(Qt::black);
}

QColor ErrorTextColor()
{
    return QColor(Qt::red);
}

QColor WarningTextColor()
{
    return QColor(0x80, 0x80, 0x80);
}

TEntryType::TEntryType(TEntryTypeSet *typeSet, const TTypeParam &params) : FTypeSet(typeSet), FParams(params)
{
    // GetDefault tests only for Null, so an Unassigned default has to be turned into Null here.
    if (VarIsEmpty(FParams.Default))
        FParams.Default = VarNull();
    if (!FParams.ErrorColor.isValid())
        FParams.ErrorColor = ErrorTextColor();
}

TEntryType::~TEntryType() = default;

TEntryType *TEntryType::Add(TEntryTypeSet &typeSet, TEntryType &refType)
{
    // Copies the parameters only: handlers such as OnValueList or OnCanEdit are not taken over
    // from refType.
    TEntryType *type = Add(typeSet, refType.Params());
    type->FRefType = &refType;
    // The copied texts would never be read, because ValueList and ViewStrings go to refType from
    // now on.
    type->FParams.ValueList.clear();
    return type;
}

const QStringList &TEntryType::ValueList() const
{
    return FRefType ? FRefType->ValueList() : FParams.ValueList;
}

void TEntryType::SetValueList(const QStringList &value)
{
    SetValueArray(value);
}

TIdentStrings &TEntryType::ViewStrings()
{
    // Passed on recursively, so a chain of reference types ends at the one that owns the list.
    if (FRefType)
        return FRefType->ViewStrings();
    if (!FViewStrings)
        FViewStrings = std::make_unique<TIdentStrings>(FParams.ValueList);
    return *FViewStrings;
}

TIdentStrings &TEntryType::GetValueStrings()
{
    TIdentStrings &strings = ViewStrings();
    // The handler is this type's own, even when the strings it fills belong to the reference type.
    // The strings are not cleared before the call.
    if (OnValueList) {
        OnValueList(strings);
        FListChanged = true;
    }
    return strings;
}

void TEntryType::SetValueStrings(const TOnValueList &setStrings)
{
    // Runs setStrings once and does not keep it, unlike OnValueList.
    setStrings(ViewStrings());
    FListChanged = true;
}

void TEntryType::SetValueArray(const QStringList &texts)
{
    TIdentStrings &strings = ViewStrings();
    strings.Clear();
    for (const QString &text : texts)
        strings.Add(text);
    FListChanged = true;
}

void TEntryType::SetValueSet(IDataSet &dataSet)
{
    TIdentStrings &strings = ViewStrings();
    strings.Clear();
    dataSet.GetRecords([&](IDataSet &record) {
        strings.Add(record.GetCaption(), record.GetLocation(), record.GetActiveRec());
    });
    // TSetType::GetEditList copies the view strings only into an empty edit list, so choices from
    // the old records would remain without this. The check avoids creating edit strings just to
    // clear them.
    if (HasEditStrings())
        GetEditStrings().Clear();
    FListChanged = true;
}

bool TEntryType::HasEditStrings() const
{
    return FEditStrings || (FRefType && FRefType->HasEditStrings());
}

TIdentStrings &TEntryType::GetEditStrings()
{
    // Own edit strings come first, then those of the reference type if it has some already.
    // Otherwise this type creates its own and keeps using them, even if the reference type gets
    // edit strings later.
    if (!FEditStrings && FRefType && FRefType->HasEditStrings())
        return FRefType->GetEditStrings();
    if (!FEditStrings)
        FEditStrings = std::make_unique<TIdentStrings>();
    return *FEditStrings;
}

void TEntryType::SetEditSet(IDataSet &dataSet)
{
    TIdentStrings &strings = GetEditStrings();
    strings.Clear();
    dataSet.GetRecords([&](IDataSet &record) {
        // Inactive records are not offered as choices, though SetValueSet still lists them so that
        // existing values can be shown.
        if (record.GetActiveRec())
            strings.Add(record.GetCaption(), record.GetLocation());
    });
    FListChanged = true;
}

bool TEntryType::IsShown()
{
    return !OnCanShow || OnCanShow(this);
}

QString TEntryType::NoneText() const
{
    switch (FParams.Gender) {
    case genMAL:
        return Tr("Keiner vorhanden");
    case genFEM:
        return Tr("Keine vorhanden");
    case genNEU:
        break;
    }
    return Tr("Keins vorhanden");
}

bool TEntryType::CanEdit(TEntry *entry)
{
    // Relies on the order of TEditType: etNone, etPosition and etPrimary stand before etString.
    // For these OnCanEdit is not even asked.
    if (FParams.EditType < etString)
        return false;
    return !OnCanEdit || OnCanEdit(entry);
}

bool TEntryType::IsMissing(const QVariant &)
{
    return false;
}

QString TEntryType::EmptyText()
{
    return {};
}

void TEntryType::EditToData(QVariant &)
{}

void TEntryType::DataToEdit(QVariant &)
{}

void TEntryType::DataToView(QVariant &)
{}

bool TEntryType::GetDefault(QVariant &value)
{
    // Without a default, value is left as the caller passed it.
    if (VarIsNull(FParams.Default))
        return false;
    value = FParams.Default;
    return true;
}

void TEntryType::SetEditStrings(QStringList *)
{}

int TEntryType::ImageIndex(const QVariant &)
{
    // An unset icon index of -1 becomes picture 0.
    return FParams.IconIndex < 0 ? 0 : FParams.IconIndex;
}

QString TEntryType::ImageName(const QVariant &)
{
    return FParams.IconName.isEmpty() ? FParams.Name : FParams.IconName;
}

bool TEntryType::SetByClick(TEntry *, int)
{
    return false;
}

TEntryTypeSet::TEntryTypeSet(const QString &name, int entity)
    : TEntryTypeSet(name, Tr("Datensatz"), Tr("Datensätze"), entity)
{}

TEntryTypeSet::TEntryTypeSet(const QString &name, const QString &caption, const QString &plural, int entity)
    : FName(name), FEntity(entity), FCaption(caption), FPlural(plural)
{}

QString TEntryTypeSet::DataSetName(TQuant quant) const
{
    return quant == quSel || quant == quAll ? FPlural : FCaption;
}

TEntryType *TEntryTypeSet::FindType(const QString &name)
{
    if (!FHashes) {
        FHashes.emplace();
        // The check keeps the first type of a name, since insert would replace it with a later
        // one.
        for (const auto &type : FTypes)
            if (!FHashes->contains(type->Name()))
                FHashes->insert(type->Name(), type.get());
    }
    return FHashes->value(name, nullptr);
}

int TEntryTypeSet::AddType(std::unique_ptr<TEntryType> type)
{
    // The types live on the heap, so pointers to them stay valid when the vector grows.
    FTypes.push_back(std::move(type));
    return Count() - 1;
}

TEntryTypeSet *TEntryTypeBase::Add(std::unique_ptr<TEntryTypeSet> typeSet)
{
    // Taken before the move empties typeSet; the hashes and the caller use this pointer while
    // FBaseList owns the set.
    TEntryTypeSet *set = typeSet.get();
    FBaseList.push_back(std::move(typeSet));
    if (!FEntityHash.contains(set->Entity()))
        FEntityHash.insert(set->Entity(), set);
    if (!FNameHash.contains(set->Name()))
        FNameHash.insert(set->Name(), set);
    return set;
}

TEntryTypeSet *TEntryTypeBase::FindSet(int entity) const
{
    return FEntityHash.value(entity, nullptr);
}

TEntryTypeSet *TEntryTypeBase::FindSet(const QString &name) const
{
    return FNameHash.value(name, nullptr);
}

TEntryTypeSet *TEntryTypeBase::First() const
{
    // Calling front on an empty vector is undefined, so the empty base is caught first and
    // reported as index 0.
    if (FBaseList.empty())
        throw EListError(
            QCoreApplication::translate("ClassesX", "Listenindex außerhalb des gültigen Bereichs (%1)")
                .arg(0));
    return FBaseList.front().get();
}

/*
 * Presents a list of objects as records: FPosition is the 1-based current row, FLocation its id,
 * and 0 in both means no current row. Field access looks up a Qt property by name and reads or
 * writes it on the current object. Ids equal positions until FixIds() builds FIdList; from then on
 * moves, deletions and additions are applied to the rows and to FIdList alike. The typed cursor
 * adds its row first and then calls Appended() or Inserted() to bring position, id and edit mode
 * into line.
 */
#include "uicore/mvc/MVC.Data.List.h"

#include "uicore/mvc/MVC.Types.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("MVC.Data.List", text);
}

[[noreturn]] void RaiseNoRecord()
{
    throw EMvcError(Tr("Datensatz nicht gefunden"));
}

} // namespace

TListCursorBase::TListCursorBase(const QMetaObject &meta, bool isQObject) : FMeta(meta), FIsQObject(isQObject)
{}

void TListCursorBase::CheckOpen() const
{
    if (!FOpen)
        throw EMvcError(Tr("Operation bei geschlossener Datenmenge nicht ausführbar"));
}

bool TListCursorBase::GetActive()
{
    // A closed cursor raises here instead of returning false.
    CheckOpen();
    return true;
}

void TListCursorBase::SetActive(bool)
{
    CheckOpen();
}

int TListCursorBase::GetLocation()
{
    CheckOpen();
    return FLocation;
}

void TListCursorBase::SetLocation(int value)
{
    CheckOpen();
    // Setting the id that is already current returns before the edit mode is ended.
    if (value == FLocation)
        return;
    FLocation = value;
    FEditMode = false;
    // With fixed ids 1, 4, 2, id 4 gives position 2; an unknown id gives -1 + 1 = 0, which leaves
    // no current row.
    FPosition = FIdList ? int(FIdList->indexOf(value)) + 1 : value;
    if (FPosition < 1 || FPosition > RowCount()) {
        FPosition = 0;
        FLocation = 0;
    }
}

int TListCursorBase::GetMaster()
{
    CheckOpen();
    return 0;
}

void TListCursorBase::SetMaster(int)
{
    CheckOpen();
}

QString TListCursorBase::GetCaption()
{
    const QVariant name = GetFieldValue(QStringLiteral("Name"));
    return VarIsNullOrEmpty(name) ? QString() : name.toString();
}

void TListCursorBase::SetCaption(const QString &value)
{
    SetFieldValue(QStringLiteral("Name"), value);
}

int TListCursorBase::GetOrder()
{
    CheckOpen();
    return FPosition;
}

void TListCursorBase::SetOrder(int value)
{
    CheckOpen();
    if (FPosition == 0)
        return;
    // With ids 1, 2, 3 and row 1 current, SetOrder(9) gives target 3; the ids become 2, 3, 1 and
    // FLocation stays 1, because the id travels with its row.
    const int target = std::clamp(value, 1, RowCount());
    if (target == FPosition)
        return;
    FixIds();
    MoveRow(FPosition - 1, target - 1);
    FIdList->move(FPosition - 1, target - 1);
    FPosition = target;
}

bool TListCursorBase::GetActiveRec()
{
    CheckOpen();
    const void *object = CurrentObject();
    if (!object)
        return false;
    const std::optional<QMetaProperty> active = FindProperty(QStringLiteral("Active"));
    return !active || ReadProperty(*active, object).toBool();
}

void TListCursorBase::SetActiveRec(bool value)
{
    SetFieldValue(QStringLiteral("Active"), value);
}

QDateTime TListCursorBase::GetTime()
{
    return GetFieldValue(QStringLiteral("Time")).toDateTime();
}

void TListCursorBase::SetTime(const QDateTime &value)
{
    SetFieldValue(QStringLiteral("Time"), value);
}

QVariant TListCursorBase::GetFieldValue(const QString &name)
{
    CheckOpen();
    const void *object = CurrentObject();
    if (!object)
        return VarNull();
    const QMetaProperty property = NeedProperty(name);
    QVariant value = ReadProperty(property, object);
    // An empty byte array comes back as an invalid QVariant, an empty string as VarNull().
    if (property.metaType() == QMetaType::fromType<QByteArray>())
        return value.toByteArray().isEmpty() ? QVariant() : value;
    if (property.isEnumType())
        return value.toInt();
    if (value.metaType() == QMetaType::fromType<QString>() && value.toString().isEmpty())
        return VarNull();
    return value;
}

void TListCursorBase::SetFieldValue(const QString &name, const QVariant &value)
{
    CheckOpen();
    const int index = CurrentIndex();
    // The row may hold nullptr; with FAutoValue it gets an object here, and RowObject() is asked
    // again below to fetch the new one.
    if (!RowObject(index)) {
        if (!FAutoValue)
            RaiseNoRecord();
        CreateRowObject(index);
    }
    WriteProperty(NeedProperty(name), RowObject(index), value);
}

int TListCursorBase::GetRecordCount()
{
    return FOpen ? RowCount() : 0;
}

bool TListCursorBase::Supports(TSupports)
{
    return false;
}

void TListCursorBase::Delete()
{
    CheckOpen();
    FEditMode = false;
    if (FPosition == 0)
        return;
    // FixIds() counts the rows, so it must run before RemoveRow(). Deleting row 2 of ids 1, 2, 3
    // leaves 1, 3 with position 2 and location 3; deleting the last row steps back to the new last
    // one.
    FixIds();
    RemoveRow(FPosition - 1);
    FIdList->removeAt(FPosition - 1);
    FPosition = std::min(FPosition, RowCount());
    FLocation = FPosition > 0 ? (*FIdList)[FPosition - 1] : 0;
}

void TListCursorBase::DeleteRecords()
{
    ClearRows();
    FEditMode = false;
    FIdList.reset();
    FPosition = 0;
    FLocation = 0;
    FAutoID = 0;
}

void TListCursorBase::Copy(int, int)
{
    CheckOpen();
}

void TListCursorBase::Open()
{
    if (FOpen)
        return;
    FOpen = true;
    First();
}

void TListCursorBase::Close()
{
    FOpen = false;
    FEditMode = false;
    FPosition = 0;
    FLocation = 0;
    FAutoID = 0;
    // After reopening, ids are handed out afresh: rows with ids 1, 3 become 1, 2.
    FIdList.reset();
}

void TListCursorBase::First()
{
    CheckOpen();
    FEditMode = false;
    FPosition = RowCount() > 0 ? 1 : 0;
    FLocation = IdFromIndex(FPosition - 1);
}

void TListCursorBase::GetRecords(const THandleRecord &handleRecord)
{
    CheckOpen();
    FPosition = 0;
    // FPosition is the loop counter and RowCount() is read again on each pass, so a handler that
    // moves the cursor or changes the rows also changes which record comes next.
    while (FPosition < RowCount()) {
        ++FPosition;
        FLocation = IdFromIndex(FPosition - 1);
        handleRecord(*this);
    }
    FEditMode = false;
    FPosition = 0;
    FLocation = 0;
}

bool TListCursorBase::HasRecords()
{
    CheckOpen();
    return RowCount() > 0;
}

int TListCursorBase::IndexFromId(int id)
{
    return FIdList ? int(FIdList->indexOf(id)) : id - 1;
}

int TListCursorBase::IdFromIndex(int index)
{
    if (index < 0 || index >= RowCount())
        return 0;
    return FIdList ? (*FIdList)[index] : index + 1;
}

// Three rows get ids 1, 2, 3 and FAutoID becomes 4. The counter only rises while the ids last, so
// a deleted row's id is not given to a new one.
void TListCursorBase::FixIds()
{
    if (FIdList)
        return;
    FIdList.emplace();
    for (int id = 1; id <= RowCount(); ++id)
        FIdList->append(id);
    FAutoID = RowCount() + 1;
}

// Runs after the row was added, so RowCount() is already its position. Unfixed ids can stay
// unfixed, as a new last row's position serves as its id.
void TListCursorBase::Appended()
{
    FEditMode = true;
    FPosition = RowCount();
    if (FIdList) {
        FIdList->append(FAutoID);
        FLocation = FAutoID++;
    } else {
        FLocation = FPosition;
    }
}

// Needs FixIds() first, since FIdList is used unchecked. The new row takes the current row's
// index, so FPosition stays: at position 2 of ids 1, 2, 3 the list becomes 1, 4, 2, 3 and
// FLocation 4.
void TListCursorBase::Inserted()
{
    FEditMode = true;
    FIdList->insert(FPosition - 1, FAutoID);
    FLocation = FAutoID++;
}

int TListCursorBase::CurrentIndex() const
{
    if (FPosition == 0)
        RaiseNoRecord();
    return FPosition - 1;
}

void *TListCursorBase::CurrentObject() const
{
    return FPosition > 0 ? RowObject(FPosition - 1) : nullptr;
}

// Ignores case and takes the first match. The index, or -1 for a miss, is cached under the
// spelling asked for, so the scan runs once per spelling.
std::optional<QMetaProperty> TListCursorBase::FindProperty(const QString &name)
{
    if (name.isEmpty())
        throw EMvcError(Tr("Feldname fehlt"));
    auto cached = FNameToProp.constFind(name);
    if (cached == FNameToProp.constEnd()) {
        int found = -1;
        for (int i = 0; i < FMeta.propertyCount() && found < 0; ++i)
            if (name.compare(QLatin1String(FMeta.property(i).name()), Qt::CaseInsensitive) == 0)
                found = i;
        cached = FNameToProp.insert(name, found);
    }
    if (*cached < 0)
        return std::nullopt;
    return FMeta.property(*cached);
}

QMetaProperty TListCursorBase::NeedProperty(const QString &name)
{
    const std::optional<QMetaProperty> property = FindProperty(name);
    if (!property)
        throw EMvcError(Tr("Das Feld '%1' wurde nicht gefunden").arg(name));
    return *property;
}

QVariant TListCursorBase::ReadProperty(const QMetaProperty &property, const void *object) const
{
    // The cast from void needs QObject to sit at the start of the object, which fits moc's rule
    // that QObject is the first base class.
    return FIsQObject ? property.read(static_cast<const QObject *>(object)) : property.readOnGadget(object);
}

void TListCursorBase::WriteProperty(const QMetaProperty &property, void *object, const QVariant &value) const
{
    QVariant typed;
    if (property.metaType() == QMetaType::fromType<QByteArray>()) {
        typed = VarIsNullOrEmpty(value) ? QByteArray() : value.toByteArray();
    } else if (property.isEnumType() || property.metaType() == QMetaType::fromType<bool>()) {
        // Enums and booleans go through an integer: null gives 0, true gives 1, and for a bool
        // field any number but 0 gives true.
        const qint64 ordinal = VarIsNullOrEmpty(value)                           ? 0
                               : value.metaType() == QMetaType::fromType<bool>() ? qint64(value.toBool())
                                                                                 : VarToInt(value);
        typed = property.metaType() == QMetaType::fromType<bool>() ? QVariant(ordinal != 0)
                                                                   : QVariant(int(ordinal));
    } else if (VarIsNullOrEmpty(value)) {
        // This holds a default-constructed value of the field's type, so null sets an int field to
        // 0.
        typed = QVariant(property.metaType());
    } else {
        typed = value;
        if (!typed.convert(property.metaType()))
            throw EMvcError(
                Tr("Der Wert '%1' passt nicht zum Feld '%2'").arg(value.toString(), property.name()));
    }
    const bool written = FIsQObject ? property.write(static_cast<QObject *>(object), typed)
                                    : property.writeOnGadget(object, typed);
    // Qt returns false, for instance, when the property has no WRITE accessor.
    if (!written)
        throw EMvcError(Tr("Das Feld '%1' kann nicht geschrieben werden").arg(property.name()));
}

/*
 * Turns the box's stored measurements into data the lists can show and edit. TocColumns flattens
 * the entry record into columns with running byte offsets, and TTocCursor lays those columns over
 * one contiguous buffer holding all entries. Records must be added before fields can be reached,
 * and field access works on a current position that AddRecord, SetLocation and GetRecords move.
 * Edits change the buffer at once and set a flag per record and column, which WriteRecords later
 * turns into calls of OnWrite. TocEntryValid judges the current record by field name through the
 * general data set interface.
 */
#include "servicetools/Debugger.Memory.h"

#include "foundation/base/Global.h"
#include "uicore/mvc/MVC.Types.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Debugger.Memory", text);
}

// An enumeration, or a type without items, counts as a leaf and becomes a column of its own.
bool IsRecord(const TType *type)
{
    return type && !type->IsEnum() && !type->TypeList().empty();
}

// The offset is passed by reference so that it runs on through nested records. With a record item
// Id of two bytes Num and Sub at the start, Id.Num gets 0, Id.Sub gets 1 and the item after Id
// gets 2. No padding is added between items.
void AddColumns(const TType &record, const QString &prefix, unsigned &offset,
                std::vector<TTocColumn> &columns)
{
    for (const auto &item : record.TypeList()) {
        const TType *ref = item->RefType();
        if (IsRecord(ref)) {
            AddColumns(*ref, item->Name() + QLatin1Char('.'), offset, columns);
            continue;
        }
        TTocColumn column;
        column.Name = prefix + item->Name();
        column.Caption = item->Name();
        column.Offset = offset;
        const bool isEnum = ref && ref->IsEnum();
        column.DataType = isEnum ? dtByte : item->DataType();
        column.Enum = isEnum ? ref : nullptr;
        columns.push_back(column);
        offset += column.Size();
    }
}
} // namespace

// ---- TDataErgebnis -----------------------------------------------------------------------------------

QDateTime TDataErgebnis::Zeitpunkt() const
{
    QDateTime time;
    return ZeitToDateTime(FErgebnis.Zeitpunkt, time) ? time : QDateTime();
}

void TDataErgebnis::SetZeitpunkt(const QDateTime &value)
{
    DateTimeToZeit(value, FErgebnis.Zeitpunkt);
}

QString TDataErgebnis::Sensor() const
{
    return IdToStr(FErgebnis.Sensor, true);
}

QDateTime TDataErgebnis::CalDate() const
{
    QDate date;
    // Qt takes an invalid QTime beside a valid date as midnight, so the result is a valid date and
    // time.
    return DatumToDate(FErgebnis.CalDate, date) ? QDateTime(date, QTime()) : QDateTime();
}

// ---- Columns -----------------------------------------------------------------------------------------

std::vector<TTocColumn> TocColumns(const TType &entry)
{
    std::vector<TTocColumn> columns;
    unsigned offset = 0;
    AddColumns(entry, QString(), offset, columns);
    return columns;
}

// ---- TTocCursor --------------------------------------------------------------------------------------

TTocCursor::TTocCursor(std::vector<TTocColumn> columns, unsigned entrySize, unsigned count)
    : FColumns(std::move(columns)), FEntrySize(entrySize), FCapacity(count),
      FData(qsizetype(entrySize) * count, '\0'), FIdToPos(count + 1, -1), FPosToId(count, 0),
      FDirtyFields(std::size_t(count) * FColumns.size(), false)
{
    for (const TTocColumn &column : FColumns) {
        // A column reaching past the entry would read the next entry's bytes as its own.
        if (column.Offset + column.Size() > entrySize)
            throw EMorvellant(Tr("Das Feld \"%1\" liegt außerhalb des Eintrags von %2 Bytes.")
                                  .arg(column.Name)
                                  .arg(entrySize));
        // The coders stand in the order of the columns, so one index serves both vectors.
        FCoders.push_back(TCoder::Coder(column.DataType));
    }
}

TTocCursor::~TTocCursor() = default;

void TTocCursor::AddRecord(int id, const TDirekt &direct)
{
    // IDs start at 1, which is why FIdToPos has one element more than the capacity. An element of
    // -1 means the ID has no record yet, so an ID added twice is refused as well.
    if (id < 1 || id > int(FCapacity) || FIdToPos[std::size_t(id)] >= 0)
        throw EMorvellant(Tr("Eintrag %1 gibt es im Inhaltsverzeichnis nicht oder schon.").arg(id));
    if (FCount >= FCapacity)
        throw EMorvellant(Tr("Das Inhaltsverzeichnis ist voll."));
    FPosition = FCount;
    FPosToId[FPosition] = id;
    FIdToPos[std::size_t(id)] = int(FPosition);
    // Data shorter than an entry leaves the rest of the slot zero, since the buffer is zeroed on
    // construction and by DeleteRecords. Longer data is cut off so that it can't run into the next
    // slot.
    std::copy_n(direct.Data.begin(), std::min<std::size_t>(FEntrySize, direct.Data.size()),
                FData.begin() + qsizetype(FPosition) * FEntrySize);
    ++FCount;
}

QByteArray TTocCursor::RecordBytes(int position) const
{
    // This takes a position counted from 0, not the ID of the record.
    if (position < 0 || position >= int(FCount))
        throw EMorvellant(Tr("Datensatz nicht gefunden"));
    return FData.mid(qsizetype(position) * FEntrySize, FEntrySize);
}

void TTocCursor::DeleteRecords()
{
    // The buffer keeps its size and the columns stay, so records can be added again at once.
    // Changes not yet written are dropped.
    FData.fill('\0');
    std::fill(FIdToPos.begin(), FIdToPos.end(), -1);
    std::fill(FPosToId.begin(), FPosToId.end(), 0);
    std::fill(FDirtyFields.begin(), FDirtyFields.end(), false);
    FPosition = 0;
    FCount = 0;
}

void TTocCursor::CheckPosition() const
{
    // The position equals the count when the table is empty and after GetRecords has run through.
    if (FPosition >= FCount)
        throw EMorvellant(Tr("Datensatz nicht gefunden"));
}

int TTocCursor::GetLocation()
{
    // 0 can't be mistaken for a record, since IDs start at 1.
    return FPosition < FCount ? FPosToId[FPosition] : 0;
}

void TTocCursor::SetLocation(int value)
{
    if (value < 1 || value > int(FCapacity) || FIdToPos[std::size_t(value)] < 0)
        throw EMorvellant(Tr("Datensatz nicht gefunden"));
    FPosition = unsigned(FIdToPos[std::size_t(value)]);
}

int TTocCursor::ColumnIndex(const QString &name) const
{
    const auto it = std::find_if(FColumns.begin(), FColumns.end(),
                                 [&](const TTocColumn &column) { return column.Name == name; });
    return it == FColumns.end() ? -1 : int(it - FColumns.begin());
}

const TCoder &TTocCursor::FieldCoder(int column)
{
    TCoder &coder = *FCoders[std::size_t(column)];
    // Each column has one coder for all records, so its offset must be set anew for every access.
    // With entries of 32 bytes, position 2 and a column offset of 5 it is 69. The returned
    // reference fits the current record only until the position changes.
    coder.SetOffset(FPosition * FEntrySize + FColumns[std::size_t(column)].Offset);
    return coder;
}

QVariant TTocCursor::GetFieldValue(const QString &name)
{
    const int column = ColumnIndex(name);
    // The name is looked up before the position is checked, so an unknown name gives null even
    // when there is no current record.
    if (column < 0)
        return VarNull();
    CheckPosition();
    return FieldCoder(column).AsVariant(FData, TEndian::Big);
}

void TTocCursor::SetFieldValue(const QString &name, const QVariant &value)
{
    const int column = ColumnIndex(name);
    if (column < 0)
        return;
    CheckPosition();
    const TCoder &coder = FieldCoder(column);
    // Setting an equal value leaves the field unmarked. A field changed and then set back stays
    // marked, because each step differs from the buffer's value at that moment.
    if (coder.AsVariant(FData, TEndian::Big) == value)
        return;
    coder.FromVariant(value, FData, TEndian::Big);
    FDirtyFields[std::size_t(FPosition) * FColumns.size() + std::size_t(column)] = true;
}

bool TTocCursor::HasChanges() const
{
    return std::find(FDirtyFields.begin(), FDirtyFields.end(), true) != FDirtyFields.end();
}

void TTocCursor::WriteRecords()
{
    const std::size_t fields = FColumns.size();
    for (std::size_t bit = 0; bit < FDirtyFields.size(); ++bit) {
        if (!FDirtyFields[bit] || !OnWrite)
            continue;
        // Reverses the index built in SetFieldValue: with 10 columns, flag 23 is column 3 of the
        // record at position 2.
        const std::size_t position = bit / fields;
        const TTocColumn &column = FColumns[bit % fields];
        TDirekt field;
        field.Adresse.Stelle = column.Offset;
        field.Adresse.Laenge = uint16_t(column.Size());
        field.SetBytes(FData.mid(qsizetype(position * FEntrySize + column.Offset), column.Size()), 0);
        OnWrite(FPosToId[position], field);
    }
    // The flags are cleared only after the whole loop, so if OnWrite throws, every change stays
    // marked, including those already handed over.
    std::fill(FDirtyFields.begin(), FDirtyFields.end(), false);
}

void TTocCursor::GetRecords(const THandleRecord &handleRecord)
{
    // The member itself is the loop counter, which makes each record the current one while the
    // handler runs. A handler that moves the position would disturb the loop. Afterwards no record
    // is current until SetLocation or AddRecord picks one.
    for (FPosition = 0; FPosition < FCount; ++FPosition)
        handleRecord(*this);
}

// ---- Validity ----------------------------------------------------------------------------------------

bool TocEntryValid(IDataSet &toc, const TTocBounds &bounds)
{
    // A field the table lacks passes its check.
    const auto within = [&toc](const char *name, std::int64_t low, std::int64_t high) {
        const QVariant value = toc.GetFieldValue(QString::fromLatin1(name));
        if (VarIsNullOrEmpty(value))
            return true;
        const std::int64_t number = value.toLongLong();
        return number >= low && number <= high;
    };
    // A missing field counts as 0 here, because a null variant converts to 0.
    const auto number = [&toc](const char *name) {
        return toc.GetFieldValue(QString::fromLatin1(name)).toLongLong();
    };
    // With DataEnd 400 and Limit 1000 the room is 600, the most that either length may be.
    const std::int64_t room = bounds.Limit - bounds.DataEnd;
    const bool fields = within("Id.Num", 0, 255) && within("Id.Sub", 0, 255) && within("Auto", 0, 5) &&
                        within("Clock.Year", 0, bounds.Year) && within("Clock.Month", 1, 12) &&
                        within("Clock.Day", 1, 31) && within("Data", bounds.DataEnd, bounds.Limit) &&
                        within("Length0", 0, room) && within("Length1", 0, room) && within("Codec0", 0, 4) &&
                        within("Codec1", 0, 4) && within("Result.Valid", 0, 2) &&
                        within("Result.Rule", 0, 35) && within("Hardware", 0, 255);
    if (!fields)
        return false;
    const std::int64_t hardware = number("Hardware");
    // Both the low four bits and the whole code are limited: 0x34 passes, 0x25 fails by its low
    // digit 5, and 0x40 fails as 64. Two lengths of 0 mean there is no data, so the entry is
    // refused.
    return (hardware & 0x0F) < 5 && hardware < 64 && number("Length0") + number("Length1") > 0;
}

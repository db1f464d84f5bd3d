#pragma once

#include "box/protocol/Sensor.Intern.h"
#include "box/protocol/Sensor.Types.h"
#include "servicetools/Debugger.Coding.h"
#include "servicetools/Debugger.Types.h"
#include "uicore/mvc/MVC.Data.Void.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// What the debugger lists about the measurements stored in a box: the results the box reports, and the
// raw table of contents of its measurement memory, which the service technician edits, repairs and
// writes back. Main thread.

// One stored result as the box reports it, the fields as the results list shows them.
class TDataErgebnis
{
    Q_GADGET
    Q_PROPERTY(int Ident READ Ident)
    Q_PROPERTY(int Messung READ Messung)
    Q_PROPERTY(int Volumen READ Volumen)
    Q_PROPERTY(int Bewertung READ Bewertung)
    Q_PROPERTY(int Richtlinie READ Richtlinie)
    Q_PROPERTY(int Bedingung READ Bedingung)
    Q_PROPERTY(QDateTime Zeitpunkt READ Zeitpunkt WRITE SetZeitpunkt)
    Q_PROPERTY(QString Sensor READ Sensor)
    Q_PROPERTY(QDateTime CalDate READ CalDate)
    Q_PROPERTY(int Rate READ Rate)
    Q_PROPERTY(int Auto READ Auto)
    Q_PROPERTY(int CalTime READ CalTime)

public:
    TDataErgebnis() = default;
    explicit TDataErgebnis(const TErgebnis &ergebnis) : FErgebnis(ergebnis) {}

    const TErgebnis &Ergebnis() const { return FErgebnis; }
    int Ident() const { return FErgebnis.ID.Ident; }
    int Messung() const { return FErgebnis.ID.Messung; }
    int Volumen() const { return FErgebnis.Vol; }
    int Bewertung() const { return FErgebnis.Bewertung; }
    int Richtlinie() const { return FErgebnis.Messtyp.Richtlinie; }
    int Bedingung() const { return FErgebnis.Messtyp.Messart; }
    // Invalid when the box's time is no date.
    QDateTime Zeitpunkt() const;
    void SetZeitpunkt(const QDateTime &value);
    QString Sensor() const;
    QDateTime CalDate() const;
    int Rate() const { return FErgebnis.Rate; }
    int Auto() const { return FErgebnis.Auto; }
    int CalTime() const { return FErgebnis.CalTime; }

private:
    TErgebnis FErgebnis;
};

// One column of the table of contents: a leaf item of the entry record, walked into its record items.
struct TTocColumn
{
    // "Id.Num" for the item "Num" of the record item "Id"; the item's own name is the caption.
    QString Name;
    QString Caption;
    // Bytes from the entry's start: the sizes of the leaf items' data types before it.
    unsigned Offset = 0;
    // An item typed by an enumeration counts as a byte.
    TDataType DataType = dtNone;
    // The enumeration of such an item; nullptr for the others.
    const TType *Enum = nullptr;

    unsigned Size() const { return DataTypeSize(DataType); }
};

// The columns of an entry record, in document order.
std::vector<TTocColumn> TocColumns(const TType &entry);

// The table of contents as a data set over its bytes: a record per entry read, with the ID the entry
// has in the box (its slot from 1), fields by column name as the columns' coders read them from the
// big-endian bytes. Changed fields are remembered until WriteRecords hands each to OnWrite.
class TTocCursor : public TBaseCursor
{
public:
    // Per changed field: the record's ID, and the field's offset in the entry (Stelle), size (Laenge)
    // and bytes.
    using TOnWrite = std::function<void(int id, const TDirekt &field)>;

    // entrySize: bytes of one entry; count: the entries the table has room for.
    TTocCursor(std::vector<TTocColumn> columns, unsigned entrySize, unsigned count);
    ~TTocCursor() override;

    const std::vector<TTocColumn> &Columns() const { return FColumns; }
    unsigned EntrySize() const { return FEntrySize; }
    unsigned Capacity() const { return FCapacity; }
    TOnWrite OnWrite;

    // The next position gets record id with the first EntrySize bytes of direct's data. An id outside
    // 1 to count or a full table raises EMorvellant.
    void AddRecord(int id, const TDirekt &direct);
    // The raw bytes of the record at position.
    QByteArray RecordBytes(int position) const;
    // Hands every changed field to OnWrite, in record then column order, and forgets the changes.
    void WriteRecords();
    bool HasChanges() const;

    // The current record's ID; setting an ID that has no record raises EMorvellant.
    int GetLocation() override;
    void SetLocation(int value) override;
    int GetRecordCount() override { return int(FCount); }
    // Null for a name that is no column.
    QVariant GetFieldValue(const QString &name) override;
    // A value that differs is written and its field marked changed; a name that is no column is passed
    // over.
    void SetFieldValue(const QString &name, const QVariant &value) override;
    void DeleteRecords() override;
    void GetRecords(const THandleRecord &handleRecord) override;

private:
    int ColumnIndex(const QString &name) const;
    // The column's coder set to the current record's field.
    const TCoder &FieldCoder(int column);
    void CheckPosition() const;

    std::vector<TTocColumn> FColumns;
    std::vector<std::unique_ptr<TCoder>> FCoders;
    unsigned FEntrySize;
    unsigned FCapacity;
    QByteArray FData;
    std::vector<int> FIdToPos;
    std::vector<int> FPosToId;
    unsigned FPosition = 0;
    unsigned FCount = 0;
    std::vector<bool> FDirtyFields;
};

// The bounds of a repair: where the data area starts (or the last valid record ended) and where it
// ends, and the current year.
struct TTocBounds
{
    std::int64_t DataEnd = 0;
    std::int64_t Limit = 0;
    int Year = 0;
};

// Whether the current record of the table is a stored measurement: every field within its bounds (a
// field the table lacks passes), its data behind bounds.DataEnd and inside the data area, with some
// length, and a hardware code of a known box.
bool TocEntryValid(IDataSet &toc, const TTocBounds &bounds);

#pragma once

#include "dbaccess/Db.Connection.h"
#include "dbaccess/Db.RowReader.h"
#include "uicore/mvc/MVC.DataSet.h"

#include <QDateTime>
#include <QSqlRecord>

#include <functional>
#include <vector>

// A buffered data set over one SELECT: the rows come into the buffer as they are wanted (the first
// FetchRows at opening, more as the cursor, ValueAt or a count reaches past them), the cursor walks the
// buffer, and Post and Delete write INSERT, UPDATE and DELETE on the unique table by its key, every
// value bound as a parameter. Query parameters are named ":p<Name>". Empty texts are stored as Null. The
// standard fields (identifier, master, caption, position, active flag, time) serve IDataSet. Main thread
// only.

MORV_ENUM(TDataSetState, dsInactive, dsBrowse, dsEdit, dsInsert);
// What Refresh does: read the command again (new, changed and removed records, the query's order),
// read the current record's values again, or read the values of every buffered record again.
MORV_ENUM(TRefreshMode, rmRequery, rmResyncOne, rmInherited);

struct TDataField
{
    QString Name;
    TFieldType DataType = ftUnknown;
    // Its values come from CalculatedValue, and it is never written.
    bool Calculated = false;
};

class TADODataSet : public IDataSet, public IAdoLogDataSet, public IOpenResult
{
public:
    // The rows read from the driver at a time.
    static constexpr int FetchRows = 256;

    TADODataSet(TAdoConnection &connection, const QString &name);
    virtual ~TADODataSet();
    TADODataSet(const TADODataSet &) = delete;
    TADODataSet &operator=(const TADODataSet &) = delete;

    TAdoConnection &Connection() const { return *FConnection; }
    const QString &Name() const { return FName; }
    void SetName(const QString &name);
    QString CommandText;
    // The table that Post and Delete write.
    QString UniqueTable;
    bool NoCloseAtBrowse = false;
    // Editing, adding and deleting raise EDatabase.
    bool ReadOnly = false;
    TRefreshMode RefreshMode = rmRequery;
    // Own numbering for tables without automatic keys: a new record whose identifier is Null gets the
    // last identifier plus one, the first after opening read with LastIdentSql.
    bool AutoInc = false;
    // The query parameter whose value a new record without master takes; empty: none.
    QString MasterPar;
    TDataSetState State() const { return FState; }
    // The state before the last Cancel or Post.
    TDataSetState LastState() const { return FLastState; }
    // The rows are those of the query when it ran: the rows not yet read are read before any command
    // that changes data on the connection, and no other session can change them meanwhile (SQLite keeps
    // its read open, MySQL's driver holds the result); so what others change reaches the data set only
    // through Refresh. The cursor is always static, and there is no other kind to select.
    bool Static() const { return true; }

    // The query parameters, by name without ":"; a parameter not in the command is not bound.
    const TSqlParams &Parameters() const { return FParams; }
    QVariant ParamValue(const QString &name) const;
    // Sets a parameter and closes the data set when it changes; true when it changed.
    bool SetParamValue(const QString &name, const QVariant &value);
    // Whether the command holds the placeholder ":name".
    bool NamesParameter(const QString &name) const;

    const std::vector<TDataField> &Fields() const { return FFields; }
    int FieldIndex(const QString &name) const;
    QVariant Value(int field) const;
    // The value in record recNo without moving the cursor, for views that show many records; the
    // current record gives what Value gives. Null outside the records.
    QVariant ValueAt(int recNo, int field) const;
    void SetValue(int field, const QVariant &value);

    bool Eof() const { return !HasRecord(FRecNo); }
    // Whether record recNo exists, reading the rows up to it; EDatabase when reading fails.
    bool HasRecord(int recNo) const;
    // The records in the buffer so far, and whether the query has no rows left to read.
    int FetchedCount() const { return int(FRows.size()); }
    bool AllFetched() const { return FReader.Done(); }
    // Reads every row left.
    void ReadRest() override;
    int RecNo() const { return FRecNo; }
    void First();
    void Next();
    void MoveTo(int recNo);
    // Moves to the first record whose fields hold the values; false (cursor unchanged) when none does.
    bool Locate(const QStringList &fields, const QVariantList &values);
    // Reads the rows again and stays at the same record number.
    void Requery();
    // Posts a pending edit, then reads again as RefreshMode says. The modes that read values again need
    // the identifier; a record that no longer exists leaves the buffer.
    void Refresh();
    // Gives dest this data set's fields (kept over every opening of dest, matched to its columns by
    // name), connection, command with its parameters (without values) and unique table; dest is closed
    // and binds its standard fields.
    void AssignTo(TADODataSet &dest) const;

    // Standard fields: -1 when not bound.
    int IdentField() const { return FIdentField; }
    int MasterField() const { return FMasterField; }
    int CaptionField() const { return FCaptionField; }
    int OrderField() const { return FOrderField; }
    int ActiveField() const { return FActiveField; }
    int TimeField() const { return FTimeField; }
    int LastIdent() const { return FLastIdent; }

    bool HasLocation(int value);
    // A new record with that caption (and position 0, then renumbered); its identifier, 0 when none.
    int AddCaption(const QString &value);
    void OrderFirst(int value);
    // Requeries and numbers the records 1, 2, 3 ... in query order, writing only changed positions.
    void ReOrder();
    bool CanPost() const { return FState == dsEdit || FState == dsInsert; }
    void AutoPost();

    // IDataSet
    int GetEntity() override { return FEntity; }
    void SetEntity(int value) override { FEntity = value; }
    bool GetActive() override { return FState != dsInactive; }
    void SetActive(bool value) override;
    int GetLocation() override;
    void SetLocation(int value) override;
    int GetMaster() override;
    void SetMaster(int value) override;
    QString GetCaption() override;
    void SetCaption(const QString &value) override;
    int GetOrder() override;
    void SetOrder(int value) override;
    bool GetActiveRec() override;
    void SetActiveRec(bool value) override;
    QDateTime GetTime() override;
    void SetTime(const QDateTime &value) override;
    QVariant GetFieldValue(const QString &name) override;
    void SetFieldValue(const QString &name, const QVariant &value) override;
    // Without reading the rows where the system can count them: the driver's result size, or else the
    // query counted by the server.
    int GetRecordCount() override;
    bool IsEditing() override { return CanPost(); }
    bool Supports(TSupports) override { return true; }
    void Append() override;
    void Insert() override;
    void Delete() override;
    void DeleteRecords() override;
    void Copy(int master, int sibling) override;
    void Edit() override;
    void Post() override;
    void Cancel() override;
    void Open() override;
    void Close() override;
    void GetRecords(const THandleRecord &handleRecord) override;
    bool HasRecords() override;

    void HookLog(IAdoLogEvents *events) override { FLogEvents = events; }
    IAdoLogEvents *LogEvents() const { return FLogEvents; }

protected:
    // Identifier, master, caption, position, active flag, time: a field name, a field number, or for
    // the identifier "-" (the first field, when it is an integer named "ID" or name + "ID", or AutoInc).
    virtual QStringList GetStdFieldNames() const;
    // Binds the standard fields by GetStdFieldNames, after opening and when fields are assigned.
    virtual void BindStdFields();
    // The SELECT whose first value is the last identifier in use, for AutoInc; empty here.
    virtual QString LastIdentSql() const { return {}; }
    // The column of the unique table that a field is written to; empty: not written.
    virtual QString UpdateColumn(int field) const;
    // The value of a calculated field; Unassigned when there is none.
    virtual QVariant CalculatedValue(int field);
    virtual void SetCalculatedValue(int field, const QVariant &value);
    // Called when the fields of a new query are known, before the standard fields are bound: derived
    // classes correct their types and add calculated fields.
    virtual void FieldsCreated() {}
    std::vector<TDataField> &FieldList() { return FFields; }
    int BindField(const QString &name, TFieldType kind) const;
    // What FieldsCreated or BindStdFields decide on changed: the next opening makes the fields anew.
    void FieldsOutdated() { FFieldsColumns.clear(); }

    int FIdentField = -1;
    int FMasterField = -1;
    int FCaptionField = -1;
    int FOrderField = -1;
    int FActiveField = -1;
    int FTimeField = -1;

private:
    // A field's column in the unique table: its name, quoted, and its placeholders as value and as key.
    struct TWriteColumn
    {
        QString Column;
        QString Quoted;
        QString Placeholder;
        QString KeyPlaceholder;
    };
    const TWriteColumn &WriteColumn(int field);
    QString UpdateSql(const std::vector<int> &fields);
    // The records, every row read.
    int RowCount() const;
    // Reads count more rows (every row when negative), reporting the query's row count at its end.
    void Fetch(int count) const;
    void ReportRows() const;
    QVariantList &Row();
    // Writes one standard field with the edit-and-post rule.
    void WriteStd(int field, const QVariant &value);
    void PostInsert();
    void NumberNewRecord();
    TSqlParams BoundParams() const;
    // Matches the fields to the query's columns: by position, or by name for assigned fields.
    void MapColumns(const QSqlRecord &record);
    // Whether the fields made at an earlier opening hold for the query's columns: the same command with
    // the same column names and types, and the same names of the standard fields.
    bool KeepsFields(const QSqlRecord &record) const;
    std::vector<QVariantList> ReadRows(QSqlQuery query) const;
    // The values of the Boolean fields in the rows from first on as Booleans, whatever form the driver
    // gave them: the fields' types, from the schema where the data set has one, decide.
    void DecodeBooleans(std::vector<QVariantList> &rows, std::size_t first) const;
    void Resync(bool currentOnly);
    void SetConnection(TAdoConnection &connection);
    void PostEdit();
    void ReportRecord(TEventReason reason, bool failed, const QString &error);
    QString Quoted(const QString &name) const;
    void CheckWritable() const;

    TAdoConnection *FConnection;
    QString FName;
    int FEntity = 0;
    TDataSetState FState = dsInactive;
    TDataSetState FLastState = dsInactive;
    // The fields were assigned and survive every opening.
    bool FPersistentFields = false;
    // The query column of each field; -1 for calculated fields.
    std::vector<int> FColumnOf;
    // The last identifier of own numbering; -1 until the first insert after opening.
    qint64 FLastNewIdent = -1;
    TSqlParams FParams;
    std::vector<TDataField> FFields;
    // The rows read, and the query's rows not yet read (reading them leaves the records the same).
    mutable std::vector<QVariantList> FRows;
    mutable TRowReader FReader;
    // The values the query ran with, for the log; its record count once counted, -1 before.
    TSqlParams FBound;
    mutable int FCounted = -1;
    int FRecNo = 0;
    // The record being edited or inserted, and the row it had before editing.
    QVariantList FEditRow;
    int FLastIdent = 0;
    IAdoLogEvents *FLogEvents = nullptr;
    // The command and the columns (name, type) the fields and their bindings were made for; empty while
    // they are to be made at the next opening. Reopening a data set below another master then costs no
    // new fields, bindings or write columns.
    QString FFieldsCommand;
    std::vector<std::pair<QString, int>> FFieldsColumns;
    QStringList FFieldsStdNames;
    // Built on first use after the fields were made.
    std::vector<TWriteColumn> FWriteColumns;
    QHash<QByteArray, QString> FUpdateSql;
};

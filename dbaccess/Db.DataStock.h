#pragma once

#include "dbaccess/Db.Connection.h"
#include "dbaccess/Db.DataXml.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.Traverse.h"

#include <QHash>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The rows of a database's tables moved into the example rows of its schema (the stock) and back. An
// example row holds one value per non-null column; its key is the value of the table's key field (the
// field of the primary class), wherever the row has it. Lookup tables and the header table are never
// moved. Main thread only; the connection stays the caller's.

class TSchemaDataStock : public TSchemaVisitor
{
public:
    TSchemaDataStock(TSchema &schema, TAdoConnection &connection);

    // Rows moved by the last Execute.
    int Records = 0;

    // EDatabase when a command fails or the rows do not fit the schema.
    virtual void Execute() = 0;

protected:
    // Neither a lookup table nor the header: its rows are moved.
    static bool HoldsData(const TSchemaTable &table);
    // The table whose rows are moved that the field's values refer to; nullptr when none.
    static const TSchemaTable *ReferredTable(const TSchemaField &field);
    // The table's key field; nullptr for a table without one.
    static const TSchemaField *KeyField(const TSchemaTable &table);
    // The place of the field's value in the row; -1 when the row has none.
    static int PlaceOf(const TTableDataRow &values, const TSchemaField *field);
    QString TableName(const TSchemaTable &table) const;

    TSchema &FSchema;
    TAdoConnection &FConnection;
};

// Reads every table of the schema, in its order, into the table's example rows (replacing those it
// had). Values take the type of their field (texts of date fields in SQLite become date-times); empty
// texts count as null. EDatabase for a column that the schema's table does not have.
class TSchemaGetDataStock : public TSchemaDataStock
{
public:
    using TSchemaDataStock::TSchemaDataStock;

    void Execute() override;

    using TSchemaVisitor::Visit;
    void Visit(TSchemaTable &table) override;

private:
    void Fetch(TSchemaTable &table);
};

// Replaces the rows of every table by its example rows, giving them new keys, in one transaction where
// the driver has them, so that a failure leaves the database as it was:
// - first every table is emptied, tables that refer to others before those they refer to (so that no
//   key without a delete rule stops it);
// - then each table is filled after the tables it refers to: automatic keys are made by the database,
//   and a value that refers to another stored table is replaced by the new key of the row that had
//   that key. Each row keeps its old key as its Index and gets the new key as its key's value.
// EDatabase when a command fails or a value refers to a row the stock does not hold; where the driver
// has no transactions, its message says that the tables stay part-emptied.
class TSchemaSetDataStock : public TSchemaDataStock
{
public:
    TSchemaSetDataStock(TSchema &schema, TAdoConnection &connection);
    ~TSchemaSetDataStock() override;

    void Execute() override;

    using TSchemaVisitor::Visit;
    // Notes the table's place in the order of storing.
    void Visit(TSchemaTable &table) override;

protected:
    // Starts a new run: the order of storing, no rows stored.
    void Prepare();
    // The data tables, those referred to before those that refer to them; known after Prepare.
    const std::vector<TSchemaTable *> &Order() const { return FOrder; }
    // Empties every data table and runs fill, in one transaction where the driver has them.
    void Replace(const std::function<void()> &fill);
    // Inserts one row of the table (row: its number in the table, for messages), its references to
    // tables stored before replaced by their new keys; its new key (Null for a row without a key).
    QVariant StoreRow(TSchemaTable &table, const TTableDataRow &values, int row);

private:
    // The old key of each stored row with the new one, by table.
    using TNewKeys = QHash<qint64, QVariant>;
    // What the rows of one table are written with, made at its first row.
    struct TWriter
    {
        std::vector<TSchemaField *> Fields;
        const TSchemaField *Key = nullptr;
        QStringList Placeholders;
        // The new keys of the table that a field refers to; nullptr: its values are written as they are.
        std::vector<const TNewKeys *> References;
        // The INSERT of each combination of written fields (null values are left to the default).
        QHash<QList<int>, QString> Inserts;
        // The row at hand, kept for the next.
        QList<int> Written;
        TSqlParams Params;
    };

    TWriter &Writer(TSchemaTable &table);

    std::unique_ptr<TSchemaTraceDepth> FTracer;
    std::vector<TSchemaTable *> FOrder;
    // Maps: the new keys of a table are referred to while those of later tables are added.
    std::map<const TSchemaTable *, TNewKeys> FNewKeys;
    std::map<const TSchemaTable *, TWriter> FWriters;
};

#pragma once

#include "dbaccess/Db.Connection.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.Traverse.h"

#include <QHash>

#include <map>
#include <memory>
#include <vector>

// The rows of a database's tables moved into the example rows of its schema (the stock) and back. An
// example row holds one value per non-null column, its first value the row's key. Lookup tables and the
// header table are never moved. Main thread only; the connection stays the caller's.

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

// Replaces the rows of every table by its example rows, giving them new keys:
// - first every table is emptied, tables that refer to others before those they refer to (so that no
//   key without a delete rule stops it), all in one transaction;
// - then each table with its example rows is filled in a transaction of its own, after the tables it
//   refers to: automatic keys are made by the database, and a value that refers to another stored
//   table is replaced by the new key of the row that had that key. Each row keeps its old key as its
//   Index and gets the new key as its first value.
// A failure rolls back the table at hand; the tables stored before it stay. EDatabase also for a
// reference to a row the stock does not hold.
class TSchemaSetDataStock : public TSchemaDataStock
{
public:
    TSchemaSetDataStock(TSchema &schema, TAdoConnection &connection);
    ~TSchemaSetDataStock() override;

    void Execute() override;

    using TSchemaVisitor::Visit;
    // Notes the table's place in the order of storing.
    void Visit(TSchemaTable &table) override;

private:
    // The old key of each stored row with the new one, by table.
    using TNewKeys = QHash<qint64, QVariant>;

    void Store(TSchemaTable &table);

    std::unique_ptr<TSchemaTraceDepth> FTracer;
    std::vector<TSchemaTable *> FOrder;
    // A map: the new keys of a table are referred to while those of later tables are added.
    std::map<const TSchemaTable *, TNewKeys> FNewKeys;
};

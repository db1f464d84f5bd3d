#pragma once

#include "schema/Schema.Types.h"

#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>

// How each database system spells SQL: identifiers, type names, literals, row limits, constraints and
// Boolean tests. Every SQL text of the schema framework asks a dialect; a dialect holds no state.

class TSchemaItem;
class TSchemaIndex;

// The database systems, in the order stored in connection records.
MORV_ENUM(TDataBase, dbUnknown, dbAccess, dbSQLite, dbMSSQL, dbMySQL, dbOracle);

class TSchemaSql
{
public:
    virtual ~TSchemaSql();

    // The dialect of a database system; the base dialect for dbUnknown.
    static std::unique_ptr<TSchemaSql> CreateScriptGenerator(TDataBase dataBase);

    virtual TDataBase DataBase() const { return dbUnknown; }
    // The lines that create and select the database name before the first table.
    virtual QStringList BuildSchema(const QString &name) const;
    // The spelled identifier of a table, field, view, column, index or foreign key.
    QString ItemName(const TSchemaItem &item) const { return QuoteName(ItemText(item)); }
    virtual QString IndexName(const TSchemaIndex &index) const;
    virtual QString PrimIndexName(const TSchemaIndex &index) const;
    // Behind SELECT, a WHERE condition, behind ORDER BY; empty where the system limits otherwise.
    virtual QString TopLimit(int count) const;
    virtual QString WhereLimit(int count) const;
    virtual QString BottomLimit(int count) const;
    // ESchema "SQL-Name für Feld-Fyp ..." for a type without SQL name.
    QString FieldTypeStr(TFieldType fieldType) const;
    // The value written into SQL texts for a field of that type; texts are quoted by the caller.
    QVariant FieldValue(const QVariant &value, TFieldType fieldType) const;
    virtual bool HasBoolean() const { return false; }
    // Whether the script creates the indexes that only serve a foreign key: not where the system
    // makes them with the key.
    virtual bool HasForeignIndex() const { return false; }
    virtual bool CanMultiCascade() const { return true; }
    // The AutoInc type name is already the table's primary key; no PRIMARY KEY constraint then.
    virtual bool AutoIncIsKey() const { return false; }
    virtual QString IndexFilter(const TSchemaIndex &index) const;
    virtual QString TableSuffix() const;
    virtual QString Concat(const QStringList &items) const;
    // The Boolean test of a column expression.
    QString IsTrue(const QString &value) const;
    // A name in the system's identifier quotes, quote characters inside doubled.
    virtual QString QuoteName(const QString &name) const { return name; }

protected:
    // Type names in the order String, Integer, Boolean, Float, DateTime, AutoInc, Blob, Memo, Guid.
    using TTypeNames = std::array<const char *, 9>;
    virtual const TTypeNames &TypeNames() const;
    virtual QString DateFormat() const;
    // The item's plain name.
    static QString ItemText(const TSchemaItem &item);
};

class TSchemaSqlAccess : public TSchemaSql
{
public:
    TDataBase DataBase() const override { return dbAccess; }
    QString QuoteName(const QString &name) const override;
    QString TopLimit(int count) const override;
    bool HasBoolean() const override { return true; }
    QString IndexFilter(const TSchemaIndex &index) const override;

protected:
    const TTypeNames &TypeNames() const override;
};

class TSchemaSqlSQLite : public TSchemaSql
{
public:
    TDataBase DataBase() const override { return dbSQLite; }
    QString QuoteName(const QString &name) const override;
    QString IndexName(const TSchemaIndex &index) const override;
    QString PrimIndexName(const TSchemaIndex &index) const override { return IndexName(index); }
    // SQLite makes no index for a foreign key itself; without one, reading a master's rows reads the
    // whole table.
    bool HasForeignIndex() const override { return true; }
    bool AutoIncIsKey() const override { return true; }

protected:
    const TTypeNames &TypeNames() const override;
};

class TSchemaSqlMySql : public TSchemaSql
{
public:
    TDataBase DataBase() const override { return dbMySQL; }
    QStringList BuildSchema(const QString &name) const override;
    QString QuoteName(const QString &name) const override;
    QString BottomLimit(int count) const override;
    bool HasBoolean() const override { return true; }
    QString TableSuffix() const override;
    QString Concat(const QStringList &items) const override;

protected:
    const TTypeNames &TypeNames() const override;
};

class TSchemaSqlMsSql : public TSchemaSql
{
public:
    TDataBase DataBase() const override { return dbMSSQL; }
    QStringList BuildSchema(const QString &name) const override;
    QString QuoteName(const QString &name) const override;
    QString PrimIndexName(const TSchemaIndex &index) const override;
    QString TopLimit(int count) const override;
    bool CanMultiCascade() const override { return false; }
    QString IndexFilter(const TSchemaIndex &index) const override;

protected:
    const TTypeNames &TypeNames() const override;
    QString DateFormat() const override;
};

class TSchemaSqlOracle : public TSchemaSql
{
public:
    TDataBase DataBase() const override { return dbOracle; }
    QString QuoteName(const QString &name) const override;
    QString WhereLimit(int count) const override;
    QString Concat(const QStringList &items) const override;

protected:
    const TTypeNames &TypeNames() const override;
};

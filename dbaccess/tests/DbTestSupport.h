#pragma once

#include "dbaccess/Db.Connection.h"
#include "schema/Schema.Schema.h"

#include <QStringList>

#include <memory>

// The database systems the tests run on, each a real server or file: SQLite and MariaDB through their Qt
// drivers and through unixODBC (the SQLite ODBC driver and MariaDB's, from a temporary odbc.ini).
enum class TTestSystem
{
    SQLite,
    MariaDB,
    OdbcSQLite,
    OdbcMariaDB,
};

const char *SystemName(TTestSystem system);

// A new, empty database on the system, connected; without a server, the reason (the test skips).
struct TTestDatabase
{
    std::unique_ptr<TAdoConnection> Connection;
    // The database name; SQLite: the file's base name. MariaDB databases are created by the DDL script,
    // so the connection starts without one.
    QString Name;
    QString Skipped;
};

TTestDatabase OpenTestDatabase(TTestSystem system);
// The lines of the database log's text file, once it holds a line containing text (10 s at most).
QStringList WaitForDataLog(const QString &text);

// A table of customers with the standard fields (Id, Master, Active, Position, Label) and its table
// view, ordered by position, with the calculated column "Shown".
struct TCustomerSchema
{
    std::unique_ptr<TSchema> Schema;
    TSchemaTable *Table = nullptr;
    TSchemaView *View = nullptr;
};

TCustomerSchema CustomerSchema();
// The result database's schema as the database layer builds it, with its table and lookup views.
std::unique_ptr<TSchema> MorvelData();

// A new database of the system with the result database's schema created in it: the commands of the
// script that failed, or without a server (no connection) the reason the test skips.
struct TMorvelDatabase
{
    TTestDatabase Database;
    std::unique_ptr<TSchema> Schema;
    QStringList Failures;
};
TMorvelDatabase CreateMorvelDatabase(TTestSystem system);
// Creates the customer table on the connection with the customers C1, C2 and C3 under master 1 at
// the positions 1, 2 and 3 (identifiers 1, 2, 3).
void CreateCustomers(TAdoConnection &connection, TSchema &schema, const QString &databaseName);

// "INSERT INTO table (name, ...) VALUES (:name, ...)" for the row's names, quoted for the connection.
QString InsertSql(const TAdoConnection &connection, const QString &table, const TSqlParams &row);
// The first column of a query's rows as texts.
QStringList Column(TAdoConnection &connection, const QString &sql, const TSqlParams &params = {});
// A value the field takes: a text, a time, a number or a Boolean by its type.
QVariant SampleValue(const TSchemaField &field);

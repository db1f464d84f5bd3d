#pragma once

#include "templateproc/core/store/Zep.Import.h"

#include <QSqlDatabase>

Q_DECLARE_METATYPE(QSqlDatabase)

// Database sources in two steps: a connection source opens a database and makes it the store's current
// connection; SQL sources run their query on it and import the rows.
//
// Connection strings are "key=value" pairs separated by ';' (a value may be quoted with '"'):
// - "Provider=MSDASQL..." is ODBC through the driver manager: its "Extended Properties" are the ODBC
//   connection string, else "DSN=" + its "Data Source" ("DSN=NAME" sources make exactly that);
// - "Provider=SQLite" (or "QSQLITE") opens the SQLite file named by "Data Source";
// - "Provider=MariaDB", "MySQL" or "QMYSQL" connects to "Data Source" (host, "Port" optional) and the
//   database "Initial Catalog" as "User ID" with "Password";
// - a string without provider ("FILEDSN=...", "DRIVER=...") goes to the ODBC driver manager as it is.
class TConnect : public TImport
{
public:
    explicit TConnect(TStore &store, TSrcFileType type = stNull, bool dsn = false)
        : TImport(store), FType(type), FDSN(dsn)
    {}
    // A connection of the client; the store makes it current but never closes it.
    TConnect(TStore &store, const QSqlDatabase &connection)
        : TImport(store), FClient(connection.connectionName())
    {}
    QString ClassName() const override { return QStringLiteral("Connect"); }
    QString GetRootName() const override { return QStringLiteral("database"); }
    // A database file of the type: SQLite files directly, the others through ODBC drivers.
    void LoadData() override;
    void LoadText(const QString &text) override;
    // Connects; the element names the data source and the catalog. No data is imported.
    xmlNode *Build(const QString &name) override;

private:
    // Opens the connection (or takes the client's) and makes it the store's current one.
    QSqlDatabase Connect();

    TSrcFileType FType;
    bool FDSN;
    QString FConnString;
    QString FClient;
};

// "SELECT ..." texts and SQL files: the query runs on the store's current connection and every record
// becomes a "row" element whose attributes are its non-null fields. Template variables written as $name in
// the SQL text (outside quotes) are passed to the database as bound values, never spliced into the text.
class TDataSet : public TImport
{
public:
    using TImport::TImport;
    QString ClassName() const override { return QStringLiteral("DataSet"); }
    QString GetRootName() const override { return QStringLiteral("set"); }
    void LoadData() override;
    void LoadText(const QString &text) override { FSqlText = text; }
    xmlNode *Build(const QString &name) override;

private:
    QString FSqlText;
};

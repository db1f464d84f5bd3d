#pragma once

#include "foundation/base/Exceptions.h"
#include "foundation/logging/Data.Logger.h"
#include "schema/Schema.Sql.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// One open database connection over Qt Sql and the commands run on it: every value is bound as a
// parameter, each command is reported to the database log while the log watches the connection, and
// the data sets on the connection are hooked to the log with it. SQLite connections enforce foreign
// keys. Main thread only.

class IAdoLogDataSet;
struct TConnectInfo;

// A database error, with the driver's text and, where the driver gave one, its native error number
// (ErrorCode, 0 for none): MariaDB's 1045 is a refused login, through its Qt driver and through ODBC.
class EDatabase : public Exception
{
public:
    using Exception::Exception;
    EDatabase(QString message, int nativeError) : Exception(std::move(message)), FNativeError(nativeError) {}
    int ErrorCode() const override { return FNativeError; }

private:
    int FNativeError = 0;
};

// Parameter name (without ":") and value, in binding order.
using TSqlParams = std::vector<std::pair<QString, QVariant>>;

// A reader that keeps a result of the connection open to read its rows on demand (a data set), and
// reads the rest when the connection asks before a command that must not meet an open result.
class IOpenResult
{
public:
    virtual void ReadRest() = 0;

protected:
    ~IOpenResult() = default;
};

class TAdoConnection final : public IAdoLogConnection
{
public:
    // A new connection opened by Open.
    static std::unique_ptr<TAdoConnection> Connect(const TConnectInfo &info, const QString &connectionName);
    // A closed connection, which Open opens and Close closes again as often as needed; the data sets
    // created on it stay attached meanwhile.
    TAdoConnection();
    // Takes over an open database; dataBase dbUnknown asks the driver which system it is.
    TAdoConnection(const QSqlDatabase &database, TDataBase dataBase);
    ~TAdoConnection();
    TAdoConnection(const TAdoConnection &) = delete;
    TAdoConnection &operator=(const TAdoConnection &) = delete;

    // Opens the connection the record describes under connectionName: the provider's Qt driver, SQLite
    // files directly, MySQL by server (a socket path, "host" or "host:port") unless the data source is an
    // ODBC data source, every other system through unixODBC. EDatabase when it fails, with the driver's
    // native error; Access databases open only where an ODBC driver for them is installed. An open
    // connection is closed first.
    void Open(const TConnectInfo &info, const QString &connectionName);
    // Closes and releases the database; the system stays what it was.
    void Close();
    bool Connected() const { return FDatabase.isOpen(); }

    QSqlDatabase Database() const { return FDatabase; }
    TDataBase DataBase() const { return FDataBase; }
    const TSchemaSql &Sql() const { return *FSql; }

    // Runs a command that returns no rows; EDatabase when it fails.
    void Execute(const QString &sql, const TSqlParams &params = {});
    // Prepares (once per text when cached), binds and runs a command; EDatabase when it fails. The
    // query stays the connection's; read its rows before the next command of the same text. Rows are
    // reported with ReportRows once they are counted.
    QSqlQuery &Run(const QString &sql, const TSqlParams &params, bool cached);
    void ReportRows(const QString &sql, const TSqlParams &params, int count);
    // Runs a command as a query of its own, which stays the caller's to read while other commands run;
    // EDatabase when it fails. Prepared when it has values, like Run.
    QSqlQuery Select(const QString &sql, const TSqlParams &params);
    // Select for a holder that runs the same command again and again (a data set opened below one
    // master after the other): on SQLite the holder gives the query back with KeepStatement once its
    // result is read or dropped, and its next run of the same text reuses the prepared statement as
    // long as the database's schema stays unchanged. Kept statements are dropped when the connection
    // closes, when the schema changed, when their run failed and by ForgetStatement.
    QSqlQuery SelectKept(const void *holder, const QString &sql, const TSqlParams &params);
    void KeepStatement(const void *holder, QSqlQuery query);
    void ForgetStatement(const void *holder);
    // Whether a result may stay open, partly read, beside the other commands of the connection: the
    // MySQL driver holds the whole result on the client, and SQLite steps its statements side by side.
    // Other systems refuse a second command while a result is open.
    bool KeepsOpenResults() const { return FDataBase == dbSQLite || FDataBase == dbMySQL; }
    // Open results are read to their end before every command that changes data (and before a
    // reading one where results cannot stay open) and before the connection closes: what a data set
    // holds stays what its query returned when it ran, and no write meets a result still being read.
    void AddOpenResult(IOpenResult *result);
    void RemoveOpenResult(IOpenResult *result);
    // The key the last INSERT on query got.
    QVariant LastInsertId(QSqlQuery &query);
    // The names of the databases (catalogs) the server holds, in its order.
    QStringList CatalogNames();

    void AddDataSet(IAdoLogDataSet *dataSet);
    // The data sets on the connection that are of class T.
    template <class T>
    std::vector<T *> DataSetsOf() const
    {
        std::vector<T *> dataSets;
        for (IAdoLogDataSet *dataSet : FDataSets) {
            if (T *found = dynamic_cast<T *>(dataSet))
                dataSets.push_back(found);
        }
        return dataSets;
    }
    void RemoveDataSet(IAdoLogDataSet *dataSet);
    IAdoLogEvents *LogEvents() const { return FLogEvents; }

    void HookLog(IAdoLogEvents *events) override;
    bool Destroying() const override { return FDestroying; }

private:
    void Attach(const QSqlDatabase &database, TDataBase dataBase);
    QSqlQuery PrepareQuery(const QString &sql);
    // The values of the first column of a query without parameters.
    QVariantList FirstColumn(const QString &sql, bool cached);
    void Report(const QString &sql, const TSqlParams &params, const QSqlQuery *failed);
    // Runs sql on query, which Run prepared already when prepared is set; without values a command runs
    // unprepared, as some (USE) cannot be prepared everywhere.
    void Exec(QSqlQuery &query, const QString &sql, const TSqlParams &params, bool prepared);
    // Reads the open results to their end before sql runs, unless it only reads and they may stay.
    void ReadOpenResults(const QString &sql);
    // Whether the schema is the one the kept statements were prepared against; when it changed (by
    // any connection to the database), every kept and cached statement is dropped.
    bool SchemaUnchanged();
    // SQLite: while the connection holds a transaction that has read and not written, the data version
    // of the state it reads (a commit by any connection changes it); nothing otherwise.
    std::optional<unsigned> ReadingDataVersion() const;
    void DropStatements();

    QSqlDatabase FDatabase;
    TDataBase FDataBase;
    std::unique_ptr<TSchemaSql> FSql;
    QHash<QString, QSqlQuery> FCache;
    // A holder's statement with its text; no query while the holder reads its result.
    struct TKeptStatement
    {
        QString Sql;
        std::optional<QSqlQuery> Query;
    };
    std::unordered_map<const void *, TKeptStatement> FKept;
    // SQLite: statements are kept, checked against the schema version they were prepared under (-1:
    // not read yet) by the prepared PRAGMA that reads it.
    bool FKeepsStatements = false;
    qint64 FSchemaVersion = -1;
    QSqlQuery FSchemaVersionQuery;
    // The data version under which the schema version was read inside a reading transaction.
    std::optional<unsigned> FSchemaDataVersion;
    QSqlQuery FLastQuery;
    std::vector<IAdoLogDataSet *> FDataSets;
    std::vector<IOpenResult *> FOpenResults;
    IAdoLogEvents *FLogEvents = nullptr;
    bool FDestroying = false;
    bool FTextAsBytes = false;
};

// The database system an ODBC driver reports ("SQL_DBMS_NAME"); dbUnknown when it does not say.
TDataBase OdbcDataBase(const QSqlDatabase &database);
// A text the ODBC driver of an open QODBC database gives for SQLGetInfo's infoType; empty when it gives
// none.
QString OdbcInfo(const QSqlDatabase &database, unsigned short infoType);

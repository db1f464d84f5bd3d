#include "dbaccess/Db.Connection.h"

#include "dbaccess/Db.ConnectNames.h"
#include "foundation/base/OdbcUtils.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>

namespace {

QString ErrorText(const QSqlError &error)
{
    return error.text().trimmed();
}

// Qt's ODBC driver hands MariaDB's ODBC driver text parameters one character too long (the terminating
// zero is stored with them); as UTF-8 bytes they arrive as they are.
QSqlQuery &BindAll(QSqlQuery &query, const TSqlParams &params, bool textAsBytes)
{
    // One text for every placeholder: an import binds millions of values.
    QString placeholder;
    for (const auto &[name, value] : params) {
        placeholder.resize(0);
        placeholder.append(u':').append(name);
        if (textAsBytes && value.typeId() == QMetaType::QString)
            query.bindValue(placeholder, value.toString().toUtf8());
        else
            query.bindValue(placeholder, value);
    }
    return query;
}

// A value inside an ODBC connection string, in braces where it needs them.
QString OdbcValue(const QString &value)
{
    if (!value.contains(QRegularExpression(QStringLiteral("[;{}=\\s]"))))
        return value;
    QString braced = value;
    braced.replace(u'}', QStringLiteral("}}"));
    return u'{' + braced + u'}';
}

// The installed ODBC driver whose name contains part; empty for none.
QString OdbcDriver(const QString &part)
{
    for (const QString &driver : ListOdbcDrivers()) {
        if (driver.contains(part, Qt::CaseInsensitive))
            return driver;
    }
    return {};
}

} // namespace

std::unique_ptr<TAdoConnection> TAdoConnection::Connect(const TConnectInfo &info,
                                                        const QString &connectionName)
{
    auto connection = std::make_unique<TAdoConnection>();
    connection->Open(info, connectionName);
    return connection;
}

void TAdoConnection::Open(const TConnectInfo &info, const QString &connectionName)
{
    Close();
    const TProviderDriver *entry =
        TProviderNames::Driver(TProviderNames::AsString(info.ConnectType.Provider));
    if (!entry)
        throw EDatabase(QStringLiteral("Kein Datenbank-Treiber für \"%1\"")
                            .arg(TConnectNames::AsString(info.ConnectType)));
    QString driver = QString::fromLatin1(entry->QtDriver);
    QStringList dataSources;
    ListOdbcDataSources(dataSources, osAll, QString());
    const bool odbcSource = info.Source.contains(u'=') || dataSources.contains(info.Source);
    if (info.ConnectType.Provider == adoProvODBC && info.ConnectType.DataBase == dbMySQL && !odbcSource)
        driver = QStringLiteral("QMYSQL");
    QSqlDatabase database = QSqlDatabase::addDatabase(driver, connectionName);
    database.setUserName(info.User);
    database.setPassword(info.Password);
    if (driver == QLatin1String("QSQLITE")) {
        database.setDatabaseName(info.Source);
    } else if (driver == QLatin1String("QMYSQL")) {
        if (info.Source.startsWith(u'/')) {
            database.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + info.Source);
        } else {
            database.setHostName(info.Source.section(u':', 0, 0));
            if (info.Source.contains(u':'))
                database.setPort(info.Source.section(u':', 1).toInt());
        }
        database.setDatabaseName(info.Catalog);
    } else if (!*entry->OdbcDriver) {
        // A data source is opened on the record's database, not on the one it names itself; Qt puts
        // "DSN=" before the name.
        if (odbcSource && !info.Source.contains(u'=') && !info.Catalog.isEmpty())
            database.setDatabaseName(
                QStringLiteral("%1;DATABASE=%2").arg(OdbcValue(info.Source), OdbcValue(info.Catalog)));
        else
            database.setDatabaseName(info.Source);
    } else {
        const QString odbcDriver = OdbcDriver(QString::fromLatin1(entry->OdbcDriver));
        if (odbcDriver.isEmpty()) {
            QSqlDatabase::removeDatabase(connectionName);
            throw EDatabase(QStringLiteral("Kein ODBC-Treiber für \"%1\" installiert")
                                .arg(TConnectNames::AsString(info.ConnectType)));
        }
        const bool file = info.ConnectType.DataBase == dbAccess || info.ConnectType.DataBase == dbSQLite;
        QString text = QStringLiteral("DRIVER=%1;").arg(OdbcValue(odbcDriver));
        if (file)
            text += QStringLiteral("%1=%2").arg(
                info.ConnectType.DataBase == dbAccess ? QStringLiteral("DBQ") : QStringLiteral("Database"),
                OdbcValue(info.Source));
        else
            text +=
                QStringLiteral("SERVER=%1;DATABASE=%2").arg(OdbcValue(info.Source), OdbcValue(info.Catalog));
        database.setDatabaseName(text);
    }
    if (!database.open()) {
        const QSqlError error = database.lastError();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw EDatabase(ErrorText(error), error.nativeErrorCode().toInt());
    }
    Attach(database, driver == QLatin1String("QODBC") ? dbUnknown : info.ConnectType.DataBase);
}

void TAdoConnection::Close()
{
    if (!FDatabase.isValid())
        return;
    // The data sets keep their rows over the closed connection.
    ReadOpenResults({});
    DropStatements();
    FLastQuery = QSqlQuery();
    const QString name = FDatabase.connectionName();
    FDatabase.close();
    FDatabase = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

QString OdbcInfo(const QSqlDatabase &database, unsigned short infoType)
{
    const QVariant handle = database.driver()->handle();
    if (database.driverName() != QLatin1String("QODBC") || !handle.isValid())
        return {};
    SQLHANDLE connection = *static_cast<SQLHANDLE const *>(handle.data());
    char text[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(connection, infoType, text, sizeof text, &length)))
        return {};
    return QString::fromUtf8(text);
}

TDataBase OdbcDataBase(const QSqlDatabase &database)
{
    return TDbmsNames::Decode(OdbcInfo(database, SQL_DBMS_NAME));
}

TAdoConnection::TAdoConnection() : FDataBase(dbUnknown), FSql(TSchemaSql::CreateScriptGenerator(dbUnknown))
{}

TAdoConnection::TAdoConnection(const QSqlDatabase &database, TDataBase dataBase)
{
    Attach(database, dataBase);
}

void TAdoConnection::Attach(const QSqlDatabase &database, TDataBase dataBase)
{
    FDatabase = database;
    const QString driver = FDatabase.driverName();
    if (dataBase == dbUnknown) {
        dataBase = driver == QLatin1String("QSQLITE")  ? dbSQLite
                   : driver == QLatin1String("QMYSQL") ? dbMySQL
                                                       : OdbcDataBase(FDatabase);
    }
    FDataBase = dataBase;
    FTextAsBytes = FDataBase == dbMySQL && driver == QLatin1String("QODBC");
    FKeepsStatements = driver == QLatin1String("QSQLITE");
    FSql = TSchemaSql::CreateScriptGenerator(FDataBase);
    if (FDataBase == dbSQLite)
        Execute(QStringLiteral("PRAGMA foreign_keys=ON"));
}

TAdoConnection::~TAdoConnection()
{
    FDestroying = true;
    if (AdoLogConnection() == this)
        SetAdoLogConnection(nullptr);
    DropStatements();
    FLastQuery = QSqlQuery();
}

QSqlQuery TAdoConnection::PrepareQuery(const QString &sql)
{
    QSqlQuery query(FDatabase);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        Report(sql, {}, &query);
        throw EDatabase(ErrorText(query.lastError()));
    }
    return query;
}

void TAdoConnection::Exec(QSqlQuery &query, const QString &sql, const TSqlParams &params, bool prepared)
{
    bool done = false;
    if (!prepared && params.empty()) {
        query = QSqlQuery(FDatabase);
        query.setForwardOnly(true);
        done = query.exec(sql);
    } else {
        if (!prepared)
            query = PrepareQuery(sql);
        done = BindAll(query, params, FTextAsBytes).exec();
    }
    if (!done) {
        Report(sql, params, &query);
        throw EDatabase(ErrorText(query.lastError()));
    }
    if (!query.isSelect())
        Report(sql, params, nullptr);
}

QSqlQuery &TAdoConnection::Run(const QString &sql, const TSqlParams &params, bool cached)
{
    ReadOpenResults(sql);
    if (!cached) {
        Exec(FLastQuery, sql, params, false);
        return FLastQuery;
    }
    auto found = FCache.find(sql);
    if (found == FCache.end())
        found = FCache.insert(sql, PrepareQuery(sql));
    try {
        Exec(found.value(), sql, params, true);
    } catch (const EDatabase &) {
        // A statement whose run failed is not run again: the next run prepares it anew.
        FCache.erase(found);
        throw;
    }
    return found.value();
}

QSqlQuery TAdoConnection::Select(const QString &sql, const TSqlParams &params)
{
    ReadOpenResults(sql);
    QSqlQuery query;
    Exec(query, sql, params, false);
    return query;
}

QSqlQuery TAdoConnection::SelectKept(const void *holder, const QString &sql, const TSqlParams &params)
{
    if (!FKeepsStatements)
        return Select(sql, params);
    ReadOpenResults(sql);
    // No query is made empty on the way: an empty QSqlQuery looks up the default connection.
    std::optional<QSqlQuery> query;
    if (SchemaUnchanged()) {
        const auto kept = FKept.find(holder);
        if (kept != FKept.end() && kept->second.Sql == sql)
            query = std::exchange(kept->second.Query, std::nullopt);
    }
    if (!query)
        query = PrepareQuery(sql);
    // Lent: the entry waits for the statement to come back.
    FKept.insert_or_assign(holder, TKeptStatement{sql, std::nullopt});
    try {
        Exec(*query, sql, params, true);
    } catch (const EDatabase &) {
        FKept.erase(holder);
        throw;
    }
    return std::move(*query);
}

void TAdoConnection::KeepStatement(const void *holder, QSqlQuery query)
{
    // Without its entry the statement was prepared before the connection closed or the schema changed.
    const auto kept = FKept.find(holder);
    if (kept != FKept.end() && !kept->second.Query && query.lastQuery() == kept->second.Sql)
        kept->second.Query = std::move(query);
}

void TAdoConnection::ForgetStatement(const void *holder)
{
    FKept.erase(holder);
}

std::optional<unsigned> TAdoConnection::ReadingDataVersion() const
{
    // Qt's SQLite driver hands out the connection of the library this program links.
    const QVariant handle = FDatabase.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return std::nullopt;
    sqlite3 *const database = *static_cast<sqlite3 *const *>(handle.constData());
    if (!database || sqlite3_txn_state(database, "main") != SQLITE_TXN_READ)
        return std::nullopt;
    unsigned version = 0;
    if (sqlite3_file_control(database, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        return std::nullopt;
    return version;
}

bool TAdoConnection::SchemaUnchanged()
{
    // While this connection only reads in a transaction, no connection can change what it reads: a
    // load of thirty queries in one transaction asks for the schema version once, not once per query.
    // A transaction that writes may change the schema itself, and asks every time.
    const std::optional<unsigned> dataVersion = ReadingDataVersion();
    if (FSchemaVersion >= 0 && dataVersion && dataVersion == FSchemaDataVersion)
        return true;
    // After a change of the schema SQLite prepares an earlier statement again at its next step, and
    // Qt's driver would read the row of that step into room sized for the statement's old columns.
    if (FSchemaVersionQuery.lastQuery().isEmpty())
        FSchemaVersionQuery = PrepareQuery(QStringLiteral("PRAGMA schema_version"));
    qint64 version = -1;
    if (FSchemaVersionQuery.exec() && FSchemaVersionQuery.next())
        version = FSchemaVersionQuery.value(0).toLongLong();
    FSchemaVersionQuery.finish();
    // The version of the state the query read, where a transaction keeps reading that state.
    FSchemaDataVersion = ReadingDataVersion();
    if (version >= 0 && version == FSchemaVersion)
        return true;
    // The version query itself stays: it reads the same one column under every schema.
    FKept.clear();
    FCache.clear();
    FSchemaVersion = version;
    // A schema changed by another connection is read only by a statement that looks at a table;
    // until then new statements would be prepared against the old one, with the same fault.
    QSqlQuery reload(FDatabase);
    reload.exec(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1"));
    return false;
}

void TAdoConnection::DropStatements()
{
    FKept.clear();
    FCache.clear();
    FSchemaVersionQuery = QSqlQuery();
    FSchemaVersion = -1;
    FSchemaDataVersion.reset();
}

void TAdoConnection::AddOpenResult(IOpenResult *result)
{
    if (std::find(FOpenResults.begin(), FOpenResults.end(), result) == FOpenResults.end())
        FOpenResults.push_back(result);
}

void TAdoConnection::RemoveOpenResult(IOpenResult *result)
{
    std::erase(FOpenResults, result);
}

void TAdoConnection::ReadOpenResults(const QString &sql)
{
    if (FOpenResults.empty())
        return;
    if (KeepsOpenResults() && QStringView(sql).trimmed().startsWith(u"SELECT", Qt::CaseInsensitive))
        return;
    // Each result leaves the list when it ends.
    const std::vector<IOpenResult *> open = FOpenResults;
    for (IOpenResult *result : open)
        result->ReadRest();
}

void TAdoConnection::Execute(const QString &sql, const TSqlParams &params)
{
    QSqlQuery &query = Run(sql, params, false);
    query.finish();
}

void TAdoConnection::Report(const QString &sql, const TSqlParams &params, const QSqlQuery *failed)
{
    if (!FLogEvents)
        return;
    TAdoExecuted executed{sql, params, !params.empty(), false, 0, false, QString()};
    if (failed) {
        executed.Failed = true;
        executed.Error = ErrorText(failed->lastError());
    }
    FLogEvents->ExecuteComplete(executed);
}

void TAdoConnection::ReportRows(const QString &sql, const TSqlParams &params, int count)
{
    if (FLogEvents)
        FLogEvents->ExecuteComplete({sql, params, !params.empty(), true, count, false, QString()});
}

QVariant TAdoConnection::LastInsertId(QSqlQuery &query)
{
    if (FDatabase.driver()->hasFeature(QSqlDriver::LastInsertId)) {
        const QVariant id = query.lastInsertId();
        if (id.isValid())
            return id;
    }
    // ODBC drivers do not hand the key out; the system is asked on the same session.
    QString sql;
    switch (FDataBase) {
    case dbSQLite:
        sql = QStringLiteral("SELECT last_insert_rowid()");
        break;
    case dbMySQL:
        sql = QStringLiteral("SELECT LAST_INSERT_ID()");
        break;
    case dbMSSQL:
    case dbAccess:
        sql = QStringLiteral("SELECT @@IDENTITY");
        break;
    default:
        return {};
    }
    const QVariantList ids = FirstColumn(sql, true);
    return ids.isEmpty() ? QVariant() : ids.first();
}

QVariantList TAdoConnection::FirstColumn(const QString &sql, bool cached)
{
    QSqlQuery &query = Run(sql, {}, cached);
    QVariantList values;
    while (query.next())
        values << query.value(0);
    query.finish();
    ReportRows(sql, {}, int(values.size()));
    return values;
}

QStringList TAdoConnection::CatalogNames()
{
    QString sql;
    switch (FDataBase) {
    case dbMySQL:
        sql = QStringLiteral("SHOW DATABASES");
        break;
    case dbSQLite:
        sql = QStringLiteral("SELECT name FROM pragma_database_list");
        break;
    case dbMSSQL:
        sql = QStringLiteral("SELECT name FROM sys.databases");
        break;
    default:
        return {};
    }
    QStringList names;
    for (const QVariant &name : FirstColumn(sql, false))
        names << name.toString();
    return names;
}

void TAdoConnection::AddDataSet(IAdoLogDataSet *dataSet)
{
    FDataSets.push_back(dataSet);
    dataSet->HookLog(FLogEvents);
}

void TAdoConnection::RemoveDataSet(IAdoLogDataSet *dataSet)
{
    FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), dataSet), FDataSets.end());
}

void TAdoConnection::HookLog(IAdoLogEvents *events)
{
    FLogEvents = events;
    for (IAdoLogDataSet *dataSet : FDataSets)
        dataSet->HookLog(events);
}

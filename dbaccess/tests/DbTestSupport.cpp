#include "DbTestSupport.h"

#include "dbaccess/Db.CreateDatabase.h"
#include "foundation/base/Global.h"
#include "resultdb/Data.SchemaXml.h"
#include "schema/Schema.Factory.h"
#include "schema/Schema.XmlBuild.h"
#include "testsupport/MariaDbServer.h"
#include "testsupport/WaitFor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QTextStream>

namespace {

int ConnectionCount = 0;

// The file of the SQLite data source; every test that uses it starts it anew.
QString OdbcSQLiteFile()
{
    return QDir::temp().filePath(QStringLiteral("morv-odbc-%1.db").arg(QCoreApplication::applicationPid()));
}

// The data sources of the process, written before its first ODBC connection (the driver manager reads
// the file once): the SQLite file and, where a server runs, the process's MariaDB server.
void WriteOdbcIni()
{
    static bool written = false;
    if (written)
        return;
    written = true;
    const QString path =
        QDir::temp().filePath(QStringLiteral("morv-odbc-%1.ini").arg(QCoreApplication::applicationPid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write odbc.ini");
    QTextStream out(&file);
    out << "[MorvSQLite]\nDriver=SQLite3\nDatabase=" << OdbcSQLiteFile() << "\n\n";
    if (TMariaDbServer *server = TMariaDbServer::Instance()) {
        out << "[MorvMariaDB]\nDriver=MariaDB Unicode\nSocket=" << server->Socket()
            << "\nUser=" << TMariaDbServer::User() << "\nPassword=" << TMariaDbServer::Password() << "\n";
    }
    file.close();
    qputenv("ODBCINI", QFile::encodeName(path));
}

QString NewConnectionName()
{
    return QStringLiteral("test-%1").arg(++ConnectionCount);
}

QString NewSQLiteFile()
{
    QDir().mkpath(CommonDataFolder());
    return QDir(CommonDataFolder()).filePath(QStringLiteral("Result%1.db").arg(ConnectionCount + 1));
}

QSqlDatabase Opened(QSqlDatabase database)
{
    if (!database.open())
        throw EDatabase(database.lastError().text());
    return database;
}

} // namespace

const char *SystemName(TTestSystem system)
{
    static const char *const names[] = {"SQLite", "MariaDB", "OdbcSQLite", "OdbcMariaDB"};
    return names[int(system)];
}

TTestDatabase OpenTestDatabase(TTestSystem system)
{
    TTestDatabase result;
    const bool needsServer = system == TTestSystem::MariaDB || system == TTestSystem::OdbcMariaDB;
    TMariaDbServer *server = needsServer ? TMariaDbServer::Instance() : nullptr;
    if (needsServer && !server) {
        result.Skipped = TMariaDbServer::Error();
        return result;
    }
    const QString name = NewConnectionName();
    switch (system) {
    case TTestSystem::SQLite: {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        const QString file = NewSQLiteFile();
        database.setDatabaseName(file);
        result.Name = QFileInfo(file).completeBaseName();
        result.Connection = std::make_unique<TAdoConnection>(Opened(database), dbUnknown);
        break;
    }
    case TTestSystem::MariaDB: {
        server->AddConnection(name, QString());
        result.Name = server->NewDatabaseName();
        result.Connection = std::make_unique<TAdoConnection>(QSqlDatabase::database(name), dbUnknown);
        break;
    }
    case TTestSystem::OdbcSQLite:
    case TTestSystem::OdbcMariaDB: {
        WriteOdbcIni();
        if (system == TTestSystem::OdbcSQLite)
            QFile::remove(OdbcSQLiteFile());
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        database.setDatabaseName(system == TTestSystem::OdbcSQLite ? QStringLiteral("MorvSQLite")
                                                                   : QStringLiteral("MorvMariaDB"));
        result.Name = system == TTestSystem::OdbcSQLite ? QFileInfo(OdbcSQLiteFile()).completeBaseName()
                                                        : server->NewDatabaseName();
        // The system comes from the driver's DBMS name.
        result.Connection = std::make_unique<TAdoConnection>(Opened(database), dbUnknown);
        break;
    }
    }
    return result;
}

QStringList WaitForDataLog(const QString &text)
{
    const QString path = QDir(CommonDataFolder()).filePath(QStringLiteral("Data.txt"));
    QStringList lines;
    WaitFor([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString &line) { return line.contains(text); });
    });
    return lines;
}

namespace {

TSchemaField *AddField(TSchemaTable *table, const QString &name, TFieldType type, const QString &fieldClass)
{
    TSchemaField *field = TSchemaField::Create(name, table);
    field->FieldType = type;
    field->FieldSize = 40;
    field->SetFieldClass(table->Schema()->Classes().Find(fieldClass));
    return field;
}

} // namespace

TCustomerSchema CustomerSchema()
{
    TCustomerSchema customers{TSchema::Create(QStringLiteral("Test"))};
    TSchema *schema = customers.Schema.get();
    for (const char *name : {"Primary", "Master", "Active", "Order", "Label", "User"})
        TSchemaFieldClass::Create(QString::fromLatin1(name), schema);
    TSchemaTable *table = customers.Table = TSchemaTable::Create(QStringLiteral("Customer"), schema);
    AddField(table, QStringLiteral("Id"), ftAutoInc, QStringLiteral("Primary"));
    AddField(table, QStringLiteral("Master"), ftInteger, QStringLiteral("Master"));
    AddField(table, QStringLiteral("Active"), ftBoolean, QStringLiteral("Active"));
    AddField(table, QStringLiteral("Position"), ftInteger, QStringLiteral("Order"));
    AddField(table, QStringLiteral("Label"), ftString, QStringLiteral("Label"));
    TSchemaIndex *key = TSchemaIndex::Create(QStringLiteral("Id"), table);
    key->Options = {ixPrimary};
    TSchemaIndexField::Create(QStringLiteral("Id"), key)->Field = table->Fields().Find(QStringLiteral("Id"));
    TSchemaView *view = customers.View = TSchemaView::CreateTable(table, schema);
    view->SetUnique(table);
    for (TSchemaField *field : table->Fields()) {
        TSchemaColumn *column = TSchemaColumn::Create(field->Name(), view);
        column->SetField(field);
    }
    TSchemaColumn::Create(QStringLiteral("Shown"), view)->Calculated = true;
    TSchemaOrder::Create(QString(), view)->Field = table->Fields().Find(QStringLiteral("Position"));
    return customers;
}

std::unique_ptr<TSchema> MorvelData()
{
    TXmlToSchema toSchema;
    toSchema.Reader().LoadXml(MorvelDataSchemaXml());
    std::unique_ptr<TSchema> schema = toSchema.BuildSchema();
    TSchemaCreate create;
    create.SetSchema(schema.get());
    create.ExpandViews();
    create.BuildTableViews();
    create.AutoHeader(QStringLiteral("1.0.0.0"));
    return schema;
}

TMorvelDatabase CreateMorvelDatabase(TTestSystem system)
{
    TMorvelDatabase created;
    created.Database = OpenTestDatabase(system);
    if (created.Database.Connection) {
        created.Schema = MorvelData();
        created.Failures =
            CreateDatabase(*created.Database.Connection, *created.Schema, created.Database.Name);
    }
    return created;
}

void CreateCustomers(TAdoConnection &connection, TSchema &schema, const QString &databaseName)
{
    const QStringList failures = CreateDatabase(connection, schema, databaseName);
    if (!failures.isEmpty())
        throw EDatabase(failures.join(u'\n'));
    for (int i = 1; i <= 3; ++i) {
        connection.Execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (1, :p, :l)")
                               .arg(connection.Sql().QuoteName(QStringLiteral("Customer")),
                                    connection.Sql().QuoteName(QStringLiteral("Master")),
                                    connection.Sql().QuoteName(QStringLiteral("Position")),
                                    connection.Sql().QuoteName(QStringLiteral("Label"))),
                           {{QStringLiteral("p"), i}, {QStringLiteral("l"), QStringLiteral("C%1").arg(i)}});
    }
}

QString InsertSql(const TAdoConnection &connection, const QString &table, const TSqlParams &row)
{
    QStringList columns;
    QStringList values;
    for (const auto &[name, value] : row) {
        columns << connection.Sql().QuoteName(name);
        values << u':' + name;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(connection.Sql().QuoteName(table), columns.join(u','), values.join(u','));
}

QStringList Column(TAdoConnection &connection, const QString &sql, const TSqlParams &params)
{
    QSqlQuery &query = connection.Run(sql, params, false);
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    query.finish();
    return values;
}

QVariant SampleValue(const TSchemaField &field)
{
    switch (field.FieldType) {
    case ftString:
    case ftMemo:
        return QStringLiteral("x");
    case ftDateTime:
        return QDateTime(QDate(2026, 1, 2), QTime(3, 4));
    case ftFloat:
        return 1.5;
    case ftBoolean:
        return 1;
    default:
        return 7;
    }
}

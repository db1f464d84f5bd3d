/*
 * Prepares databases, connection records and message handlers for tests of the data layer. The
 * fixture's SetUp clears files that earlier tests may have left and subscribes handlers, which
 * answer login prompts and note errors and creation notices in the fixture's fields; TearDown
 * closes the connection and unsubscribes them. The free functions build records for SQLite, for
 * MariaDB by socket and for ODBC, and search or change a database file past the program's
 * connection. The ODBC sources stand in a temporary file that is written once per process.
 */
#include "DataTestSupport.h"

#include "database/Data.Password.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "testsupport/MariaDbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

// Writes the file on the first call and returns at once on later ones. The process id in its name
// keeps test processes running side by side from overwriting each other's sources. Without a
// server the file stays empty, and ODBCINI still points at it.
void WriteOdbcIni()
{
    static bool written = false;
    if (written)
        return;
    written = true;
    const QString path = QDir::temp().filePath(
        QStringLiteral("morv-data-odbc-%1.ini").arg(QCoreApplication::applicationPid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write odbc.ini");
    QTextStream out(&file);
    if (TMariaDbServer *server = TMariaDbServer::Instance()) {
        const QString socket = server->Socket();
        out << "[MorvMaria]\nDriver=MariaDB Unicode\nSocket=" << socket << "\nFOUND_ROWS=1\n\n";
        out << "[MorvMariaAffected]\nDriver=MariaDB Unicode\nSocket=" << socket << "\n\n";
        out << "[MorvMariaStored]\nDriver=MariaDB Unicode\nSocket=" << socket
            << "\nOPTION=2\nUser=" << TMariaDbServer::User() << "\nPassword=" << TMariaDbServer::Password()
            << "\n";
    }
    // Closing the file makes the stream flush its buffer, so the sources are on disk before
    // ODBCINI names the file.
    file.close();
    qputenv("ODBCINI", QFile::encodeName(path));
}

} // namespace

TConnectInfo SQLiteInfo(const QString &baseName)
{
    TConnectInfo info;
    info.ConnectType = {adoProvSQLite, dbSQLite};
    info.Source = CommonDataFolder() + baseName + QStringLiteral(".sqlite");
    return info;
}

TConnectInfo MariaDbInfo(const QString &catalog)
{
    TMariaDbServer *server = TMariaDbServer::Instance();
    if (!server)
        return {};
    TConnectInfo info;
    info.ConnectType = {adoProvODBC, dbMySQL};
    info.Source = server->Socket();
    info.Catalog = catalog;
    info.User = TMariaDbServer::User();
    return info;
}

TConnectInfo OdbcInfo(const QString &dataSource, const QString &catalog)
{
    WriteOdbcIni();
    TConnectInfo info;
    info.ConnectType = {adoProvODBC, dbMySQL};
    info.Source = dataSource;
    info.Catalog = catalog;
    info.User = TMariaDbServer::User();
    return info;
}

TConnectInfo CreatedSQLite(const QString &baseName)
{
    const TConnectInfo info = SQLiteInfo(baseName);
    TDataMain::CreateDataBase(info);
    return info;
}

QString MariaDbSkipped()
{
    return TMariaDbServer::Instance() ? QString() : TMariaDbServer::Error();
}

// Needs a running server, so a test asks MariaDbSkipped first.
QString NewCatalog()
{
    return TMariaDbServer::Instance()->NewDatabaseName();
}

void DataBusTest::SetUp()
{
    // The driver manager reads the file once, at the process's first look at a data source.
    WriteOdbcIni();
    QDir folder(CommonDataFolder());
    folder.mkpath(QStringLiteral("."));
    for (const QString &name : folder.entryList({QStringLiteral("*.udl")}, QDir::Files))
        folder.remove(name);
    QFile::remove(PasswordKeyFile());
    // Binds each subscription's id to the Unsubscribe of its own message type, so TearDown can
    // undo them all without knowing the types.
    const auto keep = [this](int id, auto unsubscribe) { FUnsubscribe.push_back([=] { unsubscribe(id); }); };
    keep(TDlgMessageLogin::Subscribe([this](QObject *, TDlgMessageLogin &message) {
             ++Prompts;
             // Prompts is already raised here: with one entry in Logins the first prompt takes
             // Logins[0], and the second (2 > 1) leaves the message as it came.
             if (std::size_t(Prompts) > Logins.size())
                 return;
             message.Login = Logins[std::size_t(Prompts - 1)];
             message.Confirmed = true;
         }),
         &TDlgMessageLogin::Unsubscribe);
    keep(TDlgMessageException::Subscribe([this](QObject *, TDlgMessageException &message) {
             Shown << QString::fromUtf8(message.Value->what());
         }),
         &TDlgMessageException::Unsubscribe);
    keep(TMsgCreationStart::Subscribe([this](QObject *, TMsgCreationStart &message) {
             Creation << QStringLiteral("Start %1").arg(message.Value);
         }),
         &TMsgCreationStart::Unsubscribe);
    keep(TMsgCreationStep::Subscribe([this](QObject *, TMsgCreationStep &) { ++Steps; }),
         &TMsgCreationStep::Unsubscribe);
    keep(TMsgCreationError::Subscribe([this](QObject *, TMsgCreationError &message) {
             Creation << QStringLiteral("Error ") + message.Value;
         }),
         &TMsgCreationError::Unsubscribe);
    // A stop that carries a text adds nothing to Creation; only one with an empty value is noted.
    keep(TMsgCreationStop::Subscribe([this](QObject *, TMsgCreationStop &message) {
             if (message.Value.isEmpty())
                 Creation << QStringLiteral("Stop");
         }),
         &TMsgCreationStop::Unsubscribe);
}

// The handlers capture this fixture, so they must be gone before it is destroyed. The connection
// is closed first, while they can still take a message.
void DataBusTest::TearDown()
{
    GetDataBuild().Close();
    SetDebugFlags({});
    for (const auto &unsubscribe : FUnsubscribe)
        unsubscribe();
}

// GTEST_SKIP returns before the base SetUp, so nothing is subscribed. GoogleTest still calls
// TearDown, which then finds FUnsubscribe empty.
void MariaDbBusTest::SetUp()
{
    if (const QString skipped = MariaDbSkipped(); !skipped.isEmpty())
        GTEST_SKIP() << skipped.toStdString();
    DataBusTest::SetUp();
}

// Searches the raw bytes, with the UTF-16 form in the machine's own byte order. A file that cannot
// be opened gives false, just like one without the text.
bool FileHolds(const QString &fileName, const QString &text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes.contains(text.toUtf8()) || bytes.contains(utf16);
}

void RunOnFile(const QString &fileName, const QString &sql)
{
    const QString name = QStringLiteral("run-on-file");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(fileName);
        ASSERT_TRUE(database.open());
        QSqlQuery query(database);
        ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

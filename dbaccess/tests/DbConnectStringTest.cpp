/*
 * Checks the way from a connection record to text and back, and on to an open connection. The
 * first tests cover the names of providers and connection kinds, the next ones the pairs built
 * from a record, their memory use and the data-link files, which are compared byte for byte or
 * read back. One test opens real connections, to a SQLite file and to a MariaDB server. Expected
 * texts are written out in full, so a change in the order of pairs, the line ends or the defaults
 * shows up here.
 */
#include "DbTestSupport.h"

#include "dbaccess/Db.ConnectString.h"
#include "foundation/base/Global.h"
#include "testsupport/MariaDbServer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer by this macro, Clang by __has_feature. The Clang query stands in
// an #if of its own, as a preprocessor without __has_feature could not parse it within the #elif.
#define MORV_HEAP_OF_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORV_HEAP_OF_SANITIZER 1
#endif
#endif

#ifdef MORV_HEAP_OF_SANITIZER
// What the sanitizer's allocator holds; its runtime has the function, GCC ships no header of it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Makes the folder but not the file. The same name gives the same path each time, so a test may
// find a file an earlier run has left.
QString TempFile(const QString &name)
{
    QDir().mkpath(CommonDataFolder());
    return QDir(CommonDataFolder()).filePath(name);
}

// Joined into one text, so that a single comparison covers the values, their number and their
// order.
std::string Text(const QStringList &lines)
{
    return lines.join(u'|').toStdString();
}

// The bytes the process holds on its heap, as its allocator counts them.
qint64 HeapBytes()
{
#ifdef MORV_HEAP_OF_SANITIZER
    // The sanitizer puts its own allocator in place of malloc, so glibc's figures would not show
    // these blocks.
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    // mallinfo2 counts in size_t, where the int fields of the older mallinfo wrap on large heaps.
    return qint64(mallinfo2().uordblks);
#endif
}

} // namespace

TEST(ConnectNames, TheProviderNameIsTheFirstInstalledElseTheLast)
{
    // In the second case SQLOLEDB.1 is listed first, yet MSOLEDBSQL.1 is expected: the preference
    // is that of the provider kind, not the order of the installed names. With nothing installed
    // the last choice, SQLOLEDB.1, is still named.
    const struct
    {
        QStringList Installed;
        const char *Name;
    } cases[] = {
        {{"SQLOLEDB.1"}, "SQLOLEDB.1"},
        {{"SQLOLEDB.1", "MSOLEDBSQL.1"}, "MSOLEDBSQL.1"},
        {{}, "SQLOLEDB.1"},
    };
    for (const auto &each : cases)
        EXPECT_EQ(TProviderNames::AsString(adoProvMsSql, each.Installed).toStdString(), each.Name);
    EXPECT_EQ(TProviderNames::AsString(adoProvNone, {}), QString());
    // Blanks around a name are ignored, but its case counts: the same name in small letters is not
    // recognised.
    EXPECT_EQ(TProviderNames::Decode(QStringLiteral(" SQLITEDB.3 ")), adoProvSQLite);
    EXPECT_EQ(TProviderNames::Decode(QStringLiteral("sqlitedb.3")), adoProvNone);
    // This machine has Qt's SQLite driver and the SQLite and MariaDB ODBC drivers.
    const QStringList installed = TProviderNames::Installed();
    EXPECT_TRUE(installed.contains(QStringLiteral("OleSQLite.SQLiteSource.1")));
    EXPECT_TRUE(installed.contains(QStringLiteral("SQLITEDB.3")));
    EXPECT_TRUE(installed.contains(QStringLiteral("MSDASQL.1")));
    EXPECT_FALSE(installed.contains(QStringLiteral("MSOLEDBSQL.1")));
}

TEST(ConnectNames, KindsOfConnections)
{
    EXPECT_EQ(TConnectNames::Encode({adoProvODBC, dbMySQL}), connMySQL);
    // A generic ODBC source of unknown system stays ODBC: as MySQL it would get the MySQL dialect.
    EXPECT_EQ(TConnectNames::Encode({adoProvODBC, dbUnknown}), connODBC);
    // Provider or system alone can settle the kind: Access follows from the provider with an
    // unknown system, Oracle from the system with no provider.
    EXPECT_EQ(TConnectNames::Encode({adoProvMsAce, dbUnknown}), connAccess);
    EXPECT_EQ(TConnectNames::Encode({adoProvNone, dbOracle}), connOracle);
    EXPECT_EQ(TConnectNames::Decode(QStringLiteral("SQLite")), (TConnectType{adoProvSQLite, dbSQLite}));
    // A name that is not known decodes to SQL Server rather than to an empty type.
    EXPECT_EQ(TConnectNames::Decode(QStringLiteral("Paradox")), (TConnectType{adoProvMsSql, dbMSSQL}));
    const TConnections used{connOracle, connSQLite, connODBC};
    EXPECT_EQ(TConnectNames::Assign(used), (QStringList{"Oracle", "SQLite", "ODBC"}));
    EXPECT_EQ(TConnectNames::Connection(1, used), connSQLite);
    // Positions outside the list are answered too: index 7 of three entries gives connODBC, and a
    // kind that is not listed gets 3, one past the last index.
    EXPECT_EQ(TConnectNames::Connection(7, used), connODBC);
    EXPECT_EQ(TConnectNames::ConnIndex(connODBC, used), 2);
    EXPECT_EQ(TConnectNames::ConnIndex(connMySQL, used), 3);
    EXPECT_TRUE(TConnectNames::IsFileConnect(connAccess));
    EXPECT_TRUE(TConnectNames::IsOdbcConnect(connMySQL));
    EXPECT_FALSE(TConnectNames::IsOdbcConnect(connSQLite));
    const TConnectType type{adoProvSQLite, dbOracle};
    // Both parts share one number, one in the low byte and the other from bit 8 on: 4 | 5 << 8 is
    // 4 + 1280 = 1284. The unusual pair of provider and system shows that neither part is derived
    // from the other on the way back.
    EXPECT_EQ(type.AsNumber(), 4 | 5 << 8);
    EXPECT_EQ(TConnectType::FromNumber(type.AsNumber()), type);
}

TEST(ConnectString, PairsOfAMySqlRecordInOrderWithoutEmptyValues)
{
    TConnectInfo info;
    info.ConnectType = {adoProvODBC, dbMySQL};
    info.Source = QStringLiteral("Results");
    info.User = QStringLiteral("anna");
    info.Password = QStringLiteral("geheim");
    info.Encrypted = QStringLiteral("AB12");
    TConnectStringBuilder builder;
    builder.SetConnectionInfo(info);
    // The record has no catalog, so no pair appears for it, while Persist Security Info and
    // UseAffectedRows are added although the record does not set them.
    EXPECT_EQ(Text(builder.Strings),
              "Provider=MSDASQL.1|Persist Security Info=false|Data Source=Results|"
              "UseAffectedRows=false|User ID=anna|Password=geheim|Encrypted Password=AB12");
    const TConnectInfo back = builder.ConnectionInfo();
    EXPECT_EQ(back.ConnectType, info.ConnectType);
    EXPECT_EQ(back.Password, info.Password);
    EXPECT_EQ(back.Encrypted, info.Encrypted);

    // Read twice, the text stays; the protected password is gone for good after the first read.
    const QString first = builder.ConnectString();
    // A semicolon and a line break stand between the pairs and none after the last. The encrypted
    // password, present in Strings above, is missing from this text.
    EXPECT_EQ(first.toStdString(),
              "Provider=MSDASQL.1;\r\nPersist Security Info=false;\r\nData Source=Results;\r\n"
              "UseAffectedRows=false;\r\nUser ID=anna;\r\nPassword=geheim");
    EXPECT_EQ(builder.ConnectString(), first);

    TConnectStringBuilder noPassword;
    noPassword.NoPassword = true;
    noPassword.SetConnectionInfo(info);
    // The search is for the plain password's value, so a pair with the encrypted one would not
    // fail the check.
    EXPECT_FALSE(noPassword.Strings.join(u'|').contains(QStringLiteral("Password=geheim")));
    // NoPassword works on reading as well: the password in the text is dropped. The builder
    // without it, below, keeps it; both texts also show that the case of the key does not matter.
    EXPECT_EQ(noPassword.ParseConnString(QStringLiteral("Provider=MSDASQL.1;password=x")).Password,
              QString());
    EXPECT_EQ(builder.ParseConnString(QStringLiteral("Provider=MSDASQL.1;\r\nPASSWORD=x")).Password,
              QStringLiteral("x"));
}

// Every record written names its provider by what is installed. The ODBC driver manager kept some 400
// bytes of every listing of its drivers until the process ended, so that a program that opened
// connections or wrote data links held more memory with each.
TEST(ConnectString, WritingRecordsHoldsNoMoreMemory)
{
    TConnectInfo info;
    info.ConnectType = {adoProvODBC, dbMySQL};
    info.Source = QStringLiteral("Lager");
    TConnectStringBuilder builder;
    // One write before the first measurement, so that memory allocated once and then kept is not
    // counted as growth.
    builder.SetConnectionInfo(info);
    constexpr int Writes = 500;
    const qint64 before = HeapBytes();
    for (int i = 0; i < Writes; ++i)
        builder.SetConnectionInfo(info);
    // The limit is 500 * 64 = 32000 bytes. A loss of 400 bytes per write would come to 200000, far
    // above it, while small variations of the heap stay below.
    EXPECT_LT(HeapBytes() - before, Writes * 64);
}

TEST(ConnectString, ASQLiteFileNamesTheDatabase)
{
    TConnectStringBuilder builder;
    const TConnectInfo info =
        builder.ParseConnString(QStringLiteral("Provider=SQLITEDB.3;Data Source=/var/lib/db/x.db"));
    EXPECT_EQ(info.ConnectType, (TConnectType{adoProvSQLite, dbSQLite}));
    // For a file the source name keeps the suffix and drops the folder, and the database name
    // drops the suffix too: /var/lib/db/x.db gives x.db and x. For a server the database name is
    // the catalog.
    EXPECT_EQ(info.SourceName(), QStringLiteral("x.db"));
    EXPECT_EQ(info.DatabaseName(), QStringLiteral("x"));
    TConnectInfo server;
    server.ConnectType = {adoProvMsSql, dbMSSQL};
    server.Source = QStringLiteral("srv");
    server.Catalog = QStringLiteral("Results");
    EXPECT_EQ(server.DatabaseName(), QStringLiteral("Results"));
    EXPECT_EQ(server.SourceName(), QStringLiteral("srv"));
    EXPECT_TRUE(server.IsEqual(server));
    EXPECT_FALSE(server.IsEqual(info));
}

TEST(ConnectString, DataLinkFilesRoundTripAndOneLineFilesOfOtherPrograms)
{
    TConnectInfo info;
    info.ConnectType = {adoProvMsSql, dbMSSQL};
    // The backslash and the umlaut are there on purpose: both have to survive the way through the
    // file.
    info.Source = QStringLiteral("srv\\Prüfung");
    info.Catalog = QStringLiteral("Results");
    TConnectStringBuilder builder;
    builder.SetConnectionInfo(info);
    const QString path = TempFile(QStringLiteral("Morvellant.UDL"));
    builder.SaveToUdlFile(path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The text begins with the byte order mark, and the last pair ends with a line break but no
    // semicolon.
    const QString expected =
        QStringLiteral("\uFEFF[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                       "Provider=SQLOLEDB.1;\r\nPersist Security Info=false;\r\n"
                       "Integrated Security=SSPI;\r\nData Source=srv\\Prüfung;\r\n"
                       "Initial Catalog=Results\r\n");
    // Compared as raw bytes, since decoding would hide a wrong encoding or a missing mark. size()
    // counts UTF-16 units of two bytes each, hence the doubling.
    EXPECT_EQ(bytes, QByteArray(reinterpret_cast<const char *>(expected.utf16()), expected.size() * 2));

    TConnectStringBuilder reader;
    reader.LoadFromUdlFile(path);
    const TConnectInfo back = reader.ConnectionInfo();
    EXPECT_EQ(back.ConnectType, info.ConnectType);
    EXPECT_EQ(back.Source, info.Source);
    EXPECT_EQ(back.Catalog, info.Catalog);

    // The same record in another layout: all pairs on one line, the catalog before the source and
    // False with a capital. Reading must not depend on any of these.
    const QString oneLine =
        QStringLiteral("\uFEFF[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                       "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                       "Initial Catalog=Results;Data Source=srv\\Prüfung\r\n");
    QFile other(TempFile(QStringLiteral("Other.udl")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(reinterpret_cast<const char *>(oneLine.utf16()), oneLine.size() * 2);
    // Closed before reading, so that buffered bytes are in the file when the reader opens it by
    // name.
    other.close();
    TConnectStringBuilder otherReader;
    otherReader.LoadFromUdlFile(other.fileName());
    const TConnectInfo fromOther = otherReader.ConnectionInfo();
    EXPECT_EQ(fromOther.ConnectType, info.ConnectType);
    EXPECT_EQ(fromOther.Source, info.Source);
    EXPECT_EQ(fromOther.Catalog, info.Catalog);
}

TEST(ConnectString, ARecordConnectsToASQLiteFileAndToTheMariaDbServer)
{
    TConnectInfo file;
    file.ConnectType = {adoProvSQLite, dbSQLite};
    file.Source = TempFile(QStringLiteral("Connect.db"));
    const auto sqlite = TAdoConnection::Connect(file, QStringLiteral("connect-sqlite"));
    EXPECT_EQ(sqlite->DataBase(), dbSQLite);
    // Foreign keys are enforced on every SQLite connection.
    QSqlQuery &pragma = sqlite->Run(QStringLiteral("PRAGMA foreign_keys"), {}, false);
    ASSERT_TRUE(pragma.next());
    EXPECT_EQ(pragma.value(0).toInt(), 1);
    // Run hands out a reference to a query it does not give away; finish() ends the statement
    // before the connection is used for the next one.
    pragma.finish();
    EXPECT_EQ(sqlite->CatalogNames(), QStringList{QStringLiteral("main")});

    TMariaDbServer *server = TMariaDbServer::Instance();
    // The SQLite checks above have run by now; without a server only the rest is left out, though
    // the whole test is then reported as skipped.
    if (!server)
        GTEST_SKIP() << TMariaDbServer::Error().toStdString();
    TConnectInfo mariaDb;
    mariaDb.ConnectType = TConnectNames::Type(connMySQL);
    // The server is reached through its socket, whose path takes the place of a host name as the
    // source.
    mariaDb.Source = server->Socket();
    mariaDb.User = TMariaDbServer::User();
    mariaDb.Password = QStringLiteral("wrong");
    // The wrong password is tried first: its refusal shows that the password is really passed on,
    // which the successful connection alone would not prove.
    EXPECT_THROW(TAdoConnection::Connect(mariaDb, QStringLiteral("connect-wrong")), EDatabase);
    mariaDb.Password = TMariaDbServer::Password();
    const auto connection = TAdoConnection::Connect(mariaDb, QStringLiteral("connect-mariadb"));
    EXPECT_EQ(connection->DataBase(), dbMySQL);
    EXPECT_TRUE(connection->CatalogNames().contains(QStringLiteral("mysql")));
}

// A data-link file without the "[oledb]" head (another program's, or one whose head was damaged) holds
// its pairs all the same: one per line or several on a line, and the record reads back the same after
// this program wrote it.
TEST(ConnectString, DataLinkFilesWithoutTheHeadSplitTheirPairsAtSemicolons)
{
    // The last case has a first line that is neither a complete head nor a pair and must be passed
    // over; after it come two pairs on one line and one on a line of its own, so both separators
    // occur in one file.
    const struct
    {
        const char *name;
        QString text;
    } cases[] = {
        {"one line", QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=Results\r\n")},
        {"lines", QStringLiteral("Provider=SQLOLEDB.1;\r\nData Source=srv;\r\nInitial Catalog=Results\r\n")},
        {"damaged head",
         QStringLiteral("[oledb\r\nProvider=SQLOLEDB.1;Data Source=srv\r\nInitial Catalog=Results\r\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = TempFile(QStringLiteral("Ohne Kopf.udl"));
        const QString text = QChar(0xFEFF) + c.text;
        QFile file(path);
        // WriteOnly empties an existing file, so each case starts afresh although all share one
        // path.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        file.close();
        TConnectStringBuilder reader;
        reader.LoadFromUdlFile(path);
        const TConnectInfo info = reader.ConnectionInfo();
        EXPECT_EQ(info.ConnectType, (TConnectType{adoProvMsSql, dbMSSQL}));
        EXPECT_EQ(info.Source, QStringLiteral("srv"));
        EXPECT_EQ(info.Catalog, QStringLiteral("Results"));

        // Written over the same path, so the second reader meets this program's own layout instead
        // of the text of the case.
        TConnectStringBuilder writer;
        writer.SetConnectionInfo(info);
        writer.SaveToUdlFile(path);
        TConnectStringBuilder again;
        again.LoadFromUdlFile(path);
        EXPECT_EQ(again.ConnectionInfo().Source, info.Source);
        EXPECT_EQ(again.ConnectionInfo().Catalog, info.Catalog);
    }
}

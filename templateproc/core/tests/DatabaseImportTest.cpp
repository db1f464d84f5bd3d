/*
 * Imports from real databases: a small orders table in SQLite is built anew for each test and
 * reached through ODBC, through the SQLite provider or through a connection the test opened
 * itself. A test hands connection strings, queries or a file name one after another to
 * store.AddValue, then compares the XML that Imports returns or the EImportError thrown. Order
 * matters within a test, since a query runs on the connection added before it. The ODBC settings
 * lie in one temporary folder that the whole suite shares.
 */
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/importers/Zep.Import.Database.h"
#include "templateproc/core/tests/StoreFixture.h"
#include "testsupport/Caught.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// The SQLite ODBC driver of the system (package libsqliteodbc).
const QString OdbcDriver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");

// A SQLite database of orders, reachable as file, as ODBC data source "Sales" through the SQLite ODBC
// driver, and as the client's own connection. The driver manager reads its data sources from the files
// that ODBCSYSINI (folder of the system files) and ODBCINI (the user's file) name: the suite's own.
class DatabaseImport : public StoreFixture
{
protected:
    static void SetUpTestSuite()
    {
        Folder = new QTemporaryDir;
        WriteConfig(QStringLiteral("odbcinst.ini"), QStringLiteral("[SQLite3]\nDriver=%1\n").arg(OdbcDriver));
        WriteConfig(QStringLiteral("odbc.ini"), QString());
        WriteConfig(QStringLiteral("user.ini"), QStringLiteral("[Sales]\nDriver=SQLite3\nDatabase=%1\n")
                                                    .arg(Folder->filePath(QStringLiteral("sales.db"))));
        // The last argument 1 replaces a value from the caller's environment. setenv copies the
        // text, so the temporary byte array may end with the statement.
        setenv("ODBCSYSINI", QFile::encodeName(Folder->path()).constData(), 1);
        setenv("ODBCINI", QFile::encodeName(Folder->filePath(QStringLiteral("user.ini"))).constData(), 1);
    }
    static void TearDownTestSuite()
    {
        delete Folder;
        Folder = nullptr;
    }
    static void WriteConfig(const QString &name, const QString &text)
    {
        QFile file(Folder->filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    void SetUp() override
    {
        // Without the driver each test of the suite is skipped, also those that use only the
        // SQLite provider.
        if (!QFile::exists(OdbcDriver))
            GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        database = Folder->filePath(QStringLiteral("sales.db"));
        // The folder outlives the single test, so the previous test's file has to go first, or
        // CREATE TABLE would meet an existing table.
        QFile::remove(database);
        {
            // The block ends the life of db and query before removeDatabase, which Qt wants called
            // only when nothing uses the connection any more.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
            db.setDatabaseName(database);
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(
                QStringLiteral("CREATE TABLE Orders (id INTEGER, customer TEXT, amount REAL, note TEXT)")));
            ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO Orders VALUES (1, 'Meier', 12.5, NULL), "
                                                  "(2, 'O''Neil', 3, 'eilig'), (3, 'Meier', 7.25, NULL)")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    }

    static inline QTemporaryDir *Folder = nullptr;
    QString database;
};

TEST_F(DatabaseImport, DsnThenSelectImportsOneRowPerRecord)
{
    store.AddValue(QStringLiteral("dsn=Sales"), QString());
    store.AddValue(QStringLiteral("SELECT id, customer, amount, note FROM Orders ORDER BY id"), QString());
    // With no name given, the connection element is called after the data source and the rows go
    // into a set element. A NULL column yields no attribute, so rows 1 and 3 lack note, and the
    // REAL 3 is written without decimals.
    EXPECT_EQ(Imports(), QStringLiteral("<Sales name=\"Sales\"/>"
                                        "<set><row id=\"1\" customer=\"Meier\" amount=\"12.5\"/>"
                                        "<row id=\"2\" customer=\"O'Neil\" amount=\"3\" note=\"eilig\"/>"
                                        "<row id=\"3\" customer=\"Meier\" amount=\"7.25\"/></set>"));
    EXPECT_NE(Toc().indexOf(QStringLiteral("class=\"Connect\"")), -1);
}

TEST_F(DatabaseImport, SqliteFileNamesSourceAndCatalog)
{
    store.AddValue(QStringLiteral("Provider=SQLite;Data Source=") + database, QStringLiteral("db"));
    // The given name db becomes the element; the name attribute is the file name without folder
    // and extension, the catalog the full path.
    EXPECT_EQ(Imports(), QStringLiteral("<db name=\"sales\" catalog=\"%1\"/>").arg(database));
}

TEST_F(DatabaseImport, QueryBeforeAnyConnectionFails)
{
    const EImportError error =
        Caught<EImportError>([&] { store.AddValue(QStringLiteral("SELECT * FROM Orders"), QString()); });
    EXPECT_EQ(error.message(), QStringLiteral("Probleme bei der Datenbankabfrage"));
    EXPECT_EQ(error.Details().value(0), QStringLiteral("SELECT * FROM Orders"));
}

TEST_F(DatabaseImport, ConnectionErrorNamesTheConnectionString)
{
    const EImportError error =
        Caught<EImportError>([&] { store.AddValue(QStringLiteral("DSN=NoSuchSource"), QString()); });
    EXPECT_EQ(error.message(),
              QStringLiteral("Verbinden mit Datenbank \"Provider=MSDASQL.1;Persist Security Info=False;Data "
                             "Source=NoSuchSource\" gescheitert"));
    EXPECT_FALSE(error.Details().isEmpty());
    const QString missing = dir.filePath(QStringLiteral("missing.db"));
    EXPECT_THROW(store.AddValue(QStringLiteral("Provider=SQLite;Data Source=") + missing, QString()),
                 EImportError);
    // SQLite by default creates a file that it is told to open, so the import must fail without
    // leaving an empty database behind.
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_THROW(store.AddValue(QStringLiteral("Provider=Jet;Data Source=x"), QString()), EImportError);
    // No database server runs here: a MariaDB source fails on its connection.
    EXPECT_THROW(
        store.AddValue(QStringLiteral("Provider=MariaDB;Data Source=127.0.0.1;Port=1;Initial Catalog=sales;"
                                      "User ID=report;Password=x"),
                       QString()),
        EImportError);
    EXPECT_TRUE(store.Connection().isEmpty());
}

TEST_F(DatabaseImport, BadQueryCarriesTheDriversReason)
{
    store.AddValue(QStringLiteral("DSN=Sales"), QString());
    const EImportError error =
        Caught<EImportError>([&] { store.AddValue(QStringLiteral("SELECT nope FROM Nothing"), QString()); });
    EXPECT_EQ(error.message(), QStringLiteral("Probleme bei der Datenbankabfrage"));
    EXPECT_EQ(error.Details().size(), 2);
}

TEST_F(DatabaseImport, TemplateValuesAreBoundNotSpliced)
{
    store.AddValue(QStringLiteral("Provider=SQLite;Data Source=") + database, QString());
    // Bound as a value, the whole text is compared with customer and matches no row, hence the
    // empty none element. Pasted into the SQL, its quotes would become part of the statement.
    store.Variables().Add(QStringLiteral("who"), QStringLiteral("O'Neil' OR '1'='1"), 1, vAuto);
    store.AddValue(QStringLiteral("SELECT id FROM Orders WHERE customer = $who"), QStringLiteral("none"));
    store.Variables().Add(QStringLiteral("name"), QStringLiteral("Meier"), 1, vAuto);
    store.Variables().Add(QStringLiteral("least"), 8, 1, vAuto);
    // Of Meier's amounts 12.5 and 7.25 only the first exceeds 8, so row 1 remains. The $x inside
    // quotes must stay plain text: it is defined nowhere, and an undefined variable outside quotes
    // fails, as the last check shows.
    store.AddValue(
        QStringLiteral("SELECT id FROM Orders WHERE customer = $name AND amount > $least AND '$x' = '$x'"),
        QStringLiteral("some"));
    // The connection element in front contains the path of the database, so the comparison starts
    // at the first result.
    EXPECT_EQ(Imports().mid(Imports().indexOf(QStringLiteral("<none"))),
              QStringLiteral("<none/><some><row id=\"1\"/></some>"));
    EXPECT_THROW(store.AddValue(QStringLiteral("SELECT id FROM Orders WHERE id = $undefined"), QString()),
                 EImportError);
}

TEST_F(DatabaseImport, SecondConnectionClosesTheFirstButNeverTheClients)
{
    store.AddValue(QStringLiteral("DSN=Sales"), QString());
    const QString first = store.Connection();
    ASSERT_TRUE(QSqlDatabase::contains(first));
    store.AddValue(QStringLiteral("Provider=SQLite;Data Source=") + database, QString());
    EXPECT_FALSE(QSqlDatabase::contains(first));
    {
        QSqlDatabase client = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("client"));
        client.setDatabaseName(database);
        ASSERT_TRUE(client.open());
        // An open connection passed in a QVariant belongs to the caller: queries run on it, but
        // Done must leave it open, unlike the store's own connection above.
        store.AddValue(QVariant::fromValue(client), QStringLiteral("mine"));
        store.AddValue(QStringLiteral("SELECT count(*) AS n FROM Orders"), QStringLiteral("count"));
        store.Done();
        EXPECT_TRUE(client.isOpen());
        // The store is reset and client leaves its scope before removeDatabase, which must find no
        // handle in use.
        store.Init();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("client"));
}

TEST_F(DatabaseImport, SqlFileRunsItsText)
{
    Write(QStringLiteral("q.sql"), "SELECT customer FROM Orders WHERE id = 2");
    store.AddValue(QStringLiteral("DSN=Sales"), QString());
    store.AddValue(QStringLiteral("q.sql"), QString());
    // The result element is called after the file without its extension. The replace takes the
    // name attribute out of the expected text, so a q element without attributes is compared.
    EXPECT_EQ(Imports().mid(Imports().indexOf(QStringLiteral("<q"))),
              QStringLiteral("<q name=\"q\"><row customer=\"O'Neil\"/></q>")
                  .replace(QStringLiteral(" name=\"q\""), QString()));
}

} // namespace

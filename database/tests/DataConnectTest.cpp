/*
 * Exercises the life of a connection: creating a database through TDataMain, storing its record as
 * a data-link file, and opening and closing it through the shared TDataBuild. The fixture plays
 * the windows: Logins holds the answers to the login prompt, Prompts counts the prompts, Shown
 * collects the displayed errors, and Creation and Steps record the progress of a creation. A
 * prompt that finds Logins empty counts as cancelled. Most tests create a fresh SQLite file first
 * and change it from outside before the program opens it.
 */
#include "DataTestSupport.h"

#include "database/Data.Password.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "testsupport/Caught.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

using DataConnect = DataBusTest;

// An empty file is enough, because the tests using it look at file names only. A failed assertion
// leaves just this helper, not the calling test.
void Touch(const QString &name)
{
    QFile file(QDir(CommonDataFolder()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST_F(DataConnect, WithoutStoredConnectionTheRecordIsEmptyAndTheOpenFailsWithTheProvidersError)
{
    TDataBuild &build = GetDataBuild();
    const TConnectInfo info = build.UdlConnInfo();
    EXPECT_EQ(info.ConnectType.Provider, adoProvNone);
    EXPECT_EQ(info.ConnectType.DataBase, dbUnknown);
    EXPECT_TRUE(info.Source.isEmpty() && info.Catalog.isEmpty() && info.User.isEmpty());

    // The login of a server database is asked; a cancel ends silently, an answer meets the provider.
    Caught<EAbort>([&] { build.Open(); });
    // No login is queued, so the one prompt is cancelled, which reaches the caller as EAbort.
    EXPECT_EQ(Prompts, 1);
    Logins = {{QStringLiteral("anna"), QStringLiteral("x")}};
    Prompts = 0;
    const EDatabase error = Caught<EDatabase>([&] { build.Open(); });
    // The queued answer carries the open past the prompt. The record names no provider, so the
    // missing driver is the error, and it is thrown to the caller instead of shown.
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("Kein Datenbank-Treiber"))) << error.what();
    EXPECT_FALSE(build.Connected());
    EXPECT_TRUE(Shown.isEmpty());
}

TEST_F(DataConnect, TheNextDataLinkFileTakesTheFirstFreeNumber)
{
    const struct
    {
        QStringList present;
        QString next;
    } cases[] = {
        {{}, "Morvellant 1.udl"},
        {{"Morvellant.UDL"}, "Morvellant 1.udl"},
        {{"Morvellant.UDL", "Morvellant 1.udl"}, "Morvellant 2.udl"},
        // One deleted: the count of files would overwrite "Morvellant 2.udl".
        {{"Morvellant.UDL", "Morvellant 2.udl"}, "Morvellant 1.udl"},
        {{"MORVELLANT 1.UDL", "morvellant 2.udl", "Other.udl"}, "Morvellant 3.udl"},
    };
    for (const auto &test : cases) {
        // Every case needs a folder without the files of the case before: the fourth expects
        // number 1 to be free although the third has just made "Morvellant 1.udl".
        SetUp();
        for (const QString &name : test.present)
            Touch(name);
        // The unnumbered file takes no number, so even an empty folder gives 1. In the last case
        // the two names in other spelling occupy 1 and 2 and "Other.udl" nothing, which leaves 3.
        EXPECT_EQ(QFileInfo(TDataConnect::NextUdlFileName()).fileName(), test.next)
            << test.present.join(',').toStdString();
    }
}

TEST_F(DataConnect, TheStoredConnectionIsFoundWithoutRegardToCase)
{
    Touch(QStringLiteral("morvellant.udl"));
    // The name comes back as it stands on disk. The program's own spelling "Morvellant.UDL" would
    // miss the file on a case-sensitive file system.
    EXPECT_EQ(TDataConnect::UdlFileName(),
              QDir(CommonDataFolder()).filePath(QStringLiteral("morvellant.udl")));
}

TEST_F(DataConnect, SavingKeepsOnlyTheProtectedPassword)
{
    // Letters outside ASCII show that the text survives encryption, the file and decryption
    // unchanged.
    const QString password = QString::fromUtf8("Geheim-Äü-1");
    TConnectInfo info = MariaDbInfo(QStringLiteral("results"));
    info.ConnectType = {adoProvODBC, dbMySQL};
    info.Source = QStringLiteral("dbhost");
    info.User = QStringLiteral("anna");
    info.Password = password;
    info.Encrypted = EncryptPassword(password, QStringLiteral("Verbindung"));
    const QString fileName = TDataConnect::UdlFileName();
    GetDataBuild().SaveUDL(fileName, info);

    // SaveUDL clears the plain password in the caller's own record as well, so a caller that still
    // needs it must keep a copy.
    EXPECT_TRUE(info.Password.isEmpty());
    EXPECT_FALSE(FileHolds(fileName, password));
    EXPECT_FALSE(FileHolds(PasswordKeyFile(), password));
    const TConnectInfo read = GetDataBuild().LoadUDL(fileName);
    EXPECT_TRUE(read.Password.isEmpty());
    EXPECT_EQ(read.Encrypted, info.Encrypted);
    EXPECT_EQ(DecryptPassword(read.Encrypted), password);
    EXPECT_EQ(read.Catalog, QStringLiteral("results"));

    // A file database keeps no catalog.
    TConnectInfo file = SQLiteInfo(QStringLiteral("Ergebnisse"));
    file.Catalog = QStringLiteral("Ergebnisse");
    GetDataBuild().SaveUDL(fileName, file);
    EXPECT_TRUE(GetDataBuild().LoadUDL(fileName).Catalog.isEmpty());
}

TEST_F(DataConnect, ACreatedSQLiteDatabaseOpensWithTheHeaderOfTheSchemaVersion)
{
    const TConnectInfo info = CreatedSQLite(QStringLiteral("Created"));
    EXPECT_EQ(Creation.first(), QStringLiteral("Start %1").arg(Steps));
    // A lower bound, so that a schema with more commands does not break the test.
    EXPECT_GT(Steps, 22);
    EXPECT_EQ(Creation.last(), QStringLiteral("Stop"));
    TDataBuild &build = GetDataBuild();
    // Creating a database leaves it closed; opening it is a separate step.
    EXPECT_FALSE(build.Connected());

    build.Open(info, QString());
    EXPECT_TRUE(build.Connected());
    EXPECT_EQ(build.Version(), 26);
    EXPECT_TRUE(build.AppVersion().startsWith(QStringLiteral("Morvellant V")));
    EXPECT_EQ(build.DBMS_Name(), QStringLiteral("SQLite"));
    QSqlQuery query(build.Connection().Database());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT sqlite_version()")) && query.next());
    EXPECT_EQ(build.DBMS_Vers(), query.value(0).toString());
    // The version has to come from the SQLite library in use, as sqlite_version() reports it, and
    // not be this fixed one.
    EXPECT_NE(build.DBMS_Vers(), QStringLiteral("3.8.4.3"));
    EXPECT_EQ(build.Catalog(), QStringLiteral("Created"));
    EXPECT_EQ(GetDataBaseSystem().DataBase(), dbSQLite);
    // The record was stored as the connection of the next start.
    EXPECT_EQ(build.LoadUDL(TDataConnect::UdlFileName()).Source, info.Source);

    build.Close();
    // The schema version is known only while connected. The open without arguments then takes the
    // record from the data-link file that the first open wrote.
    EXPECT_EQ(build.Version(), 0);
    build.Open();
    EXPECT_EQ(build.Version(), 26);
}

TEST_F(DataConnect, AFurtherConnectionIsSavedUnderTheNextNumber)
{
    const TConnectInfo first = CreatedSQLite(QStringLiteral("First"));
    const TConnectInfo second = CreatedSQLite(QStringLiteral("Second"));
    TDataBuild &build = GetDataBuild();
    build.Open(first, QString());
    build.Close();
    build.ConnectInfo() = second;
    build.Open(true, true);
    const QDir folder(CommonDataFolder());
    // The name filter ignores case and so also finds "Morvellant.UDL". A blank sorts before a dot,
    // which puts the numbered file first.
    EXPECT_EQ(folder.entryList({QStringLiteral("*.udl")}, QDir::Files),
              (QStringList{QStringLiteral("Morvellant 1.udl"), QStringLiteral("Morvellant.UDL")}));
    EXPECT_EQ(build.LoadUDL(folder.filePath(QStringLiteral("Morvellant 1.udl"))).Source, second.Source);
    // The default data link moves along: it named the first database after the first open, and now
    // both files name the second.
    EXPECT_EQ(build.LoadUDL(TDataConnect::UdlFileName()).Source, second.Source);
}

TEST_F(DataConnect, AFileDatabaseWithoutSourceLiesInTheDataFolder)
{
    // On a fresh machine the data folder does not exist yet: the new database and its data link make it.
    ASSERT_TRUE(QDir(CommonDataFolder()).removeRecursively());
    TConnectInfo info;
    info.ConnectType = {adoProvSQLite, dbSQLite};
    info.Catalog = QStringLiteral("Werk");
    TDataMain::CreateDataBase(info);
    EXPECT_TRUE(QFileInfo::exists(CommonDataFolder() + QStringLiteral("Werk.sqlite")));
    // The folder is removed a second time because saving a data link must be able to make it too,
    // without a database creation before it.
    ASSERT_TRUE(QDir(CommonDataFolder()).removeRecursively());
    TDataBuild &build = GetDataBuild();
    build.SaveUDL(TDataConnect::UdlFileName(), info);
    EXPECT_EQ(build.LoadUDL(TDataConnect::UdlFileName()).ConnectType.Provider, adoProvSQLite);

    // Without a catalog the file is named after the schema, "MorvelData".
    info.Catalog.clear();
    TDataMain::CreateDataBase(info);
    EXPECT_TRUE(QFileInfo::exists(CommonDataFolder() + QStringLiteral("MorvelData.sqlite")));
}

TEST_F(DataConnect, ADatabaseOfAnotherVersionOrStructureIsRefused)
{
    const QString unexpected = QString::fromUtf8(
        "Die Datenbank hat eine unerwartete Struktur und kann deshalb nicht geöffnet werden");
    // Version 26 is the one accepted, so 25 and 27 are the nearest refusals on either side.
    // Version 0, a foreign signature, a missing row and a missing table all count as a wrong
    // structure, not as a wrong version.
    const struct
    {
        const char *change;
        QString error;
    } cases[] = {
        {"UPDATE Properties SET SchemaVersion = 25",
         QString::fromUtf8("Die Datenbank (Version 25) ist zu alt")},
        {"UPDATE Properties SET SchemaVersion = 27",
         QString::fromUtf8("Die Datenbank (Version 27) ist zu neu")},
        {"UPDATE Properties SET SchemaVersion = 0", unexpected},
        {"UPDATE Properties SET Signature = 'OtherData'", unexpected},
        {"DELETE FROM Properties", unexpected},
        {"ALTER TABLE Properties RENAME TO Settings", unexpected},
    };
    int number = 0;
    for (const auto &test : cases) {
        // Each case gets a file of its own, since a creation does not overwrite an existing one.
        const TConnectInfo info = CreatedSQLite(QStringLiteral("Version%1").arg(++number));
        RunOnFile(info.Source, QString::fromLatin1(test.change));
        TDataBuild &build = GetDataBuild();
        const EDataError error = Caught<EDataError>([&] { build.Open(info, QString()); });
        EXPECT_EQ(error.message(), test.error) << test.change;
        // The version can be read only after connecting, so a refusal has to close the connection
        // again and reset the version.
        EXPECT_FALSE(build.Connected());
        EXPECT_EQ(build.Version(), 0);
    }
}

TEST_F(DataConnect, AnExclusiveOpenSkipsTheVersionCheckUntilClosed)
{
    const TConnectInfo info = CreatedSQLite(QStringLiteral("Exclusive"));
    RunOnFile(info.Source, QStringLiteral("UPDATE Properties SET SchemaVersion = 25"));
    TDataBuild &build = GetDataBuild();
    TConnectInfo stored = info;
    // The record is stored directly, because a normal open of version 25 is refused. SaveUDL
    // clears the password of the record it gets, hence the copy.
    build.SaveUDL(TDataConnect::UdlFileName(), stored);
    build.SetExclusive(true);
    build.Open();
    EXPECT_EQ(build.Version(), 25);
    build.Close();
    // Closing ends the exclusive mode, so the next open checks the version again and refuses the
    // same database.
    EXPECT_FALSE(build.Exclusive());
    Caught<EDataError>([&] { build.Open(); });
}

TEST_F(DataConnect, CreatingOverAnExistingFileReportsItAndReopensTheStoredConnection)
{
    const TConnectInfo info = CreatedSQLite(QStringLiteral("Twice"));
    GetDataBuild().Open(info, QString());
    // Drops the events of the first creation, so that only those of the second are compared.
    Creation.clear();
    const qint64 size = QFileInfo(info.Source).size();

    TDataMain::CreateDataBase(info);
    // The error is the only event: the existing file is noticed before any command is announced
    // with a start.
    EXPECT_EQ(Creation,
              QStringList{QString::fromUtf8(
                  "Error Die Datenbank \"Twice\" existiert bereits und kann nicht überschrieben werden")});
    EXPECT_TRUE(GetDataBuild().Connected());
    EXPECT_EQ(GetDataBuild().Version(), 26);
    // The unchanged size shows that the refused creation left the file alone.
    EXPECT_EQ(QFileInfo(info.Source).size(), size);
}

TEST_F(DataConnect, WithoutCreationEveryCommandIsShownAndNoneRuns)
{
    SetDebugFlags({debugKeineDBerstellung});
    const TConnectInfo info = CreatedSQLite(QStringLiteral("DryRun"));
    // The commands are still generated and counted in the dry run; only their execution is left
    // out, so no file appears.
    EXPECT_GT(Steps, 22);
    EXPECT_EQ(Creation, (QStringList{QStringLiteral("Start %1").arg(Steps), QStringLiteral("Stop")}));
    EXPECT_FALSE(QFileInfo::exists(info.Source));
}

TEST_F(DataConnect, AccessDatabasesAreNotCreated)
{
    TConnectInfo info;
    info.ConnectType = {adoProvMsJet, dbAccess};
    // This refusal is thrown to the caller, unlike an existing database, which is reported as a
    // creation event.
    const EDatabase error = Caught<EDatabase>([&] { TDataMain::CreateDataBase(info); });
    EXPECT_EQ(error.message(),
              QString::fromUtf8("Access-Datenbanken können auf diesem System nicht angelegt werden"));
    EXPECT_TRUE(Creation.isEmpty());
}

TEST_F(DataConnect, ARecordWithoutProviderCreatesNothing)
{
    // A default record has no provider. The creation returns before it asks for a login or reports
    // anything.
    TDataMain::CreateDataBase(TConnectInfo());
    EXPECT_TRUE(Creation.isEmpty());
    EXPECT_EQ(Prompts, 0);
}

} // namespace

/*
 * Runs the login paths against a real MariaDB server: creating a catalog, opening it with a typed,
 * protected or stored password, and refusing or repeating a login. Several tests run the same
 * steps through the Qt driver and through an ODBC data source, since both must behave alike.
 * Logins is the queue of answers the prompt takes, and Prompts and Shown count the questions and
 * the displayed errors. Created resets the first two, so a test has to queue its own logins after
 * calling it.
 */
#include "DataTestSupport.h"

#include "database/Data.DataSetName.h"
#include "database/Data.Password.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "foundation/logging/Logging.Factories.h"
#include "resultdb/Data.Types.h"
#include "testsupport/Caught.h"
#include "testsupport/MariaDbServer.h"
#include "testsupport/WaitFor.h"

#include <QDir>
#include <QFile>

namespace {

// Result databases on the test's MariaDB server, through its Qt driver and through ODBC.
class DataLogin : public MariaDbBusTest
{
protected:
    // Creates the catalog with the right password typed at the prompt.
    TConnectInfo Created(TConnectInfo info)
    {
        // The record carries no password, so the creation has to ask exactly once.
        Logins = {Right};
        Prompts = 0;
        TDataMain::CreateDataBase(info);
        EXPECT_EQ(Prompts, 1);
        // Both are reset so that the test counts only its own prompts and no leftover answer hides
        // a missing one.
        Logins.clear();
        Prompts = 0;
        return info;
    }

    const TLogin Right{TMariaDbServer::User(), TMariaDbServer::Password()};
    const TLogin Wrong{TMariaDbServer::User(), QStringLiteral("falsch-123")};
};

TEST_F(DataLogin, ATypedPasswordIsStoredOnlyProtectedAndNotAskedAgain)
{
    for (const TConnectInfo &record :
         {MariaDbInfo(NewCatalog()), OdbcInfo(QStringLiteral("MorvMaria"), NewCatalog())}) {
        SCOPED_TRACE(record.Source.toStdString());
        const TConnectInfo info = Created(record);
        TDataBuild &build = GetDataBuild();
        // Only one answer is queued: a second question would find none and end the open as
        // cancelled.
        Logins = {Right};
        build.Open(info, QString());
        EXPECT_EQ(Prompts, 1);
        EXPECT_EQ(build.Version(), 26);
        // After a successful login the record keeps the protected form alone, the same text the
        // data-link file holds.
        EXPECT_TRUE(build.ConnectInfo().Password.isEmpty());
        EXPECT_FALSE(build.ConnectInfo().Encrypted.isEmpty());
        const QString udl = TDataConnect::UdlFileName();
        EXPECT_FALSE(FileHolds(udl, TMariaDbServer::Password()));
        EXPECT_FALSE(FileHolds(PasswordKeyFile(), TMariaDbServer::Password()));
        EXPECT_EQ(build.LoadUDL(udl).Encrypted, build.ConnectInfo().Encrypted);

        build.Close();
        build.Open();
        // The count stays at 1: the second open logs in with the protected password from the
        // data-link file.
        EXPECT_EQ(Prompts, 1);
        EXPECT_EQ(build.Version(), 26);
        EXPECT_EQ(build.DBMS_Name(), QStringLiteral("MariaDB"));
        build.Close();
    }
}

TEST_F(DataLogin, AWrongPasswordIsShownAndAskedAgain)
{
    for (const TConnectInfo &record :
         {MariaDbInfo(NewCatalog()), OdbcInfo(QStringLiteral("MorvMaria"), NewCatalog())}) {
        SCOPED_TRACE(record.Source.toStdString());
        TConnectInfo info = Created(record);
        // A password in the record is tried first, without a prompt.
        info.Password = Wrong.Password;
        Logins = {Wrong, Right};
        Shown.clear();
        GetDataBuild().Open(info, QString());
        // The record's password is refused and shown, the first prompt repeats the wrong one,
        // which is refused and shown again, and the second prompt gives the right one: two
        // prompts, two errors.
        EXPECT_EQ(Prompts, 2);
        EXPECT_EQ(Shown.size(), 2);
        EXPECT_TRUE(Shown.first().contains(QStringLiteral("Access denied"))) << Shown.first().toStdString();
        EXPECT_EQ(GetDataBuild().Version(), 26);
        GetDataBuild().Close();
    }
}

TEST_F(DataLogin, AProtectedPasswordThatNoLongerFitsAsksAndACancelEndsSilently)
{
    TConnectInfo info = Created(MariaDbInfo(NewCatalog()));
    // This text decrypts properly, but to a password the server refuses. The refusal is shown,
    // then the prompt finds no answer and is cancelled.
    info.Encrypted = EncryptPassword(Wrong.Password, QStringLiteral("Verbindung"));
    Caught<EAbort>([&] { GetDataBuild().Open(info, QString()); });
    EXPECT_EQ(Prompts, 1);
    // The refused login is shown, the cancel is not.
    EXPECT_EQ(Shown.size(), 1);
    EXPECT_FALSE(GetDataBuild().Connected());

    // A protected text that does not resolve at all asks at once.
    Shown.clear();
    Prompts = 0;
    info.Encrypted = QStringLiteral("RnJlbWQ=");
    Logins = {Right};
    GetDataBuild().Open(info, QString());
    EXPECT_EQ(Prompts, 1);
    // Nothing is shown because no login was attempted before the prompt: there was no password to
    // try.
    EXPECT_TRUE(Shown.isEmpty());
    EXPECT_TRUE(GetDataBuild().Connected());
}

TEST_F(DataLogin, ADataSourceWithItsOwnLoginNeedsNoPrompt)
{
    TConnectInfo info = OdbcInfo(QStringLiteral("MorvMariaStored"), QString());
    info.User.clear();
    // The catalog is made through the Qt driver, because Created expects one prompt and this data
    // source asks for none.
    info.Catalog = Created(MariaDbInfo(NewCatalog())).Catalog;
    GetDataBuild().Open(info, QString());
    EXPECT_EQ(Prompts, 0);
    EXPECT_EQ(GetDataBuild().Version(), 26);
}

TEST_F(DataLogin, AMySqlDataSourceThatCountsAffectedRowsIsRefusedBeforeLogin)
{
    // The catalog is never created: the data source's setting is checked before the login, so the
    // server is not asked for it.
    const TConnectInfo info = OdbcInfo(QStringLiteral("MorvMariaAffected"), NewCatalog());
    const EMorvellant error = Caught<EMorvellant>([&] { GetDataBuild().Open(info, QString()); });
    EXPECT_EQ(error.message(),
              QStringLiteral(
                  "Fehler beim MySQL-Connector: \"Return matched rows instead of affected rows\" fehlt"));
    EXPECT_EQ(Prompts, 0);
    // A refused connection is not stored; the default data link still gives an empty record.
    EXPECT_EQ(GetDataBuild().LoadUDL(TDataConnect::UdlFileName()).Source, QString());
}

TEST_F(DataLogin, CreatingAListedCatalogReportsItAndReopensTheStoredConnection)
{
    const TConnectInfo info = Created(MariaDbInfo(NewCatalog()));
    Logins = {Right, Right};
    GetDataBuild().Open(info, QString());
    GetDataBuild().Close();
    Prompts = 0;
    Creation.clear();
    TConnectInfo again = info;
    // With the password in the record the creation can look for the catalog without asking.
    // Reopening the stored connection then uses the protected password, so the count stays at 0.
    again.Password = Right.Password;
    TDataMain::CreateDataBase(again);
    EXPECT_EQ(Creation,
              QStringList{QStringLiteral("Error Die Datenbank \"%1\" existiert bereits und kann nicht "
                                         "überschrieben werden")
                              .arg(info.Catalog)});
    EXPECT_EQ(Prompts, 0);
    EXPECT_TRUE(GetDataBuild().Connected());
}

TEST_F(DataLogin, FailingCommandsEndTheCreationAtOnceOrAllTogether)
{
    // A catalog name the server refuses: every command after it has no database either.
    const QString name = QStringLiteral("k").repeated(70);
    // MariaDB allows 64 characters for a name, so 70 make the creation of the catalog fail.
    for (const bool allErrors : {false, true}) {
        SCOPED_TRACE(allErrors);
        SetDebugFlags(allErrors ? TDebugFlags{debugAlleFehler} : TDebugFlags{});
        TConnectInfo info = MariaDbInfo(name);
        info.Password = Right.Password;
        // Reset so that the count of the first round cannot satisfy the checks of the second.
        Steps = 0;
        const ESchema error = Caught<ESchema>([&] { TDataMain::CreateDataBase(info); });
        const int failures = int(error.message().count(QStringLiteral("Fehler bei Kommando: ")));
        // With debugAlleFehler the creation runs on and collects one message per command, so the
        // failures equal the steps. Without it the first failure ends the creation with a single
        // message.
        EXPECT_EQ(failures, allErrors ? Steps : 1);
        EXPECT_GT(Steps, allErrors ? 22 : 0);
        EXPECT_FALSE(GetDataBuild().Connected());
    }
}

// Made before the connection decides the system, as the windows make theirs.
class TFillSets : public TDataSetList<TSchemaDataSet>
{
public:
    // The list binds to the shared database system, so its data sets use the program's one
    // connection and its current dialect.
    TFillSets() : TDataSetList(GetDataBaseSystem(), ltdModel) {}

protected:
    TSchemaDataSet *CreateEntityDataSet(TEntity entity) override
    {
        return CreateDataSet(GetEntityView(&Schema(), entity));
    }
};

TEST_F(DataLogin, SchemaBoundDataSetsFillCustomersProjectsAndBodies)
{
    for (const TConnectInfo &record :
         {MariaDbInfo(NewCatalog()), OdbcInfo(QStringLiteral("MorvMaria"), NewCatalog())}) {
        SCOPED_TRACE(record.Source.toStdString());
        TConnectInfo info = Created(record);
        // The data sets are made while the system is still SQLite. Opening the MariaDB catalog
        // changes the dialect, and they have to follow it.
        GetDataBaseSystem().SetDataBase(dbSQLite);
        TFillSets sets;
        const auto append = [&](TEntity entity, int master, const QString &label) {
            TSchemaDataSet *dataSet = sets.GetDataSet(entity);
            dataSet->Open();
            dataSet->Append();
            // Master 0 stands for a top-level record, here customers and body types, which have no
            // parent to set.
            if (master)
                dataSet->SetMaster(master);
            dataSet->SetCaption(label);
            if (entity == eBody)
                dataSet->SetFieldValue(QStringLiteral("BodyType"), master);
            dataSet->Post();
            // The key is read after Post, when the row has been stored, and before Close, while
            // the data set still stands on it.
            const int id = dataSet->GetLocation();
            dataSet->Close();
            return id;
        };
        info.Password = Right.Password;
        GetDataBuild().Open(info, QString());
        // Parents come before children: the project needs the customer's key and the body the
        // project's.
        const int customer = append(eCustomer, 0, QStringLiteral("Bahn"));
        append(eBodyType, 0, QStringLiteral("Waggon"));
        const int project = append(eProject, customer, QString::fromUtf8("Prüfung 2026"));
        append(eBody, project, QStringLiteral("Wagen 7"));
        QStringList bodies;
        sets.GetDataSet(eBody)->GetRecords([&](TSchemaDataSet &body) {
            bodies << body.GetCaption() + u'/' + QString::number(body.GetMaster());
        });
        EXPECT_EQ(bodies, QStringList{QStringLiteral("Wagen 7/%1").arg(project)});
        TDataSetName names(GetDataBaseSystem(), ltdNode);
        EXPECT_EQ(names.Caption(eProject, project), QString::fromUtf8("Prüfung 2026"));
        GetDataBuild().Close();
    }
}

TEST_F(DataLogin, TheLogShowsConnectionAndPropertiesButNeverThePassword)
{
    TConnectInfo info = Created(MariaDbInfo(NewCatalog()));
    TLogFactoryData::Instance().CreateLog(targTextFile, true);
    // All types of the database log are switched on, so the search for the password covers
    // everything it can write.
    DataLog::TLogVar::Handler()->SetLogTypes(TLogNames<TLogTypeDB>::AllSet());
    info.Password = Right.Password;
    GetDataBuild().Open(info, QString());
    const QString path = QDir(CommonDataFolder()).filePath(QStringLiteral("Data.txt"));
    QString log;
    // The entries may reach the file after Open has returned, so the file is read again until the
    // last expected line is there.
    WaitFor([&] {
        QFile file(path);
        log = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        return log.contains(QStringLiteral("Ready (Vers. 26)"));
    });
    GetDataBuild().Close();
    TLogFactoryData::Instance().CloseLog();
    for (const QString &line :
         {QStringLiteral("Connection String ="), QStringLiteral("User ID=morv"),
          QStringLiteral("Properties:"), QStringLiteral("DBMS Name = MariaDB"),
          QStringLiteral("Current Catalog = ") + info.Catalog, QStringLiteral("Ready (Vers. 26)")})
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
    EXPECT_FALSE(log.contains(Right.Password)) << log.toStdString();
}

} // namespace

/*
 * Checks TDataMain as the one access to tree adapters, naming and replication, and above all that
 * replicated data keeps its meaning. Result data is written into an SQLite file, saved as a
 * document, loaded into MariaDB, saved again and loaded into another SQLite file. Loading gives
 * the rows new keys, so Contents describes a database by labels and joins, and its text must be
 * equal at every station. Save and load both close the connection, so each reading of the data
 * needs an open before it.
 */
#include "DataTestSupport.h"

#include "database/Data.Redirect.h"
#include "database/Data.Reply.h"
#include "testsupport/MariaDbServer.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {

using DataMain = DataBusTest;

// The rows of the query on the program's open connection, each as its values joined by '|'. Values
// are compared as the program reads them whatever the system: date-times in ISO form, bytes in hex.
QStringList Rows(const QString &sql)
{
    QSqlQuery query(GetDataBuild().Connection().Database());
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i) {
            // SQLite hands date-times over as text, other drivers as QDateTime. Both end as the
            // same ISO text, for example "2068-01-20T08:30:00". Text that is no date stays as it
            // is, and a null becomes an empty string.
            const QVariant value = query.value(i);
            const QDateTime time = value.typeId() == QMetaType::QDateTime
                                       ? value.toDateTime()
                                       : QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
            if (value.typeId() == QMetaType::QByteArray)
                values << QString::fromLatin1(value.toByteArray().toHex());
            else if (time.isValid())
                values << time.toString(Qt::ISODate);
            else
                values << value.toString();
        }
        rows << values.join(u'|');
    }
    return rows;
}

TEST_F(DataMain, TheFacadeKeepsOneAdapterPerTreeOfItsOwn)
{
    TDataMain first;
    TDataMain second;
    EXPECT_EQ(first.DefAdapter().Context(), acDefinition);
    EXPECT_EQ(first.SyncAdapter().Context(), acSynchronize);
    // The facade hands out the same adapter every time; settings made on it would be lost if each
    // call made a new one.
    EXPECT_EQ(&first.DefAdapter(), &first.DefAdapter());
    EXPECT_NE(&first.DefAdapter(), &second.DefAdapter());

    // A delete confirmation switched off in one tree of one window stays there.
    first.DefAdapter().SetDelQuery(eUnit, false);
    EXPECT_FALSE(first.DefAdapter().DelQuery(eUnit));
    // The switch belongs to one adapter: neither the other tree of the same facade nor the same
    // tree of another facade sees it.
    EXPECT_TRUE(first.SyncAdapter().DelQuery(eUnit));
    EXPECT_TRUE(second.DefAdapter().DelQuery(eUnit));
}

TEST_F(DataMain, NamingAndReplicationFollowTheProgramsConnection)
{
    const TConnectInfo rail = CreatedSQLite(QStringLiteral("Bahn"));
    // The customer's key 5 differs from the 1 in the other database, so a load has to carry the
    // project's reference along and cannot rely on equal keys.
    RunOnFile(rail.Source, QStringLiteral("INSERT INTO Customer (Id, Label) VALUES (5, 'K')"));
    RunOnFile(rail.Source,
              QStringLiteral("INSERT INTO Project (Id, Customer, Label, Trade) VALUES (1, 5, 'P', 2)"));
    const TConnectInfo bus = CreatedSQLite(QStringLiteral("Bus"));
    RunOnFile(bus.Source, QStringLiteral("INSERT INTO Customer (Id, Label) VALUES (1, 'K')"));
    RunOnFile(bus.Source,
              QStringLiteral("INSERT INTO Project (Id, Customer, Label, Trade) VALUES (1, 1, 'P', 4)"));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Bahn.xml"));

    TDataMain main;
    TDataBuild &build = GetDataBuild();
    build.Open(rail, QString());
    EXPECT_EQ(&main.Redirect(), &main.Redirect());
    EXPECT_EQ(main.Redirect().NodeName(eBody, 1, false), QStringLiteral("Waggon"));
    // The customer and the project are the two rows counted; the header row in Properties is not.
    EXPECT_EQ(main.DataReply().SaveDataToXml(file), 2);
    EXPECT_FALSE(build.Connected());

    // The same facade on the other database: the naming reads its projects once told the trades
    // changed, and the replication stores into it.
    build.Open(bus, QString());
    // The trades read from the first database are kept until this call. Project 1 exists in both,
    // with trade 2 there and 4 here, so the old answer would be wrong without being noticed.
    main.Redirect().TradeChanged();
    EXPECT_EQ(main.Redirect().GetTrade(eBody, 1), trBus);
    EXPECT_EQ(main.DataReply().LoadDataFromXml(file), 2);
    EXPECT_FALSE(build.Connected());
    // Opens the bus database again: it was the last one opened and is therefore the stored
    // connection.
    build.Open();
    // One row only: the load replaced the bus data, and the project now has trade 2 from the rail
    // database.
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT c.Label, p.Trade FROM Project p JOIN Customer c ON p.Customer = c.Id")),
        QStringList{QStringLiteral("K|2")});
    main.Redirect().TradeChanged();
    // The project's key is looked up because the load may have given it a new one.
    EXPECT_EQ(main.Redirect().NodeName(eBody, Rows(QStringLiteral("SELECT Id FROM Project")).value(0).toInt(),
                                       true),
              QStringLiteral("Waggons"));
}

// Result data of every level with keys far from those a new database gives, a Blob and a null.
void FillSource(const QString &fileName)
{
    // The 100 bytes run through i * 7 modulo 256, from 0 over 252 at i = 36 to 3 at i = 37. They
    // contain a zero byte and values above 127, which a treatment as text would damage.
    QByteArray blob;
    for (int i = 0; i < 100; ++i)
        blob.append(char(i * 7));
    // Rows come after the rows they refer to. The keys differ from table to table, so a reference
    // resolved in the wrong table finds nothing. Body 12 has no type, and the second pass lies in
    // 2068, beyond the range of 32-bit times.
    for (const QString &sql : {
             QStringLiteral("INSERT INTO Customer (Id, Label, Logo) VALUES (7, 'Bahn AG', X'%1'), "
                            "(9, 'Stadtwerke', NULL)")
                 .arg(QString::fromLatin1(blob.toHex())),
             QStringLiteral("INSERT INTO Project (Id, Customer, Label, Trade) VALUES (4, 7, 'Linie 1', 2), "
                            "(5, 9, 'Busse', 4)"),
             QStringLiteral("INSERT INTO BodyType (Id, Label) VALUES (3, 'Waggon')"),
             QStringLiteral("INSERT INTO Body (Id, Project, BodyType, Label, SerialNumber) VALUES "
                            "(11, 4, 3, 'Wagen 7', 'SN-7'), (12, 5, NULL, 'Bus 2', NULL)"),
             QString::fromUtf8(
                 "INSERT INTO Location (Id, BodyType, Label) VALUES (21, 3, 'Tür 1'), (22, 3, 'Tür 2')"),
             QStringLiteral("INSERT INTO Unit (Id, Body, Location, Label) VALUES (31, 11, 21, 'U1'), "
                            "(32, 11, 22, 'U2')"),
             QString::fromUtf8("INSERT INTO Inspection (Id, Project, Label) VALUES (41, 4, 'Prüfung')"),
             QStringLiteral("INSERT INTO Used (Id, Inspection, Location) VALUES (45, 41, 22)"),
             QStringLiteral("INSERT INTO Point (Id, Inspection, Label) VALUES (51, 41, 'P1')"),
             QStringLiteral(
                 "INSERT INTO Pass (Id, Time, Comment) VALUES (61, '2026-03-01 10:00:00', 'erster'), "
                 "(62, '2068-01-20 08:30:00', 'zweiter')"),
             QStringLiteral("INSERT INTO Result (Id, Pass, Unit, Point, Label, Evaluation) VALUES "
                            "(71, 61, 31, 51, 'R1', 1), (72, 62, 32, 51, 'R2', 0)"),
             QStringLiteral("INSERT INTO Measurement (Id, Result, \"Index\") VALUES (81, 72, 1)"),
             QStringLiteral("INSERT INTO Profile (Id, Measurement, Type, Format, Rate, Data) VALUES "
                            "(91, 81, 1, 1, 1000, X'%1')")
                 .arg(QString::fromLatin1(blob.toHex())),
         })
        RunOnFile(fileName, sql);
}

// What the data says, told by labels instead of keys. Inner joins over every reference: a row whose
// reference went astray drops out and changes the rows.
QStringList Contents()
{
    QStringList contents;
    // An empty entry closes the rows of each query, so a row cannot pass for one of the next. The
    // body type is joined with LEFT JOIN because a body may lack one, and Evaluation is turned
    // into words because systems may return a truth value differently.
    for (const char *sql : {
             "SELECT c.Label, c.Logo, p.Label, p.Trade FROM Project p JOIN Customer c ON p.Customer = c.Id "
             "ORDER BY p.Label",
             "SELECT p.Label, b.Label, b.SerialNumber, t.Label FROM Body b JOIN Project p ON b.Project = "
             "p.Id "
             "LEFT JOIN BodyType t ON b.BodyType = t.Id ORDER BY b.Label",
             "SELECT b.Label, l.Label, u.Label FROM Unit u JOIN Body b ON u.Body = b.Id "
             "JOIN Location l ON u.Location = l.Id JOIN BodyType t ON l.BodyType = t.Id ORDER BY u.Label",
             "SELECT i.Label, l.Label, p.Label FROM Used x JOIN Inspection i ON x.Inspection = i.Id "
             "JOIN Location l ON x.Location = l.Id JOIN Project p ON i.Project = p.Id",
             "SELECT r.Label, s.Time, s.Comment, u.Label, t.Label, i.Label, "
             "CASE WHEN r.Evaluation <> 0 THEN 'ja' ELSE 'nein' END "
             "FROM Result r JOIN Pass s ON r.Pass = s.Id JOIN Unit u ON r.Unit = u.Id "
             "JOIN Point t ON r.Point = t.Id JOIN Inspection i ON t.Inspection = i.Id ORDER BY r.Label",
             "SELECT r.Label, f.Rate, f.Data FROM Profile f JOIN Measurement m ON f.Measurement = m.Id "
             "JOIN Result r ON m.Result = r.Id",
         })
        contents << Rows(QString::fromLatin1(sql)) << QString();
    // The counts reveal what the joins hide: a row whose reference was lost would be missing above
    // but still be counted here.
    for (const char *table : {"Customer", "Project", "BodyType", "Body", "Location", "Unit", "Inspection",
                              "Used", "Point", "Pass", "Result", "Measurement", "Profile"})
        contents << QString::fromLatin1(table) + u' ' +
                        Rows(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)).join(u',');
    return contents;
}

using DataMainMariaDb = MariaDbBusTest;

TEST_F(DataMainMariaDb, AllDataGoesFromSQLiteIntoMariaDbAndBackWithNewKeys)
{
    const TConnectInfo source = CreatedSQLite(QStringLiteral("SQLiteQuelle"));
    FillSource(source.Source);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("SQLiteQuelle.xml"));
    TDataMain main;
    TDataBuild &build = GetDataBuild();
    build.Open(source, QString());
    // Taken before saving, which closes the connection that Contents reads from.
    const QStringList contents = Contents();
    // Makes sure the reference text holds real data, as two empty results would be equal too.
    // Result 72 leads to pass 62, unit 32 and point 51, hence "zweiter", "U2" and "P1", and its
    // Evaluation 0 reads "nein".
    ASSERT_TRUE(contents.contains(QStringLiteral("R2|2068-01-20T08:30:00|zweiter|U2|P1|Prüfung|nein")))
        << contents.join(u'\n').toStdString();
    const int rows = main.DataReply().SaveDataToXml(file);
    // Two each of customers, projects, bodies, locations, units, passes and results make 14; one
    // each of body type, inspection, used, point, measurement and profile make 20.
    EXPECT_EQ(rows, 20);

    int number = 0;
    for (TConnectInfo info :
         {MariaDbInfo(NewCatalog()), OdbcInfo(QStringLiteral("MorvMaria"), NewCatalog())}) {
        SCOPED_TRACE(info.Source.toStdString());
        Logins = {{TMariaDbServer::User(), TMariaDbServer::Password()}};
        Prompts = 0;
        TDataMain::CreateDataBase(info);
        // Set after the creation, which is meant to ask once. With the password in the record the
        // open does not ask, so the count stays at 1.
        info.Password = TMariaDbServer::Password();
        build.Open(info, QString());
        EXPECT_EQ(Prompts, 1);

        EXPECT_EQ(main.DataReply().LoadDataFromXml(file), rows);
        EXPECT_FALSE(build.Connected());
        // From the stored data-link file with the protected password, as the next start opens it.
        build.Open();
        EXPECT_EQ(Prompts, 1);
        EXPECT_EQ(build.Version(), 26);
        EXPECT_EQ(Contents(), contents);
        // The source had the keys 7 and 9. The load numbers the customers anew from 1, while the
        // equal contents show that the projects followed their customers.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Id FROM Customer ORDER BY Id")),
                  (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

        const QString back = folder.filePath(info.Catalog + QStringLiteral(".xml"));
        EXPECT_EQ(main.DataReply().SaveDataToXml(back), rows);
        // Each round needs a new file name, since an existing database is not overwritten. This
        // open also makes the SQLite file the stored connection, into which the load writes and
        // which the next open reads.
        build.Open(CreatedSQLite(QStringLiteral("Zurueck%1").arg(++number)), QString());
        EXPECT_EQ(main.DataReply().LoadDataFromXml(back), rows);
        build.Open();
        // The full circle, SQLite to MariaDB and back, has to give the text of the source again.
        EXPECT_EQ(Contents(), contents);
        build.Close();
    }
}

} // namespace

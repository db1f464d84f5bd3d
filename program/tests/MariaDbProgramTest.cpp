// The program as a user starts it, storing into a MariaDB server: the result database is made on the
// test's own server from "Datenbank erzeugen", the master data are built in the definition window through
// its tree's menu, a measurement on the simulated box goes into the series on the database, and what the
// pass stored is read back with SQL. The steps are the ones "database/README.md" walks a newcomer through.
#include "program/tests/Hands.h"
#include "program/tests/ProgramSteps.h"
#include "program/tests/RemoteCalls.h"
#include "program/tests/RunningProgram.h"
#include "testsupport/MariaDbServer.h"
#include "testsupport/WaitFor.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

const QString Define = QStringLiteral("FormSeriesDefine");
const QString Series = QStringLiteral("FormSeriesData");

// The remote call, repeated while the window it needs is still on its way.
TRun Eventually(const QString &method, const QStringList &arguments)
{
    TRun run;
    WaitFor([&] { return (run = Gdbus(method, arguments)).Code == 0; }, TRunningProgram::Patience);
    return run;
}

// The rows of the query on a connection of the test's own to the server's database, one text per row
// with its values separated by "|".
QStringList Rows(const QString &catalog, const QString &sql)
{
    QStringList rows;
    {
        TMariaDbServer::Instance()->AddConnection(QStringLiteral("check"), catalog);
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("check")));
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
            rows << values.join(u'|');
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

} // namespace

TEST(MariaDbProgram, AFirstSeriesIsMadeOnTheServerDefinedMeasuredAndStoredFromTheProgram)
{
    TMariaDbServer *server = TMariaDbServer::Instance();
    if (!server)
        GTEST_SKIP() << TMariaDbServer::Error().toStdString();
    const QString catalog = server->NewDatabaseName();
    TRunningProgram program;
    THands hands(program);
    QProcess &instance = program.Start({QStringLiteral("-SafeStart")});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());

    // "Datei" → "Datenbank erzeugen": MySQL/MariaDB, the server by its socket, the account, the name;
    // "Weiter" makes it, "Fertig" connects to it and stores the connection.
    ASSERT_EQ(Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), QStringLiteral("Creation")}).Code,
              0);
    const QString creation = QStringLiteral("Creation");
    ASSERT_EQ(Eventually(QStringLiteral("SetControl"),
                         {creation, QStringLiteral("RadioMySQL"), QStringLiteral("<true>")})
                  .Code,
              0);
    for (const auto &[control, value] : {std::pair{QStringLiteral("ComboDSN"), server->Socket()},
                                         std::pair{QStringLiteral("EditUser"), TMariaDbServer::User()},
                                         std::pair{QStringLiteral("EditPW"), TMariaDbServer::Password()},
                                         std::pair{QStringLiteral("EditDbName"), catalog}}) {
        const TRun set =
            Gdbus(QStringLiteral("SetControl"), {creation, control, QStringLiteral("<'%1'>").arg(value)});
        ASSERT_EQ(set.Code, 0) << control.toStdString() << ": " << set.Out.toStdString();
    }
    ASSERT_EQ(
        Gdbus(QStringLiteral("SetControl"), {creation, QStringLiteral("ButtonOk"), QStringLiteral("<true>")})
            .Code,
        0);
    std::string result;
    EXPECT_TRUE(WaitFor(
        [&] {
            result = ReadCall(QStringLiteral("GetControl"), {creation, QStringLiteral("TextResult")});
            return result ==
                   TextAnswer(QStringLiteral("Die Datenbank \"%1\" konnte erfolgreich erstellt werden")
                                  .arg(catalog));
        },
        TRunningProgram::Patience))
        << result;
    ASSERT_EQ(
        Gdbus(QStringLiteral("SetControl"), {creation, QStringLiteral("ButtonOk"), QStringLiteral("<true>")})
            .Code,
        0);

    // The series command opens the series on the new database; "Bearbeiten" → "Vorgaben" its definitions,
    // where the master data are built through the tree's menu, each record named as it is made.
    ASSERT_EQ(Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), QStringLiteral("Series")}).Code,
              0);
    ASSERT_EQ(Eventually(QStringLiteral("ExecAction"), {Series, QStringLiteral("ActionDefine")}).Code, 0);
    const struct
    {
        const char *Node;
        const char *Action;
        const char *Name;
    } steps[] = {
        {"Kunden", "Kunde hinzufügen", "Kunde A"},
        {"Kunde A", "Projekt hinzufügen", "Projekt A"},
        {"Projekt A", "Prüfobjekt hinzufügen", "Wagen 1"},
        {"Wagen 1", "Messstelle hinzufügen", "Tür vorn"},
        {"Projekt A", "Prüfvorschrift hinzufügen", "Vorschrift A"},
        {"Vorschrift A", "Messpunkt hinzufügen", "Punkt 1"},
    };
    for (const auto &step : steps) {
        QString answer;
        WaitFor(
            [&] {
                answer = hands.Do({QStringLiteral("menu"), Define, QString::fromUtf8(step.Node),
                                   QString::fromUtf8(step.Action), QString::fromUtf8(step.Name)});
                // The window, or the record just named, may still be on its way; nothing was done then.
                return !answer.startsWith(QStringLiteral("error: no window")) &&
                       !answer.startsWith(QStringLiteral("error: no node"));
            },
            TRunningProgram::Patience);
        ASSERT_EQ(answer.toStdString(), "ok") << step.Name;
    }
    // Closed as its user closes it, the definition window has the series window reload its tree.
    ASSERT_EQ(Gdbus(QStringLiteral("CloseForm"), {Define, QStringLiteral("cancel")}).Code, 0);

    // A measurement on the simulated box, saved, goes to the series; the one body of the one rule is chosen
    // for it, and the toolbar's sync stores it as the body's pass.
    ASSERT_NO_FATAL_FAILURE(MeasureOnce(program));
    const QString file = program.FilePath(QStringLiteral("Tür vorn.qzdx"));
    ASSERT_TRUE(program.Execute(Quoted(QStringLiteral("SaveAs"), file)));
    ASSERT_TRUE(Written(file));
    ASSERT_EQ(Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), QStringLiteral("Series")}).Code,
              0);
    std::string taken;
    EXPECT_TRUE(WaitFor(
        [&] {
            taken = ReadCall(QStringLiteral("GetEntry"),
                             {QStringLiteral("Measurements"), QStringLiteral("Measurements"),
                              QStringLiteral("ShortName"), QStringLiteral("0")});
            return taken == TextAnswer(QStringLiteral("Tür vorn"));
        },
        TRunningProgram::Patience))
        << taken;
    // The tester of the new pass, typed into its row of the property list: a name not known yet is kept as a
    // new operator.
    ASSERT_EQ(
        hands.Do({QStringLiteral("edit"), Series, QStringLiteral("Prüfer"), QStringLiteral("Paula Prüferin")})
            .toStdString(),
        "ok");
    ASSERT_EQ(Gdbus(QStringLiteral("ExecAction"), {Series, QStringLiteral("ActionSync")}).Code, 0);

    // The pass holds the result of the point at the unit, below the records made in the definitions.
    const QString stored = QStringLiteral(
        "SELECT C.Label, J.Label, B.Label, U.Label, I.Label, T.Label, R.Pass FROM Result R "
        "JOIN Unit U ON U.Id = R.Unit JOIN Body B ON B.Id = U.Body JOIN Project J ON J.Id = B.Project "
        "JOIN Customer C ON C.Id = J.Customer JOIN Point T ON T.Id = R.Point "
        "JOIN Inspection I ON I.Id = T.Inspection");
    QStringList results;
    EXPECT_TRUE(
        WaitFor([&] { return !(results = Rows(catalog, stored)).isEmpty(); }, TRunningProgram::Patience));
    ASSERT_EQ(results.size(), 1) << results.join(u',').toStdString();
    EXPECT_EQ(results[0].section(u'|', 0, 5).toStdString(),
              "Kunde A|Projekt A|Wagen 1|Tür vorn|Vorschrift A|Punkt 1");
    const QString pass = results[0].section(u'|', 6);
    EXPECT_EQ(Rows(catalog,
                   QStringLiteral("SELECT P.Id, O.Label FROM Pass P JOIN Operator O ON O.Id = P.Operator")),
              QStringList{pass + QStringLiteral("|Paula Prüferin")});
    EXPECT_FALSE(
        Rows(catalog, QStringLiteral("SELECT V.Id FROM Value V JOIN Measurement M ON M.Id = V.Measurement "
                                     "JOIN Result R ON R.Id = M.Result WHERE R.Pass = %1")
                          .arg(pass))
            .isEmpty())
        << "the measured values are stored with the result";

    ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(instance));
    EXPECT_EQ(instance.exitCode(), 0);
}

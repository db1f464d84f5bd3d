// The program as a newcomer meets it, on the road "database/README.md" walks him along, step by step and
// with the menus and buttons it names: the result database made from "Datenbank erzeugen" (a SQLite file,
// and on the test's own MariaDB server), the master data built in the definition window through its
// tree's menu and the point's measuring condition chosen in its properties, a run on the simulated box in
// the measuring window, filed by it into the documents folder, which holds a measurement of an earlier
// session already, taken by the series on the database and stored as a pass, which is read back with SQL.
#include "measurement/tests/MeasSample.h"
#include "program/tests/Hands.h"
#include "program/tests/ProgramSteps.h"
#include "program/tests/RemoteCalls.h"
#include "program/tests/RunningProgram.h"
#include "testsupport/MariaDbServer.h"
#include "testsupport/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const QString Define = QStringLiteral("FormSeriesDefine");
const QString Series = QStringLiteral("FormSeriesData");
const QString Measuring = QStringLiteral("FormMessDiag");

// The database the road makes: its provider's button in the creation window and where it lies.
struct TProvider
{
    const char *Name;
    const char *Radio;
};

class FirstSeriesProgram : public testing::TestWithParam<TProvider>
{
protected:
    void SetUp() override
    {
        if (IsSqlite())
            return;
        if (!TMariaDbServer::Instance())
            GTEST_SKIP() << TMariaDbServer::Error().toStdString();
        FCatalog = TMariaDbServer::Instance()->NewDatabaseName();
    }

    bool IsSqlite() const { return QLatin1String(GetParam().Name) == QLatin1String("SQLite"); }

    // The controls of the creation window that name the new database, with their values.
    std::vector<std::pair<QString, QString>> Naming() const
    {
        if (IsSqlite())
            return {{QStringLiteral("EditDbName"), QStringLiteral("Werk")}};
        TMariaDbServer &server = *TMariaDbServer::Instance();
        return {{QStringLiteral("ComboDSN"), server.Socket()},
                {QStringLiteral("EditUser"), TMariaDbServer::User()},
                {QStringLiteral("EditPW"), TMariaDbServer::Password()},
                {QStringLiteral("EditDbName"), FCatalog}};
    }

    // What "Weiter" names as made: the SQLite file in the shared data folder, or the catalog.
    QString Made() const
    {
        return IsSqlite() ? QDir(DataFolder()).filePath(QStringLiteral("Werk.sqlite")) : FCatalog;
    }

    // The rows of the query on a connection of the test's own, one text per row with its values
    // separated by "|".
    QStringList Rows(const QString &sql) const
    {
        QStringList rows;
        {
            if (IsSqlite()) {
                QSqlDatabase database =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
                database.setDatabaseName(Made());
                EXPECT_TRUE(database.open());
            } else {
                TMariaDbServer::Instance()->AddConnection(QStringLiteral("check"), FCatalog);
            }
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

    QString FCatalog;
};

// The remote call, repeated while the window it needs is still on its way.
TRun Eventually(const QString &method, const QStringList &arguments)
{
    TRun run;
    WaitFor([&] { return (run = Gdbus(method, arguments)).Code == 0; }, TRunningProgram::Patience);
    return run;
}

// The user's step, repeated while its window, its tree's node or its button is still on its way (nothing
// was done then); the last answer.
QString Eventually(THands &hands, const QStringList &step)
{
    QString answer;
    WaitFor(
        [&] {
            answer = hands.Do(step);
            return !answer.startsWith(QStringLiteral("error: no window")) &&
                   !answer.startsWith(QStringLiteral("error: no node")) &&
                   !answer.startsWith(QStringLiteral("error: button"));
        },
        TRunningProgram::Patience);
    return answer;
}

// The value of the property of that name in a property list as its user reads it.
std::string Property(const QList<QStringList> &list, const QString &name)
{
    for (const QStringList &row : list)
        if (row.value(0) == name)
            return row.value(1).toStdString();
    return "<no property " + name.toStdString() + ">";
}

bool Finished(const QString &state)
{
    return state == QStringLiteral("Ok") || state == QStringLiteral("Nok") ||
           state == QStringLiteral("Result");
}

// Where the measuring window files each run unless the user chose another folder.
QString MeasurementFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/Morvellant");
}

} // namespace

TEST_P(FirstSeriesProgram, TheReadmesRoadFromAnEmptyDatabaseToAStoredPass)
{
    TRunningProgram program;
    THands hands(program);

    // The documents folder lies in the test process's own home: it begins empty, whatever an earlier test
    // of this process measured into it.
    ASSERT_TRUE(QDir(MeasurementFolder()).removeRecursively());
    // An earlier session measured once: its run lies in the documents folder, in the block a new run
    // continues.
    const QString before = QDir(MeasurementFolder()).filePath(QStringLiteral("000 01.qzdx"));
    {
        // Without a box: the simulated box asked for, as the readme's road begins.
        QProcess &earlier = program.Start({QStringLiteral("-SafeStart"), TRunningProgram::SimulatedBox});
        ASSERT_TRUE(program.WaitForService());
        ASSERT_NO_FATAL_FAILURE(MeasureOnce(program));
        ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
        ASSERT_TRUE(TRunningProgram::WaitForEnd(earlier));
    }
    ASSERT_TRUE(QFile::exists(before));
    const QByteArray earlierRun = MeasSample::FileBytes(before);

    // 0. Started with the simulated box asked for.
    QProcess &instance = program.Start({QStringLiteral("-SafeStart"), TRunningProgram::SimulatedBox});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());

    // 1. "Datei" → "Datenbank erzeugen": the provider, what names the database; "Weiter" makes it, "Fertig"
    // connects to it and stores the connection.
    ASSERT_EQ(Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), QStringLiteral("Creation")}).Code,
              0);
    const QString creation = QStringLiteral("Creation");
    ASSERT_EQ(Eventually(QStringLiteral("SetControl"),
                         {creation, QString::fromLatin1(GetParam().Radio), QStringLiteral("<true>")})
                  .Code,
              0);
    for (const auto &[control, value] : Naming()) {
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
                   TextAnswer(
                       QStringLiteral("Die Datenbank \"%1\" konnte erfolgreich erstellt werden").arg(Made()));
        },
        TRunningProgram::Patience))
        << result;
    ASSERT_EQ(
        Gdbus(QStringLiteral("SetControl"), {creation, QStringLiteral("ButtonOk"), QStringLiteral("<true>")})
            .Code,
        0);

    // 2. "Datei" → "Messreihe" opens the series on the new database; 3. "Bearbeiten" → "Vorgaben" its
    // definitions, where 4. the master data are built through the tree's menu, each record named as it
    // is made.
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
    for (const auto &step : steps)
        ASSERT_EQ(Eventually(hands, {QStringLiteral("menu"), Define, QString::fromUtf8(step.Node),
                                     QString::fromUtf8(step.Action), QString::fromUtf8(step.Name)})
                      .toStdString(),
                  "ok")
            << step.Name;
    // The rule's standard is the program's, named in German as everywhere; the point gets the measuring
    // condition whose limit applies there, chosen from those of the standard.
    ASSERT_EQ(hands.Do({QStringLiteral("click"), Define, QStringLiteral("Vorschrift A")}).toStdString(),
              "ok");
    EXPECT_EQ(Property(hands.Look(Define, QStringLiteral("ListView")), QStringLiteral("Richtlinie")),
              "Benutzerdefiniert");
    ASSERT_EQ(hands.Do({QStringLiteral("click"), Define, QStringLiteral("Punkt 1")}).toStdString(), "ok");
    ASSERT_EQ(
        hands.Do({QStringLiteral("pick"), Define, QStringLiteral("Messbedingung"), QStringLiteral("Klein")})
            .toStdString(),
        "ok");
    // Closed as its user closes it, the definition window has the series window reload its tree, where
    // the one customer, project and rule stand for themselves: the test object alone is shown.
    ASSERT_EQ(Gdbus(QStringLiteral("CloseForm"), {Define, QStringLiteral("cancel")}).Code, 0);
    QString nodes;
    EXPECT_TRUE(WaitFor(
        [&] {
            return (nodes = hands.Do({QStringLiteral("nodes"), Series})) == QStringLiteral("ok: Wagen 1");
        },
        TRunningProgram::Patience))
        << nodes.toStdString();

    // 5. "Sensor" → "Messen": the measuring window on the simulated box. "Neuer Block" begins the new
    // series' block, "Start" runs, "Stopp" ends a run that has not ended by itself, "Speichern" files it
    // into the documents folder, "Schließen" closes the window.
    ASSERT_EQ(Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), QStringLiteral("Messen")}).Code,
              0);
    QString state;
    const auto ready = [](const QString &text) { return text == QStringLiteral("Ready"); };
    ASSERT_TRUE(program.WaitForItem(QStringLiteral("MeasState"), ready, &state)) << state.toStdString();
    ASSERT_EQ(
        Eventually(hands, {QStringLiteral("press"), Measuring, QStringLiteral("Neuer Block")}).toStdString(),
        "ok");
    ASSERT_EQ(Eventually(hands, {QStringLiteral("press"), Measuring, QStringLiteral("Start")}).toStdString(),
              "ok");
    ASSERT_TRUE(program.WaitForItem(
        QStringLiteral("MeasState"),
        [](const QString &text) { return text == QStringLiteral("Measure") || Finished(text); }, &state))
        << state.toStdString();
    if (state == QStringLiteral("Measure")) {
        const QString stop = hands.Do({QStringLiteral("press"), Measuring, QStringLiteral("Stopp")});
        // The run may have ended by itself meanwhile, which takes the button away.
        EXPECT_TRUE(stop == QStringLiteral("ok") || Finished(program.Request(QStringLiteral("MeasState"))))
            << stop.toStdString();
    }
    ASSERT_TRUE(program.WaitForItem(QStringLiteral("MeasState"), Finished, &state)) << state.toStdString();
    ASSERT_EQ(
        Eventually(hands, {QStringLiteral("press"), Measuring, QStringLiteral("Speichern")}).toStdString(),
        "ok");
    ASSERT_TRUE(program.WaitForItem(
        QStringLiteral("Saved"), [](const QString &text) { return text == QStringLiteral("T"); }, &state))
        << state.toStdString();
    ASSERT_EQ(
        Eventually(hands, {QStringLiteral("press"), Measuring, QStringLiteral("Schließen")}).toStdString(),
        "ok");
    ASSERT_TRUE(program.WaitForItem(
        QStringLiteral("MeasState"), [](const QString &text) { return text == QStringLiteral("Close"); },
        &state))
        << state.toStdString();
    // The run lies in the documents folder as the first of the new block; the earlier one is untouched.
    EXPECT_TRUE(QFile::exists(QDir(MeasurementFolder()).filePath(QStringLiteral("001 01.qzdx"))))
        << QDir(MeasurementFolder()).entryList(QDir::Files).join(u',').toStdString();
    EXPECT_EQ(MeasSample::FileBytes(before), earlierRun);

    // 6. "Datei" → "Messreihe" again: the series took the run, and the run alone, beside "Punkt 1" at
    // "Tür vorn"; the tester of the new pass is typed into its row of the property list (a name not known
    // yet is kept as a new operator), and "Abgleich" stores the pass.
    ASSERT_EQ(Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), QStringLiteral("Series")}).Code,
              0);
    const auto measurement = [](int index) {
        return ReadCall(QStringLiteral("GetEntry"),
                        {QStringLiteral("Measurements"), QStringLiteral("Measurements"),
                         QStringLiteral("ShortName"), QString::number(index)});
    };
    std::string taken;
    EXPECT_TRUE(WaitFor([&] { return (taken = measurement(0)) == TextAnswer(QStringLiteral("001 01")); },
                        TRunningProgram::Patience))
        << taken;
    EXPECT_EQ(measurement(1).rfind("<failed>", 0), 0u) << measurement(1);
    // The point's limit: its condition and the standard's limit there.
    const QList<QStringList> points = hands.Look(Series, QStringLiteral("ListPunkt"));
    ASSERT_EQ(points.size(), 2) << points.value(0).join(u'|').toStdString();
    const qsizetype limit = points[0].indexOf(QStringLiteral("Grenzwert"));
    ASSERT_GE(limit, 0) << points[0].join(u'|').toStdString();
    EXPECT_EQ(points[1].value(1).toStdString(), "Tür vorn");
    EXPECT_EQ(points[1].value(limit).toStdString(), "Klein (250N)");
    ASSERT_EQ(
        hands.Do({QStringLiteral("edit"), Series, QStringLiteral("Prüfer"), QStringLiteral("Paula Prüferin")})
            .toStdString(),
        "ok");
    const TRun sync = Gdbus(QStringLiteral("ExecAction"), {Series, QStringLiteral("ActionSync")});
    ASSERT_EQ(sync.Code, 0) << sync.Out.toStdString();

    // The pass holds the result of the point at the unit, below the records made in the definitions.
    const QString stored = QStringLiteral(
        "SELECT C.Label, J.Label, B.Label, U.Label, I.Label, T.Label, R.Pass FROM Result R "
        "JOIN Unit U ON U.Id = R.Unit JOIN Body B ON B.Id = U.Body JOIN Project J ON J.Id = B.Project "
        "JOIN Customer C ON C.Id = J.Customer JOIN Point T ON T.Id = R.Point "
        "JOIN Inspection I ON I.Id = T.Inspection");
    QStringList results;
    EXPECT_TRUE(WaitFor([&] { return !(results = Rows(stored)).isEmpty(); }, TRunningProgram::Patience));
    ASSERT_EQ(results.size(), 1) << results.join(u',').toStdString();
    EXPECT_EQ(results[0].section(u'|', 0, 5).toStdString(),
              "Kunde A|Projekt A|Wagen 1|Tür vorn|Vorschrift A|Punkt 1");
    const QString pass = results[0].section(u'|', 6);
    EXPECT_EQ(Rows(QStringLiteral("SELECT P.Id, O.Label FROM Pass P JOIN Operator O ON O.Id = P.Operator")),
              QStringList{pass + QStringLiteral("|Paula Prüferin")});
    EXPECT_FALSE(Rows(QStringLiteral("SELECT V.Id FROM Value V JOIN Measurement M ON M.Id = V.Measurement "
                                     "JOIN Result R ON R.Id = M.Result WHERE R.Pass = %1")
                          .arg(pass))
                     .isEmpty())
        << "the measured values are stored with the result";

    ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(instance));
    EXPECT_EQ(instance.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Providers, FirstSeriesProgram,
                         testing::Values(TProvider{"SQLite", "RadioSQLite"},
                                         TProvider{"MariaDB", "RadioMySQL"}),
                         [](const testing::TestParamInfo<TProvider> &info) { return info.param.Name; });

// The program as a user starts it with a series template on its command line, driven over its
// automation server: the series window opens with the template, takes the block of a measurement the
// main window opens, synchronises it into the files and shows its accompanying note. And the series
// command given again from the main window's menu, on a desktop of the test's own; there a double click on a
// measurement shows it in the main window, and the window's left panel keeps its width through minimise and
// restore.
#include "measurement/Files.Meas.h"
#include "measurement/Rule.Classes.h"
#include "program/tests/DesktopSession.h"
#include "program/tests/Hands.h"
#include "program/tests/RemoteCalls.h"
#include "program/tests/RunningProgram.h"
#include "program/tests/SeriesTemplateFile.h"
#include "program/tests/VirtualDisplay.h"
#include "series/tests/SeriesSample.h"
#include "testsupport/WaitFor.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString Series = QStringLiteral("FormSeriesExpr");

// Field of the row of the series' list agent ("Points", "Measurements").
std::string Entry(const QString &agent, const QString &field, int row)
{
    return ReadCall(QStringLiteral("GetEntry"), {agent, agent, field, QString::number(row)});
}

QString MesspunktOnDisk(const QString &path)
{
    const TMeasFile disk(path);
    return disk.Rule().Prop.Bas.Messpunkt.ToString();
}

} // namespace

TEST(SeriesProgram, ATemplateOnTheCommandLineOpensTheSeriesWhichSynchronisesAnOpenedBlock)
{
    TRunningProgram program;
    const QStringList points{QStringLiteral("Tor 1"), QStringLiteral("Tor 2"), QStringLiteral("Tor 3")};
    const QString series = WriteSeriesTemplate(program.FilePath(QStringLiteral("Halle.qzrx")),
                                               QStringLiteral("Vorlagenbemerkung"), points);
    QStringList files;
    for (int k = 1; k <= 3; ++k)
        files << SaveSample(program.FilePath(QStringLiteral("Block/m%1.qzdx").arg(k)),
                            {.Block = 20, .MessNum = k, .Standard = richtKfz1});
    QProcess &instance = program.Start({QStringLiteral("-SafeStart"), series});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());

    // The series window holds the template: its object in the properties frame, its points in the list.
    std::string object;
    EXPECT_TRUE(WaitFor(
        [&] {
            object =
                ReadCall(QStringLiteral("GetControl"), {Series, QStringLiteral("FramePropBas/EditObjekt")});
            return object == TextAnswer(QStringLiteral("Halle 3"));
        },
        TRunningProgram::Patience))
        << object;
    for (int row = 0; row < points.size(); ++row)
        EXPECT_EQ(Entry(QStringLiteral("Points"), QStringLiteral("Messpunkt"), row), TextAnswer(points[row]))
            << row;

    // The series takes the whole block of the measurement the main window opened when it is called again.
    const std::pair<QString, QStringList> calls[] = {
        {QStringLiteral("OpenFile"), {QStringLiteral("Main"), QString(), QString(), files[0]}},
        {QStringLiteral("ExecAction"), {QStringLiteral("Main"), QStringLiteral("Series")}},
    };
    for (const auto &[method, arguments] : calls) {
        const TRun run = Gdbus(method, arguments);
        ASSERT_EQ(run.Code, 0) << method.toStdString() << ": " << run.Out.toStdString();
    }
    const QString taken = QStringLiteral("Measurements");
    std::string last;
    EXPECT_TRUE(WaitFor(
        [&] {
            last = Entry(taken, QStringLiteral("ShortName"), 2);
            return last == TextAnswer(QStringLiteral("m3"));
        },
        TRunningProgram::Patience))
        << last;
    EXPECT_EQ(Entry(taken, QStringLiteral("ShortName"), 0), TextAnswer(QStringLiteral("m1")));
    EXPECT_EQ(Entry(taken, QStringLiteral("ShortName"), 1), TextAnswer(QStringLiteral("m2")));

    const TRun synced = Gdbus(QStringLiteral("ExecAction"), {Series, QStringLiteral("ActionSync")});
    ASSERT_EQ(synced.Code, 0) << synced.Out.toStdString();
    for (int row = 0; row < points.size(); ++row)
        EXPECT_EQ(MesspunktOnDisk(files[row]).toStdString(), points[row].toStdString()) << row;

    // The series' note through the template processor's registration, as the set-up registers it: the
    // program shows it in the web engine and goes on.
    ASSERT_EQ(QProcess::execute(QStringLiteral(MORV_ZELCLIENT), {QStringLiteral("--register")}), 0);
    const TRun route = Gdbus(QStringLiteral("ExecAction"), {Series, QStringLiteral("ActionRouteShow")});
    ASSERT_EQ(route.Code, 0) << route.Out.toStdString();
    std::string xml;
    EXPECT_TRUE(WaitFor(
        [&] {
            xml = ReadCall(QStringLiteral("GetControl"),
                           {QStringLiteral("Routing"), QStringLiteral("CheckBoxXML")});
            return xml == "(<false>,)";
        },
        TRunningProgram::Patience))
        << xml;
    const TRun closed =
        Gdbus(QStringLiteral("CloseForm"), {QStringLiteral("Routing"), QStringLiteral("cancel")});
    EXPECT_EQ(closed.Code, 0) << closed.Out.toStdString();
    // Closed while it may still load its document, the note goes once the load is over.
    EXPECT_TRUE(WaitFor(
        [&] {
            return Gdbus(QStringLiteral("GetControl"),
                         {QStringLiteral("Routing"), QStringLiteral("CheckBoxXML")})
                       .Code != 0;
        },
        TRunningProgram::Patience));

    ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(instance));
    EXPECT_EQ(instance.exitCode(), 0);
}

// The series command given again after the user went back to the main window and opened a measurement of
// another folder there, once with the series window left behind the main window, once with it minimised: it
// comes to the front, shown, with that measurement's block.
TEST(SeriesProgram, TheSeriesCommandAgainBringsTheWindowToTheFrontWithTheMainWindowsNewBlock)
{
    TVirtualDisplay display;
    ASSERT_FALSE(display.Name().isEmpty());
    TRunningProgram program;
    THands hands(program);
    QStringList hall;
    QStringList yard;
    for (int k = 1; k <= 2; ++k) {
        hall << SaveSample(program.FilePath(QStringLiteral("Halle/a%1.qzdx").arg(k)),
                           {.Block = 20, .MessNum = k, .Standard = richtKfz1});
        yard << SaveSample(program.FilePath(QStringLiteral("Hof/b%1.qzdx").arg(k)),
                           {.Block = 31, .MessNum = k, .Standard = richtKfz1});
    }
    QProcess &instance = program.Start({QStringLiteral("-SafeStart"), hall[0]}, display.Name());
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());
    const QStringList series{QStringLiteral("choose"), QStringLiteral("FormMain"), QStringLiteral("Datei"),
                             QStringLiteral("Messreihe")};
    // The measurements the series window lists, as far as the block has them.
    const auto listed = [](const QStringList &files) {
        for (int row = 0; row < files.size(); ++row)
            if (Entry(QStringLiteral("Measurements"), QStringLiteral("ShortName"), row) !=
                TextAnswer(QFileInfo(files[row]).baseName()))
                return false;
        return true;
    };

    ASSERT_TRUE(
        WaitFor([&] { return display.WindowId(QStringLiteral("[a1]")) != 0; }, TRunningProgram::Patience));
    const unsigned long main = display.WindowId(QStringLiteral("[a1]"));
    ASSERT_EQ(hands.Do(series).toStdString(), "ok");
    unsigned long window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = display.WindowId(QStringLiteral("\"Messreihe"))) != 0; },
                        TRunningProgram::Patience));
    ASSERT_TRUE(WaitFor([&] { return listed(hall); }, TRunningProgram::Patience));
    ASSERT_TRUE(WaitFor([&] { return display.StackedOver(window, main); }, TRunningProgram::Patience));

    const struct
    {
        const char *Away;
        bool Minimised;
        const QStringList &Files;
        const char *Caption;
    } rounds[] = {{"behind the main window", false, yard, "[b1]"}, {"minimised", true, hall, "[a1]"}};
    for (const auto &round : rounds) {
        SCOPED_TRACE(round.Away);
        if (round.Minimised) {
            ASSERT_TRUE(display.Minimize(window));
            ASSERT_TRUE(WaitFor([&] { return !display.Shown(window); }, TRunningProgram::Patience));
        } else {
            ASSERT_TRUE(display.Raise(main));
            ASSERT_TRUE(
                WaitFor([&] { return display.StackedOver(main, window); }, TRunningProgram::Patience));
        }
        // In the main window, a measurement of the other folder.
        const TRun opened =
            Gdbus(QStringLiteral("OpenFile"), {QStringLiteral("Main"), QString(), QString(), round.Files[0]});
        ASSERT_EQ(opened.Code, 0) << opened.Out.toStdString();
        ASSERT_TRUE(WaitFor([&] { return display.WindowId(QString::fromLatin1(round.Caption)) == main; },
                            TRunningProgram::Patience));

        ASSERT_EQ(hands.Do(series).toStdString(), "ok");
        EXPECT_TRUE(WaitFor([&] { return display.Shown(window) && display.StackedOver(window, main); },
                            TRunningProgram::Patience))
            << "the series window stays out of sight";
        EXPECT_TRUE(WaitFor([&] { return listed(round.Files); }, TRunningProgram::Patience))
            << Entry(QStringLiteral("Measurements"), QStringLiteral("ShortName"), 0);
    }

    ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(instance));
    EXPECT_EQ(instance.exitCode(), 0);
}

// A double click on a measurement of the series shows that measurement in the main window.
TEST(SeriesProgram, ADoubleClickOnAMeasurementShowsItInTheMainWindow)
{
    TDesktopSession desktop;
    THands hands(desktop.program);
    QStringList hall;
    for (int k = 1; k <= 3; ++k)
        hall << SaveSample(desktop.program.FilePath(QStringLiteral("Halle/a%1.qzdx").arg(k)),
                           {.Block = 20, .MessNum = k, .Standard = richtKfz1});
    // The start window, modal for its few seconds, has gone when the session has started.
    ASSERT_TRUE(desktop.Start({QStringLiteral("-SafeStart"), hall[0]}));
    ASSERT_TRUE(WaitForRemote());
    const unsigned long main = desktop.Window(QStringLiteral("Morvellant  [a1]"));
    ASSERT_NE(main, 0u);
    ASSERT_EQ(hands
                  .Do({QStringLiteral("choose"), QStringLiteral("FormMain"), QStringLiteral("Datei"),
                       QStringLiteral("Messreihe")})
                  .toStdString(),
              "ok");
    ASSERT_TRUE(WaitFor(
        [&] {
            return Entry(QStringLiteral("Measurements"), QStringLiteral("ShortName"), 2) ==
                   TextAnswer(QStringLiteral("a3"));
        },
        TRunningProgram::Patience));

    const struct
    {
        const char *Name;
        int Row;
    } shown[] = {{"a3", 2}, {"a2", 1}};
    for (const auto &measurement : shown) {
        const QString name = QString::fromLatin1(measurement.Name);
        SCOPED_TRACE(measurement.Name);
        ASSERT_EQ(
            hands.Do({QStringLiteral("double"), Series, QStringLiteral("ListMess"), name}).toStdString(),
            "ok");
        const QString title = QStringLiteral("Morvellant  [%1]").arg(name);
        EXPECT_TRUE(WaitFor([&] { return desktop.Window(title) == main; }, TRunningProgram::Patience))
            << "the main window shows "
            << desktop.display.Windows().filter(QStringLiteral("Morvellant  [")).join(u' ').toStdString();
        // The series keeps the measurement in its row.
        EXPECT_EQ(Entry(QStringLiteral("Measurements"), QStringLiteral("ShortName"), measurement.Row),
                  TextAnswer(name));
    }
    desktop.Keep(QStringLiteral("SeriesDoubleClickShown"));

    ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
    EXPECT_TRUE(desktop.CloseAndWait(QStringLiteral("Morvellant  [a2]")));
}

// The series window's left panel keeps the width its user gave it when the window comes back from
// minimised, whether the window manager restores it or the series command given again brings it back.
TEST(SeriesProgram, TheLeftPanelKeepsItsWidthThroughMinimiseAndRestore)
{
    TDesktopSession desktop;
    THands hands(desktop.program);
    const QString file = SaveSample(desktop.program.FilePath(QStringLiteral("Halle/a1.qzdx")),
                                    {.Block = 20, .MessNum = 1, .Standard = richtKfz1});
    ASSERT_TRUE(desktop.Start({QStringLiteral("-SafeStart"), file}));
    const QStringList series{QStringLiteral("choose"), QStringLiteral("FormMain"), QStringLiteral("Datei"),
                             QStringLiteral("Messreihe")};
    ASSERT_EQ(hands.Do(series).toStdString(), "ok");
    ASSERT_TRUE(
        WaitFor([&] { return desktop.Shown(QStringLiteral("Messreihe")); }, TRunningProgram::Patience));
    const unsigned long window = desktop.Window(QStringLiteral("Messreihe"));
    const QStringList size{QStringLiteral("size"), Series, QStringLiteral("PanelLeft")};
    // The panel grows to its properties once the window has opened its template.
    QString opened;
    ASSERT_TRUE(WaitFor(
        [&] {
            const QString now = hands.Do(size);
            const bool settled = now == opened;
            opened = now;
            return settled;
        },
        TRunningProgram::Patience));
    ASSERT_EQ(hands.Do({QStringLiteral("drag"), Series, QStringLiteral("Splitter"), QStringLiteral("60")})
                  .toStdString(),
              "ok");
    const QString given = hands.Do(size);
    ASSERT_NE(given, opened) << "the divider did not move";
    desktop.Keep(QStringLiteral("SeriesLeftPanelGiven"));

    const struct
    {
        const char *Back;
        std::function<bool()> Restore;
    } rounds[] = {
        {"by the window manager", [&] { return desktop.display.Restore(window); }},
        {"by the series command", [&] { return hands.Do(series) == QLatin1String("ok"); }},
    };
    for (const auto &round : rounds) {
        SCOPED_TRACE(round.Back);
        ASSERT_TRUE(desktop.display.Minimize(window));
        ASSERT_TRUE(WaitFor([&] { return !desktop.display.Shown(window); }, TRunningProgram::Patience));
        // The hands reach the program past the display: the series command waits until the program knows
        // its window minimised, as a user's click, which comes after the minimising, finds it.
        ASSERT_TRUE(WaitFor(
            [&] {
                return hands.Do({QStringLiteral("state"), Series}) == u"ok: minimised";
            },
            TRunningProgram::Patience));
        ASSERT_TRUE(round.Restore());
        ASSERT_TRUE(WaitFor([&] { return desktop.display.Shown(window); }, TRunningProgram::Patience));
        QString now;
        EXPECT_FALSE(WaitFor([&] { return (now = hands.Do(size)) != given; }, 3000))
            << now.toStdString() << ", given " << given.toStdString();
        desktop.Keep(QStringLiteral("SeriesLeftPanelRestored"));
    }
    EXPECT_TRUE(desktop.CloseAndWait(QStringLiteral("Morvellant  [a1]")));
}

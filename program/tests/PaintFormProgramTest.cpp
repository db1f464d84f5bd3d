// The template processor's client on a desktop: it draws its pages in a form of its own that the user
// never sees, on the same display as the user's windows.
#include "program/tests/VirtualDisplay.h"
#include "testsupport/WaitFor.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A PDF of the shipped example is made on a display (not offscreen): the form that paints the pages
// ("Paint-Browser") exists on that display while the client runs, and is never mapped there.
TEST(PaintFormProgramTest, APdfMadeOnADesktopShowsNoPaintingWindow)
{
    TVirtualDisplay display;
    ASSERT_FALSE(display.Name().isEmpty());
    QTemporaryDir dir;
    const QString client = QStringLiteral(MORV_ZELCLIENT);
    ASSERT_EQ(QProcess::execute(client, {QStringLiteral("--register")}), 0);

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.Name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // On a display the engine draws through the system's software GL driver, whose allocations the leak
    // checker finds at the end and cannot name; the client's own leaks are checked where it runs offscreen.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    run.setProcessEnvironment(env);
    // Its events go by as the test's output, so that a full pipe never stops the client.
    run.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    const QString pdf = dir.filePath(QStringLiteral("Begleitzettel.pdf"));
    run.start(client, {QStringLiteral("--output"), pdf,
                       QFileInfo(client).absolutePath() + QStringLiteral("/Examples/Begleitzettel.htm"),
                       QStringLiteral("<Data><Pruefling title=\"Prüfling\">K-17</Pruefling></Data>")});
    ASSERT_TRUE(run.waitForStarted());
    bool seen = false;
    bool mapped = false;
    // Watched until the client ends: the window the engine's first page made again came up then.
    ASSERT_TRUE(WaitFor(
        [&] {
            const unsigned long form = display.WindowId(QStringLiteral("\"Paint-Browser\""));
            seen = seen || form != 0;
            mapped = mapped || display.Shown(form);
            return run.state() == QProcess::NotRunning;
        },
        120000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    EXPECT_TRUE(seen) << "the client painted on the display";
    EXPECT_FALSE(mapped) << "the painting form appeared on the user's display";
}

} // namespace

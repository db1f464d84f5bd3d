// The measuring window as a new user meets it, on the simulated box asked for and without any box: the real
// program on a virtual display whose window manager frames its windows, its buttons pressed by their
// accelerators; what it shows is read back over the program's automation server and its DDE items.
#include "program/tests/DesktopSession.h"
#include "program/tests/RemoteCalls.h"
#include "testsupport/WaitFor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const QString Measuring = QStringLiteral("Diagnose - Messungen\"");

bool Finished(const QString &state)
{
    return state == QStringLiteral("Ok") || state == QStringLiteral("Nok") ||
           state == QStringLiteral("Result");
}

// The file the main window's title names ("Morvellant  [name]"); empty when it names none.
QString TitledFile(const TVirtualDisplay &display)
{
    static const QRegularExpression title(QStringLiteral("\"Morvellant  \\[([^\\]]+)\\]\""));
    for (const QString &line : display.Windows()) {
        const QRegularExpressionMatch match = title.match(line);
        if (match.hasMatch())
            return match.captured(1);
    }
    return QString();
}

// The file of that bare name that the program filed below the user's home or the shared data folder;
// empty when there is none.
QString FiledFile(const QString &name)
{
    for (const QString &root : {QDir::homePath(), qEnvironmentVariable("MORVELLANT_COMMON_DATA")}) {
        QDirIterator files(root, {name + QStringLiteral(".qzd*")}, QDir::Files, QDirIterator::Subdirectories);
        if (files.hasNext())
            return files.next();
    }
    return QString();
}

} // namespace

// Started with its accelerator (Alt+S), a run shows its running time while it lasts; the finished
// measurement is filed at once and the main window names its file; "Abbruch" (Alt+B) discards it: the file
// is deleted and the main window's title names it no longer.
TEST(MeasuringProgram, ARunShowsItsTimeAndADiscardedMeasurementLeavesTheMainWindowsTitle)
{
    TDesktopSession desktop;
    const QString file = desktop.program.FilePath(QStringLiteral("Tor_9.qzdx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MORV_SAMPLE_FILE), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(desktop.Start({QStringLiteral("-SafeStart"), TRunningProgram::SimulatedBox, file}));
    ASSERT_TRUE(desktop.Press(QStringLiteral("Morvellant  [Tor_9]"), "Control_L+m"));
    QString state;
    ASSERT_TRUE(desktop.program.WaitForItem(
        QStringLiteral("MeasState"), [](const QString &text) { return text == QStringLiteral("Ready"); },
        &state))
        << state.toStdString();

    ASSERT_TRUE(desktop.Press(Measuring, "Alt_L+s"));
    ASSERT_TRUE(WaitForRemote());
    double longest = 0;
    int measuring = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            state = desktop.program.Request(QStringLiteral("MeasState"));
            if (state == QStringLiteral("Measure")) {
                ++measuring;
                const double shown = ControlNumber(QStringLiteral("Measure"), QStringLiteral("DisplayDauer"));
                if (!std::isnan(shown))
                    longest = std::max(longest, shown);
            }
            return Finished(state);
        },
        TRunningProgram::Patience))
        << state.toStdString();
    // The remote client goes, so that the program answers its questions itself again.
    ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
    ASSERT_GT(measuring, 2) << "the run was over before it could be watched";
    EXPECT_GT(longest, 0.0) << "the running time stayed at 0 s over " << measuring << " looks";

    QString filed;
    ASSERT_TRUE(WaitFor(
        [&] {
            filed = TitledFile(desktop.display);
            return !filed.isEmpty() && filed != QStringLiteral("Tor_9");
        },
        TRunningProgram::Patience))
        << filed.toStdString();
    desktop.Keep(QStringLiteral("MeasuredAndFiled"));
    const QString filedFile = FiledFile(filed);
    ASSERT_FALSE(filedFile.isEmpty()) << filed.toStdString();

    ASSERT_TRUE(desktop.Press(Measuring, "Alt_L+b"));
    ASSERT_TRUE(desktop.program.WaitForItem(
        QStringLiteral("MeasState"), [](const QString &text) { return text == QStringLiteral("Ready"); },
        &state))
        << state.toStdString();
    EXPECT_TRUE(WaitFor([&] { return !QFile::exists(filedFile); }, TRunningProgram::Patience));
    EXPECT_TRUE(WaitFor([&] { return TitledFile(desktop.display).isEmpty(); }, TRunningProgram::Patience))
        << "the title names " << TitledFile(desktop.display).toStdString();
    desktop.Keep(QStringLiteral("MeasuredAndDiscarded"));
}

// Without a box, and without the simulated box asked for, "Sensor" → "Messen" (Ctrl+M) opens the measuring
// window on the port "Auto", which has no box behind it: its start (Alt+S) starts no run, and no measurement
// is filed anywhere.
TEST(MeasuringProgram, WithoutABoxAndWithoutTheSimulatedBoxNoRunStartsAndNothingIsFiled)
{
    TDesktopSession desktop;
    ASSERT_TRUE(desktop.Start({QStringLiteral("-SafeStart")}));
    // The main window without a file, which bears the program's bare name.
    const QString main = QStringLiteral("Morvellant\": (\"");
    ASSERT_TRUE(desktop.Press(main, "Control_L+m"));
    ASSERT_TRUE(WaitFor([&] { return desktop.Shown(Measuring); }, TRunningProgram::Patience));
    ASSERT_TRUE(WaitForRemote());
    // The window's status names what it found for the main box: the simulated box would be ready within a few
    // of its ticker cycles, the port "Auto" has no box behind it.
    const QString missing = QStringLiteral("Port \"Auto\" nicht verfügbar");
    const auto status = [] { return ControlText(QStringLiteral("Measure"), QStringLiteral("Panel0")); };
    ASSERT_TRUE(WaitFor(
        [&] {
            return desktop.program.Request(QStringLiteral("MeasState")) == QStringLiteral("Ready") ||
                   status() == missing;
        },
        TRunningProgram::Patience))
        << status().toStdString();
    ASSERT_TRUE(desktop.Press(Measuring, "Alt_L+s"));
    // A run of the simulated box is under way within a second or two of its start; ten seconds of the
    // window's ticker give the port every chance.
    QStringList states;
    WaitFor(
        [&] {
            const QString state = desktop.program.Request(QStringLiteral("MeasState"));
            if (states.isEmpty() || states.last() != state)
                states << state;
            return false;
        },
        10000);
    desktop.Keep(QStringLiteral("NoBoxNoRun"));
    EXPECT_EQ(status().toStdString(), missing.toStdString());
    // The remote client goes, so that the program answers its questions itself again.
    ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
    EXPECT_FALSE(std::any_of(states.begin(), states.end(), [](const QString &state) {
        return state == QStringLiteral("Measure") || Finished(state);
    })) << states.join(u',').toStdString();
    const QString filed = FiledFile(QStringLiteral("*"));
    EXPECT_TRUE(filed.isEmpty()) << filed.toStdString();
    // "Schließen" (Alt+C), then the program ends as a user ends it.
    ASSERT_TRUE(desktop.Press(Measuring, "Alt_L+c"));
    ASSERT_TRUE(WaitFor([&] { return !desktop.Shown(Measuring); }, TRunningProgram::Patience));
    EXPECT_TRUE(desktop.CloseAndWait(main));
}

// The measuring window on the simulated box as a new user meets it: the real program on a virtual display
// whose window manager frames its windows, its buttons pressed by their accelerators; what it shows is read
// back over the program's automation server and its DDE items.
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

// The running time the window shows, in seconds; NaN while it shows none.
double ShownDuration()
{
    const QString answer = QString::fromStdString(
        ReadCall(QStringLiteral("GetControl"), {QStringLiteral("Measure"), QStringLiteral("DisplayDauer")}));
    const QString text = answer.section(QStringLiteral("<'"), 1).section(QStringLiteral("'>"), 0, 0);
    bool ok = false;
    const double seconds = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? seconds : std::nan("");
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
    ASSERT_TRUE(desktop.Start({QStringLiteral("-SafeStart"), file}));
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
                const double shown = ShownDuration();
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

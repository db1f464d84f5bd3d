// The main window and its small windows as a new user meets them: the real program on a virtual display
// whose window manager frames its windows, driven with the keyboard (its menus by their accelerators, its
// file dialog by a typed path) and its close button.
#include "foundation/registry/Registry.h"
#include "program/tests/DesktopSession.h"
#include "program/tests/RemoteCalls.h"
#include "program/tests/UserInProgram.h"
#include "testsupport/WaitFor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QString Details = QStringLiteral("Details\"");
const QString OpenDialog = QStringLiteral("Messdaten ");

// The sample measurement as the user's own file in the test's folder; the main window's title names it.
QString UserFile(TDesktopSession &desktop, const QString &name)
{
    const QString file = desktop.program.FilePath(name + QStringLiteral(".qzdx"));
    QFile::remove(file);
    EXPECT_TRUE(QFile::copy(QStringLiteral(MORV_SAMPLE_FILE), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return file;
}

QString MainTitle(const QString &file)
{
    return QStringLiteral("Morvellant  [") + QFileInfo(file).completeBaseName() + QLatin1Char(']');
}

// Opens the file through "Öffnen ..." (Ctrl+O) with its path typed into the dialog's name field; with
// replace the field's proposal is selected first (Ctrl+A), as a careful user does.
bool OpenTyped(TDesktopSession &desktop, const QString &mainTitle, const QString &file, bool replace)
{
    // Shift alone brings the dialog the focus without touching its name field.
    return desktop.Press(mainTitle, "Control_L+o") &&
           desktop.Press(OpenDialog, replace ? "Control_L+a" : "Shift_L") && desktop.display.Type(file) &&
           desktop.Press(OpenDialog, "Return") &&
           WaitFor([&] { return !desktop.Shown(OpenDialog); }, TRunningProgram::Patience) &&
           // Answered once the command that opened the file has returned.
           !desktop.program.Request(QStringLiteral("Version")).isEmpty();
}

// Starts the program with the arguments and opens "Details" with F4 in the main window of that title.
bool StartWithDetails(TDesktopSession &desktop, const QStringList &arguments, const QString &mainTitle)
{
    return desktop.Start(arguments) && desktop.Press(mainTitle, "F4") &&
           WaitFor([&] { return desktop.Shown(Details); }, TRunningProgram::Patience);
}

// The DWORD value of the user hive; -1 when it is not there.
qint64 HiveValue(const QString &key, const QString &name)
{
    TRegistry reg(KEY_READ);
    if (!reg.OpenKey(key, false) || !reg.ValueExists(name))
        return -1;
    return reg.GetInteger(name, -1);
}

} // namespace

// Opened with F4, the window "Details" fits the lines of the measurement: the same file opened again and
// again leaves it as wide as it was.
TEST(MainWindowProgram, TheDetailsKeepTheirSizeAsFilesOpenAgain)
{
    TDesktopSession desktop;
    const QString file = UserFile(desktop, QStringLiteral("Tor_3"));
    const QString main = MainTitle(file);
    ASSERT_TRUE(StartWithDetails(desktop, {QStringLiteral("-SafeStart"), file}, main));
    const QSize first = desktop.Size(Details);
    ASSERT_TRUE(first.isValid());
    for (int again = 1; again <= 3; ++again) {
        SCOPED_TRACE(again);
        ASSERT_TRUE(OpenTyped(desktop, main, file, true));
        EXPECT_FALSE(WaitFor([&] { return desktop.Size(Details) != first; }, 2000))
            << desktop.Size(Details).width() << " x " << desktop.Size(Details).height() << ", at first "
            << first.width() << " x " << first.height();
    }
    desktop.Keep(QStringLiteral("DetailsAfterFourOpenings"));
    EXPECT_TRUE(desktop.CloseAndWait(main));
}

// "Details" open when the program ended comes back at the next start once it has something to show: not as
// an empty list at a start without a file, but with the file the user then opens.
TEST(MainWindowProgram, TheDetailsComeBackWithTheNextFileNotEmpty)
{
    TDesktopSession desktop;
    const QString file = UserFile(desktop, QStringLiteral("Tor_2"));
    const QString main = MainTitle(file);
    ASSERT_TRUE(StartWithDetails(desktop, {file}, main));
    ASSERT_TRUE(desktop.CloseAndWait(main));

    ASSERT_TRUE(desktop.Start({}));
    // The main window without a file bears the program's bare name, and unlike the X client's leader window
    // a class.
    const QString bare = QStringLiteral("Morvellant\": (\"");
    ASSERT_TRUE(WaitFor([&] { return desktop.Shown(bare); }, TRunningProgram::Patience));
    EXPECT_FALSE(WaitFor([&] { return desktop.Shown(Details); }, 3000)) << "an empty list came back";
    desktop.Keep(QStringLiteral("StartedWithoutAFile"));
    ASSERT_TRUE(OpenTyped(desktop, bare, file, true));
    EXPECT_TRUE(WaitFor([&] { return desktop.Shown(Details); }, TRunningProgram::Patience));
    desktop.Keep(QStringLiteral("DetailsBackWithTheFile"));
    EXPECT_TRUE(desktop.CloseAndWait(main));
}

// Closing the program with a changed measurement asks whether to save it; "Abbrechen" (Escape) keeps the
// program running as it was, with its window "Details" open. Closed again and saved ("Ja", the default
// button), the measurement is written and the program ends.
TEST(MainWindowProgram, ACancelledCloseKeepsTheDetailsOpen)
{
    TDesktopSession desktop;
    const QString file = UserFile(desktop, QStringLiteral("Tor_4"));
    const QString main = MainTitle(file);
    const QDateTime copied = QFileInfo(file).lastModified();
    ASSERT_TRUE(StartWithDetails(desktop, {QStringLiteral("-SafeStart"), file}, main));
    // A recalculation (the macro a line controller sends) marks the measurement changed.
    ASSERT_TRUE(desktop.program.Execute(QStringLiteral("[Recalc]")));
    const QString question = QStringLiteral("Warnung\"");
    for (const char *key : {"Escape", "Return"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(desktop.display.RequestClose(desktop.Window(main)));
        ASSERT_TRUE(desktop.Press(question, key));
        ASSERT_TRUE(WaitFor([&] { return !desktop.Shown(question); }, TRunningProgram::Patience));
        if (QByteArray(key) == "Escape") {
            EXPECT_FALSE(desktop.program.Request(QStringLiteral("Version")).isEmpty())
                << "the program goes on";
            EXPECT_TRUE(desktop.Shown(Details));
            desktop.Keep(QStringLiteral("DetailsAfterACancelledClose"));
        }
    }
    ASSERT_TRUE(TRunningProgram::WaitForEnd(*desktop.instance));
    EXPECT_EQ(desktop.instance->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(desktop.instance->exitCode(), 0);
    EXPECT_GT(QFileInfo(file).lastModified(), copied) << "the changed measurement was saved";
}

// "Beenden" with a changed measurement asks before any window goes: while the save question is up, and
// after "Abbrechen" (Escape), the series window and the replication window are still open. Ended again
// and saved ("Ja", the default button), the program ends.
TEST(MainWindowProgram, ACancelledExitKeepsEveryWindowOpen)
{
    TDesktopSession desktop;
    const QString file = UserFile(desktop, QStringLiteral("Tor_9"));
    const QString main = MainTitle(file);
    ASSERT_TRUE(desktop.Start({QStringLiteral("-SafeStart"), file}));
    ASSERT_TRUE(WaitForRemote());
    for (const char *action : {"Series", "Reply"}) {
        const TRun run =
            Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), QString::fromLatin1(action)});
        ASSERT_EQ(run.Code, 0) << action << ": " << run.Out.toStdString();
    }
    ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
    const QString windows[] = {QStringLiteral("Messreihe"), QStringLiteral("Datenbank Replikation")};
    for (const QString &window : windows)
        ASSERT_TRUE(WaitFor([&] { return desktop.Shown(window); }, TRunningProgram::Patience))
            << window.toStdString();
    // A recalculation (the macro a line controller sends) marks the measurement changed.
    ASSERT_TRUE(desktop.program.Execute(QStringLiteral("[Recalc]")));
    const QString question = QStringLiteral("Warnung\"");
    for (const char *key : {"Escape", "Return"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(desktop.Press(main, "Alt_L+d"));
        ASSERT_TRUE(desktop.Choose(QStringLiteral("b")));
        ASSERT_TRUE(WaitFor([&] { return desktop.Shown(question); }, TRunningProgram::Patience));
        for (const QString &window : windows)
            EXPECT_TRUE(desktop.Shown(window)) << window.toStdString() << " went before the question";
        desktop.Keep(QStringLiteral("ExitQuestion"));
        ASSERT_TRUE(desktop.Press(question, key));
        ASSERT_TRUE(WaitFor([&] { return !desktop.Shown(question); }, TRunningProgram::Patience));
        if (QByteArray(key) == "Escape") {
            EXPECT_FALSE(desktop.program.Request(QStringLiteral("Version")).isEmpty())
                << "the program goes on";
            for (const QString &window : windows)
                EXPECT_TRUE(desktop.Shown(window)) << window.toStdString() << " went with a cancelled end";
        }
    }
    ASSERT_TRUE(TRunningProgram::WaitForEnd(*desktop.instance));
    EXPECT_EQ(desktop.instance->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(desktop.instance->exitCode(), 0);
}

// "Sprache" → "Englisch" where no English texts are installed: the user is told so, and the language stays
// what it was, for the next start too.
TEST(MainWindowProgram, ALanguageWithoutItsTextsIsRefusedWithAMessage)
{
    TDesktopSession desktop;
    const QString file = UserFile(desktop, QStringLiteral("Tor_5"));
    const QString main = MainTitle(file);
    const QString log = desktop.program.FilePath(QStringLiteral("user.log"));
    ASSERT_TRUE(desktop.StartWithUser({.Log = log, .ToOpen = {}, .SaveAs = {}},
                                      {QStringLiteral("-SafeStart"), file}));
    ASSERT_TRUE(desktop.Press(main, "Alt_L+p"));
    ASSERT_TRUE(desktop.Choose(QStringLiteral("e")));
    const QString told =
        QStringLiteral("\tFür die Sprache \"Englisch\" sind keine Texte installiert. Die Oberfläche "
                       "bleibt in der bisherigen Sprache.");
    EXPECT_TRUE(WaitFor([&] { return UserLines(log).contains(told); }, TRunningProgram::Patience))
        << UserLines(log).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(desktop.CloseAndWait(main));
    // The language the options keep: the system's, as at the first start.
    const qint64 stored =
        HiveValue(QStringLiteral("Software\\Quarnetix\\Morvellant"), QStringLiteral("Lokal"));
    EXPECT_TRUE(stored == -1 || stored == 0x0C00) << stored;
}

// "Extras" → "Optionen" → "Plug-Ins" lists the plug-ins the program knows; those not installed cannot be
// ticked, and trying it neither fails nor touches their stored switches; the label plug-in beside the
// program is switched on.
TEST(MainWindowProgram, ThePlugInPageOffersOnlyTheInstalledPlugIns)
{
    TDesktopSession desktop;
    const QString file = UserFile(desktop, QStringLiteral("Tor_6"));
    const QString main = MainTitle(file);
    const QString log = desktop.program.FilePath(QStringLiteral("user.log"));
    ASSERT_TRUE(desktop.StartWithUser({.Log = log, .ToOpen = {}, .SaveAs = {}},
                                      {QStringLiteral("-SafeStart"), file}));
    const QString options = QStringLiteral("Optionen\"");
    ASSERT_TRUE(desktop.Press(main, "Control_L+p"));
    ASSERT_TRUE(desktop.Press(options, "Alt_L+i"));
    // The dialog opens with the focus on its default button "Ok", which the page's mnemonic leaves there;
    // the list is the field before it. Each line is tried in turn (Down passes over lines that cannot be
    // chosen, so the label plug-in's line is toggled three times and ends ticked), then OK.
    ASSERT_TRUE(desktop.Press(options, "Shift_L+Tab"));
    for (const char *key : {"space", "Down", "space", "Down", "space"})
        ASSERT_TRUE(desktop.Press(options, key)) << key;
    desktop.Keep(QStringLiteral("PlugInPage"));
    ASSERT_TRUE(desktop.Press(options, "Return"));
    ASSERT_TRUE(WaitFor([&] { return !desktop.Shown(options); }, TRunningProgram::Patience));
    EXPECT_TRUE(desktop.CloseAndWait(main));
    EXPECT_TRUE(UserLines(log).isEmpty()) << UserLines(log).join(QLatin1Char('\n')).toStdString();
    const QString key = QStringLiteral("Software\\Quarnetix\\Morvellant\\");
    EXPECT_EQ(HiveValue(key + QStringLiteral("Rurudov"), QStringLiteral("Active")), 1);
    for (const char *absent : {"Ranvik", "QZDB"})
        EXPECT_EQ(HiveValue(key + QString::fromLatin1(absent), QStringLiteral("Active")), -1) << absent;
}

// "Öffnen ..." twice with a typed path: the list of completions that the typing brought up goes with the
// dialog, and the second time the proposed name (the file opened last) gives way to what the user types.
TEST(MainWindowProgram, TheOpenDialogLeavesNoCompletionsBehindAndATypedPathReplacesItsProposal)
{
    TDesktopSession desktop;
    const QString first = UserFile(desktop, QStringLiteral("Tor_7"));
    const QString second = UserFile(desktop, QStringLiteral("Tor_8"));
    ASSERT_TRUE(desktop.Start({QStringLiteral("-SafeStart"), first}));
    const struct
    {
        QString From, To;
    } steps[] = {{first, second}, {second, first}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.To.toStdString());
        ASSERT_TRUE(OpenTyped(desktop, MainTitle(step.From), step.To, false));
        EXPECT_TRUE(WaitFor([&] { return desktop.Shown(MainTitle(step.To)); }, TRunningProgram::Patience));
        EXPECT_FALSE(WaitFor([&] { return desktop.display.ShownPopups() > 0; }, 2000))
            << "a list stays on the screen";
        desktop.Keep(QStringLiteral("AfterOpening") + QFileInfo(step.To).completeBaseName());
    }
    EXPECT_TRUE(desktop.CloseAndWait(MainTitle(first)));
}

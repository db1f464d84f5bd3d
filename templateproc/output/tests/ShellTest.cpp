/*
 * Checks how programs and documents are started: names are resolved against the program's folder,
 * files and URLs are handed to the desktop, and command lines are run with their output collected.
 * The RunCommand tests start real processes of a Unix system and look at exit code, merged output,
 * time-out, abort and output limit. Time bounds are kept far above the expected duration and far
 * below that of the sleeping command, so a loaded machine does not fail them but a real wait does.
 */
#include "OpenedUrls.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/rules/Zep.Shell.h"
#include "testsupport/Caught.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// applicationDirPath() comes without a closing slash, so it is added here.
QString ExeFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

TEST(ExePathFile, LeavesNamesWithAFolderAndUrlsAsTheyAre)
{
    const struct
    {
        QString Name, Expected;
    } cases[] = {
        {QStringLiteral("bericht.pdf"), ExeFolder() + QStringLiteral("bericht.pdf")},
        {QStringLiteral("/tmp/bericht.pdf"), QStringLiteral("/tmp/bericht.pdf")},
        {QStringLiteral("ausgabe/bericht.pdf"), QStringLiteral("ausgabe/bericht.pdf")},
        {QStringLiteral("http://localhost:50080/Seite.html"),
         QStringLiteral("http://localhost:50080/Seite.html")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExePathFile(c.Name).toStdString(), c.Expected.toStdString());
}

TEST(ShellOpen, HandsTheDesktopTheFileBesideTheProgramOrTheUrl)
{
    // The recorder has to exist before the first ShellOpen, as the URLs checked below are read
    // from it.
    OpenedUrls opened;
    EXPECT_TRUE(ShellOpen(QStringLiteral("Bericht 1.pdf")));
    EXPECT_TRUE(ShellOpen(QStringLiteral("/tmp/a.html")));
    EXPECT_TRUE(ShellOpen(QStringLiteral("http://localhost:50080/Seite.html")));
    // An assertion, since the lines below index the list and would run past its end if a call were
    // not recorded.
    ASSERT_EQ(opened.Urls.size(), 3);
    EXPECT_EQ(opened.Urls[0], QUrl::fromLocalFile(ExeFolder() + QStringLiteral("Bericht 1.pdf")));
    EXPECT_EQ(opened.Urls[1], QUrl::fromLocalFile(QStringLiteral("/tmp/a.html")));
    EXPECT_EQ(opened.Urls[2], QUrl(QStringLiteral("http://localhost:50080/Seite.html")));
}

TEST(RunCommand, CollectsBothOutputsAndTheExitCode)
{
    // An empty Application means that the program is the first word of the command line. The
    // quoted "a  b" keeps its two blanks, which shows that it arrives as one argument.
    const struct
    {
        const char *Application, *CommandLine;
        int ExitCode;
        QString Output;
    } cases[] = {
        // The error output comes between the lines of standard output, as written.
        {"", "sh -c \"echo eins; echo zwei >&2; echo drei\"", 0, QStringLiteral("eins\nzwei\ndrei\n")},
        {"", "sh -c \"echo kaputt >&2; exit 3\"", 3, QStringLiteral("kaputt\n")},
        {"/bin/echo", "Tür \"a  b\"", 0, QStringLiteral("Tür a  b\n")},
        {"/bin/true", "", 0, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.CommandLine);
        const TCommandResult result =
            RunCommand(QString::fromUtf8(c.Application), QString::fromUtf8(c.CommandLine), {10000});
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        EXPECT_EQ(result.Output.toStdString(), c.Output.toStdString());
    }
}

TEST(RunCommand, CollectsOutputBeyondThePipeBufferWithoutSplittingCharacters)
{
    // 300,000 bytes of two-byte characters: far more than a pipe holds, read in many pieces.
    const TCommandResult result =
        RunCommand(QString(), QStringLiteral("sh -c \"yes ü | head -c 300000 | tr -d '\\n'\""), {20000});
    EXPECT_EQ(result.ExitCode, 0);
    // yes prints ü and a line end, three bytes a line, so head lets 100,000 lines through and tr
    // leaves 100,000 characters. A character cut between two reads would show up as a replacement
    // character.
    EXPECT_EQ(result.Output, QString(100000, QChar(0xFC)));
}

TEST(RunCommand, AMissingProgramFailsWithTheSystemsReason)
{
    const EZelError error =
        Caught<EZelError>([] { RunCommand(QString(), QStringLiteral("/nicht/da/programm -x"), {10000}); });
    const QString message = QString::fromUtf8(error.what());
    EXPECT_TRUE(message.contains(QStringLiteral("\"/nicht/da/programm\" kann nicht gestartet werden")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("No such file"))) << message.toStdString();
}

TEST(RunCommand, AProgramThatDoesNotEndIsStoppedAtTheTimeOut)
{
    QElapsedTimer clock;
    clock.start();
    const EZelError error =
        Caught<EZelError>([] { RunCommand(QStringLiteral("/bin/sleep"), QStringLiteral("30"), {300}); });
    // Well under the 30 seconds the program would sleep, so returning in time proves that it was
    // not waited for.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(QString::fromUtf8(error.what()).toStdString(),
              "Das Programm \"/bin/sleep\" wurde nach 300 ms abgebrochen");
}

// Whether the process still runs: a process that ended is gone or a zombie its new parent has not reaped
// yet. Asked for up to five seconds, as the end of a killed process is not immediate.
bool StillRuns(qint64 pid)
{
    QDeadlineTimer deadline(5000);
    do {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray fields = stat.readAll();
        // The state letter follows the program name, which stands in parentheses and may itself
        // hold blanks or parentheses, hence the search for the last one. In "42 (sleep) Z" it is
        // at 9, and the letter at 11.
        if (fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z")
            return false;
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return true;
}

// Not related to EZelError, so the test can tell an abort thrown by the idle callback from an
// error raised by RunCommand itself.
struct TIdleAbort
{
};

// A command that leaves a sleeper behind ends it with itself, whether it ends by itself, at the time-out or
// because the run is aborted while it runs.
TEST(RunCommand, WhatACommandStartsEndsWithItAtItsEndTheTimeOutAndAnAbort)
{
    const struct
    {
        const char *Name;
        // With "; wait" the shell stays until its sleeper ends, so only the time-out or the abort
        // can finish it. Without it the shell exits at once and leaves the sleeper behind.
        const char *Tail;
        int TimeoutMs;
        bool Abort;
        const char *Error;
    } cases[] = {
        {"ends by itself", "", 20000, false, nullptr},
        {"time-out", "; wait", 300, false, "Das Programm \"sh\" wurde nach 300 ms abgebrochen"},
        {"abort", "; wait", 20000, true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("pid"));
        // $! is the process id of the sleeper just put in the background; it is written to the
        // file before the tail begins.
        const QString command =
            QStringLiteral("sh -c \"sleep 60 & echo $! > %1%2\"").arg(pidFile, QString::fromUtf8(c.Tail));
        QElapsedTimer clock;
        clock.start();
        int idleCalls = 0;
        const auto idle = [&] {
            if (c.Abort && ++idleCalls == 3)
                throw TIdleAbort();
        };
        try {
            RunCommand(QString(), command, {c.TimeoutMs}, idle);
            // Reached only when nothing was thrown, so a case that expects an error or an abort
            // fails here.
            EXPECT_EQ(c.Error, nullptr);
            EXPECT_FALSE(c.Abort);
        } catch (const EZelError &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()).toStdString(), c.Error ? c.Error : "");
        } catch (const TIdleAbort &) {
            EXPECT_TRUE(c.Abort);
        }
        // The sleeper inherits the shell's standard output, so reading until that pipe closes
        // would take the full 60 seconds if the sleeper were left alive.
        EXPECT_LT(clock.elapsed(), 10000);
        QFile pid(pidFile);
        ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
        const qint64 sleeper = pid.readAll().trimmed().toLongLong();
        // Text that is not a number converts to 0, which must not be looked up as a process.
        ASSERT_GT(sleeper, 0);
        EXPECT_FALSE(StillRuns(sleeper)) << sleeper;
    }
}

// Output beyond the limit is read and dropped, so that a flooding program neither blocks nor fills the
// memory; the kept part never ends in half a character.
TEST(RunCommand, OutputBeyondTheLimitIsDroppedAndCounted)
{
    // The limit counts bytes. In the second case 1,000 lines of three bytes shrink to 2,000 bytes;
    // 1,001 would cut the 501st ü in half, so 500 characters are kept and the other 1,000 bytes
    // count as dropped. Output exactly as long as the limit loses nothing.
    const struct
    {
        const char *CommandLine;
        qint64 Limit;
        QString Output;
        qint64 Dropped;
    } cases[] = {
        {"sh -c \"head -c 50000000 /dev/zero | tr '\\0' x\"", 1000000, QString(1000000, QLatin1Char('x')),
         49000000},
        {"sh -c \"yes ü | head -c 3000 | tr -d '\\n'\"", 1001, QString(500, QChar(0xFC)), 1000},
        {"sh -c \"printf abc\"", 3, QStringLiteral("abc"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.CommandLine);
        const TCommandResult result =
            RunCommand(QString(), QString::fromUtf8(c.CommandLine), {20000, c.Limit});
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_EQ(result.Output.size(), c.Output.size());
        EXPECT_EQ(result.Output, c.Output);
        EXPECT_EQ(result.Dropped, c.Dropped);
    }
}

} // namespace

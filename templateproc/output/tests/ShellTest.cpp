#include "OpenedUrls.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/rules/Zep.Shell.h"
#include "testsupport/Caught.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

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
    OpenedUrls opened;
    EXPECT_TRUE(ShellOpen(QStringLiteral("Bericht 1.pdf")));
    EXPECT_TRUE(ShellOpen(QStringLiteral("/tmp/a.html")));
    EXPECT_TRUE(ShellOpen(QStringLiteral("http://localhost:50080/Seite.html")));
    ASSERT_EQ(opened.Urls.size(), 3);
    EXPECT_EQ(opened.Urls[0], QUrl::fromLocalFile(ExeFolder() + QStringLiteral("Bericht 1.pdf")));
    EXPECT_EQ(opened.Urls[1], QUrl::fromLocalFile(QStringLiteral("/tmp/a.html")));
    EXPECT_EQ(opened.Urls[2], QUrl(QStringLiteral("http://localhost:50080/Seite.html")));
}

TEST(RunCommand, CollectsBothOutputsAndTheExitCode)
{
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
            RunCommand(QString::fromUtf8(c.Application), QString::fromUtf8(c.CommandLine), 10000);
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        EXPECT_EQ(result.Output.toStdString(), c.Output.toStdString());
    }
}

TEST(RunCommand, CollectsOutputBeyondThePipeBufferWithoutSplittingCharacters)
{
    // 300,000 bytes of two-byte characters: far more than a pipe holds, read in many pieces.
    const TCommandResult result =
        RunCommand(QString(), QStringLiteral("sh -c \"yes ü | head -c 300000 | tr -d '\\n'\""), 20000);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Output, QString(100000, QChar(0xFC)));
}

TEST(RunCommand, AMissingProgramFailsWithTheSystemsReason)
{
    const EZelError error =
        Caught<EZelError>([] { RunCommand(QString(), QStringLiteral("/nicht/da/programm -x"), 10000); });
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
        Caught<EZelError>([] { RunCommand(QStringLiteral("/bin/sleep"), QStringLiteral("30"), 300); });
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(QString::fromUtf8(error.what()).toStdString(),
              "Das Programm \"/bin/sleep\" wurde nach 300 ms abgebrochen");
}

} // namespace

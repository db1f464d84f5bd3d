#include "foundation/registry/Registry.h"
#include "foundation/registry/tests/TempHives.h"
#include "testsupport/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {
// The real program, offscreen: it opens the file of its command line and, ended as a session ends it,
// closes its window as the user would and keeps that file in its history.
TEST(ProgramTest, OpensTheFileOfTheCommandLineAndKeepsItInTheHistory)
{
    TempHives hives;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tuer_7.qzdx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MORV_TEST_DATA "/Tuer_7.qzdx"), file));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(MORV_PROGRAM), {QStringLiteral("-SafeStart"), file});
    ASSERT_TRUE(program.waitForStarted());
    // The options are written once the program handles the end of a session.
    const QString hive = QDir(hives.UserFolder()).filePath(QStringLiteral("HKCU.sqlite"));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(hive); }, 30000));
    ::kill(program.processId(), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant"), false));
    EXPECT_EQ(reg.GetInteger(QStringLiteral("FileCount"), 0), 1);
    EXPECT_EQ(reg.GetString(QStringLiteral("LastFile0"), QString()), file);
}
} // namespace

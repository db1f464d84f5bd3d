// The program's own exports as a plug-in reaches them: a library preloaded into the real program looks
// them up by name before main runs and reports what they answer.
#include "foundation/base/Versions.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ProgramExports, APlugInFindsTheInterfaceCheckAndTheProgramsVersionAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString report = dir.filePath(QStringLiteral("exports.txt"));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MORV_EXPORTS_PROBE));
    environment.insert(QStringLiteral("MORV_EXPORTS_PROBE"), report);
    // The sanitizer runtime would insist on coming before the preloaded library.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                                           QStringLiteral(":verify_asan_link_order=0"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(MORV_PROGRAM), {});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString answers = QString::fromUtf8(file.readAll());
    TVersion version;
    ASSERT_TRUE(ReadModuleVersion(QStringLiteral(MORV_PROGRAM), version));
    ASSERT_NE(version.Major, 0);
    const QString expected = QStringLiteral("CheckPlugInVers 8:0 9:1 10:0\n"
                                            "GetFileVersion %1.%2.%3.%4\n"
                                            "GetFileVersionText hidden\n")
                                 .arg(version.Major)
                                 .arg(version.Minor)
                                 .arg(version.Revis)
                                 .arg(version.Build);
    EXPECT_EQ(answers, expected);
}

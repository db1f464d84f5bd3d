#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace {

constexpr rlim_t Limit = 4096;

} // namespace

// Run by the test below in a process of its own, started under a file-size limit with SIGXFSZ at its
// default (as a shell leaves it): the write beyond the limit fails instead of ending the process.
TEST(FileSizeSignal, DISABLED_WriteBeyondTheLimit)
{
    QFile file(QDir::home().filePath(QStringLiteral("gross.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    EXPECT_EQ(file.write(QByteArray(2 * Limit, 'x')), qint64(Limit));
}

// The test programs are programs of the project like any other: they start with SIGXFSZ ignored.
TEST(FileSizeSignal, AProgramOfTheProjectOutlivesAWriteBeyondTheFileSizeLimit)
{
    QProcess process;
    process.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{Limit, Limit};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                   QStringLiteral("--gtest_filter=FileSizeSignal.DISABLED_WriteBeyondTheLimit")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();
}

#include "app/main/Startup.h"

#include "app/options/Unit_Options.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "foundation/base/InstanceMessage.h"
#include "foundation/base/Lookup3.h"
#include "foundation/base/SpecialFolders.h"
#include "foundation/registry/DebugFlagsStore.h"
#include "foundation/registry/Registry.h"
#include "foundation/registry/tests/TempHives.h"
#include "measurement/Measure.Options.h"
#include "measurement/Rule.Types.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <csignal>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One process of the start-up test program (StartupProgram.cpp). Every process of a test shares this
// test's registry, runtime folder and session bus through the environment it inherits.
class TInstance
{
public:
    explicit TInstance(const QStringList &arguments)
    {
        FProcess.start(QStringLiteral(MORV_STARTUP_PROGRAM), arguments);
        EXPECT_TRUE(FProcess.waitForStarted(10000));
        // The first line tells how the start went; a refused process ends right after it.
        while (!FProcess.canReadLine() && FProcess.state() == QProcess::Running)
            FProcess.waitForReadyRead(100);
        FLine = QString::fromUtf8(FProcess.readLine()).trimmed();
        if (FLine.isEmpty() && FProcess.state() != QProcess::Running)
            FLine = QString::fromUtf8(FProcess.readAll()).trimmed();
    }
    ~TInstance() { Stop(); }

    bool Running() const { return FLine.startsWith(QLatin1String("RUNNING ")); }
    int Number() const { return FLine.section(QLatin1Char(' '), 1, 1).toInt(); }
    QString Service() const { return FLine.section(QLatin1Char(' '), 2, 2); }
    QString Flags() const { return FLine.section(QLatin1Char(' '), 3, 3); }
    const QString &Line() const { return FLine; }
    // The exit code of a process that did not run.
    int ExitCode()
    {
        FProcess.waitForFinished(10000);
        return FProcess.exitCode();
    }
    void Kill()
    {
        FProcess.kill(); // SIGKILL: no clean-up of any kind
        FProcess.waitForFinished(10000);
    }
    void Stop()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.closeWriteChannel();
        if (!FProcess.waitForFinished(10000))
            FProcess.kill();
    }

private:
    QProcess FProcess;
    QString FLine;
};

// The messages the instances send each other, as another instance of the session receives them.
class TMessages
{
public:
    TMessages()
    {
        if (TInstanceMessenger *messenger = TInstanceMessenger::Instance())
            QObject::connect(messenger, &TInstanceMessenger::AppMessage, &FContext,
                             [this](int code, int value) {
                                 FReceived.push_back({code, value});
                             });
    }
    bool Available() const
    {
        return TInstanceMessenger::Instance() && TInstanceMessenger::Instance()->Registered();
    }
    bool WaitFor(int code, int value)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            for (const auto &message : FReceived)
                if (message == std::pair{code, value})
                    return true;
        }
        return false;
    }

private:
    QObject FContext;
    std::vector<std::pair<int, int>> FReceived;
};

void AllowSeveralInstances(bool allow)
{
    InstanceNumber = 0;
    InstanceName.clear();
    TOptions options;
    options.Load({});
    options.AllowMulti = allow;
    options.Save();
}

class StartupTest : public testing::Test
{
protected:
    void SetUp() override { AllowSeveralInstances(false); }
};

} // namespace

TEST_F(StartupTest, OnlyOneProcessRunsUnderAnInstanceName)
{
    TMessages messages;
    TInstance first({QStringLiteral("/Instance=Lab")});
    ASSERT_TRUE(first.Running()) << qPrintable(first.Line());
    EXPECT_EQ(first.Number(), 0);
    EXPECT_EQ(first.Service(), QStringLiteral("Morvellant-Lab"));

    TInstance second({QStringLiteral("-instance=Lab")});
    EXPECT_EQ(second.Line(), QStringLiteral("NAME IN USE"));
    EXPECT_EQ(second.ExitCode(), 3);
    if (messages.Available()) {
        EXPECT_TRUE(messages.WaitFor(4, InstanceNameHash(QStringLiteral("Lab"))));
    }

    // Another name runs beside it: a named instance needs no permission for several instances.
    TInstance other({QStringLiteral("-Instance=Werk")});
    ASSERT_TRUE(other.Running()) << qPrintable(other.Line());
    EXPECT_EQ(other.Number(), 2);
    EXPECT_EQ(other.Service(), QStringLiteral("Morvellant-Werk"));
}

TEST_F(StartupTest, WithoutMultiOnlyTheFirstUnnamedInstanceRuns)
{
    TMessages messages;
    TInstance first({});
    ASSERT_TRUE(first.Running()) << qPrintable(first.Line());
    EXPECT_EQ(first.Number(), 0);
    EXPECT_EQ(first.Service(), QStringLiteral("Morvellant"));

    TInstance second({});
    EXPECT_EQ(second.Line(), QStringLiteral("REFUSED"));
    EXPECT_EQ(second.ExitCode(), 4);
    if (messages.Available()) {
        EXPECT_TRUE(messages.WaitFor(4, 0));
    }
}

TEST_F(StartupTest, NineInstancesRunTheTenthAndEleventhAreRefusedAndAKilledOneFreesItsNumber)
{
    AllowSeveralInstances(true);
    TMessages messages;
    std::vector<std::unique_ptr<TInstance>> running;
    for (int i = 0; i < 9; ++i) {
        running.push_back(std::make_unique<TInstance>(QStringList()));
        ASSERT_TRUE(running.back()->Running()) << i << ": " << qPrintable(running.back()->Line());
        EXPECT_EQ(running.back()->Number(), i == 0 ? 0 : i + 1);
    }
    EXPECT_EQ(running[4]->Service(), QStringLiteral("Morvellant-5"));
    if (messages.Available()) {
        EXPECT_TRUE(messages.WaitFor(2, 9));
    }

    for (int i = 10; i <= 11; ++i) {
        TInstance refused({});
        EXPECT_EQ(refused.Line(), QStringLiteral("REFUSED")) << i;
        EXPECT_EQ(refused.ExitCode(), 4);
    }
    // A named instance counts as well.
    TInstance named({QStringLiteral("-Instance=Lab")});
    EXPECT_EQ(named.Line(), QStringLiteral("REFUSED"));

    // The instance with number 5 dies without any clean-up; its number is free for the next start.
    running[4]->Kill();
    TInstance successor({});
    ASSERT_TRUE(successor.Running()) << qPrintable(successor.Line());
    EXPECT_EQ(successor.Number(), 5);
}

TEST_F(StartupTest, TheSafeStartSetsItsDebugFlagsInMemory)
{
    const auto ordinals = [](std::initializer_list<TDebugFlag> flags) {
        QStringList list;
        for (const TDebugFlag flag : flags)
            list << QString::number(int(flag));
        return list.join(QLatin1Char(','));
    };
    {
        TInstance shift({QStringLiteral("-SafeStart")});
        ASSERT_TRUE(shift.Running()) << qPrintable(shift.Line());
        EXPECT_EQ(shift.Flags(), ordinals({debugOberflächeNichtLaden}));
    }
    TInstance full({QStringLiteral("/safestart=full")});
    ASSERT_TRUE(full.Running()) << qPrintable(full.Line());
    EXPECT_EQ(full.Flags(),
              ordinals({debugKeineOptionenLaden, debugKeineSpracheBeimStart, debugOberflächeNichtLaden,
                        debugAnpassungenNichtLaden, debugAbgesichertenModusZeigen}));
    // Nothing of it was stored.
    LoadDebugFlags();
    EXPECT_TRUE(DebugFlags() == TDebugFlags());
}

TEST_F(StartupTest, TheProgramsOwnErrorReportLiesInTheCommonDataFolder)
{
    QString common;
    ASSERT_TRUE(GetSpecialFolder(sfCommonAppData, false, common));
    QFile report(common + QStringLiteral("/Quarnetix/Morvellant/Error.log"));
    report.remove();
    TInstance recording({QStringLiteral("-Record")});
    ASSERT_TRUE(recording.Running()) << qPrintable(recording.Line());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    EXPECT_TRUE(text.contains("<?zel-app progid=\"Morvellant.Error\"?>")) << text.constData();
    EXPECT_TRUE(text.contains("Message=\"aufgezeichnet\""));
}

// Under a file-size limit of 1 MB (ulimit -f, with SIGXFSZ at its default, as a shell leaves it) a save
// of 2 MB fails with its error instead of ending the program.
TEST_F(StartupTest, AFileSizeLimitMakesASaveFailInsteadOfEndingTheProgram)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("gross.ini"));
    QProcess process;
    process.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    process.start(QStringLiteral(MORV_STARTUP_PROGRAM), {QStringLiteral("-Save=") + file});
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "signal " << process.exitCode();
    EXPECT_TRUE(output.startsWith(
        QStringLiteral("SAVE ERROR Die Datei '%1' kann nicht geschrieben werden").arg(file)))
        << output.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

namespace {

// The messages of an exception and of every exception inside it, outermost first.
QStringList Messages(const std::exception &error)
{
    QStringList messages;
    for (const std::exception *e = &error; e; e = InnerOf(*e))
        messages << ExceptionMessage(*e);
    return messages;
}

} // namespace

// Another process holds the user hive's write lock for longer than a writer waits. The start of the
// program and the save of the options both wait the ten seconds at the same time here; the start ends
// with what the exception dialog shows, the save raises the options' error, both naming the lock.
TEST_F(StartupTest, ARegistryLockedByAnotherProcessEndsTheStartAndTheSaveWithAMessage)
{
    // Stored debug flags are only read at the start; stored options of another layout are rewritten.
    SaveDebugFlags();
    TOptions options;
    options.Load({});
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant"), false));
        reg.WriteInteger(QStringLiteral("RegID"), 0);
    }

    QProcess holder;
    holder.start(QStringLiteral(MORV_HIVE_WRITER), {QStringLiteral("lock")});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));

    QProcess program;
    program.start(QStringLiteral(MORV_STARTUP_PROGRAM), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));

    options.AllowMulti = !options.AllowMulti;
    QStringList saveMessages;
    try {
        options.Save();
    } catch (const EMorvellant &error) {
        saveMessages = Messages(error);
    }
    ASSERT_TRUE(program.waitForFinished(30000));
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(10000));

    ASSERT_GE(saveMessages.size(), 2) << "the save did not raise the options' error";
    EXPECT_EQ(saveMessages.first(),
              QStringLiteral("Die Programmeinstellungen können nicht gespeichert werden"));
    EXPECT_TRUE(
        saveMessages.last().contains(QStringLiteral("von einem anderen Programm zum Schreiben gesperrt")))
        << qPrintable(saveMessages.join(QLatin1Char('|')));

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 5);
    const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3) << qPrintable(lines.join(QLatin1Char('|')));
    EXPECT_EQ(lines[0], QStringLiteral("FAILED Das Programm kann nicht gestartet werden."));
    EXPECT_EQ(lines[1], QStringLiteral("CAUSE Die Programmeinstellungen können nicht geladen werden"));
    EXPECT_TRUE(lines.filter(QStringLiteral("von einem anderen Programm zum Schreiben gesperrt")).size() == 1)
        << qPrintable(lines.join(QLatin1Char('|')));
}

// The measurement layer's documents read the options of the running start while it lasts.
TEST_F(StartupTest, TheMeasurementLayerReadsTheOptionsOfTheRunningStart)
{
    {
        TStartup startup({QStringLiteral("Morvellant")});
        ASSERT_EQ(startup.InitProgramInstance(), TStartup::inRun);
        ASSERT_NE(startup.Options(), nullptr);
        EXPECT_EQ(ProgramMeasOptions(), startup.Options());
    }
    EXPECT_EQ(ProgramMeasOptions(), nullptr);
}

// New measurements and the box windows start with the standard chosen in the options.
TEST_F(StartupTest, TheDefaultStandardIsTheOneOfTheOptions)
{
    TOptions options;
    options.Load({});
    options.Richtlinie = richtBahn;
    options.Save();
    TStartup startup({QStringLiteral("Morvellant")});
    ASSERT_EQ(startup.InitProgramInstance(), TStartup::inRun);
    EXPECT_EQ(DefaultStandard(), richtBahn);
    SetDefaultStandard(richtKein);
}

// The simulated box asked for at the very first start of a user, whose settings that start makes, is still
// asked for at the next start without the switch, until it is given up.
TEST(Startup, TheSimulatedBoxAskedForAtTheFirstStartStaysUntilItIsGivenUp)
{
    TempHives hives;
    const QString simulation = QString::number(int(debugSensorSimulation));
    const struct
    {
        const char *argument;
        bool simulated;
    } starts[] = {{"-Simulation=On", true}, {nullptr, true}, {"-Simulation=Off", false}, {nullptr, false}};
    for (const auto &[argument, simulated] : starts) {
        const TInstance instance(argument ? QStringList{QString::fromLatin1(argument)} : QStringList{});
        ASSERT_TRUE(instance.Running()) << qPrintable(instance.Line());
        EXPECT_EQ(instance.Flags().split(QLatin1Char(',')).contains(simulation), simulated)
            << (argument ? argument : "no switch") << ": " << qPrintable(instance.Line());
    }
}

TEST(Startup, TheInstallFolderIsTheFolderOfTheRegisteredProgram)
{
    TempHives hives;
    TStartup::ReadInstallFolder();
    EXPECT_EQ(InstallFolder, QCoreApplication::applicationDirPath() + u'/') << "unregistered: beside itself";
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant"), true));
        reg.WriteString(QString(), QStringLiteral("/opt/quarnetix/bin/Morvellant"));
    }
    TStartup::ReadInstallFolder();
    EXPECT_EQ(InstallFolder, QStringLiteral("/opt/quarnetix/bin/"));
    InstallFolder.clear();
}

#include "app/main/Startup.h"

#include "app/options/Unit_Options.h"

#include "app/main/Main.MacroParse.h"
#include "foundation/base/CommandLine.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "foundation/base/InstanceMessage.h"
#include "foundation/base/Lookup3.h"
#include "foundation/dde/DDE.Client.h"
#include "foundation/diagnostics/ErrorLog.h"
#include "foundation/diagnostics/ExceptionHook.h"
#include "foundation/diagnostics/Language.h"
#include "foundation/registry/DebugFlagsStore.h"
#include "foundation/registry/RegNode.h"
#include "foundation/startup/InstanceLock.h"
#include "foundation/startup/ProductKey.h"
#include "foundation/startup/SimulationSwitch.h"
#include "measurement/Measure.Options.h"
#include "measurement/Rule.Types.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QThread>

namespace {

// The message codes between instances.
constexpr int RegisterOnly = 0;
constexpr int NewInstance = 2;
constexpr int BringToFront = 4;

constexpr int LastNumber = 10;
constexpr int MaxInstances = 9;

QString LockName(const QString &suffix)
{
    return QStringLiteral("Morvellant-") + suffix;
}

// A process that ends right after its message would drop it with its bus connection: one round trip
// to the bus makes sure that everything sent before it went out.
void FlushMessages()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
}

// How long a second start waits for the running instance to take macros: that instance holds its lock
// from its first moment, but serves its topics only once its main window stands.
constexpr int ServiceWaitLimit = 60000;

QString Tr(const char *text)
{
    return QCoreApplication::translate("TStartup", text);
}

// A start that may not run hands the file of its command line to the running instance (as a double
// click on a measurement file expects) before that instance is asked to come to the front. The running
// instance opens it or names why it cannot; a name that cannot be handed over is named here.
void ForwardFile(const QStringList &arguments, const QString &service)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (IsCmdLineSwitch(arguments.at(i)))
            continue;
        const QString path = QFileInfo(arguments.at(i)).absoluteFilePath();
        QString why;
        QString busError;
        // A macro is one line: the running instance would read the name only up to its line break.
        if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
            why = Tr("Ihr Name enthält einen Zeilenumbruch.");
        else if (!DdeWaitForService(service, ServiceWaitLimit) ||
                 !DdeExecute(service, QStringLiteral("System"),
                             QStringLiteral("[Open(%1)]").arg(MacroText(path)), &busError))
            why = Tr("Das laufende Programm nimmt keine Dateien an.") +
                  (busError.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(busError));
        if (!why.isEmpty())
            HandleApplicationException(std::make_exception_ptr(
                EMorvellant(Tr("Die Datei \"%1\" kann dem laufenden Programm nicht übergeben werden. %2")
                                .arg(path, why))));
        return;
    }
}

} // namespace

TStartup::TStartup(QStringList arguments) : FArguments(std::move(arguments))
{}

TStartup::~TStartup()
{
    FNamedLock.reset();
    FNumberedLock.reset();
    if (FOptions && ProgramMeasOptions() == FOptions.get())
        SetProgramMeasOptions(nullptr);
    FOptions.reset();
}

TStartup::TInstance TStartup::Run(const TErrorLogFactory &errorLog, TStartupKeys keys)
{
    QThread::currentThread()->setObjectName(QStringLiteral("Main"));
    try {
        LoadDebugFlags();
        SetGlobalErrorLog(errorLog(QStringLiteral("Morvellant.Error"),
                                   QStringLiteral("Quarnetix/Morvellant/Error.log"), 100));
        TErrorLog::EnableStackTrace();
        const TInstance instance = InitProgramInstance();
        if (instance != inRun)
            return instance;
        BroadcastAppMessage(RegisterOnly, 0);
        ApplyStartupKeys(keys);
        ReadInstallFolder();
        return inRun;
    } catch (const std::exception &) {
        HandleApplicationException(std::make_exception_ptr(
            EMorvellant(QCoreApplication::translate("TStartup", "Das Programm kann nicht gestartet werden"),
                        std::current_exception())));
        return inFailed;
    }
}

TStartup::TInstance TStartup::InitProgramInstance()
{
    QString name;
    FindCmdLineValueIn(FArguments, QStringLiteral("Instance="), name, true);
    TInstanceLock::TResult result = TInstanceLock::ilFailed;
    if (!name.isEmpty()) {
        // A named lock that cannot be made at all lets the start go on as if the name were free.
        FNamedLock = TInstanceLock::Take(LockName(name), result);
        if (result == TInstanceLock::ilExists) {
            ForwardFile(FArguments, LockName(name));
            BroadcastAppMessage(BringToFront, InstanceNameHash(name));
            FlushMessages();
            return inNameInUse;
        }
    }
    int count = 1;
    for (;; ++count) {
        FNumberedLock = TInstanceLock::Take(LockName(QString::number(count)), result);
        if (FNumberedLock || count == LastNumber)
            break;
    }
    InstanceName = name;
    InstanceNumber = count;
    FOptions = std::make_unique<TOptions>();
    FOptions->Load(FArguments);
    // After the options: their first load in a user hive clears the program's key, the stored debug flags
    // with it.
    ApplySimulationSwitch(FArguments);
    SetProgramMeasOptions(FOptions.get());
    // Fixed for the whole run: a change in the options dialog counts from the next start on.
    SetDefaultStandard(FOptions->Richtlinie);
    if (count == 1) {
        InstanceNumber = 0;
    } else if ((!FOptions->AllowMulti && name.isEmpty()) || count > MaxInstances) {
        ForwardFile(FArguments, QStringLiteral("Morvellant"));
        BroadcastAppMessage(BringToFront, 0);
        FlushMessages();
        return inRefused;
    } else {
        BroadcastAppMessage(NewInstance, count);
    }
    FServiceName = ProgramServiceName();
    return inRun;
}

void TStartup::ApplyStartupKeys(TStartupKeys keys)
{
    if (keys.Shift) {
        TDebugFlags flags = DebugFlags();
        if (keys.Ctrl)
            flags = flags + TDebugFlags{debugKeineOptionenLaden, debugKeineSpracheBeimStart,
                                        debugOberflächeNichtLaden, debugAnpassungenNichtLaden,
                                        debugAbgesichertenModusZeigen};
        else
            flags = flags + TDebugFlags{debugOberflächeNichtLaden};
        SetDebugFlags(flags);
    }
    // A start that keeps the language keeps the built-in German, with its dates and numbers.
    SetUILanguage(!HasDebugFlag(debugKeineSpracheBeimStart) && FOptions ? FOptions->Locale() : 0);
}

void TStartup::ReadInstallFolder()
{
    QString program;
    TRegNode node(HKEY_LOCAL_MACHINE, ProductKey(), {},
                  std::make_unique<TRegItem<QString>>(QString(), program, QString(), TRegFlags{rfReadOnly}));
    node.Read();
    // A program that no set-up registered (started from its build) keeps its examples and manuals
    // beside itself.
    InstallFolder =
        (program.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(program).absolutePath()) +
        QLatin1Char('/');
}

QString ProgramServiceName()
{
    if (!InstanceName.isEmpty())
        return LockName(InstanceName);
    if (InstanceNumber < 2)
        return QStringLiteral("Morvellant");
    return LockName(QString::number(InstanceNumber.load()));
}

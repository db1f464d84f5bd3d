#include "program/tests/RunningProgram.h"

#include "foundation/registry/Registry.h"
#include "testsupport/WaitFor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QProcessEnvironment>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {
const QString Service = QStringLiteral("com.quarnetix.Morvellant");

// A program on a display keeps its GL driver loaded to its end (GlDriverKeeper.cpp says why), beside the
// libraries a test preloads itself; the sanitizer runtime would insist on coming before it.
void KeepGlDriver(QProcessEnvironment &environment)
{
    const QString preloaded = environment.value(QStringLiteral("LD_PRELOAD"));
    environment.insert(QStringLiteral("LD_PRELOAD"),
                       QStringLiteral(MORV_GL_DRIVER_KEEPER) +
                           (preloaded.isEmpty() ? QString() : QStringLiteral(":") + preloaded));
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!options.contains(QStringLiteral("verify_asan_link_order=0")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           options + QStringLiteral(":verify_asan_link_order=0"));
}
} // namespace

TRunningProgram::TRunningProgram(TPrivateBus::TUsers users)
    : m_bus(users), m_busName(QStringLiteral("RunningProgramPeer"))
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.Address().toUtf8());
    m_peer = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_bus.Address(), m_busName));
}

TRunningProgram::~TRunningProgram()
{
    // An instance a failed test left running is ended as a session ends it, then for good.
    for (const TInstance &instance : m_instances) {
        QProcess &process = *instance.Process;
        if (process.state() == QProcess::NotRunning)
            continue;
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(30000))
            process.kill();
        process.waitForFinished(30000);
    }
    m_peer.reset();
    QDBusConnection::disconnectFromBus(m_busName);
}

QProcess &TRunningProgram::Start(const QStringList &arguments, const QString &display)
{
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment = own;
    environment.insert(m_variables);
    // A test may preload a library through its variables and another through its own environment: both are
    // loaded, and the sanitizer takes the options of both, those of the test's environment last.
    for (const QString &name : {QStringLiteral("LD_PRELOAD"), QStringLiteral("ASAN_OPTIONS")}) {
        if (m_variables.contains(name) && own.contains(name))
            environment.insert(name, m_variables.value(name) + u':' + own.value(name));
    }
    if (display.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        KeepGlDriver(environment);
    }
    TInstance &instance = m_instances.emplace_back(TInstance{std::make_unique<QProcess>(), QByteArray()});
    QProcess &process = *instance.Process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Kept for the test to read, and passed on so that the test's log shows it.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [this, &process] {
        const QByteArray text = process.readAllStandardOutput();
        std::fwrite(text.constData(), 1, std::size_t(text.size()), stderr);
        Find(process).Output += text;
    });
    process.start(QStringLiteral(MORV_PROGRAM), arguments);
    process.waitForStarted(Patience);
    return process;
}

TRunningProgram::TInstance &TRunningProgram::Find(QProcess &process)
{
    return *std::find_if(m_instances.begin(), m_instances.end(), [&process](const TInstance &instance) {
        return instance.Process.get() == &process;
    });
}

QString TRunningProgram::Output(QProcess &process)
{
    // What came after the last event loop turn (as at the end of the process) is read now.
    QByteArray &output = Find(process).Output;
    const QByteArray rest = process.readAllStandardOutput();
    std::fwrite(rest.constData(), 1, std::size_t(rest.size()), stderr);
    output += rest;
    return QString::fromUtf8(output);
}

bool TRunningProgram::WaitForService()
{
    // The name is taken before the topic's items exist: the topic serves once it names its version.
    return WaitFor(
        [&] {
            return m_peer->interface()->isServiceRegistered(Service).value() &&
                   !Request(QStringLiteral("Version")).isEmpty();
        },
        Patience);
}

bool TRunningProgram::WaitForEnd(QProcess &process)
{
    return process.waitForFinished(Patience);
}

QDBusMessage TRunningProgram::Call(const QString &method, const QVariantList &arguments,
                                   const QString &service)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("com.quarnetix.") + service, QStringLiteral("/System"),
                                       QStringLiteral("com.quarnetix.Dde"), method);
    message.setArguments(arguments);
    return m_peer->call(message, QDBus::Block, Patience);
}

bool TRunningProgram::ExecuteOf(const QString &service, const QString &macro)
{
    return Call(QStringLiteral("Execute"), {macro}, service).type() == QDBusMessage::ReplyMessage;
}

bool TRunningProgram::RequestOf(const QString &service, const QString &item, QString &text)
{
    const QDBusMessage reply = Call(QStringLiteral("Request"), {item, 1u}, service);
    text = reply.arguments().value(0).toString();
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool TRunningProgram::Execute(const QString &macro)
{
    return Call(QStringLiteral("Execute"), {macro}).type() == QDBusMessage::ReplyMessage;
}

QString TRunningProgram::Request(const QString &item)
{
    const QDBusMessage reply = Call(QStringLiteral("Request"), {item, 1u});
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString() : QString();
}

bool TRunningProgram::Poke(const QString &item, const QString &text)
{
    return Call(QStringLiteral("Poke"), {item, 1u, text}).type() == QDBusMessage::ReplyMessage;
}

bool TRunningProgram::WaitForItem(const QString &item, const std::function<bool(const QString &)> &condition,
                                  QString *last)
{
    QString text;
    const bool met = WaitFor(
        [&] {
            text = Request(item);
            return condition(text);
        },
        Patience);
    if (last)
        *last = text;
    return met;
}

QString TRunningProgram::ErrorReport()
{
    return QDir(qEnvironmentVariable("MORVELLANT_COMMON_DATA"))
        .filePath(QStringLiteral("Quarnetix/Morvellant/Error.log"));
}

QString TRunningProgram::LastFile()
{
    TRegistry reg(KEY_READ);
    if (!reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant"), false))
        return QString();
    // The history is stored oldest first.
    const int count = reg.GetInteger(QStringLiteral("FileCount"), 0);
    return reg.GetString(QStringLiteral("LastFile%1").arg(count - 1), QString());
}

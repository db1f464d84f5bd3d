#include "remote/tests/FakeLocalTool.h"

#include "testsupport/WaitFor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
const QString CrLf = QStringLiteral("\r\n");
// The longest a tool lives, should a test leave it behind.
constexpr int ToolLimitSeconds = 300;
} // namespace

FakeLocalTool::FakeLocalTool(const QString &service, const QStringList &present)
    : FBusName(QStringLiteral("com.quarnetix.") + service)
{
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start(
        QStringLiteral(MORV_PYTHON3),
        {QStringLiteral(MORV_LOCAL_TOOL), service,
         QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(present)).toJson(QJsonDocument::Compact)),
         QString::number(ToolLimitSeconds)});
    FRegistered =
        WaitFor([&] { return FProcess.canReadLine() || FProcess.state() == QProcess::NotRunning; }, 20000) &&
        FProcess.readLine().contains("ready");
}

FakeLocalTool::~FakeLocalTool()
{
    FProcess.kill();
    FProcess.waitForFinished(5000);
}

namespace {
QDBusMessage Control(const QString &busName, const char *method, const QVariantList &arguments)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(busName, QStringLiteral("/Control"),
                                       QStringLiteral("com.quarnetix.Test.Tool"), QLatin1String(method));
    call.setArguments(arguments);
    // The program's pokes go on while the tool answers: the wait runs the event loop. The reply is looked
    // for rather than waited for by a blocking call's own loop, whose end was seen lost under load, which
    // left a test hanging although the tool had answered.
    const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 5000);
    WaitFor([&pending] { return pending.isFinished(); }, 10000);
    return pending.reply();
}
} // namespace

void FakeLocalTool::Send(const QStringList &lines)
{
    Control(FBusName, "Send", {lines});
}

QStringList FakeLocalTool::Pokes(const QString &item)
{
    // The program pokes one record after the other as the tool answers: they have all come once two
    // looks a little apart agree.
    QStringList last = Control(FBusName, "Pokes", {item}).arguments().value(0).toStringList();
    for (;;) {
        WaitFor([] { return false; }, 30);
        const QStringList now = Control(FBusName, "Pokes", {item}).arguments().value(0).toStringList();
        if (now == last)
            return now;
        last = now;
    }
}

QList<QStringList> FakeLocalTool::Live()
{
    QList<QStringList> records;
    for (const QString &text : Pokes(QStringLiteral("Live")))
        records << text.split(CrLf);
    return records;
}

int FakeLocalTool::Done()
{
    return int(Pokes(QStringLiteral("Request")).count(QStringLiteral("<Done>")));
}

void FakeLocalTool::Quit()
{
    Control(FBusName, "Quit", {});
}

void FakeLocalTool::Hang()
{
    Control(FBusName, "Hang", {true});
}

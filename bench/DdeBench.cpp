// Changes of an advised item of the DDE service, each acknowledged by the client, against plain signals
// that the same client answers by a call (the bus's own pace of a notice and its answer): 1,000 of each,
// timed by one Python client as another program sees them, while this process serves the bus from its
// event loop as the program does. "x_anchor" is the figure (at most 2). Run it on a bus of its own:
// dbus-run-session -- build-rel/bench/dde_bench
#include "foundation/dde/DDE.Item.h"
#include "foundation/dde/DDE.Manager.h"
#include "foundation/dde/DDE.ServerConv.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr int Changes = 1000;

// Acknowledges every notice of "Force" until it has Changes of them, then answers every signal "Ping" of
// the bench by a call of "Pong" until it has as many; prints the seconds each run took.
constexpr const char *Client = R"(import sys, time, dbus, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
loop = GLib.MainLoop()
service, count, bench = 'com.quarnetix.' + sys.argv[1], int(sys.argv[2]), sys.argv[3]
conv = dbus.Interface(bus.get_object(service, '/System', introspect=False), 'com.quarnetix.Dde')
conv.Connect()
notices = []
def notice(name, text):
    notices.append(time.monotonic())
    conv.Ack(name)
    if len(notices) >= count:
        loop.quit()
bus.add_signal_receiver(notice, signal_name='Advise', dbus_interface='com.quarnetix.Dde', bus_name=service,
                        path='/System')
conv.AdviseStart('Force', dbus.UInt32(1), dbus.UInt32(8))
GLib.timeout_add_seconds(60, loop.quit)
print('ready', flush=True)
loop.run()
plain = dbus.Interface(bus.get_object(bench, '/Plain', introspect=False), 'com.quarnetix.Test')
pings = []
def ping(number):
    pings.append(time.monotonic())
    plain.Pong(number)
    if len(pings) >= count:
        loop.quit()
bus.add_signal_receiver(ping, signal_name='Ping', dbus_interface='com.quarnetix.Test', path='/Plain')
plain.Pong(dbus.Int32(0))
loop.run()
if len(notices) < count or len(pings) < count:
    sys.exit(2)
print('%.6f %.6f' % (notices[-1] - notices[0], pings[-1] - pings[0]), flush=True)
)";

// The plain side: a signal "Ping" that the client answers by a call "Pong", which sends the next.
class TPlainPing : public QDBusVirtualObject
{
public:
    int Count = 0;
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        connection.send(message.createReply());
        if (Count < Changes) {
            QDBusMessage ping = QDBusMessage::createTargetedSignal(
                message.service(), QStringLiteral("/Plain"), QStringLiteral("com.quarnetix.Test"),
                QStringLiteral("Ping"));
            ping << ++Count;
            connection.send(ping);
        }
        return true;
    }
};

struct TFigures
{
    double AdvisedS = 0;
    double PlainS = 0;
};

// One run of the client while this thread serves the bus; nothing when it failed or hung.
std::optional<TFigures> RunClient(const QString &service, TDdeServerItem &force)
{
    TPlainPing plain;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(QStringLiteral("/Plain"), &plain))
        return std::nullopt;
    QProcess client;
    client.start(QStringLiteral(MORV_PYTHON3), {QStringLiteral("-c"), QString::fromLatin1(Client), service,
                                                QString::number(Changes), bus.baseService()});
    QElapsedTimer limit;
    limit.start();
    while (!client.canReadLine() && client.state() != QProcess::NotRunning && limit.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (client.canReadLine() && client.readLine().trimmed() == "ready")
        for (int i = 1; i <= Changes; ++i)
            force.SetText(QString::number(i));
    while (client.state() != QProcess::NotRunning && limit.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    bus.unregisterObject(QStringLiteral("/Plain"));
    if (client.state() != QProcess::NotRunning) {
        client.kill();
        client.waitForFinished();
        return std::nullopt;
    }
    const QStringList figures = QString::fromUtf8(client.readAllStandardOutput()).trimmed().split(u' ');
    if (client.exitCode() != 0 || figures.size() != 2)
        return std::nullopt;
    return TFigures{figures[0].toDouble(), figures[1].toDouble()};
}

void BM_AdvisedChangesBesidePlainSignals(benchmark::State &state)
{
    const QString service = QStringLiteral("MorvBench%1").arg(QCoreApplication::applicationPid());
    TDdeMgr server(service);
    TDdeServerItem force(server.Topic(QStringLiteral("System")), QStringLiteral("Force"));
    if (!server.Registered()) {
        state.SkipWithError("no session bus: run under dbus-run-session");
        return;
    }
    TFigures best{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (auto _ : state) {
        const std::optional<TFigures> run = RunClient(service, force);
        if (!run) {
            state.SkipWithError("the Python client failed");
            return;
        }
        best.AdvisedS = std::min(best.AdvisedS, run->AdvisedS);
        best.PlainS = std::min(best.PlainS, run->PlainS);
        state.SetIterationTime(run->AdvisedS);
    }
    state.counters["ours_ms"] = best.AdvisedS * 1e3;
    state.counters["anchor_ms"] = best.PlainS * 1e3;
    state.counters["x_anchor"] = best.AdvisedS / best.PlainS;
}
BENCHMARK(BM_AdvisedChangesBesidePlainSignals)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

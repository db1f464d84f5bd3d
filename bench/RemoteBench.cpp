// A read of a control over the session bus (GetControl, RemoteDelay 0) against the bus's own round trip
// to the same connection (org.freedesktop.DBus.Peer.Ping), both timed by one Python client as another
// program sees them, while this process serves the bus from its event loop as the program does. Run it
// on a bus of its own: dbus-run-session -- build-rel/bench/remote_bench
#include "remote/Remote.Bus.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// The client alternates batches of pings and reads, so that the machine's load weighs on both alike,
// and prints the best batch of each in microseconds per call.
constexpr const char *Client = R"(import dbus, sys, time
bus = dbus.SessionBus()
root = bus.get_object(sys.argv[1], '/Remote')
path = root.Create(dbus_interface='com.quarnetix.Remote')
remote = dbus.Interface(bus.get_object(sys.argv[1], path), 'com.quarnetix.Remote')
peer = dbus.Interface(bus.get_object(sys.argv[1], path), 'org.freedesktop.DBus.Peer')
read = lambda: remote.GetControl('Form1', 'Edit1')
def batch(call, n=200):
    start = time.perf_counter()
    for _ in range(n):
        call()
    return (time.perf_counter() - start) / n
batch(peer.Ping)
batch(read)
pings, reads = [], []
for _ in range(10):
    pings.append(batch(peer.Ping))
    reads.append(batch(read))
remote.Release()
print('%.2f %.2f' % (min(pings) * 1e6, min(reads) * 1e6))
)";

struct TFigures
{
    double PingUs = 0;
    double ReadUs = 0;
};

// Runs the client to its end while this thread serves the bus; nothing when it failed or hung.
std::optional<TFigures> RunClient(const QString &busName)
{
    QProcess client;
    QEventLoop loop;
    QObject::connect(&client, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    client.start(QStringLiteral(MORV_PYTHON3), {QStringLiteral("-c"), QString::fromLatin1(Client), busName});
    loop.exec();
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

void BM_GetControlBesidePing(benchmark::State &state)
{
    QWidget form;
    form.setObjectName(QStringLiteral("Form1"));
    auto *edit = new QLineEdit(QStringLiteral("12,5 N"), &form);
    edit->setObjectName(QStringLiteral("Edit1"));
    TRemoteServer server(QStringLiteral("MorvBench%1").arg(QCoreApplication::applicationPid()),
                         [] { return 0; });
    if (!server.Registered()) {
        state.SkipWithError("no session bus: run under dbus-run-session");
        return;
    }
    TFigures best{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (auto _ : state) {
        const std::optional<TFigures> run = RunClient(server.BusName());
        if (!run) {
            state.SkipWithError("the Python client failed");
            return;
        }
        best.PingUs = std::min(best.PingUs, run->PingUs);
        best.ReadUs = std::min(best.ReadUs, run->ReadUs);
        state.SetIterationTime(run->ReadUs * 1e-6);
    }
    state.counters["ours_us"] = best.ReadUs;
    state.counters["anchor_us"] = best.PingUs;
    state.counters["x_anchor"] = best.ReadUs / best.PingUs;
}
BENCHMARK(BM_GetControlBesidePing)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

/*
 * Runs the client programs of the DDE tests, a Python peer and the gdbus tool, beside a server
 * that may live in the test process itself. Waiting therefore goes through WaitFor, which lets
 * events run so that the server can answer. The peer's output is gathered in a buffer and cut at
 * line breaks into JSON objects.
 */
#include "DdePeer.h"

#include "testsupport/WaitFor.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <gtest/gtest.h>

QString TestService(const char *name)
{
    // DdeLog in process 4711 becomes DdeLog-4711.
    return QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid());
}

TDdePeer::TDdePeer(const QStringList &arguments)
{
    FProcess.start(QStringLiteral(MORV_PYTHON3), QStringList{QStringLiteral(MORV_DDE_PEER)} + arguments);
}

TDdePeer::~TDdePeer()
{
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

void TDdePeer::Read()
{
    FPending += FProcess.readAllStandardOutput();
    qsizetype end;
    // Cuts off complete lines only; the start of one stays in FPending for the next call. A line
    // that is no JSON object still adds an empty one.
    while ((end = FPending.indexOf('\n')) >= 0) {
        FLines.append(QJsonDocument::fromJson(FPending.left(end)).object());
        FPending.remove(0, end + 1);
    }
}

const QList<QJsonObject> &TDdePeer::Lines()
{
    Read();
    return FLines;
}

QJsonObject TDdePeer::WaitForLine(const std::function<bool(const QJsonObject &)> &found, int limitMs)
{
    QJsonObject line;
    WaitFor(
        [&] {
            for (const QJsonObject &each : Lines())
                if (found(each)) {
                    line = each;
                    return true;
                }
            // Once the peer has ended and nothing is unread, no line can come any more, so the
            // wait ends early with an empty object.
            return FProcess.state() == QProcess::NotRunning && FProcess.bytesAvailable() == 0;
        },
        limitMs);
    return line;
}

int TDdePeer::Finish(int limitMs)
{
    if (!WaitFor([&] { return FProcess.state() == QProcess::NotRunning; }, limitMs))
        return -1;
    Read();
    return FProcess.exitCode();
}

QString TDdePeer::Errors()
{
    // Reading empties the channel, so a second call gives only newer text.
    return QString::fromUtf8(FProcess.readAllStandardError());
}

QString Gdbus(const QStringList &arguments)
{
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"), arguments);
    EXPECT_TRUE(WaitFor([&] { return gdbus.state() == QProcess::NotRunning; }, 10000));
    if (gdbus.exitCode() != 0)
        return QString::fromUtf8(gdbus.readAllStandardError()).trimmed();
    return QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed();
}

QStringList GdbusCall(const QString &busName, const QString &path, const char *method,
                      const QStringList &arguments)
{
    // gdbus wants the method with its interface in front and the call's own arguments last.
    return QStringList{QStringLiteral("call"),
                       QStringLiteral("--session"),
                       QStringLiteral("--dest"),
                       busName,
                       QStringLiteral("--object-path"),
                       path,
                       QStringLiteral("--method"),
                       QStringLiteral("com.quarnetix.Dde.") + QLatin1String(method)} +
           arguments;
}

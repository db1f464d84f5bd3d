#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <functional>

// Test programs share the session bus: every service name carries this process's id.
QString TestService(const char *name);

// The Python peer (data/dde_peer.py) as another program: its JSON lines as they come.
class TDdePeer
{
public:
    explicit TDdePeer(const QStringList &arguments);
    ~TDdePeer();

    // Waits, letting events run, for a line that found answers true for; that line, or an empty object.
    QJsonObject WaitForLine(const std::function<bool(const QJsonObject &)> &found, int limitMs = 20000);
    // Every line so far.
    const QList<QJsonObject> &Lines();
    // Waits for the end; its exit code, -1 when it did not end in time.
    int Finish(int limitMs = 20000);
    QString Errors();

private:
    void Read();

    QProcess FProcess;
    QByteArray FPending;
    QList<QJsonObject> FLines;
};

// Runs gdbus with arguments as an outside program would; its standard output, or its error output when
// it failed.
QString Gdbus(const QStringList &arguments);
// The arguments of gdbus for a call of method on path of service.
QStringList GdbusCall(const QString &busName, const QString &path, const char *method,
                      const QStringList &arguments);

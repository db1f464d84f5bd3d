#pragma once

#include "foundation/logging/Logging.Frames.h"

#include <QByteArray>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <vector>

// A minimal log viewer for the tests, on a loopback address (127.0.0.1 stands for this machine, another
// one such as 127.0.0.2 for a viewer on another machine): it answers the probes of writers, takes one
// connection, and collects the "Log-Item" resources and the error texts it receives. With a key it
// answers a writer's challenge with its proof and checks the writer's. It lives on the test's thread;
// WaitUntil lets its sockets work.
class TLogViewerClient
{
public:
    explicit TLogViewerClient(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost),
                              const QByteArray &key = {});

    quint16 DiscoveryPort() const { return FUdp.localPort(); }
    bool Connected() const { return FSocket && FHelloDone; }
    // The manager text the writer said hello with.
    const QString &WriterText() const { return FWriterText; }
    // Every "Log-Item" resource received, one per record, whether the writer proved the key or not.
    const std::vector<QByteArray> &Items() const { return FItems; }
    const QStringList &Errors() const { return FErrors; }
    // Every byte the writers sent over the connections.
    const QByteArray &Received() const { return FReceived; }
    int ProbesHeard() const { return FProbesHeard; }
    int ConnectionsTaken() const { return FConnectionsTaken; }
    // Connections that the writer ended.
    int DroppedByWriter() const { return FDroppedByWriter; }
    // The writer of the current connection proved the key.
    bool WriterProved() const { return FWriterProved; }

    void SendText(const QString &name, const QString &text);
    void SendCommand(const QString &text) { SendText(QString::fromLatin1(LogCommandResource), text); }
    // Drops the connection; the viewer keeps answering probes.
    void Disconnect();
    // Stops answering probes.
    void SetAnswering(bool value) { FAnswering = value; }
    // A viewer that does not greet takes connections and says nothing on them.
    void SetGreeting(bool value) { FGreeting = value; }

private:
    void Accept();
    void Read();
    void Answer(const QByteArray &challenge);

    QByteArray FKey;
    QUdpSocket FUdp;
    QTcpServer FServer;
    QTcpSocket *FSocket = nullptr;
    TLogFrameReader FReader;
    bool FHelloDone = false;
    bool FAnswering = true;
    bool FGreeting = true;
    QString FWriterText;
    std::vector<QByteArray> FItems;
    QStringList FErrors;
    QByteArray FReceived;
    int FProbesHeard = 0;
    int FConnectionsTaken = 0;
    int FDroppedByWriter = 0;
    QByteArray FWriterNonce;
    QByteArray FViewerNonce;
    bool FWriterProved = false;
};

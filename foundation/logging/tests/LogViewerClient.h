#pragma once

#include "foundation/logging/Logging.Frames.h"

#include <QByteArray>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <vector>

// A minimal log viewer for the tests, on the loopback only: it answers the probes of writers, takes one
// connection, and collects the "Log-Item" resources and the error texts it receives. It lives on the
// test's thread; WaitUntil lets its sockets work.
class TLogViewerClient
{
public:
    TLogViewerClient();

    quint16 DiscoveryPort() const { return FUdp.localPort(); }
    bool Connected() const { return FSocket && FHelloDone; }
    // The manager text the writer said hello with.
    const QString &WriterText() const { return FWriterText; }
    // Every "Log-Item" resource received, one per record.
    const std::vector<QByteArray> &Items() const { return FItems; }
    const QStringList &Errors() const { return FErrors; }

    void SendText(const QString &name, const QString &text);
    void SendCommand(const QString &text) { SendText(QString::fromLatin1(LogCommandResource), text); }
    // Drops the connection; the viewer keeps answering probes.
    void Disconnect();
    // Stops answering probes.
    void SetAnswering(bool value) { FAnswering = value; }

private:
    void Accept();
    void Read();

    QUdpSocket FUdp;
    QTcpServer FServer;
    QTcpSocket *FSocket = nullptr;
    TLogFrameReader FReader;
    bool FHelloDone = false;
    bool FAnswering = true;
    QString FWriterText;
    std::vector<QByteArray> FItems;
    QStringList FErrors;
};

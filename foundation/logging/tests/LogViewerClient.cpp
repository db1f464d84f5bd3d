/*
 * Plays the viewer's side of the log link, driven by socket signals. A probe on the UDP socket is
 * answered with the TCP server's port, Accept takes the connection that follows, and Read cuts its
 * bytes into frames and sorts them by kind. A challenge goes to Answer, which stores the two
 * nonces that Read needs to check the writer's proof, so the challenge has to come before the
 * proof.
 */
#include "LogViewerClient.h"

#include "foundation/logging/Logging.Handshake.h"

#include <QNetworkDatagram>

TLogViewerClient::TLogViewerClient(const QHostAddress &address, const QByteArray &key) : FKey(key)
{
    // Port 0 lets the system pick free ports, so that several viewers can run side by side.
    FUdp.bind(address, 0);
    FServer.listen(address, 0);
    QObject::connect(&FUdp, &QUdpSocket::readyRead, &FUdp, [this] {
        while (FUdp.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = FUdp.receiveDatagram();
            if (!ReadLogProbe(datagram.data()))
                continue;
            // Counted even while the viewer is silent, so a test can tell an unanswered probe from
            // one that never came.
            ++FProbesHeard;
            if (FAnswering)
                FUdp.writeDatagram(LogViewerAnswer(FServer.serverPort(), QStringLiteral("Viewer")),
                                   datagram.senderAddress(), quint16(datagram.senderPort()));
        }
    });
    QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] { Accept(); });
}

void TLogViewerClient::Accept()
{
    while (QTcpSocket *socket = FServer.nextPendingConnection()) {
        // A further connection is refused while one is held, and does not count as taken.
        if (FSocket) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++FConnectionsTaken;
        FSocket = socket;
        // A small window, so that a viewer that stops reading holds up its writer soon.
        FSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 * 1024);
        // A new reader, so that half a frame left from the last connection is not joined to the
        // first bytes of this one.
        FReader = TLogFrameReader();
        FHelloDone = false;
        FWriterProved = false;
        QObject::connect(FSocket, &QTcpSocket::readyRead, FSocket, [this] { Read(); });
        QObject::connect(FSocket, &QTcpSocket::disconnected, FSocket, [this] {
            ++FDroppedByWriter;
            Disconnect();
        });
        if (FGreeting)
            FSocket->write(
                EncodeLogFrame({fkHello, QStringLiteral("Log-Manager.Viewer"), QByteArray("Viewer")}));
    }
}

void TLogViewerClient::Read()
{
    const QByteArray bytes = FSocket->readAll();
    FReceived += bytes;
    FReader.Feed(bytes);
    while (FSocket) {
        const std::optional<TLogFrame> frame = FReader.Next();
        if (!frame)
            return;
        if (frame->Kind == fkHello) {
            FHelloDone = true;
            FWriterText = frame->Name;
        } else if (frame->Kind == fkChallenge) {
            Answer(frame->Data);
        } else if (frame->Kind == fkProof) {
            FWriterProved =
                LogProofHolds(FKey, TLogLinkSide::Writer, FWriterNonce, FViewerNonce, frame->Data);
        } else if (frame->Kind == fkStream && frame->Name == QLatin1String(LogItemResource)) {
            FItems.push_back(frame->Data);
        } else if (frame->Kind == fkText && frame->Name == QLatin1String(LogErrorResource)) {
            FErrors.append(QString::fromUtf8(frame->Data));
        }
    }
}

void TLogViewerClient::Answer(const QByteArray &challenge)
{
    if (FKey.isEmpty() || !FGreeting)
        return;
    FWriterNonce = challenge;
    FViewerNonce = NewLogNonce();
    // The frame holds the viewer's own nonce followed by the proof over both nonces; the writer
    // needs that nonce to check the proof.
    FSocket->write(
        EncodeLogFrame({fkProof, QString::fromLatin1(LogAuthName),
                        FViewerNonce + LogProof(FKey, TLogLinkSide::Viewer, FWriterNonce, FViewerNonce)}));
}

void TLogViewerClient::SendText(const QString &name, const QString &text)
{
    if (FSocket)
        FSocket->write(EncodeLogFrame({fkText, name, text.toUtf8()}));
}

void TLogViewerClient::Disconnect()
{
    if (!FSocket)
        return;
    QTcpSocket *socket = FSocket;
    FSocket = nullptr;
    FHelloDone = false;
    // This removes the signal handlers and does not close the socket. Without it, abort would emit
    // disconnected and the viewer's own hang-up would count as one by the writer.
    socket->disconnect();
    socket->abort();
    // Deleted later because this can run inside a signal of the same socket.
    socket->deleteLater();
}

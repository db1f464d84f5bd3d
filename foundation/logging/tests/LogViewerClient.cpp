#include "LogViewerClient.h"

#include <QNetworkDatagram>

TLogViewerClient::TLogViewerClient()
{
    FUdp.bind(QHostAddress::LocalHost, 0);
    FServer.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&FUdp, &QUdpSocket::readyRead, &FUdp, [this] {
        while (FUdp.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = FUdp.receiveDatagram();
            if (FAnswering && ReadLogProbe(datagram.data()))
                FUdp.writeDatagram(LogViewerAnswer(FServer.serverPort(), QStringLiteral("Viewer")),
                                   datagram.senderAddress(), quint16(datagram.senderPort()));
        }
    });
    QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] { Accept(); });
}

void TLogViewerClient::Accept()
{
    while (QTcpSocket *socket = FServer.nextPendingConnection()) {
        if (FSocket) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        FSocket = socket;
        // A small window, so that a viewer that stops reading holds up its writer soon.
        FSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 * 1024);
        FReader = TLogFrameReader();
        FHelloDone = false;
        QObject::connect(FSocket, &QTcpSocket::readyRead, FSocket, [this] { Read(); });
        QObject::connect(FSocket, &QTcpSocket::disconnected, FSocket, [this] { Disconnect(); });
        FSocket->write(EncodeLogFrame({fkHello, QStringLiteral("Log-Manager.Viewer"), QByteArray("Viewer")}));
    }
}

void TLogViewerClient::Read()
{
    FReader.Feed(FSocket->readAll());
    while (FSocket) {
        const std::optional<TLogFrame> frame = FReader.Next();
        if (!frame)
            return;
        if (frame->Kind == fkHello) {
            FHelloDone = true;
            FWriterText = frame->Name;
        } else if (frame->Kind == fkStream && frame->Name == QLatin1String(LogItemResource)) {
            FItems.push_back(frame->Data);
        } else if (frame->Kind == fkText && frame->Name == QLatin1String(LogErrorResource)) {
            FErrors.append(QString::fromUtf8(frame->Data));
        }
    }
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
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

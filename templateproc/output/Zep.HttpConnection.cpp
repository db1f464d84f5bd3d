#include "templateproc/output/Zep.HttpConnection.h"
#include "templateproc/output/Zep.HttpHead.h"

#include <QBuffer>
#include <QTcpSocket>

namespace {

// The most bytes handed to the socket at a time: what a client has not taken yet stays in the file.
constexpr qint64 Piece = 64 * 1024;

} // namespace

THttpReply THttpReply::Text(const QByteArray &status, const QByteArray &headers, const QByteArray &body)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    return {status, headers, std::move(buffer)};
}

THttpConnection::THttpConnection(QTcpSocket *socket, int idleMs, THttpHandler handler,
                                 std::function<void(THttpConnection *)> closed)
    : FSocket(socket), FHandler(std::move(handler)), FClosed(std::move(closed))
{
    socket->setParent(this);
    FIdle.setSingleShot(true);
    FIdle.setInterval(idleMs);
    connect(&FIdle, &QTimer::timeout, this, &THttpConnection::Abort);
    connect(socket, &QTcpSocket::readyRead, this, &THttpConnection::Read);
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        FIdle.start();
        Pump();
    });
    connect(socket, &QTcpSocket::disconnected, this, &THttpConnection::End);
    // The head's time runs from the start and is not renewed by what trickles in.
    FIdle.start();
}

// The socket goes after this object's own part: its last signals must not reach it.
THttpConnection::~THttpConnection()
{
    FEnded = true;
    disconnect(FSocket, nullptr, this, nullptr);
}

void THttpConnection::Abort()
{
    FSocket->abort();
    End();
}

void THttpConnection::End()
{
    if (FEnded)
        return;
    FEnded = true;
    FIdle.stop();
    FClosed(this);
    deleteLater();
}

void THttpConnection::Read()
{
    if (!WaitsForRequest()) {
        // Whatever the client sends after its request is not read.
        FSocket->readAll();
        return;
    }
    FHead += FSocket->read(LargestHttpHead + 4 - FHead.size());
    const THttpHead head = ReadHttpHead(FHead);
    if (head.State == THttpHead::hsIncomplete)
        return;
    if (head.State == THttpHead::hsBadRequest)
        Answer(THttpReply::Text("400 Bad Request", "", ""));
    else
        Answer(FHandler({head.Method, head.Target, head.Host}));
}

void THttpConnection::Answer(THttpReply reply)
{
    if (reply.Body && reply.Body->isSequential()) {
        auto whole = std::make_unique<QBuffer>();
        whole->setData(reply.Body->readAll());
        whole->open(QIODevice::ReadOnly);
        reply.Body = std::move(whole);
    }
    const qint64 length = reply.Body ? reply.Body->size() - reply.Body->pos() : 0;
    FSocket->write("HTTP/1.1 " + reply.Status + "\r\nCache-Control: no-cache\r\nConnection: close\r\n" +
                   reply.Headers + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n");
    FReply = std::move(reply);
    FIdle.start();
    Pump();
}

void THttpConnection::Pump()
{
    if (!FReply || FEnded)
        return;
    QIODevice *body = FReply->Body.get();
    while (body && FSocket->bytesToWrite() < Piece && !body->atEnd()) {
        const QByteArray piece = body->read(Piece);
        if (piece.isEmpty())
            break;
        FSocket->write(piece);
    }
    if ((!body || body->atEnd()) && FSocket->bytesToWrite() == 0)
        FSocket->disconnectFromHost();
}

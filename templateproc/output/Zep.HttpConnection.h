#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QTcpSocket;

// The answer to one request: its status ("200 OK"), its header lines (each ending in CR LF, without
// Content-Length, which the connection adds) and its body, read piece by piece as the client takes it.
struct THttpReply
{
    QByteArray Status;
    QByteArray Headers;
    // Nothing for an empty body; a device that cannot tell its size is read whole first.
    std::unique_ptr<QIODevice> Body;

    // A reply with a short body from memory.
    static THttpReply Text(const QByteArray &status, const QByteArray &headers, const QByteArray &body);
};

// The request line's method and target and the value of the Host header.
struct THttpRequest
{
    QByteArray Method, Target, Host;
};

using THttpHandler = std::function<THttpReply(const THttpRequest &request)>;

// One connection of the local HTTP server: reads a request head, has the handler answer it and sends the
// answer, then closes. Bounded against clients that do not play along: a head must be complete within
// the idle time from the connection's start (however slowly it trickles in) and may not be longer than
// 16 KiB; while sending, a client that takes nothing for the idle time is dropped; a body is read from its
// device only as far as the client takes it, so a client that does not read holds little memory. Lives on
// the server's thread and deletes itself when the connection ends.
class THttpConnection : public QObject
{
public:
    // Takes the socket as its child; closed reports the end once, before the object goes.
    THttpConnection(QTcpSocket *socket, int idleMs, THttpHandler handler,
                    std::function<void(THttpConnection *)> closed);
    ~THttpConnection() override;

    // Still waiting for the complete request head.
    bool WaitsForRequest() const { return !FReply.has_value(); }
    // Drops the connection at once.
    void Abort();

private:
    void Read();
    void Answer(THttpReply reply);
    void Pump();
    void End();

    QTcpSocket *FSocket;
    THttpHandler FHandler;
    std::function<void(THttpConnection *)> FClosed;
    QByteArray FHead;
    QTimer FIdle;
    std::optional<THttpReply> FReply;
    bool FEnded = false;
};

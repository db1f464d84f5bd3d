#pragma once

#include "foundation/logging/Logging.Handler.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>

// The network link of a log to a log viewer (see Logging.Frames.h for what goes over the wire). Once
// Connect is called it probes for viewers of its group until one answers, connects to the first that
// does and keeps that one connection; when it breaks, it probes again.
//
// Who may view is the user's setting (Logging.ViewerAccess.h), read by Connect. A viewer counts as on
// this machine when its address is one of this machine's own interface addresses (the rest of the
// loopback network, which nothing has a reason to use, counts as another machine). Answers from other
// machines are ignored unless the setting lets them in; then such a viewer must prove the shared key
// before it gets a record or its commands count. A viewer that has not finished the handshake within
// HandshakeLimitMs is dropped, so that no peer can hold the link without viewing.
//
// The link runs on a thread of its own; the events arrive there. Send may be called from any thread;
// records sent from one thread arrive in order, and a record sent from inside an event goes out
// before anything queued after it.
class TLogTethering
{
public:
    static constexpr quint16 DefaultDiscoveryPort = 52837;
    static constexpr int ProbeIntervalMs = 1000;
    // What may wait unsent for a viewer that does not read; beyond it the viewer is dropped as lost.
    static constexpr qint64 MaxBacklogBytes = 8 << 20;
    // How long Cancel lets the viewer take what was sent before it.
    static constexpr int FlushLimitMs = 2000;
    // From the answer to the end of the hello (and the proof of the key) of a viewer.
    static constexpr int HandshakeLimitMs = 3000;

    struct TProfileInfo
    {
        QString ManagerText;
        QString ProfileText;
        QHostAddress Address;
        quint16 Port = 0;
    };

    // Called on the link's thread; an exception from an event is answered with an error on the link.
    using TOnConnected = std::function<void(bool connected, const TProfileInfo &remote)>;
    using TOnReceived = std::function<void(const QByteArray &stream)>;
    using TOnCommand = std::function<void(TLogCommand value)>;

    // Manager text "Log-Manager." and role, profile text role, group "Logging".
    explicit TLogTethering(const QString &role);
    // Cancels and waits until the link's thread has ended.
    ~TLogTethering();
    TLogTethering(const TLogTethering &) = delete;
    TLogTethering &operator=(const TLogTethering &) = delete;

    // Set before Connect.
    void SetOnConnected(TOnConnected handler) { FOnConnected = std::move(handler); }
    void SetOnReceived(TOnReceived handler) { FOnReceived = std::move(handler); }
    void SetOnCommand(TOnCommand handler) { FOnCommand = std::move(handler); }

    // Reads who may view, then starts probing for viewers. A failed read of the settings raises here.
    void Connect();
    // Stops probing and drops the connection, without a connected event, once what was sent before
    // has gone out (at most FlushLimitMs).
    void Cancel();
    // Sends the stream as one "Log-Item" resource while a viewer is connected; false without one.
    bool Send(const QByteArray &stream);
    bool Connected() const { return FConnected; }
    TProfileInfo Remote() const;

    // Where probes go (read when probing starts). A null address, the default, probes the loopback
    // while only viewers on this machine are let in and the broadcast address otherwise; the port is
    // DefaultDiscoveryPort unless set otherwise (tests keep both on their own viewers).
    static void SetDiscovery(const QHostAddress &address, quint16 port);

private:
    class TLink;
    friend class TLink;

    QString FManagerText;
    QString FProfileText;
    TOnConnected FOnConnected;
    TOnReceived FOnReceived;
    TOnCommand FOnCommand;
    std::atomic<bool> FConnected{false};
    mutable std::mutex FRemoteLock;
    TProfileInfo FRemote;
    QThread FThread;
    TLink *FLink = nullptr;
};

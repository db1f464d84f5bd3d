#include "foundation/logging/Logging.Tethering.h"

#include "foundation/logging/Logging.Frames.h"
#include "foundation/logging/Logging.Handshake.h"
#include "foundation/logging/Logging.Items.h"
#include "foundation/logging/Logging.ViewerAccess.h"

#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>

namespace {

struct TDiscovery
{
    QHostAddress Address;
    quint16 Port = TLogTethering::DefaultDiscoveryPort;
};

std::mutex g_discoveryLock;
TDiscovery g_discovery;

TDiscovery Discovery()
{
    const std::lock_guard lock(g_discoveryLock);
    return g_discovery;
}

bool OnThisMachine(const QHostAddress &address)
{
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.begin(), own.end(), [&](const QHostAddress &mine) {
        return mine.isEqual(address, QHostAddress::TolerantConversion);
    });
}

} // namespace

// Lives on the link's thread and owns the sockets there.
class TLogTethering::TLink : public QObject
{
public:
    explicit TLink(TLogTethering &owner) : FOwner(owner)
    {
        FProbeTimer.setInterval(ProbeIntervalMs);
        QObject::connect(&FProbeTimer, &QTimer::timeout, this, [this] { Probe(); });
        QObject::connect(&FUdp, &QUdpSocket::readyRead, this, [this] { ReadAnswers(); });
        FHandshakeTimer.setSingleShot(true);
        FHandshakeTimer.setInterval(HandshakeLimitMs);
        QObject::connect(&FHandshakeTimer, &QTimer::timeout, this, [this] { LinkLost(); });
    }

    void StartDiscovery(const TLogViewerAccess &access)
    {
        FDiscovering = true;
        FAccess = access;
        FDiscovery = Discovery();
        if (FDiscovery.Address.isNull())
            FDiscovery.Address = FAccess.AdmitsOtherMachines() ? QHostAddress(QHostAddress::Broadcast)
                                                               : QHostAddress::LocalHost;
        if (FUdp.state() != QAbstractSocket::BoundState)
            FUdp.bind(FDiscovery.Address.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress::AnyIPv6
                                                                                     : QHostAddress::AnyIPv4);
        if (!FTcp) {
            Probe();
            FProbeTimer.start();
        }
    }

    void Cancel()
    {
        FDiscovering = false;
        FProbeTimer.stop();
        // The records the log wrote before it closed (its final drain among them) still go out; a
        // viewer that takes none of them within the limit loses them.
        if (FTcp && FStage == stUp) {
            QDeadlineTimer limit(FlushLimitMs);
            while (FTcp->bytesToWrite() > 0 && FTcp->waitForBytesWritten(int(limit.remainingTime()))) {
            }
        }
        DropConnection();
    }

    // One record as a "Log-Item" resource, on an established connection only.
    void Write(const QByteArray &stream)
    {
        if (!FTcp || FStage != stUp)
            return;
        FTcp->write(EncodeLogFrame({fkStream, QString::fromLatin1(LogItemResource), stream}));
        // A viewer that stops reading would let the socket's buffer grow for as long as the program
        // logs. Dropped like a lost viewer, the log falls silent and its bounded queue keeps the items.
        // The drop waits for the next turn: a write from inside the connected event must not raise the
        // next event within it.
        if (FTcp->bytesToWrite() > MaxBacklogBytes)
            QMetaObject::invokeMethod(
                this,
                [this, connection = FConnection] {
                    if (FTcp && FConnection == connection)
                        LinkLost();
                },
                Qt::QueuedConnection);
    }

private:
    // How far a connection is: waiting for the socket, for the viewer's hello, for its proof, or up.
    enum TStage
    {
        stConnecting,
        stHello,
        stProof,
        stUp
    };

    void Probe() { FUdp.writeDatagram(LogProbe(FOwner.FManagerText), FDiscovery.Address, FDiscovery.Port); }

    bool Admits(const QHostAddress &address) const
    {
        return FAccess.AdmitsOtherMachines() || OnThisMachine(address);
    }

    void ReadAnswers()
    {
        while (FUdp.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = FUdp.receiveDatagram();
            const std::optional<TLogViewerAnswer> answer = ReadLogViewerAnswer(datagram.data());
            if (!answer || !FDiscovering || FTcp || !Admits(datagram.senderAddress()))
                continue;
            ConnectTo(datagram.senderAddress(), answer->Port);
        }
    }

    void ConnectTo(const QHostAddress &address, quint16 port)
    {
        FProbeTimer.stop();
        FHandshakeTimer.start();
        ++FConnection;
        FTcp = new QTcpSocket(this);
        FStage = stConnecting;
        FReader = TLogFrameReader();
        QObject::connect(FTcp, &QTcpSocket::connected, this, [this] { Greet(); });
        QObject::connect(FTcp, &QTcpSocket::readyRead, this, [this] { ReadFrames(); });
        QObject::connect(FTcp, &QTcpSocket::disconnected, this, [this] { LinkLost(); });
        QObject::connect(FTcp, &QTcpSocket::errorOccurred, this, [this] { LinkLost(); });
        FTcp->connectToHost(address, port);
    }

    // The connection's own peer decides, not the address the answer came from. A peer that must prove
    // the key learns nothing of the writer (its manager text and role) before it has: it gets the
    // challenge alone, and the hello follows the proof.
    void Greet()
    {
        FMustProve = !OnThisMachine(FTcp->peerAddress());
        if (FMustProve && !FAccess.AdmitsOtherMachines()) {
            LinkLost();
            return;
        }
        FStage = stHello;
        if (FMustProve) {
            FWriterNonce = NewLogNonce();
            FTcp->write(EncodeLogFrame({fkChallenge, QString::fromLatin1(LogAuthName), FWriterNonce}));
        } else {
            SendHello();
        }
    }

    void SendHello()
    {
        FTcp->write(EncodeLogFrame({fkHello, FOwner.FManagerText, FOwner.FProfileText.toUtf8()}));
    }

    void ReadFrames()
    {
        if (!FTcp)
            return;
        FReader.Feed(FTcp->readAll());
        try {
            while (FTcp) {
                const std::optional<TLogFrame> frame = FReader.Next();
                if (!frame)
                    break;
                Receive(*frame);
            }
        } catch (const std::exception &) {
            // A peer that breaks the framing is no viewer of ours.
            LinkLost();
        }
    }

    void Receive(const TLogFrame &frame)
    {
        switch (FStage) {
        case stConnecting:
            return;
        case stHello:
            if (frame.Kind != fkHello) {
                LinkLost();
                return;
            }
            FViewerHello = frame;
            if (FMustProve)
                FStage = stProof;
            else
                Establish();
            return;
        case stProof:
            CheckProof(frame);
            return;
        case stUp:
            break;
        }
        if (frame.Kind == fkStream && frame.Name == QLatin1String(LogItemResource)) {
            Raise([&] {
                if (FOwner.FOnReceived)
                    FOwner.FOnReceived(frame.Data);
            });
        } else if (frame.Kind == fkText && frame.Name == QLatin1String(LogCommandResource)) {
            Raise([&] {
                const TLogCommand command = TLogCommandStrings::Decode(QString::fromUtf8(frame.Data));
                if (FOwner.FOnCommand)
                    FOwner.FOnCommand(command);
            });
        }
    }

    // The viewer's nonce and proof; the writer answers a proof that holds with its own.
    void CheckProof(const TLogFrame &frame)
    {
        const QByteArray viewerNonce = frame.Data.left(LogNonceSize);
        if (frame.Kind != fkProof || frame.Name != QLatin1String(LogAuthName) ||
            frame.Data.size() != LogNonceSize + LogProofSize ||
            !LogProofHolds(FAccess.Key, TLogLinkSide::Viewer, FWriterNonce, viewerNonce,
                           frame.Data.mid(LogNonceSize))) {
            LinkLost();
            return;
        }
        SendHello();
        FTcp->write(EncodeLogFrame({fkProof, QString::fromLatin1(LogAuthName),
                                    LogProof(FAccess.Key, TLogLinkSide::Writer, FWriterNonce, viewerNonce)}));
        Establish();
    }

    void Establish()
    {
        FHandshakeTimer.stop();
        FStage = stUp;
        {
            const std::lock_guard lock(FOwner.FRemoteLock);
            FOwner.FRemote = {FViewerHello.Name, QString::fromUtf8(FViewerHello.Data), FTcp->peerAddress(),
                              FTcp->peerPort()};
        }
        FOwner.FConnected = true;
        Raise([this] {
            if (FOwner.FOnConnected)
                FOwner.FOnConnected(true, FOwner.Remote());
        });
    }

    // Runs an event; its failure goes back to the viewer as text and never into the event loop.
    template <class F>
    void Raise(F &&event)
    {
        QString failure;
        try {
            event();
            return;
        } catch (...) {
            failure = TLogException::CurrentErrorText();
        }
        if (FTcp)
            FTcp->write(EncodeLogFrame({fkText, QString::fromLatin1(LogErrorResource), failure.toUtf8()}));
    }

    void DropConnection()
    {
        FHandshakeTimer.stop();
        if (!FTcp)
            return;
        QTcpSocket *socket = FTcp;
        FTcp = nullptr;
        FStage = stConnecting;
        FWriterNonce.clear();
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        FOwner.FConnected = false;
    }

    void LinkLost()
    {
        const bool wasConnected = FStage == stUp;
        DropConnection();
        if (wasConnected)
            Raise([this] {
                if (FOwner.FOnConnected)
                    FOwner.FOnConnected(false, FOwner.Remote());
            });
        if (FDiscovering) {
            // A viewer that went is looked for at once; one that failed its handshake gets no second
            // try before the next probe, so that it cannot keep the link busy.
            if (wasConnected)
                Probe();
            FProbeTimer.start();
        }
    }

    TLogTethering &FOwner;
    TLogViewerAccess FAccess;
    TDiscovery FDiscovery;
    QUdpSocket FUdp{this};
    QTimer FProbeTimer{this};
    QTimer FHandshakeTimer{this};
    QTcpSocket *FTcp = nullptr;
    // Counts the connections, so that a late drop meets only the connection it was meant for.
    int FConnection = 0;
    TLogFrameReader FReader;
    TStage FStage = stConnecting;
    bool FMustProve = false;
    QByteArray FWriterNonce;
    TLogFrame FViewerHello;
    bool FDiscovering = false;
};

TLogTethering::TLogTethering(const QString &role)
    : FManagerText(QStringLiteral("Log-Manager.") + role), FProfileText(role)
{
    FThread.setObjectName(QStringLiteral("Log-Tethering"));
    FLink = new TLink(*this);
    FLink->moveToThread(&FThread);
    FThread.start();
}

TLogTethering::~TLogTethering()
{
    TLink *link = FLink;
    QMetaObject::invokeMethod(
        link, [link] { delete link; }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
}

void TLogTethering::Connect()
{
    QMetaObject::invokeMethod(
        FLink, [link = FLink, access = ReadLogViewerAccess()] { link->StartDiscovery(access); },
        Qt::QueuedConnection);
}

void TLogTethering::Cancel()
{
    FConnected = false;
    if (QThread::currentThread() == &FThread)
        FLink->Cancel();
    else
        QMetaObject::invokeMethod(
            FLink, [link = FLink] { link->Cancel(); }, Qt::QueuedConnection);
}

bool TLogTethering::Send(const QByteArray &stream)
{
    if (!FConnected)
        return false;
    if (QThread::currentThread() == &FThread)
        FLink->Write(stream);
    else
        QMetaObject::invokeMethod(
            FLink, [link = FLink, stream] { link->Write(stream); }, Qt::QueuedConnection);
    return true;
}

TLogTethering::TProfileInfo TLogTethering::Remote() const
{
    const std::lock_guard lock(FRemoteLock);
    return FRemote;
}

void TLogTethering::SetDiscovery(const QHostAddress &address, quint16 port)
{
    const std::lock_guard lock(g_discoveryLock);
    g_discovery = {address, port};
}

#include "foundation/logging/Logging.Tethering.h"

#include "foundation/logging/Logging.Frames.h"
#include "foundation/logging/Logging.Items.h"

#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

namespace {

struct TDiscovery
{
    QHostAddress Address{QHostAddress::Broadcast};
    quint16 Port = TLogTethering::DefaultDiscoveryPort;
};

std::mutex g_discoveryLock;
TDiscovery g_discovery;

TDiscovery Discovery()
{
    const std::lock_guard lock(g_discoveryLock);
    return g_discovery;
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
    }

    void StartDiscovery()
    {
        FDiscovering = true;
        FDiscovery = Discovery();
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
        if (FTcp && FHelloDone) {
            QDeadlineTimer limit(FlushLimitMs);
            while (FTcp->bytesToWrite() > 0 && FTcp->waitForBytesWritten(int(limit.remainingTime()))) {
            }
        }
        DropConnection();
    }

    // One record as a "Log-Item" resource, on an established connection only.
    void Write(const QByteArray &stream)
    {
        if (!FTcp || !FHelloDone)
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
    void Probe() { FUdp.writeDatagram(LogProbe(FOwner.FManagerText), FDiscovery.Address, FDiscovery.Port); }

    void ReadAnswers()
    {
        while (FUdp.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = FUdp.receiveDatagram();
            const std::optional<TLogViewerAnswer> answer = ReadLogViewerAnswer(datagram.data());
            if (!answer || !FDiscovering || FTcp)
                continue;
            ConnectTo(datagram.senderAddress(), answer->Port);
        }
    }

    void ConnectTo(const QHostAddress &address, quint16 port)
    {
        FProbeTimer.stop();
        ++FConnection;
        FTcp = new QTcpSocket(this);
        FHelloDone = false;
        FReader = TLogFrameReader();
        QObject::connect(FTcp, &QTcpSocket::connected, this, [this] {
            FTcp->write(EncodeLogFrame({fkHello, FOwner.FManagerText, FOwner.FProfileText.toUtf8()}));
        });
        QObject::connect(FTcp, &QTcpSocket::readyRead, this, [this] { ReadFrames(); });
        QObject::connect(FTcp, &QTcpSocket::disconnected, this, [this] { LinkLost(); });
        QObject::connect(FTcp, &QTcpSocket::errorOccurred, this, [this] { LinkLost(); });
        FTcp->connectToHost(address, port);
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
        if (!FHelloDone) {
            if (frame.Kind != fkHello) {
                LinkLost();
                return;
            }
            FHelloDone = true;
            {
                const std::lock_guard lock(FOwner.FRemoteLock);
                FOwner.FRemote = {frame.Name, QString::fromUtf8(frame.Data), FTcp->peerAddress(),
                                  FTcp->peerPort()};
            }
            FOwner.FConnected = true;
            Raise([this] {
                if (FOwner.FOnConnected)
                    FOwner.FOnConnected(true, FOwner.Remote());
            });
            return;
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
        if (!FTcp)
            return;
        QTcpSocket *socket = FTcp;
        FTcp = nullptr;
        FHelloDone = false;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        FOwner.FConnected = false;
    }

    void LinkLost()
    {
        const bool wasConnected = FHelloDone;
        DropConnection();
        if (wasConnected)
            Raise([this] {
                if (FOwner.FOnConnected)
                    FOwner.FOnConnected(false, FOwner.Remote());
            });
        if (FDiscovering) {
            Probe();
            FProbeTimer.start();
        }
    }

    TLogTethering &FOwner;
    TDiscovery FDiscovery;
    QUdpSocket FUdp{this};
    QTimer FProbeTimer{this};
    QTcpSocket *FTcp = nullptr;
    // Counts the connections, so that a late drop meets only the connection it was meant for.
    int FConnection = 0;
    TLogFrameReader FReader;
    bool FDiscovering = false;
    bool FHelloDone = false;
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
        FLink, [link = FLink] { link->StartDiscovery(); }, Qt::QueuedConnection);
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

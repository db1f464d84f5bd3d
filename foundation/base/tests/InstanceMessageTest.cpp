/*
 * Tests the message that running instances exchange over the D-Bus session bus, and the hash used
 * for instance names. A second connection plays the other instance: it sends signals to the
 * messenger and records what it hears. Delivery needs the event loop, so the tests send, wait with
 * a time limit and then look for their own value. To show that something was not delivered, they
 * send a later message and wait for that one first.
 */
#include "foundation/base/InstanceMessage.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/Lookup3.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using TMessages = std::vector<std::pair<int, int>>;

// Another instance on the same session bus: a connection of its own that sends and hears the
// instance message.
class Peer : public QObject
{
    Q_OBJECT

public:
    // A connection opened under its own name is separate from the default session connection, so
    // the bus sees this peer as another sender although it lives in the same process.
    Peer() : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("peer")))
    {
        // The empty service name accepts the signal from any sender, the messenger and the peer
        // itself included.
        bus.connect(QString(), QLatin1String(TInstanceMessenger::Path),
                    QLatin1String(TInstanceMessenger::Interface), QLatin1String(TInstanceMessenger::Member),
                    this, SLOT(Heard(int, int)));
    }
    ~Peer() override { QDBusConnection::disconnectFromBus(QStringLiteral("peer")); }

    // Takes variants so that a test can also send arguments of the wrong type.
    void Send(const QVariant &code, const QVariant &value)
    {
        QDBusMessage message = QDBusMessage::createSignal(QLatin1String(TInstanceMessenger::Path),
                                                          QLatin1String(TInstanceMessenger::Interface),
                                                          QLatin1String(TInstanceMessenger::Member));
        message << code << value;
        ASSERT_TRUE(bus.send(message));
    }

    QDBusConnection bus;
    TMessages heard;

private slots:
    void Heard(int code, int value) { heard.emplace_back(code, value); }
};

bool Contains(const TMessages &messages, int code, int value)
{
    return std::find(messages.begin(), messages.end(), std::pair(code, value)) != messages.end();
}

// Other test programs may run on the same bus at the same time: each message carries a value of its
// own, and the checks look for exactly that one.
template <class Condition>
bool WaitFor(Condition condition)
{
    // Waits at most about five seconds, handling events in slices of up to 20 ms. The condition is
    // evaluated once more at the end, so a message that arrives in the last slice still counts.
    const QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

int UniqueValue()
{
    // The upper limit is exclusive, so the value is between 1 and 0x7FFFFFFE and fits in a
    // positive int.
    return int(QRandomGenerator::global()->bounded(1, 0x7FFFFFFF));
}

class InstanceMessage : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BroadcastAppMessage(0, 0)); // registers only
        // The receiver object is the context of this connection, so destroying it ends the calls
        // into the lambda.
        QObject::connect(TInstanceMessenger::Instance(), &TInstanceMessenger::AppMessage, &receiver,
                         [this](int code, int value) { received.emplace_back(code, value); });
    }

    TMessages received;
    Peer peer;
    // Declared last, so that the messenger stops calling into this test before its list goes.
    QObject receiver;
};

} // namespace

TEST_F(InstanceMessage, ReceivesTheMessagesOfOtherInstances)
{
    const int value = UniqueValue();
    peer.Send(4, value);
    EXPECT_TRUE(WaitFor([&] { return Contains(received, 4, value); }));
}

TEST_F(InstanceMessage, OthersHearABroadcastButTheSenderDoesNot)
{
    const int value = UniqueValue();
    ASSERT_TRUE(BroadcastAppMessage(3, value));
    ASSERT_TRUE(WaitFor([&] { return Contains(peer.heard, 3, value); }));
    // A message of the peer sent afterwards arrives after our own would have: once it is here, our own
    // has been filtered.
    const int marker = UniqueValue();
    peer.Send(2, marker);
    ASSERT_TRUE(WaitFor([&] { return Contains(received, 2, marker); }));
    EXPECT_FALSE(Contains(received, 3, value));
}

TEST_F(InstanceMessage, MalformedMessagesAreIgnored)
{
    const int value = UniqueValue();
    peer.Send(QStringLiteral("4"), value);
    peer.Send(4, QStringLiteral("x"));
    // The valid message goes last. Messages from one sender keep their order, so once code 5 has
    // arrived, the two malformed ones have already been handled.
    peer.Send(5, value);
    ASSERT_TRUE(WaitFor([&] { return Contains(received, 5, value); }));
    EXPECT_FALSE(Contains(received, 4, value));
}

TEST_F(InstanceMessage, NegativeCodesAreARangeError)
{
    const int value = UniqueValue();
    // The error is raised in the caller, and nothing may reach the bus.
    EXPECT_THROW(BroadcastAppMessage(-1, value), ERangeError);
    peer.Send(2, value);
    ASSERT_TRUE(WaitFor([&] { return Contains(peer.heard, 2, value); }));
    // The peer hears its own signal once. A second entry with this value would mean that the
    // refused broadcast was sent after all.
    EXPECT_EQ(std::count_if(peer.heard.begin(), peer.heard.end(), [&](auto m) { return m.second == value; }),
              1);
}

TEST(Lookup3, KnownHashes)
{
    const QByteArray text("Four score and seven years ago");
    // With no data and a seed of 0, the hash is the algorithm's starting constant.
    EXPECT_EQ(HashLittle(QByteArrayView(), 0), 0xDEADBEEFu);
    EXPECT_EQ(HashLittle(text, 0), 0x17770551u);
    // The same text with another seed gives a different hash.
    EXPECT_EQ(HashLittle(text, 1), 0xCD628161u);
}

TEST(Lookup3, InstanceNamesHashTheirUtf16LittleEndianUnits)
{
    EXPECT_EQ(InstanceNameHash(QString()), std::int32_t(0xDEADBEEFu));
    // "Ä1" is the four bytes C4 00 31 00. The literal is split so that the "1" is not read as part
    // of the octal escape, and the length is given because the data contains zeros.
    EXPECT_EQ(InstanceNameHash(QStringLiteral("Ä1")), std::int32_t(HashLittle(QByteArrayView("\xC4\0"
                                                                                             "1\0",
                                                                                             4),
                                                                              0)));
    EXPECT_NE(InstanceNameHash(QStringLiteral("Linie1")), InstanceNameHash(QStringLiteral("Linie2")));
}

#include "InstanceMessageTest.moc"

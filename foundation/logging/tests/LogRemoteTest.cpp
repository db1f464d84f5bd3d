/*
 * Runs a real log against a viewer client over loopback connections, from discovery to the last
 * item. SetDiscovery says where writers probe; it is shared by the logs of the process and is set
 * before a log is opened. The writer connects to a viewer that answers, asks one on another
 * machine for proof of the key, then sends the header and the waiting items. Until then the log is
 * silent and keeps its items in the provider's list. The log has its own thread while the viewer
 * runs on the test's, so the steps are joined with WaitUntil.
 */
#include "LogTestSupport.h"
#include "LogViewerClient.h"

#include "foundation/logging/Logging.Builders.h"
#include "foundation/logging/Logging.Handshake.h"
#include "foundation/logging/Logging.TetherAdapter.h"
#include "foundation/logging/Logging.ViewerAccess.h"
#include "foundation/registry/Registry.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A second loopback address: not one of this machine's own addresses, so the writer takes a viewer
// there for one on another machine, while every byte stays on this machine.
const QHostAddress OtherMachine(QStringLiteral("127.0.0.2"));
const QByteArray SharedKey("gemeinsam-7f3a");

// The user's settings of who may view a log, for the life of a scope.
class TViewerAccessSetting
{
public:
    TViewerAccessSetting(bool network, const QByteArray &key)
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        // A constructor cannot use the ASSERT macros, because they return; the failure is recorded
        // and the test goes on.
        if (!reg.OpenKey(LogViewerAccessKey(), true))
            ADD_FAILURE() << "the settings key cannot be created";
        reg.WriteInteger(LogViewerNetworkValue(), network ? 1 : 0);
        // An empty key leaves the value out, so a case without a key tests a missing value, not an
        // empty one.
        if (!key.isEmpty())
            reg.WriteString(LogViewerKeyValue(), QString::fromUtf8(key));
    }
    // Removes the key with both values, so that the next case starts without settings.
    ~TViewerAccessSetting()
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        reg.DeleteKey(LogViewerAccessKey());
    }
    // A copy would delete the settings at its own end, while the original still needs them.
    TViewerAccessSetting(const TViewerAccessSetting &) = delete;
    TViewerAccessSetting &operator=(const TViewerAccessSetting &) = delete;
};

// The texts of the item records a viewer received since index from.
QStringList ItemTexts(const TLogViewerClient &viewer, std::size_t from = 0)
{
    // from counts received resources, not texts, so a test can pass the number it had before a
    // reconnect. Header records are passed over by their tag.
    QStringList texts;
    for (std::size_t i = from; i < viewer.Items().size(); ++i)
        for (const TTagRecord &record : ReadTagRecords(viewer.Items()[i], TLogFamilyOf<TTestLog>::Instance()))
            if (record.Tag == tagItem)
                texts.append(record.Text);
    return texts;
}

// Returned unopened, so that the caller can first set where it is to probe.
std::unique_ptr<TTestHandler> NewRemoteLog()
{
    auto log = std::make_unique<TTestHandler>(
        std::make_unique<TLogBuildRaw>(std::make_unique<TLogTetherAdapter>(QStringLiteral("Test"))));
    log->Header.Name = QStringLiteral("QZ.Remote");
    return log;
}

// A writer's log towards the remote viewer, probing on the loopback for the test's viewer.
class RemoteLog : public testing::Test
{
protected:
    RemoteLog() : handler(NewRemoteLog())
    {
        TLogTethering::SetDiscovery(QHostAddress::LocalHost, viewer.DiscoveryPort());
    }
    ~RemoteLog() override
    {
        // The log goes first, so that it no longer probes when the target is set back to the
        // default.
        handler.reset();
        TLogTethering::SetDiscovery(QHostAddress(), TLogTethering::DefaultDiscoveryPort);
    }

    // Hides the free function of the same name, which is why that one is called with a leading ::
    // from here and from tests with a viewer of their own.
    QStringList ItemTexts(std::size_t from = 0) const { return ::ItemTexts(viewer, from); }

    // Gives false when the time runs out. More than count items also pass, so a test that must
    // rule out doubled items compares the texts afterwards.
    bool WaitForItems(int count, std::size_t from = 0)
    {
        return WaitUntil([&] { return ItemTexts(from).size() >= count; });
    }

    TLogViewerClient viewer;
    std::unique_ptr<TTestHandler> handler;
};

} // namespace

TEST_F(RemoteLog, ViewerConnectingLateGetsHeaderThenTheWaitingItems)
{
    // A viewer that does not answer probes leaves the log without a link, and so silent.
    viewer.SetAnswering(false);
    handler->Open();
    EXPECT_TRUE(handler->Silent());
    for (int i = 0; i < 10; ++i)
        handler->AddText(tlMain, QString::number(i));
    handler->Provider().Flush();
    // Flush has let the log's thread run, and still none of the ten may be gone.
    EXPECT_EQ(handler->Provider().LogList().Count(), 10);
    viewer.SetAnswering(true);
    ASSERT_TRUE(WaitForItems(10));
    EXPECT_EQ(viewer.WriterText(), QStringLiteral("Log-Manager.Writer"));
    ASSERT_EQ(viewer.Items().size(), 11u);
    // The header is one resource ending in tag 11; then one resource per item.
    const std::vector<TTagRecord> header = ReadTagRecords(viewer.Items()[0], handler->Family());
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(header.front().Tag, tagSignature);
    EXPECT_EQ(header.back().Tag, tagData);
    for (std::size_t i = 1; i < viewer.Items().size(); ++i)
        EXPECT_EQ(ReadTagRecords(viewer.Items()[i], handler->Family()).size(), 1u);
    EXPECT_EQ(ItemTexts(), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
}

TEST_F(RemoteLog, ViewerCommandsSilenceAndWakeTheLog)
{
    handler->Open();
    // Both ends are waited for, since the viewer and the log learn of the link separately.
    ASSERT_TRUE(WaitUntil([&] { return viewer.Connected() && !handler->Silent(); }));
    handler->AddMessage(QStringLiteral("vorher"));
    ASSERT_TRUE(WaitForItems(1));
    viewer.SendCommand(QStringLiteral("Silent"));
    ASSERT_TRUE(WaitUntil([&] { return handler->Silent(); }));
    handler->AddMessage(QStringLiteral("a"));
    handler->AddMessage(QStringLiteral("b"));
    // The log's thread has been round once: a silent log still holds both, none went to the link.
    handler->Provider().Flush();
    EXPECT_EQ(handler->Provider().LogList().Count(), 2);
    EXPECT_EQ(ItemTexts(), QStringList{"vorher"});
    // A resource of another name is ignored; the answer to a bad command, which the writer reads after
    // it, marks that it was read.
    viewer.SendText(QStringLiteral("Other"), QStringLiteral("Noisy"));
    viewer.SendCommand(QStringLiteral("Explode"));
    ASSERT_TRUE(WaitUntil([&] { return !viewer.Errors().isEmpty(); }));
    // Still silent, so the Noisy sent under the other name was not obeyed.
    EXPECT_TRUE(handler->Silent());
    viewer.SendCommand(QStringLiteral("Noisy"));
    ASSERT_TRUE(WaitForItems(3));
    EXPECT_EQ(ItemTexts(), (QStringList{"vorher", "a", "b"}));
    viewer.SendCommand(QStringLiteral("Disable"));
    ASSERT_TRUE(WaitUntil([&] { return !handler->Enabled(); }));
    // Commands must still be taken while the log is disabled, or a viewer could not enable it
    // again.
    viewer.SendCommand(QStringLiteral("Enable"));
    ASSERT_TRUE(WaitUntil([&] { return handler->Enabled(); }));
}

TEST_F(RemoteLog, BadCommandIsAnsweredWithAnErrorOnTheLink)
{
    handler->Open();
    ASSERT_TRUE(WaitUntil([&] { return viewer.Connected() && !handler->Silent(); }));
    viewer.SendCommand(QStringLiteral("Explode"));
    ASSERT_TRUE(WaitUntil([&] { return !viewer.Errors().isEmpty(); }));
    EXPECT_TRUE(viewer.Errors().first().contains(QStringLiteral("Explode")))
        << viewer.Errors().first().toStdString();
    // The link and the log go on.
    handler->AddMessage(QStringLiteral("weiter"));
    ASSERT_TRUE(WaitForItems(1));
    EXPECT_TRUE(handler->Enabled());
}

TEST_F(RemoteLog, LostViewerSilencesAndAReconnectGetsANewHeader)
{
    handler->Open();
    ASSERT_TRUE(WaitUntil([&] { return viewer.Connected() && !handler->Silent(); }));
    handler->AddMessage(QStringLiteral("eins"));
    ASSERT_TRUE(WaitForItems(1));
    // Answering stops before the link is cut; otherwise the next probe could bring a new link
    // before the silence is seen.
    viewer.SetAnswering(false);
    viewer.Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return handler->Silent(); }));
    handler->AddMessage(QStringLiteral("zwei"));
    // The viewer's list goes on growing over reconnects, so this is the index at which the next
    // link's header will stand.
    const std::size_t before = viewer.Items().size();
    viewer.SetAnswering(true);
    ASSERT_TRUE(WaitForItems(1, before));
    const std::vector<TTagRecord> header = ReadTagRecords(viewer.Items()[before], handler->Family());
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(header.front().Tag, tagSignature);
    // eins went over the first link and is not sent again; zwei, logged without a viewer, was
    // kept.
    EXPECT_EQ(ItemTexts(before), QStringList{"zwei"});
}

// Between the viewer going and the handler falling silent, items drained meanwhile wait for the next
// viewer instead of going nowhere.
TEST_F(RemoteLog, ItemsDrainedWhileTheViewerIsGoneWaitForTheNextOne)
{
    handler->Open();
    ASSERT_TRUE(WaitUntil([&] { return viewer.Connected() && !handler->Silent(); }));
    viewer.SetAnswering(false);
    viewer.Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return handler->Silent(); }));
    // Wakes the log by hand while no viewer is there, which recreates the gap this test is about.
    handler->SetSilent(false);
    handler->AddMessage(QStringLiteral("zwei"));
    handler->AddMessage(QStringLiteral("drei"));
    handler->Provider().Flush();
    EXPECT_EQ(handler->Provider().LogList().Count(), 2);
    const std::size_t before = viewer.Items().size();
    viewer.SetAnswering(true);
    ASSERT_TRUE(WaitForItems(2, before));
    EXPECT_EQ(ItemTexts(before), (QStringList{"zwei", "drei"}));
}

TEST_F(RemoteLog, ViewerThatStopsReadingIsDroppedBeforeTheBacklogGrowsWithoutBound)
{
    handler->Open();
    ASSERT_TRUE(WaitUntil([&] { return viewer.Connected() && !handler->Silent(); }));
    // From here on the viewer reads nothing: this thread runs no events until the writer gives up.
    const QByteArray block(60000, 'x');
    // Three times the allowed backlog, so that what the system's socket buffers take up does not
    // keep the writer below its limit.
    const qint64 blocks = 3 * TLogTethering::MaxBacklogBytes / block.size();
    for (qint64 i = 0; i < blocks; ++i)
        handler->AddItem(std::make_unique<TLogDump>(TTestHandler::Kind(tlMain), block, 0, 0));
    QElapsedTimer timer;
    timer.start();
    // Sleeps instead of calling WaitUntil, which would run the viewer's events and let it read.
    // The log falling silent is the sign that the viewer was dropped; the wait ends after 20
    // seconds at the latest.
    while (!handler->Silent() && timer.elapsed() < 20000)
        QThread::msleep(10);
    EXPECT_TRUE(handler->Silent());
    // A dropped viewer counts as a lost link, not as a failure of the log.
    EXPECT_FALSE(handler->Provider().Failed());
}

TEST_F(RemoteLog, LinesLoggedBeforeTheLogGoesReachTheViewer)
{
    handler->Open();
    ASSERT_TRUE(WaitUntil([&] { return viewer.Connected() && !handler->Silent(); }));
    // Silent, so that the items wait for the final drain of the log that goes.
    handler->SetSilent(true);
    for (int i = 0; i < 20; ++i)
        handler->AddMessage(QString::number(i));
    // Destroying the log has to send the twenty items before the link closes. The viewer reads
    // them afterwards, when WaitForItems runs its events.
    handler.reset();
    EXPECT_TRUE(WaitForItems(20)) << ItemTexts().size() << " of 20";
}

TEST_F(RemoteLog, ClearTellsTheViewer)
{
    handler->Open();
    ASSERT_TRUE(WaitUntil([&] { return viewer.Connected() && !handler->Silent(); }));
    handler->Clear();
    // The message is a resource of one byte, the tag alone. The whole list is searched, since the
    // header stands before it.
    ASSERT_TRUE(WaitUntil([&] {
        for (const QByteArray &item : viewer.Items())
            if (item == QByteArray(1, char(tagClear)))
                return true;
        return false;
    }));
}

// The wire form of the proofs, against HMAC-SHA256 values computed apart from this code.
TEST(LogHandshake, ProofsAreHmacSha256OverTheSideAndBothNonces)
{
    // Fixed nonces make the proofs repeatable, so they can be compared with constants. The two
    // calls below differ in the side alone and must give different proofs.
    const QByteArray key("geheim");
    const QByteArray writerNonce(LogNonceSize, '\x01');
    const QByteArray viewerNonce(LogNonceSize, '\x02');
    EXPECT_EQ(LogProof(key, TLogLinkSide::Viewer, writerNonce, viewerNonce).toHex(),
              "3068d0caabdfa78863a1201377603f6236bd496637bb95c2c15f9755e1aab470");
    EXPECT_EQ(LogProof(key, TLogLinkSide::Writer, writerNonce, viewerNonce).toHex(),
              "5639d85a727097637d3ce935bd4aaa3cbe0e977a7e2cb5fa077666692892fbeb");

    const QByteArray proof = LogProof(key, TLogLinkSide::Viewer, writerNonce, viewerNonce);
    EXPECT_TRUE(LogProofHolds(key, TLogLinkSide::Viewer, writerNonce, viewerNonce, proof));
    // Variations of the call that holds above. The side is part of the proof, so a peer cannot
    // return the proof it was sent as its own. The nonces have fixed places, so swapping them
    // fails, and a proof of 31 bytes is refused although those bytes match.
    const struct
    {
        const char *what;
        QByteArray key;
        TLogLinkSide side;
        QByteArray writerNonce;
        QByteArray viewerNonce;
        QByteArray proof;
    } refused[] = {
        {"another key", "geheim2", TLogLinkSide::Viewer, writerNonce, viewerNonce, proof},
        {"sent back as the writer's", key, TLogLinkSide::Writer, writerNonce, viewerNonce, proof},
        {"nonces swapped", key, TLogLinkSide::Viewer, viewerNonce, writerNonce, proof},
        {"another challenge", key, TLogLinkSide::Viewer, QByteArray(LogNonceSize, '\x03'), viewerNonce,
         proof},
        {"cut short", key, TLogLinkSide::Viewer, writerNonce, viewerNonce, proof.left(LogProofSize - 1)},
        {"empty", key, TLogLinkSide::Viewer, writerNonce, viewerNonce, QByteArray()},
    };
    for (const auto &c : refused)
        EXPECT_FALSE(LogProofHolds(c.key, c.side, c.writerNonce, c.viewerNonce, c.proof)) << c.what;
    // With a repeated nonce an earlier proof would hold again.
    EXPECT_NE(NewLogNonce(), NewLogNonce());
    EXPECT_EQ(NewLogNonce().size(), LogNonceSize);
}

TEST_F(RemoteLog, ViewersOnThisMachineOrWithTheKeyGetTheLogAndMayCommandIt)
{
    const struct
    {
        const char *what;
        bool network;
        QHostAddress address;
        QByteArray viewerKey;
    } cases[] = {
        {"this machine, no settings", false, QHostAddress(QHostAddress::LocalHost), {}},
        {"this machine, no key while the network needs one", true, QHostAddress(QHostAddress::LocalHost), {}},
        {"another machine with the key", true, OtherMachine, SharedKey},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Stays empty in the first case, which must work with no settings at all. Otherwise it
        // writes them before the log is opened and removes them at the end of the case.
        std::optional<TViewerAccessSetting> setting;
        if (c.network)
            setting.emplace(true, SharedKey);
        TLogViewerClient peer(c.address, c.viewerKey);
        TLogTethering::SetDiscovery(c.address, peer.DiscoveryPort());
        // Declared after setting and peer, and so destroyed before them.
        const std::unique_ptr<TTestHandler> log = NewRemoteLog();
        log->Open();
        ASSERT_TRUE(WaitUntil([&] { return peer.Connected() && !log->Silent(); }));
        log->AddMessage(QStringLiteral("sichtbar"));
        ASSERT_TRUE(WaitUntil([&] { return ::ItemTexts(peer).contains(QStringLiteral("sichtbar")); }));
        // The writer's proof goes ahead of every record.
        EXPECT_EQ(peer.WriterProved(), c.address == OtherMachine) << "the writer proves the key only there";
        peer.SendCommand(QStringLiteral("Disable"));
        ASSERT_TRUE(WaitUntil([&] { return !log->Enabled(); }));
        // Searches the raw bytes, the handshake included, and not just the items.
        EXPECT_FALSE(peer.Received().contains(SharedKey)) << "the key never travels";
    }
}

namespace {

// The frames in bytes that a viewer received, in order.
std::vector<TLogFrame> Frames(const QByteArray &bytes)
{
    TLogFrameReader reader;
    reader.Feed(bytes);
    std::vector<TLogFrame> frames;
    while (const std::optional<TLogFrame> frame = reader.Next())
        frames.push_back(*frame);
    return frames;
}

} // namespace

// The viewer says hello and sends a command; the writer ends the connection instead of answering.
// Before the key is proved the writer says nothing but its challenge: not even its hello, whose
// manager text and role would tell an unknown peer what runs here.
TEST_F(RemoteLog, ViewersOnOtherMachinesWithoutTheKeyGetNothingAndCommandNothing)
{
    const TViewerAccessSetting setting(true, SharedKey);
    const struct
    {
        const char *what;
        // The wrong key differs from the right one in its last character, so a comparison that
        // stops early would let it in.
        QByteArray key;
    } cases[] = {{"no key", {}}, {"a wrong key", "gemeinsam-7f3b"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TLogViewerClient intruder(OtherMachine, c.key);
        TLogTethering::SetDiscovery(OtherMachine, intruder.DiscoveryPort());
        const std::unique_ptr<TTestHandler> log = NewRemoteLog();
        log->Open();
        log->AddMessage(QStringLiteral("vertraulich"));
        // The challenge shows that the link is up, so the command below has a way to the writer.
        ASSERT_TRUE(WaitUntil([&] { return !intruder.Received().isEmpty(); })) << "the writer's challenge";
        intruder.SendCommand(QStringLiteral("Disable"));
        ASSERT_TRUE(WaitUntil([&] { return intruder.DroppedByWriter() > 0; }));
        const std::vector<TLogFrame> frames = Frames(intruder.Received());
        // Counted after the writer has ended the connection, so no further frame can follow
        // unseen.
        ASSERT_EQ(frames.size(), 1u) << intruder.Received().toHex().toStdString();
        EXPECT_EQ(frames[0].Kind, fkChallenge);
        EXPECT_EQ(frames[0].Name, QLatin1String(LogAuthName));
        EXPECT_EQ(frames[0].Data.size(), LogNonceSize);
        EXPECT_FALSE(intruder.Connected()) << "no hello from the writer";
        EXPECT_FALSE(intruder.WriterProved());
        // The Disable sent without a proof was not obeyed.
        EXPECT_TRUE(log->Enabled());
        EXPECT_TRUE(log->Silent()) << "the item waits for a viewer";
    }
}

// The second probe shows that the writer did not take the answer to the first.
TEST_F(RemoteLog, AnswersFromOtherMachinesAreIgnoredUnlessTheSettingsLetThemIn)
{
    // A viewer on another machine needs both the network setting and a key; these cases lack one
    // of them each. The viewer itself holds a key, so what keeps it out is the settings on the
    // writer's side.
    const struct
    {
        const char *what;
        bool network;
        QByteArray key;
    } cases[] = {{"network off", false, SharedKey}, {"network on without a key", true, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TViewerAccessSetting setting(c.network, c.key);
        TLogViewerClient remote(OtherMachine, SharedKey);
        TLogTethering::SetDiscovery(OtherMachine, remote.DiscoveryPort());
        const std::unique_ptr<TTestHandler> log = NewRemoteLog();
        log->Open();
        ASSERT_TRUE(WaitUntil([&] { return remote.ProbesHeard() >= 2; })) << "the writer goes on probing";
        // The answer is turned down at discovery, before a connection is made.
        EXPECT_EQ(remote.ConnectionsTaken(), 0);
        EXPECT_TRUE(log->Silent());
    }
}

TEST_F(RemoteLog, AViewerThatDoesNotFinishItsHandshakeIsDroppedAndTheLinkRecovers)
{
    const TViewerAccessSetting setting(true, SharedKey);
    TLogViewerClient remote(OtherMachine, SharedKey);
    // The viewer takes the connection but does not say hello, so the writer has to end the wait by
    // itself.
    remote.SetGreeting(false);
    TLogTethering::SetDiscovery(OtherMachine, remote.DiscoveryPort());
    handler->Open();
    ASSERT_TRUE(WaitUntil([&] { return remote.DroppedByWriter() > 0; }));
    EXPECT_TRUE(remote.Items().empty());
    remote.SetGreeting(true);
    // The log was not reopened: after the drop it goes on probing and completes the handshake with
    // the same viewer.
    ASSERT_TRUE(WaitUntil([&] { return remote.WriterProved() && !handler->Silent(); }));
}

/*
 * Runs the conversation over a pseudo terminal against a scripted fake box that answers on its own
 * thread. A test queues replies with Expect or ExpectWith, or installs a lasting one with
 * Standing, then starts a conversation and checks the data or error and how many requests the box
 * recorded. ConnectBox must come first where a test needs an online box; its version exchange is
 * the first recorded request, so totals are one higher than the sends under test. Replies have to
 * be queued before the call that asks for them.
 */
#include "box/conversation/Sensor.Comm.h"
#include "box/conversation/fake/FakeBox.h"
#include "box/conversation/fake/FakeBoxPty.h"
#include "box/protocol/Sensor.Errors.h"
#include "foundation/base/Global.h"
#include "testsupport/Caught.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {
TBoxVersion BoxVersion(uint8_t protocol)
{
    TBoxVersion version;
    // The protocol number is the one value that decides whether the connection is accepted: 2 goes
    // online, 4 is refused with errVers.
    version.TelMajor = protocol;
    version.TelMinor = 1;
    version.SoftMajor = 3;
    version.SoftBuild = 77;
    version.BoxID.IdNr = 272;
    version.BoxID.SNr = 4711;
    return version;
}

// Takes int so that operation codes, bytes and expressions such as parameter ^ 0x5A can stand in
// one list without a narrowing error.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

QByteArray StatusOTR2(bool busy, bool error, uint8_t code)
{
    TStatusOTR2 status;
    if (busy)
        status.Zustand.Include(zBusy);
    if (error)
        status.Zustand.Include(zError);
    status.Info.Fehler = code;
    return RecordBytes(status);
}

// The box answers a request with its status instead of the job's reply.
TFakeBox::TReplyMaker StatusReply(bool busy, bool error, uint8_t code)
{
    // Captures by value, because the reply is made long after this function has returned.
    return [=](TFakeBox &peer, const TSegment &) {
        return peer.Frame(jobStatus, StatusOTR2(busy, error, code));
    };
}

} // namespace

class ConversationOverPty : public testing::Test
{
protected:
    // Only registers the device and does not connect, so that a test can also look at the state
    // before the first frame.
    ConversationOverPty() { SlotDevice[snMain] = &device; }
    ~ConversationOverPty() override { SlotDevice[snMain] = nullptr; }

    // Opens the port and lets the ticker connect, as the sensor service does.
    void ConnectBox(uint8_t protocol = 2)
    {
        box.Expect(jobVersion, RecordBytes(BoxVersion(protocol)));
        comm.Open();
        ASSERT_EQ(comm.Connected(), cReady);
        comm.Ticker();
    }

    // A configuration read; the box answers with a value derived from the parameter asked for.
    static QByteArray KonfigReply(const TSegment &request)
    {
        const uint8_t parameter = request.Dat[1];
        // Byte 3 is the parameter combined with 0x5A, so parameter 1 is answered with 0x5B and a
        // reply meant for another request is noticed.
        return Bytes({opLesen, parameter, 0, parameter ^ 0x5A, 0x11, 0x22, 0x33});
    }

    // The order matters: each member is built on one above it, and destruction runs in reverse, so
    // the conversation goes first and the box last. The line is held by pointer so that a test can
    // remove it early.
    TFakeBox box;
    std::unique_ptr<TFakeBoxPty> line = std::make_unique<TFakeBoxPty>(box);
    TFakeBoxPtyDevice device{*line};
    TSensorComm comm{snMain, true, nullptr};
};

TEST_F(ConversationOverPty, ReadsVersionStatusAndALongReply)
{
    ConnectBox();
    ASSERT_TRUE(comm.Online());
    EXPECT_EQ(comm.Version, BoxVersion(2));
    EXPECT_TRUE(device.WasOnline());
    EXPECT_EQ(device.VersBoxType(), IdNrToBoxType(272));

    box.Expect(jobStatus, StatusOTR2(false, false, 0));
    TSegment status;
    comm.Conversation(status, jobStatus, -1);
    EXPECT_EQ(status.Len, TStatusOTR2::Size);

    QByteArray curve;
    // Steps of 7 run through all 256 byte values before repeating, so a lost or exchanged page
    // changes the curve.
    for (int i = 0; i < 700; ++i)
        curve.append(static_cast<char>(i * 7));
    // The leading 3 is delivered in the head segment and does not belong to the curve; the other
    // 700 bytes arrive in data.
    box.Expect(jobKomprim, QByteArray(1, 3) + curve);
    TSegment head;
    QByteArray data;
    int heads = 0;
    std::vector<std::pair<int, int>> steps;
    comm.LongInputConv(
        head, jobKomprim, data, [&] { ++heads; },
        [&](int step, int position) { steps.emplace_back(step, position); }, -1);
    EXPECT_EQ(head.Dat[0], 3);
    EXPECT_EQ(data, curve);
    EXPECT_EQ(heads, 1);
    // Progress counts the curve bytes received so far, page by page.
    ASSERT_FALSE(steps.empty());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].first, int(i));
        EXPECT_GT(steps[i].second, i == 0 ? 0 : steps[i - 1].second);
        // The position stays below 700 at every call, so the callback does not announce the
        // completed curve.
        EXPECT_LT(steps[i].second, curve.size());
    }
    EXPECT_EQ(box.Unexpected(), 0);
}

TEST_F(ConversationOverPty, ALongReplyWhoseDeviceWentAwayEndsInTheMissingPortError)
{
    ConnectBox();
    box.Expect(jobKomprim, QByteArray(1, 3) + QByteArray(700, 'x'));
    TSegment head;
    QByteArray data;
    // The device manager drops the slot's device between the reply's head and its pages.
    const ESensor e = Caught<ESensor>([&] {
        // The head handler empties the slot while the call is running, so the conversation must
        // look at the slot again before it reads the pages.
        comm.LongInputConv(
            head, jobKomprim, data, [] { SlotDevice[snMain] = nullptr; }, {}, -1);
    });
    EXPECT_TRUE(e.NoDevice()) << e.message().toStdString();
    EXPECT_EQ(e.SensorNum(), snMain);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(box.Requests(jobKomprim).size(), 1u) << "a missing port is not asked again";
}

TEST_F(ConversationOverPty, CorruptedFramesGiveCorrectDataOrAClearError)
{
    ConnectBox();
    // Counted on the box's thread.
    std::atomic<int> replies{0};
    // 60 conversations with at most three sends each need no more than 180 replies, so 200 cannot
    // run out.
    for (int i = 0; i < 200; ++i)
        box.ExpectWith(jobKonfig, [&](TFakeBox &peer, const TSegment &request) {
            // The frame is finished before a byte is altered, so the change acts as a transmission
            // fault and not as different data. Replies 10, 20 and so on are hit, and the
            // repetition gets the next, intact one.
            QByteArray frame = peer.Frame(jobKonfig, KonfigReply(request));
            // Every tenth reply has one data byte changed on the way.
            if (++replies % 10 == 0)
                frame[9] = static_cast<char>(frame[9] ^ 0x40);
            return frame;
        });
    int good = 0;
    int failed = 0;
    for (int parameter = 1; parameter <= 60; ++parameter) {
        TSegment segment;
        segment.Dat[1] = static_cast<uint8_t>(parameter);
        try {
            comm.Conversation(segment, jobKonfig, opLesen, -1);
            ASSERT_EQ(segment.Dat[3], parameter ^ 0x5A) << "wrong data for parameter " << parameter;
            ++good;
        } catch (const ESensor &e) {
            EXPECT_TRUE(e.CanRetry()) << e.message().toStdString();
            ++failed;
        }
    }
    EXPECT_GT(good, 40);
    // More replies than conversations prove that damaged ones were asked for again.
    EXPECT_GT(replies.load(), 60);
}

TEST_F(ConversationOverPty, PulledPortEndsInTheLinkLostErrorAndACleanState)
{
    ConnectBox();
    // Destroying the pseudo terminal plays the part of the pulled plug; the device object itself
    // stays in the slot.
    line.reset();
    TSegment segment;
    const ESensor e = Caught<ESensor>([&] { comm.Conversation(segment, jobStatus, -1); });
    EXPECT_TRUE(e.ComLost()) << e.message().toStdString();
    EXPECT_EQ(comm.Connected(), cOffline);
    EXPECT_FALSE(device.IsOpen());
}

TEST_F(ConversationOverPty, RepetitionResendsTheRequestUnderANewNumber)
{
    ConnectBox();
    box.ExpectWith(jobMessung, StatusReply(true, false, 0));
    box.ExpectWith(jobMessung, StatusReply(true, false, 0));
    box.Expect(jobMessung, Bytes({1, 2, 3, 4}));
    TSegment segment;
    segment.Dat[0] = 0x07;
    comm.Conversation(segment, jobMessung, -1);
    const std::vector<TSegment> requests = box.Requests();
    // One version request, the first send and two repetitions, each caused by a busy status. Index
    // 1 is the first send, with which the loop compares the others.
    ASSERT_EQ(requests.size(), 4u);
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(requests[i].Job, requests[1].Job);
        EXPECT_EQ(requests[i].Len, requests[1].Len);
        EXPECT_EQ(requests[i].Dat[0], 0x07);
        // The cast lets the number wrap from 255 to 0, as the byte in the frame does.
        EXPECT_EQ(requests[i].Num, static_cast<uint8_t>(requests[i - 1].Num + 1));
    }
}

TEST_F(ConversationOverPty, BusyBoxIsAskedAtMostThreeTimes)
{
    ConnectBox();
    // One reply more than may be used: it must still be pending at the end, while a fourth request
    // would have taken it.
    for (int i = 0; i < 4; ++i)
        box.ExpectWith(jobMessung, StatusReply(true, false, 0));
    TSegment segment;
    EXPECT_EQ(Caught<ESensor>([&] { comm.Conversation(segment, jobMessung, -1); }).Error(), errBusy);
    EXPECT_EQ(box.Requests().size(), 1u + 3u);
    EXPECT_EQ(box.Pending(), 1);
}

TEST_F(ConversationOverPty, BoxReportedErrorsRepeatOnlyInTheRetryRange)
{
    struct Case
    {
        uint8_t code;
        TError error;
        std::size_t sends;
    };
    ConnectBox();
    // Code 0x20 is final and sent once; code 2 is repeated until the three sends are used up.
    for (const Case c : {Case{0x20, errOTR2, 1}, Case{2, errBox, 3}}) {
        SCOPED_TRACE(c.code);
        const std::size_t before = box.Requests().size();
        // A standing reply serves every repetition, however many there are, and takes the place of
        // the one from the previous case.
        box.Standing(jobStatus, StatusOTR2(false, true, c.code));
        TSegment segment;
        EXPECT_EQ(Caught<ESensor>([&] { comm.Conversation(segment, jobStatus, -1); }).Error(), c.error);
        EXPECT_EQ(box.Requests().size() - before, c.sends);
    }
}

TEST_F(ConversationOverPty, SkippedNumberFailsAndIsRepeated)
{
    ConnectBox();
    box.SkipNumber();
    box.Expect(jobStatus, StatusOTR2(false, false, 0));
    // The first reply is lost to the number gap, the second answers the repetition. With the
    // version request that makes three.
    box.Expect(jobStatus, StatusOTR2(false, false, 0));
    TSegment segment;
    comm.Conversation(segment, jobStatus, -1);
    EXPECT_EQ(box.Requests().size(), 3u);
}

TEST_F(ConversationOverPty, OperationEchoIsChecked)
{
    ConnectBox();
    struct Case
    {
        QByteArray reply;
        TError error;
    };
    // In order: the right operation but no value behind the parameter, a lone zero, a zero with
    // further bytes, and an operation other than the one asked for.
    const Case cases[] = {
        {Bytes({opLesen, 1, 0}), errNoValue},
        {Bytes({0}), errImplem},
        {Bytes({0, 5, 6}), errBoxOp},
        {Bytes({opSetzen, 1, 0, 0}), errOp},
    };
    for (const Case &c : cases) {
        box.Standing(jobKonfig, c.reply);
        TSegment segment;
        EXPECT_EQ(Caught<ESensor>([&] { comm.Conversation(segment, jobKonfig, opLesen, -1); }).Error(),
                  c.error);
    }
}

TEST_F(ConversationOverPty, OverlongRequestFailsBeforeSending)
{
    ConnectBox();
    const std::size_t before = box.Requests().size();
    TSegment segment;
    EXPECT_THROW(comm.Conversation(segment, jobKalib, 25), EMorvellant);
    EXPECT_EQ(box.Requests().size(), before);
}

TEST_F(ConversationOverPty, BeforeTheFirstFrameNothingIsRepeated)
{
    comm.Open();
    box.ExpectSilence(jobVersion);
    TSegment segment;
    // No frame has been received yet, so silence is reported after a single request.
    EXPECT_TRUE(Caught<ESensor>([&] { comm.Conversation(segment, jobVersion, -1); }).NoResponse());
    EXPECT_EQ(box.Requests().size(), 1u);

    // A frame that is read but fails its check raises the state, so the exchange is repeated.
    box.Expect(jobVersion, Bytes({1, 2}));
    box.Expect(jobVersion, RecordBytes(BoxVersion(2)));
    comm.Conversation(segment, jobVersion, -1);
    // The silent request, the one answered with a record too short for a version, and its
    // repetition.
    EXPECT_EQ(box.Requests().size(), 3u);
    EXPECT_EQ(comm.Connected(), cRespond);
}

TEST_F(ConversationOverPty, UnexpectedProtocolVersionIsRefused)
{
    box.Expect(jobVersion, RecordBytes(BoxVersion(4)));
    comm.Open();
    // ConnectBox is not used here because the error leaves Ticker and has to be caught.
    EXPECT_EQ(Caught<ESensor>([&] { comm.Ticker(); }).Error(), errVers);
    EXPECT_FALSE(comm.Online());
}

TEST_F(ConversationOverPty, SwitchingTheBaudRateTakesItsTime)
{
    ConnectBox();
    QElapsedTimer timer;
    timer.start();
    comm.SwitchBaudrate(false);
    EXPECT_LT(timer.elapsed(), 50);
    comm.SwitchBaudrate(true);
    // The timer is not restarted, so this is the time of both calls; as the first took under 50
    // ms, the second accounts for more than 50.
    EXPECT_GE(timer.elapsed(), 100);
    EXPECT_TRUE(device.IsOpen());
    box.Expect(jobStatus, StatusOTR2(false, false, 0));
    TSegment segment;
    comm.Conversation(segment, jobStatus, -1);
}

TEST_F(ConversationOverPty, StreamRepliesAnswerStreamRequests)
{
    ConnectBox();
    comm.SetInStream(true);
    box.Expect(jobAuftrag, Bytes({0, 0, 0, 0, 9}));
    box.ExpectWith(jobAuftrag, [](TFakeBox &peer, const TSegment &) {
        // In stream mode a stream frame may arrive in place of the job's own reply; the
        // conversation accepts it and the segment's Job tells which one came.
        return peer.Frame(jobStream, Bytes({1, 0, 0, 0, 7, 0}));
    });
    TSegment segment;
    comm.Conversation(segment, jobAuftrag, -1);
    EXPECT_EQ(segment.Job, ReplyLetter(jobAuftrag));
    comm.Conversation(segment, jobAuftrag, -1);
    EXPECT_EQ(segment.Job, ReplyLetter(jobStream));
}

TEST_F(ConversationOverPty, ListeningIsBounded)
{
    ConnectBox();
    // Garbage is a repeatable frame error; listening still ends after three turns.
    for (int i = 0; i < 3; ++i)
        box.Send(QByteArray("\x01\x02\x03", 3));
    TSegment segment;
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(comm.Conversation(segment, jobNull, -1), ESensor);
    // The limit covers all turns together, so listening cannot go on as long as garbage arrives.
    EXPECT_LT(timer.elapsed(), 5000);
}

/*
 * Drives real conversations against an in-process fake box while debug flags inject faults, and
 * compares three views of the same exchange: the errors the conversation raises, the requests the
 * box heard and the bytes the device was handed. The fixture connects with no flag set; each test
 * then sets its flags and runs a fixed number of conversations or ticker steps, so that the
 * expected faults can be counted. The flags and the slot's device outlive a single test, so the
 * fixture's destructor resets both.
 */
#include "box/conversation/Sensor.Comm.h"
#include "box/conversation/fake/FakeBox.h"
#include "box/conversation/fake/FakeBoxDevice.h"
#include "box/protocol/Sensor.Errors.h"
#include "foundation/base/DebugFlags.h"
#include "testsupport/Caught.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

// The debug flags that make the conversation's faults on purpose, each against the in-process fake
// box: what the conversation then reports, and that it goes on working.

namespace {
QByteArray StatusBytes()
{
    return RecordBytes(TStatusOTR2());
}

// The in-process box device, counting the bytes that the conversation hands it.
class CountingDevice : public TFakeBoxDevice
{
public:
    using TFakeBoxDevice::TFakeBoxDevice;
    void Write(const TPage &page, int size) override
    {
        // Counted before the base class passes the page on, so a request that the box never
        // recognises still adds its bytes.
        Written += size;
        TFakeBoxDevice::Write(page, size);
    }

    int Written = 0;
};
} // namespace

class ConversationFaults : public testing::Test
{
protected:
    ConversationFaults()
    {
        // The slot must hold the device before Connect, because the conversation is created with
        // the slot number only and gets no device of its own.
        SlotDevice[snMain] = &device;
        box.Standing(jobStatus, StatusBytes());
        Connect();
    }
    ~ConversationFaults() override
    {
        // The flags are not part of the fixture; left set, they would disturb the connection made
        // for the next test.
        SetDebugFlags({});
        SlotDevice[snMain] = nullptr;
    }

    // A conversation of its own, online with an older box, as the ticker brings it there.
    void Connect()
    {
        // On a repeated call the new conversation is constructed before the old one is destroyed;
        // Open comes after both steps.
        comm = std::make_unique<TSensorComm>(snMain, true, nullptr);
        comm->SetSensorType(btOTR2);
        TBoxVersion version;
        version.TelMajor = 2;
        version.TelMinor = 1;
        version.SoftMajor = 2;
        version.SoftBuild = 60;
        // The version request sent by Ticker uses up this reply, so it has to be queued first.
        box.Expect(jobVersion, RecordBytes(version));
        comm->Open();
        comm->Ticker();
        // ASSERT only leaves Connect, not its caller. A test that calls Connect itself must
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(comm->Online());
    }

    TFakeBox box;
    CountingDevice device{box};
    std::unique_ptr<TSensorComm> comm;
};

TEST_F(ConversationFaults, DisturbedSendingLosesOneRequestPerIntervalAndTheNextGoesThrough)
{
    struct Case
    {
        bool often;
        bool massive;
        int interval;
    };
    // The undisturbed setting is 1000 bytes; the often flag halves it and the massive flag divides
    // it by five, so both together give 1000 / 2 / 5 = 100.
    const Case cases[] = {{false, false, 1000}, {false, true, 200}, {true, false, 500}, {true, true, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.interval);
        ASSERT_NO_FATAL_FAILURE(Connect());
        TDebugFlags flags{debugGestörteVerbindungSenden};
        if (c.often)
            flags.include(debugHäufigGestörteVerbindung);
        if (c.massive)
            flags.include(debugMassivGestörteVerbindung);
        SetDebugFlags(flags);
        // Device and box keep counting through all four cases, so only the differences belong to
        // this one.
        const int writtenBefore = device.Written;
        const std::size_t heardBefore = box.Requests().size();
        int lost = 0;
        bool recovered = true;
        bool lastFailed = false;
        constexpr int conversations = 400;
        for (int i = 0; i < conversations; ++i) {
            TSegment segment;
            try {
                comm->Conversation(segment, jobStatus, -1);
                lastFailed = false;
            } catch (const ESensor &error) {
                // The box never heard a disturbed request: a silent box is reported, not asked again.
                EXPECT_TRUE(error.NoResponse()) << error.message().toStdString();
                // Turns false only when two conversations in a row fail; a single loss between two
                // good ones is what the flag should produce.
                recovered = recovered && !lastFailed;
                lastFailed = true;
                ++lost;
            }
        }
        // Cleared inside the loop as well, since the next case connects anew and its version
        // request must get through.
        SetDebugFlags({});
        const int written = device.Written - writtenBefore;
        EXPECT_EQ(box.Requests().size() - heardBefore, std::size_t(conversations - lost))
            << "one frame per conversation, and only the disturbed ones went unheard";
        EXPECT_TRUE(recovered) << "the request after a disturbed one is heard";
        // One byte is disturbed once more than the interval has been written since the last one; a
        // request is at most 16 bytes, and a random byte may happen to be the one it replaced.
        EXPECT_LE(lost, written / (c.interval + 1));
        // With 2400 bytes written at interval 100, for example, the losses must lie between 2400 /
        // 116 - 2 = 18 and 2400 / 101 = 23, in whole numbers.
        EXPECT_GE(lost, written / (c.interval + 16) - 2);
    }
}

TEST_F(ConversationFaults, DisturbedReceivingIsRepeatedOrReportedButNeverGivesWrongData)
{
    box.StandingWith(jobKonfig, [](TFakeBox &peer, const TSegment &request) {
        const uint8_t parameter = request.Dat[1];
        QByteArray reply(7, 0);
        reply[0] = char(opLesen);
        reply[1] = char(parameter);
        // The value depends on the parameter, so an answer to another request or a changed byte
        // cannot pass as correct: parameter 1 gives 0x5B, parameter 2 gives 0x58.
        reply[3] = char(parameter ^ 0x5A);
        return peer.Frame(jobKonfig, reply);
    });
    SetDebugFlags(TDebugFlags{debugGestörteVerbindungEmpfang, debugHäufigGestörteVerbindung,
                              debugMassivGestörteVerbindung});
    int good = 0;
    int failed = 0;
    constexpr int conversations = 150;
    for (int i = 0; i < conversations; ++i) {
        // Runs from 1 to 150 and so fits the byte without wrapping; each conversation has its own
        // expected value.
        const uint8_t parameter = static_cast<uint8_t>(i + 1);
        TSegment segment;
        segment.Dat[1] = parameter;
        try {
            comm->Conversation(segment, jobKonfig, opLesen, -1);
            ASSERT_EQ(segment.Dat[3], parameter ^ 0x5A) << "wrong data for parameter " << int(parameter);
            ++good;
        } catch (const ESensor &) {
            ++failed;
        }
    }
    EXPECT_GT(box.Requests(jobKonfig).size(), std::size_t(conversations))
        << "disturbed replies were asked again";
    // More than 135 of the 150 must succeed, so the repetitions have to rescue nearly all
    // disturbed replies.
    EXPECT_GT(good, conversations * 9 / 10) << failed << " failed";
    SetDebugFlags({});
    TSegment segment;
    segment.Dat[1] = 7;
    comm->Conversation(segment, jobKonfig, opLesen, -1);
    EXPECT_EQ(segment.Dat[3], 7 ^ 0x5A);
}

TEST_F(ConversationFaults, DelayedReceivingWaitsBeforeEveryFourthCheck)
{
    std::vector<uint8_t> numbers;
    constexpr int conversations = 9;
    for (int i = 0; i < conversations; ++i)
        box.ExpectWith(jobStatus, [&numbers](TFakeBox &peer, const TSegment &) {
            const QByteArray frame = peer.Frame(jobStatus, StatusBytes());
            // Byte 1 of the frame is its running number, which decides below which reply must have
            // been delayed.
            numbers.push_back(static_cast<uint8_t>(frame[1]));
            return frame;
        });
    SetDebugFlags(TDebugFlags{debugVerzögerterEmpfang});
    std::vector<qint64> took;
    for (int i = 0; i < conversations; ++i) {
        QElapsedTimer timer;
        timer.start();
        TSegment segment;
        comm->Conversation(segment, jobStatus, -1);
        took.push_back(timer.elapsed());
    }
    ASSERT_EQ(numbers.size(), std::size_t(conversations));
    int delayed = 0;
    // The version reply of the connection was number 0.
    uint8_t previous = 0;
    for (int i = 0; i < conversations; ++i) {
        // The replies are numbered 1 to 9 after the version's 0. The number before the current one
        // ends in binary 11 at 3 and 7, so replies 4 and 8 are the two slow ones.
        if ((previous & 3) == 3) {
            EXPECT_GE(took[i], 50) << "reply " << int(numbers[i]);
            ++delayed;
        }
        previous = numbers[i];
    }
    EXPECT_EQ(delayed, 2);
}

TEST_F(ConversationFaults, TickerFaultsFailEveryTwentiethStepAndLeaveTheSlotOnline)
{
    int tracked = 0;
    comm->OnTracking = [&tracked] { ++tracked; };
    SetDebugFlags(TDebugFlags{debugTickerFehler});
    int faults = 0;
    constexpr int steps = 45;
    for (int i = 0; i < steps; ++i) {
        // Read before the call because the count moves on even when the step fails; otherwise the
        // step after a fault would fail too and faults would exceed 2.
        const int step = comm->TickerCount() + 1;
        if (step % 20 == 0) {
            EXPECT_EQ(Caught<ESensor>([&] { comm->Ticker(); }).Error(), errNotOk) << step;
            ++faults;
        } else {
            EXPECT_NO_THROW(comm->Ticker()) << step;
        }
        EXPECT_TRUE(comm->Online()) << step;
    }
    EXPECT_EQ(faults, 2);
    // Of the 45 steps 2 fail, which leaves 43 calls of the handler.
    EXPECT_EQ(tracked, steps - faults) << "a failed step does not track";
}

TEST_F(ConversationFaults, ReceiveFaultsFailEveryEleventhStreamFrameAndTheStreamGoesOn)
{
    comm->SetInStream(true);
    SetDebugFlags(TDebugFlags{debugEmpfangFehler});
    std::vector<int> failed;
    for (int frame = 1; frame <= 23; ++frame) {
        // The box sends the frame unasked, before the conversation listens for it. Its 16 hex
        // digits make the 8 data bytes expected in Len.
        box.Send(box.Frame(jobStream, QByteArray::fromHex("0100020003000400")));
        TSegment segment;
        try {
            comm->Conversation(segment, jobStream, -1);
            EXPECT_EQ(segment.Len, 8) << frame;
        } catch (const ESensor &error) {
            EXPECT_EQ(error.Error(), errLen) << frame;
            failed.push_back(frame);
        }
    }
    // One frame is sent per round, so a failed frame must be used up by its own conversation for
    // the next fault to fall on frame 22.
    EXPECT_EQ(failed, (std::vector<int>{11, 22})) << "a stream frame is never asked again";
}

TEST_F(ConversationFaults, SendFaultsRefuseANewMeasurementBeforeItIsSent)
{
    SetDebugFlags(TDebugFlags{debugSendeFehler});
    TSegment segment;
    segment.Dat[0] = cmNewMeas;
    const int written = device.Written;
    EXPECT_EQ(Caught<ESensor>([&] { comm->Conversation(segment, jobAuftrag, -1); }).Error(), errBusy);
    EXPECT_EQ(device.Written, written) << "nothing reached the box, also not on the repetitions";

    // The flag stays set: another command of the same job must still pass, and the single request
    // recorded below also shows that the refused one never arrived.
    box.Expect(jobAuftrag, {});
    TSegment ready;
    ready.Dat[0] = cmReady;
    comm->Conversation(ready, jobAuftrag, -1);
    ASSERT_EQ(box.Requests(jobAuftrag).size(), 1u);
    EXPECT_EQ(box.Requests(jobAuftrag).front().Dat[0], cmReady);
}

/*
 * Checks the fake box itself, so that tests built on it can rely on its script, numbering, delays
 * and baud rates. Most tests connect the program's own frame writer and reader to the box
 * in-process: a request is written, the box answers inside that write, and the reader collects the
 * reply. The others go through a QSerialPort on a pseudo-terminal, where a thread serves the box,
 * so they wait for results with a time limit.
 */
#include "box/conversation/fake/FakeBox.h"
#include "box/conversation/fake/FakeBoxPty.h"
#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Packer.h"

#include <QElapsedTimer>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Serves both as the scripted data and as the expected value, so a test can compare the whole
// record after its way over the wire.
TBoxVersion SampleVersion()
{
    TBoxVersion v;
    v.TelMajor = 3;
    v.SoftMajor = 1;
    v.SoftBuild = 58;
    v.BoxID.IdNr = 483;
    v.BoxID.SNr = 12;
    return v;
}

// The program's side of an in-process connection: frame writer and reader on the fake box.
struct Link
{
    // The lambdas keep a reference to the box, so the box must be declared before the link and
    // outlive it.
    explicit Link(TFakeBox &box)
        : packer([&box](const TPage &page, int size) { box.Write(page.data(), size); }),
          unpacker([&box](TPage &page) { return box.Read(page.data(), kPageSize); },
                   [&box] { return box.Purge(); })
    {}

    // Sends one request and returns the reply. When no valid reply comes within wait milliseconds,
    // ReadSegm throws ESensor and nothing is returned. The data must fit into the segment's Dat.
    TSegment Ask(TJob job, QByteArray data = {}, uint32_t wait = 50)
    {
        TSegment s;
        s.Num = number++;
        s.Job = RequestLetter(job);
        s.Len = static_cast<uint16_t>(data.size());
        std::copy(data.begin(), data.end(), s.Dat.begin());
        packer.WriteSegm(s);
        // The reply overwrites the request in the same segment.
        unpacker.ReadSegm(wait, s);
        return s;
    }

    TPacker packer;
    TUnpacker unpacker;
    uint8_t number = 0;
};

} // namespace

TEST(FakeBox, AnswersScriptedStepsInOrderWithFollowingNumbers)
{
    TFakeBox box;
    // Starting at FE tells the box's numbers apart from those of the requests, which start at 0.
    box.SetNextNumber(0xFE);
    box.Expect(jobVersion, RecordBytes(SampleVersion()));
    TStatusOT3 status;
    status.Mode = m3Connected;
    box.Expect(jobStatus2, RecordBytes(status));
    Link link(box);

    const TSegment version = link.Ask(jobVersion);
    // A reply letter is 0x60 plus the job: the version job is 2, which gives 62 hex, 'b', while
    // its request carries 'B'.
    EXPECT_EQ(version.Job, 'b');
    EXPECT_EQ(version.Num, 0xFE);
    EXPECT_EQ(version.Get<TBoxVersion>(), SampleVersion());
    const TSegment second = link.Ask(jobStatus2);
    EXPECT_EQ(second.Num, 0xFF);
    EXPECT_EQ(second.Get<TStatusOT3>().Mode, m3Connected);

    ASSERT_EQ(box.Requests().size(), 2u);
    EXPECT_EQ(box.Requests()[1].Job, 'S');
    EXPECT_EQ(box.Pending(), 0);
    EXPECT_EQ(box.Unexpected(), 0);
}

TEST(FakeBox, StandingAnswersSilenceAndUnexpectedRequests)
{
    TFakeBox box;
    box.Standing(jobVersion, RecordBytes(SampleVersion()));
    box.ExpectSilence(jobStatus);
    Link link(box);

    try {
        // The exception is the wanted outcome here; the next line runs only if a reply came after
        // all.
        link.Ask(jobStatus, {}, 15);
        ADD_FAILURE() << "a silent step answered";
    } catch (const ESensor &e) {
        EXPECT_EQ(e.Error(), errNoResp);
    }
    // The silent step built no frame and so used up no number: the first real reply still has 0.
    EXPECT_EQ(link.Ask(jobVersion).Num, 0);
    EXPECT_EQ(link.Ask(jobVersion).Num, 1);
    // Neither a step nor a standing answer covers this job, so it is counted as unexpected. The
    // silent request above is not, because the script foresaw it.
    EXPECT_THROW(link.Ask(jobMessung, QByteArray(1, char(maKraft)), 15), ESensor);
    EXPECT_EQ(box.Unexpected(), 1);
}

TEST(FakeBox, StandingMakersAnswerFromTheRequestAndGiveWayToSteps)
{
    TFakeBox box;
    int answered = 0;
    box.StandingWith(jobMessung, [&answered](TFakeBox &peer, const TSegment &request) {
        ++answered;
        // Repeats the first request byte twice, so the reply shows that the maker saw this very
        // request.
        return peer.Frame(jobMessung, QByteArray(2, static_cast<char>(request.Dat[0])));
    });
    box.Expect(jobMessung, QByteArray::fromHex("7777"));
    Link link(box);

    // The queued step wins although the standing maker was set first; the maker is not even
    // called. Once the step is used up, the next request reaches the maker.
    EXPECT_EQ(link.Ask(jobMessung, QByteArray(1, char(maKraft))).Dat[0], 0x77);
    EXPECT_EQ(answered, 0);
    const TSegment reply = link.Ask(jobMessung, QByteArray(1, char(maWeg)));
    EXPECT_EQ(reply.Dat[1], maWeg);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(box.Unexpected(), 0);
}

TEST(FakeBox, RawRepliesDelaysAndSkippedNumbers)
{
    TFakeBox box;
    // The frame breaks off after start, number 1 and letter 'a'. Without an end the reader cannot
    // complete it and gives up after its wait.
    box.ExpectRaw(jobStatus, QByteArray::fromHex("aa0161"));
    // Raw bytes take no number from the box. The skip moves the count from 0 to 1, which is the
    // number the version reply then carries.
    box.SkipNumber();
    box.Expect(jobVersion, RecordBytes(SampleVersion()), std::chrono::milliseconds(30));
    Link link(box);

    EXPECT_THROW(link.Ask(jobStatus, {}, 15), ESensor);
    link.unpacker.Cancel(false);
    QElapsedTimer timer;
    timer.start();
    const TSegment late = link.Ask(jobVersion, {}, 200);
    // The timer starts before the request is written, so it covers the whole scripted delay of 30
    // ms; the limit leaves 5 ms of slack.
    EXPECT_GE(timer.elapsed(), 25);
    EXPECT_EQ(late.Num, 1);
}

TEST(FakeBox, BrokenRequestsAreCountedAndNotAnswered)
{
    TFakeBox box;
    box.Standing(jobStatus, QByteArray(3, 0));
    // The bytes 00 41 00 00 add up to 41, but the frame gives 42 as its checksum.
    const QByteArray badSum = QByteArray::fromHex("aa00410000420055");
    const QByteArray badEscape = QByteArray::fromHex("aa0088074100000055");
    box.Write(reinterpret_cast<const uint8_t *>(badSum.data()), badSum.size());
    box.Write(reinterpret_cast<const uint8_t *>(badEscape.data()), badEscape.size());
    EXPECT_EQ(box.BadFrames(), 2);
    // Only readable requests are recorded, so a count of requests does not include broken frames.
    EXPECT_TRUE(box.Requests().empty());

    // A request split over two writes is still one request.
    const QByteArray good = PackFrame(0, RequestLetter(jobStatus), 0, nullptr, 0);
    // These three bytes are start, number and letter; the box has to keep them until the rest
    // arrives.
    box.Write(reinterpret_cast<const uint8_t *>(good.data()), 3);
    box.Write(reinterpret_cast<const uint8_t *>(good.data()) + 3, good.size() - 3);
    EXPECT_EQ(box.Requests().size(), 1u);
}

TEST(FakeBox, ServesASerialPortThroughAPseudoTerminal)
{
    TFakeBox box;
    box.Expect(jobVersion, RecordBytes(SampleVersion()));
    // Built and sent before the pseudo-terminal exists, so it waits in the box until the thread
    // serves it. It takes number 0, which leaves 1 for the version reply.
    box.Send(box.Frame(jobStream, QByteArray(8, 0x11), true));
    TFakeBoxPty pty(box);

    QSerialPort port(pty.SlavePath());
    ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();

    TPacker packer([&port](const TPage &page, int size) {
        port.write(reinterpret_cast<const char *>(page.data()), size);
        port.waitForBytesWritten(100);
    });
    TUnpacker unpacker(
        [&port](TPage &page) {
            // Without data this returns after about 5 ms, so ReadSegm keeps control of its own
            // time limit.
            if (port.bytesAvailable() == 0)
                port.waitForReadyRead(5);
            return static_cast<int>(port.read(reinterpret_cast<char *>(page.data()), kPageSize));
        },
        [&port] { return static_cast<int>(port.readAll().size()); });

    TSegment s;
    unpacker.ReadSegm(500, s);
    EXPECT_EQ(s.Job, 'v');
    // The frame announced the open length FFFF, so the 8 reflects the data that really came.
    EXPECT_EQ(s.Len, 8);

    s.Num = 0;
    s.Job = RequestLetter(jobVersion);
    s.Len = 0;
    packer.WriteSegm(s);
    unpacker.ReadSegm(500, s);
    EXPECT_EQ(s.Job, 'b');
    EXPECT_EQ(s.Num, 1);
    EXPECT_EQ(s.Get<TBoxVersion>(), SampleVersion());
}

TEST(FakeBox, StandingMakersAnswerFromTheRequest)
{
    TFakeBox box;
    int asked = 0;
    box.StandingWith(jobKonfig2, [&asked](TFakeBox &peer, const TSegment &request) {
        ++asked;
        // Doubles the second data byte: 03 comes back as 06, and 11 hex as 22 hex.
        return peer.Frame(jobKonfig2, QByteArray(1, char(request.Dat[1] * 2)));
    });
    Link link(box);
    EXPECT_EQ(link.Ask(jobKonfig2, QByteArray::fromHex("0103")).Dat[0], 6);
    EXPECT_EQ(link.Ask(jobKonfig2, QByteArray::fromHex("0111")).Dat[0], 0x22);
    EXPECT_EQ(asked, 2);
}

TEST(FakeBox, LaterFramesAreNumberedWhenTheyAreSent)
{
    TFakeBox box;
    box.Standing(jobStatus2, RecordBytes(TStatusOT3()));
    // A stream frame is due soon; a reply asked for now goes out before it and takes the number first.
    box.SendLater(std::chrono::milliseconds(40),
                  [](TFakeBox &peer) { return peer.Frame(jobStream, QByteArray(4, 0)); });
    // The frame is still waiting, so the time left is not -1.
    EXPECT_GE(box.NextDueInMs(), 0);
    Link link(box);

    const TSegment status = link.Ask(jobStatus2);
    EXPECT_EQ(status.Num, 0);
    TSegment stream;
    // The wait reaches well past the 40 ms. The maker runs only when its frame falls due, after
    // the status reply took number 0, so the stream gets 1.
    link.unpacker.ReadSegm(500, stream);
    EXPECT_EQ(stream.Job, ReplyLetter(jobStream));
    EXPECT_EQ(stream.Num, 1);
    EXPECT_EQ(box.NextDueInMs(), -1);
}

TEST(FakeBox, BoxAndLineAtDifferentRatesDoNotHearEachOther)
{
    TFakeBox box;
    box.Standing(jobStatus2, RecordBytes(TStatusOT3()));
    Link link(box);

    // Until this call the box heard either rate. Now it is high while the line is still low.
    box.SetBoxHighRate(true);
    EXPECT_THROW(link.Ask(jobStatus2, {}, 15), ESensor);
    // The box took the request for noise, so it is not recorded either.
    EXPECT_TRUE(box.Requests().empty());

    link.unpacker.Cancel(false);
    box.SetLineHighRate(true);
    EXPECT_EQ(link.Ask(jobStatus2).Job, ReplyLetter(jobStatus2));

    // A reply sent before the box changes its rate still arrives; one sent after it is lost while the
    // line keeps the old rate.
    box.Send(box.Frame(jobStatus2, RecordBytes(TStatusOT3())));
    box.SetBoxHighRate(false);
    TSegment sentBefore;
    link.unpacker.ReadSegm(50, sentBefore);
    EXPECT_EQ(sentBefore.Job, ReplyLetter(jobStatus2));
    // The box now sends at the low rate while the line is still high from the call above, so this
    // frame does not reach the reader.
    box.Send(box.Frame(jobStatus2, RecordBytes(TStatusOT3())));
    TSegment sentAfter;
    EXPECT_THROW(link.unpacker.ReadSegm(15, sentAfter), ESensor);
}

TEST(FakeBox, PseudoTerminalTellsTheBoxTheLineRate)
{
    TFakeBox box;
    TFakeBoxPty pty(box);
    QSerialPort port(pty.SlavePath());
    ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
    // Returns as soon as the rate fits, and gives up after 2 seconds, so a missed change fails the
    // test instead of hanging it.
    const auto lineIs = [&box](bool high) {
        // The pty's thread notices a new rate within one of its turns.
        QElapsedTimer waited;
        waited.start();
        while (box.LineHighRate() != high && waited.elapsed() < 2000)
            std::this_thread::yield();
        return box.LineHighRate() == high;
    };
    // The high rate comes first because the box's line starts low: waiting for low would succeed
    // without any change having been noticed.
    port.setBaudRate(115200);
    EXPECT_TRUE(lineIs(true));
    port.setBaudRate(38400);
    EXPECT_TRUE(lineIs(false));
}

// At wire speed the box's bytes reach the port no sooner than a serial line at the port's rate carries
// them (11 bits a byte), and all of them arrive; at once they are there long before that.
TEST(FakeBox, PseudoTerminalAtWireSpeedCarriesBytesAtTheLineRate)
{
    struct TCase
    {
        TFakeBoxPty::TPace pace;
        qint32 baud;
        int bytes;
    };
    // Each case has its own box and pair, so no bytes and no line time carry over from the one
    // before.
    for (const TCase &c :
         {TCase{TFakeBoxPty::TPace::WireSpeed, 115200, 4000}, TCase{TFakeBoxPty::TPace::WireSpeed, 9600, 400},
          TCase{TFakeBoxPty::TPace::AtOnce, 9600, 400}}) {
        TFakeBox box;
        TFakeBoxPty pty(box, c.pace);
        QSerialPort port(pty.SlavePath());
        ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
        port.setBaudRate(c.baud);
        // The pty's thread reads the line's settings once a turn: a turn passes before the box talks.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // 4000 bytes at 115200 baud take about 382 ms, and 400 bytes at 9600 about 458 ms. The
        // case without pacing must therefore finish in under 229 ms.
        const double lineMs = c.bytes * 11.0 / c.baud * 1000;
        QElapsedTimer taken;
        taken.start();
        // These bytes form no frame, as Send passes on whatever it is given. The box was given no
        // rate of its own, so its output gets through at either speed.
        box.Send(QByteArray(c.bytes, '\x55'));
        QByteArray received;
        // The 10 second limit ends the loop if bytes go missing, and the comparison below then
        // reports it.
        while (received.size() < c.bytes && taken.elapsed() < 10000)
            if (port.waitForReadyRead(50))
                received += port.readAll();
        const auto ms = static_cast<double>(taken.elapsed());
        EXPECT_EQ(received, QByteArray(c.bytes, '\x55')) << c.baud;
        if (c.pace == TFakeBoxPty::TPace::WireSpeed)
            EXPECT_GE(ms, lineMs * 0.95) << c.baud << " baud"; // the timer counts whole milliseconds
        else
            EXPECT_LT(ms, lineMs / 2) << "at once";
    }
}

/*
 * Packs frames with PackFrame, damages some of them and checks what TFrameDecoder makes of the
 * bytes. Decode drives one decoder over a stream cut into pieces and records each event but
 * NeedMore as a TSeen; Outcomes reduces that list to short texts. The decoder keeps its state
 * between calls, so a piece may end within a frame. A plain frame arrives as one segment, while
 * RestartLong makes the next frame a long reply, delivered as a head segment and then a rest.
 * Other tests call the decoder directly to check byte counts and stored data.
 */
#include "box/protocol/Sensor.Decoder.h"
#include "box/protocol/Sensor.Packer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using TEvent = TFrameDecoder::TEvent;

// Takes ints so that values above 0x7F, such as 0xAA, need no cast at each call.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

// With open set, the header announces kOpenLength while all data bytes are still packed, so the
// decoder has to take the length from what arrived: four data bytes come back as Len 4.
QByteArray Reply(uint8_t num, TJob job, const QByteArray &data, bool open = false)
{
    return PackFrame(num, ReplyLetter(job), open ? kOpenLength : static_cast<uint16_t>(data.size()),
                     reinterpret_cast<const uint8_t *>(data.constData()), static_cast<int>(data.size()));
}

QByteArray CurveData(int size)
{
    QByteArray data(size, 0);
    // 7 is coprime to 256, so 256 bytes in a row take every value. 0x88 comes at index 8 (56 + 80
    // = 136), 0xAA at 86 and 0x55 at 147; an array of 40 has only the 0x88.
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>(i * 7 + 0x50); // runs through the marker values
    return data;
}

// The message of the box exception a fault raises, "ok" for none.
std::string FaultText(const TFrameFault &fault)
{
    try {
        // Returns normally when no fault is set, which leads to the "ok" below.
        fault.Raise();
    } catch (const ESensor &e) {
        return e.message().toStdString();
    }
    return "ok";
}

// One event: where in the stream it came, what it was and what the decoder then held.
struct TSeen
{
    // Counted from the start of the stream to just behind the last byte the event used.
    int Offset = 0;
    TEvent Event = TEvent::NeedMore;
    TFrameFault Fault;
    uint8_t Num = 0;
    char Job = 0;
    uint16_t Len = 0;
    QByteArray Record;
    QByteArray Rest;

    // Compares offsets and raw bytes too, so a cut that shifts an event or alters a stored byte
    // shows even where the outcome text stays the same.
    bool operator==(const TSeen &) const = default;

    // What a reader of the stream gets from a frame that is done; empty for the other events.
    std::string Outcome() const
    {
        const std::string fault = FaultText(Fault);
        switch (Event) {
        case TEvent::Segment:
            return "segment " + std::to_string(Num) + " " + Job + " " + std::to_string(Len) + " " + fault;
        case TEvent::Rest:
            return "rest " + std::to_string(Rest.size()) + " " + fault;
        case TEvent::Broken:
            return "broken " + fault;
        // Started and Header are steps on the way to a frame. Outcomes skips their empty text, but
        // the comparison of whole lists still covers them.
        default:
            return {};
        }
    }
};

// GoogleTest finds this by argument-dependent lookup and uses it to print lists that differ.
void PrintTo(const TSeen &seen, std::ostream *out)
{
    *out << "@" << seen.Offset << " event " << int(seen.Event) << " " << seen.Outcome() << " record ["
         << seen.Record.toHex(' ').toStdString() << "] rest [" << seen.Rest.toHex(' ').toStdString() << "]";
}

// Feeds stream in pieces cut at the given offsets and lists every event but NeedMore. A long head of
// -1 reads plain frames only; otherwise the first frame is a long reply with that head.
std::vector<TSeen> Decode(const QByteArray &stream, const std::vector<int> &cuts, int longHead)
{
    TFrameDecoder decoder;
    // Long mode covers one frame. In the third stream below, frame 4 has the job and size of frame
    // 2 and still arrives as a single plain segment.
    if (longHead >= 0)
        decoder.RestartLong(longHead);
    std::vector<TSeen> events;
    const auto *bytes = reinterpret_cast<const uint8_t *>(stream.constData());
    int from = 0;
    // The end of the stream is the last cut, so an empty list feeds everything at once. Cuts must
    // ascend, since from only moves forward.
    std::vector<int> ends = cuts;
    ends.push_back(static_cast<int>(stream.size()));
    for (const int to : ends) {
        // A piece may hold several events; Decode returns at each, and the loop hands it what is
        // left.
        while (from < to) {
            const TFrameDecoder::TStep step = decoder.Decode(bytes + from, to - from);
            EXPECT_GT(step.Used, 0);
            EXPECT_LE(step.Used, to - from);
            from += step.Used;
            if (step.Event == TEvent::NeedMore) {
                EXPECT_EQ(from, to) << "NeedMore left bytes untaken";
                continue;
            }
            const TSegment &s = decoder.Segment();
            // Copied out at once, because the next Decode call works on the same decoder. Stored()
            // limits the copy to the bytes that have arrived.
            events.push_back({from, step.Event, decoder.Fault(), s.Num, s.Job, s.Len,
                              QByteArray(reinterpret_cast<const char *>(s.Dat.data()), decoder.Stored()),
                              step.Event == TEvent::Rest ? decoder.Rest() : QByteArray()});
        }
    }
    return events;
}

std::vector<std::string> Outcomes(const std::vector<TSeen> &events)
{
    std::vector<std::string> outcomes;
    for (const TSeen &seen : events)
        if (const std::string outcome = seen.Outcome(); !outcome.empty())
            outcomes.push_back(outcome);
    return outcomes;
}

// Alters the data but not the checksum sent with it: in frame 4 below, 7 becomes 6 and the sum is
// one too low.
QByteArray BadChecksum(QByteArray frame)
{
    // The byte behind the header is a data byte in every frame built here.
    frame[5] = static_cast<char>(frame[5] ^ 0x01);
    return frame;
}

} // namespace

// A stream of sound and broken frames gives the same events, records and faults whether it arrives
// at once, in two pieces cut at any byte, or byte by byte.
TEST(SensorDecoder, EveryCutOfAStreamGivesTheSameFramesAndFaults)
{
    QByteArray announcesFive = Reply(12, jobStatus, Bytes({1, 2, 3, 4}));
    // Index 3 is the low length byte. The checksum covers the length and so is off by one as well,
    // but a plain frame reports the length error.
    announcesFive[3] = 5;
    struct Case
    {
        const char *name;
        int longHead;
        QByteArray stream;
        // In stream order. A rest counts the data behind the head, two checksum bytes and the end
        // marker: 300 - 1 + 3 = 302 for a head of 1, 40 - 9 + 3 = 34 for a head of 9.
        std::vector<std::string> outcomes;
    };
    // After each kind of damage the decoder has to find the next sound frame. A run of bytes
    // outside a frame is reported once, not per byte. Frame 10 has 1100 bytes and no end marker:
    // it is given up at a length of 1032, and what follows counts as one such run.
    const Case cases[] = {
        {"sound frames with stuffed bytes everywhere",
         -1,
         Reply(0xAA, jobStatus, Bytes({0xAA, 0x55, 0x88, 0x01})) +
             Reply(0x55, jobVersion, QByteArray(13, static_cast<char>(0x88))) +
             Reply(0x88, jobStream, Bytes({1, 0, 2, 0}), true) + Reply(3, jobStatus, {}),
         {"segment 170 a 4 ok", "segment 85 b 13 ok", "segment 136 v 4 ok", "segment 3 a 0 ok"}},
        {"broken frames between sound ones",
         -1,
         Bytes({0x10, 0x20}) + Reply(1, jobStatus, Bytes({1, 2, 3})) + Bytes({0xAA, 2, 0x61, 3, 0, 1, 0xAA}) +
             Reply(3, jobStatus, Bytes({4, 5, 6})) + BadChecksum(Reply(4, jobStatus, Bytes({7, 8}))) +
             Bytes({0xAA, 5, 0x55}) + Reply(6, jobVersion, QByteArray(13, 0x11)) +
             Bytes({0xAA, 7, 0x61, 1, 0, 0x88, 0x04}) + Bytes({0x33, 0x55, 0x88}) +
             PackFrame(8, 'A', 0, nullptr, 0) + announcesFive +
             Bytes({0xAA, 9, 0x61, 0xFF, 0xFF, 0x01, 0x55}) + Bytes({0xAA, 10, 0x61, 5, 0}) +
             QByteArray(1100, 0x11) + Reply(11, jobStream, Bytes({1, 0, 2, 0}), true),
         {"broken Frame fehlerhaft: Daten außerhalb Framing", "segment 1 a 3 ok",
          "broken Frame fehlerhaft: Unerwarteter Header", "segment 3 a 3 ok",
          "segment 4 a 2 Checksumme falsch", "broken Frame fehlerhaft: Unerwarteter Trailer",
          "segment 6 b 13 ok", "broken Frame fehlerhaft: Substitutionsfehler",
          "broken Frame fehlerhaft: Daten außerhalb Framing", "broken Frame fehlerhaft: Ungültiger Job \"A\"",
          "broken Frame fehlerhaft: Daten außerhalb Framing", "segment 12 a 5 Frame-Länge falsch",
          "segment 9 a 65535 Frame-Länge falsch",
          "segment 10 a 1032 Frame fehlerhaft: Anzahl oder Länge falsch",
          "broken Frame fehlerhaft: Daten außerhalb Framing", "segment 11 v 4 ok"}},
        {"a long reply, then plain frames again",
         1,
         Reply(2, jobKomprim, CurveData(300)) + Reply(3, jobStatus, Bytes({1, 2, 3})) +
             Reply(4, jobKomprim, CurveData(300)),
         {"segment 2 g 1 ok", "rest 302 ok", "segment 3 a 3 ok", "segment 4 g 300 ok"}},
        {"a long reply with a wrong checksum, then garbage and a frame",
         9,
         BadChecksum(Reply(2, jobUhr, CurveData(40))) + Bytes({0x01}) + Reply(3, jobStatus, Bytes({1})),
         {"segment 2 l 9 ok", "rest 34 Checksumme falsch", "broken Frame fehlerhaft: Daten außerhalb Framing",
          "segment 3 a 1 ok"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The uncut run is held against the expected texts and then serves as the reference for
        // every cut run.
        const std::vector<TSeen> whole = Decode(c.stream, {}, c.longHead);
        EXPECT_EQ(Outcomes(whole), c.outcomes);
        for (int cut = 1; cut < c.stream.size(); ++cut)
            ASSERT_EQ(Decode(c.stream, {cut}, c.longHead), whole) << "cut at " << cut;
        std::vector<int> everyByte;
        for (int at = 1; at < c.stream.size(); ++at)
            everyByte.push_back(at);
        EXPECT_EQ(Decode(c.stream, everyByte, c.longHead), whole) << "byte by byte";
    }
}

TEST(SensorDecoder, SoundFramesFillTheRecordWithDataChecksumAndEndMarker)
{
    const QByteArray data = Bytes({0xAA, 0x55, 0x88, 0x01});
    const QByteArray wire = Reply(0x42, jobStatus, data);
    TFrameDecoder decoder;
    const auto *bytes = reinterpret_cast<const uint8_t *>(wire.constData());

    // Decode stops at every event and leaves the bytes behind it.
    int used = 0;
    // The start marker gives Started; number, letter and the two length bytes give Header. The
    // count of 4 holds because none of them needs stuffing here.
    for (const auto &[event, count] : {std::pair{TEvent::Started, 1}, std::pair{TEvent::Header, 4},
                                       std::pair{TEvent::Segment, static_cast<int>(wire.size()) - 5}}) {
        const TFrameDecoder::TStep step = decoder.Decode(bytes + used, static_cast<int>(wire.size()) - used);
        EXPECT_EQ(step.Event, event);
        EXPECT_EQ(step.Used, count);
        used += step.Used;
    }
    EXPECT_FALSE(decoder.Fault()) << FaultText(decoder.Fault());

    const TSegment &s = decoder.Segment();
    EXPECT_EQ(s.Num, 0x42);
    EXPECT_EQ(s.Job, 'a');
    EXPECT_EQ(s.Len, 4);
    // Number, letter, length and unstuffed data add up to 66 + 97 + 4 + 170 + 85 + 136 + 1 = 559 =
    // 0x022F, stored low byte first as 2f 02.
    const uint16_t sum = 0x42 + 'a' + 4 + 0xAA + 0x55 + 0x88 + 0x01;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(s.Dat.data()), decoder.Stored()).toHex(' '),
              (data + Bytes({sum & 0xFF, sum >> 8, 0x55})).toHex(' '));
    EXPECT_EQ(decoder.Substitutes(), 3);
}

TEST(SensorDecoder, CopyTakenCarriesOnlyWhatArrived)
{
    // Filled with values that the frames below do not carry, so a field left alone can be told
    // from one that was copied.
    TSegment target;
    target.Num = 99;
    target.Job = 'B';
    target.Len = 7;
    target.Dat.fill(0xEE);

    // Broken after Num and Job: the length and every record byte stay as they were.
    TFrameDecoder decoder;
    const QByteArray head = Bytes({0xAA, 0x05, 0x61, 0x55});
    EXPECT_EQ(decoder.Decode(reinterpret_cast<const uint8_t *>(head.constData()), 1).Event, TEvent::Started);
    EXPECT_EQ(decoder.Decode(reinterpret_cast<const uint8_t *>(head.constData()) + 1, 3).Event,
              TEvent::Broken);
    decoder.CopyTaken(target);
    EXPECT_EQ(target.Num, 0x05);
    EXPECT_EQ(target.Job, 'a');
    EXPECT_EQ(target.Len, 7);
    EXPECT_EQ(target.Dat[0], 0xEE);

    // Broken in the record: the bytes stored so far are copied, the ones behind them are not.
    const QByteArray body = Bytes({0xAA, 0x06, 0x61, 0x03, 0x00, 0x11, 0x22, 0xAA});
    // The target is not reset: its Len of 7 must now give way to the 3 of a complete header.
    decoder.Restart();
    int used = 0;
    TFrameDecoder::TStep step;
    // Passes Started and Header and ends at the 0xAA that stands where the third data byte is due.
    do {
        step = decoder.Decode(reinterpret_cast<const uint8_t *>(body.constData()) + used,
                              static_cast<int>(body.size()) - used);
        used += step.Used;
    } while (step.Event != TEvent::Broken);
    decoder.CopyTaken(target);
    EXPECT_EQ(target.Len, 3);
    EXPECT_EQ(target.Dat[0], 0x11);
    EXPECT_EQ(target.Dat[1], 0x22);
    EXPECT_EQ(target.Dat[2], 0xEE);
}

// The rest of a long reply is checked for its checksum before its length: when both are wrong, the
// checksum error is the one reported.
TEST(SensorDecoder, LongRepliesReportAWrongChecksumBeforeAWrongLength)
{
    const char k = ReplyLetter(jobKomprim);
    // Announces 30 bytes but carries none: the head takes the low checksum byte, the rest is the high
    // checksum byte and the end marker.
    const QByteArray empty30 = PackFrame(2, k, 30, nullptr, 0);
    QByteArray empty30BadSum = empty30;
    // Raises the frame number from 2 to 3, which spoils the sum although there is no data byte to
    // change. The outcome therefore names segment 3.
    empty30BadSum[1] = 3;
    const QByteArray emptyOpen = PackFrame(2, k, kOpenLength, nullptr, 0);
    QByteArray emptyOpenBadSum = emptyOpen;
    emptyOpenBadSum[1] = 3;
    const QByteArray data = CurveData(20);
    // Holds 20 of the 40 bytes it announces. Behind a head of 1, the other 19 with checksum and
    // end marker make a rest of 22.
    const QByteArray short40 = PackFrame(2, k, 40, reinterpret_cast<const uint8_t *>(data.data()), 20);
    struct Case
    {
        const char *name;
        QByteArray wire;
        std::vector<std::string> outcomes;
    };
    // The announced length bounds the rest: 5 announced and a head of 1 stop it at 4 + 3 = 7
    // bytes, and the remainder lies outside a frame. A head that is cut short, or is longer than
    // the announced length, fails in the segment event, and no Rest event follows.
    const Case cases[] = {
        {"rest too short, checksum right", empty30, {"segment 2 g 1 ok", "rest 2 Frame-Länge falsch"}},
        {"rest too short, checksum wrong", empty30BadSum, {"segment 3 g 1 ok", "rest 2 Checksumme falsch"}},
        {"open rest too short, checksum right", emptyOpen, {"segment 2 g 1 ok", "rest 2 Frame-Länge falsch"}},
        {"open rest too short, checksum wrong",
         emptyOpenBadSum,
         {"segment 3 g 1 ok", "rest 2 Checksumme falsch"}},
        {"shorter than announced, checksum right",
         short40,
         {"segment 2 g 1 ok", "rest 22 Frame-Länge falsch"}},
        {"shorter than announced, checksum wrong",
         BadChecksum(short40),
         {"segment 2 g 1 ok", "rest 22 Checksumme falsch"}},
        {"longer than announced",
         PackFrame(2, k, 5, reinterpret_cast<const uint8_t *>(data.data()), 20),
         {"segment 2 g 1 ok", "rest 7 Frame fehlerhaft: Anzahl oder Länge falsch",
          "broken Frame fehlerhaft: Daten außerhalb Framing"}},
        {"ends within its head",
         Bytes({0xAA, 2, k, 0, 0, 0x55}),
         {"segment 2 g 0 Frame fehlerhaft: Anzahl oder Länge falsch"}},
        {"announces less than its head",
         PackFrame(2, k, 0, reinterpret_cast<const uint8_t *>(data.data()), 20),
         {"segment 2 g 1 Frame fehlerhaft: Anzahl oder Länge falsch",
          "broken Frame fehlerhaft: Daten außerhalb Framing"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Outcomes(Decode(c.wire, {}, 1)), c.outcomes) << c.name;
}

TEST(SensorDecoder, AHeadOfNothingLeavesTheWholeReplyToTheRest)
{
    // 150 bytes are enough for CurveData to reach all three marker values, so the rest has to undo
    // the stuffing too.
    const QByteArray data = CurveData(150);
    const QByteArray wire =
        PackFrame(2, ReplyLetter(jobVerlauf), 150, reinterpret_cast<const uint8_t *>(data.data()), 150);
    TFrameDecoder decoder;
    decoder.RestartLong(0);
    const auto *bytes = reinterpret_cast<const uint8_t *>(wire.constData());
    TFrameDecoder::TStep step = decoder.Decode(bytes, static_cast<int>(wire.size()));
    ASSERT_EQ(step.Event, TEvent::Started);
    // No Header event: the empty head is done with the header.
    const TFrameDecoder::TStep head = decoder.Decode(bytes + 1, static_cast<int>(wire.size()) - 1);
    EXPECT_EQ(head.Event, TEvent::Segment);
    EXPECT_EQ(head.Used, 4);
    EXPECT_EQ(decoder.Segment().Len, 0);
    // 150 data bytes, two of checksum and the end marker.
    EXPECT_EQ(decoder.RestLimit(), 153);
    step = decoder.Decode(bytes + 5, static_cast<int>(wire.size()) - 5);
    EXPECT_EQ(step.Event, TEvent::Rest);
    EXPECT_FALSE(decoder.Fault()) << FaultText(decoder.Fault());
    // Rest() also holds the checksum and end marker, hence left(150); RestStored() counts the data
    // alone.
    EXPECT_EQ(decoder.Rest().left(150), data);
    EXPECT_EQ(decoder.RestStored(), 150);
}

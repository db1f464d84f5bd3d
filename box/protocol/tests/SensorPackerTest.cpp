/*
 * Checks how segments become framed bytes and how a byte stream becomes segments again, with a
 * scripted line in place of the device. Line hands its queued chunks to a TUnpacker through two
 * callbacks, and Written collects the pages a TPacker puts out. Short replies come back from one
 * ReadSegm call; long ones need ReadLong for the head and then repeated ReadData calls for the
 * rest. Failures are expected as ESensor with a definite error code, and Cancel has to bring the
 * unpacker back to a usable state after rubbish or a broken frame.
 */
#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Packer.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

// Bytes arriving on a line: each chunk is what one read finds (cut to pages of 100 bytes).
class Line
{
public:
    void Arrive(const QByteArray &chunk) { m_chunks.push_back(chunk); }

    // Takes from the front chunk alone and never joins two chunks, so a test decides where reads
    // break. A chunk of 250 bytes comes out as 100, 100 and 50; an empty queue gives 0, which
    // stands for a silent line.
    int Read(TPage &page)
    {
        ++reads;
        if (m_chunks.empty())
            return 0;
        QByteArray &front = m_chunks.front();
        const int n = std::min<int>(front.size(), kPageSize);
        std::copy_n(front.constData(), n, page.begin());
        front.remove(0, n);
        if (front.isEmpty())
            m_chunks.pop_front();
        return n;
    }

    // The callbacks keep a pointer to this Line, so it has to outlive the unpacker and stay where
    // it is. The second callback reads a page and throws it away, and it counts in reads like the
    // first.
    TUnpacker MakeUnpacker()
    {
        return TUnpacker([this](TPage &page) { return Read(page); },
                         [this] {
                             TPage scratch;
                             return Read(scratch);
                         });
    }

    int reads = 0;

private:
    std::deque<QByteArray> m_chunks;
};

// Announces exactly the size of the data. Tests that need a false length call PackFrame themselves
// or patch byte 3, the low length byte.
QByteArray Reply(uint8_t num, TJob job, const QByteArray &data)
{
    return PackFrame(num, ReplyLetter(job), static_cast<uint16_t>(data.size()),
                     reinterpret_cast<const uint8_t *>(data.constData()), data.size());
}

// The segment is taken by reference and changed: WriteSegm stores the checksum in Dat right behind
// the data.
QByteArray Written(TSegment &segment, std::vector<int> *pageSizes = nullptr)
{
    QByteArray out;
    TPacker packer([&](const TPage &page, int size) {
        out.append(reinterpret_cast<const char *>(page.data()), size);
        if (pageSizes)
            pageSizes->push_back(size);
    });
    packer.WriteSegm(segment);
    return out;
}

TProtError ProtErrorOf(const ESensor &e)
{
    return e.Code().ProtErr();
}

} // namespace

// Between the markers 0xAA and 0x55 stand number, letter, length, data and checksum, two-byte
// values with the low byte first. The checksum is the sum of the bytes before substitution: 0x05 +
// 0x42 = 0x47 for the first frame. In the second, 0x88 counts as itself although it travels as
// 0x88 0x03, so 0x88 + 0x49 + 0x01 + 0x02 = 0xD4.
TEST(SensorPackerWrite, RequestFramesMatchTheWireExamples)
{
    TSegment version;
    version.Num = 5;
    version.Job = RequestLetter(jobVersion);
    version.Len = 0;
    EXPECT_EQ(Written(version), Bytes({0xAA, 0x05, 0x42, 0x00, 0x00, 0x47, 0x00, 0x55}));
    EXPECT_EQ(version.Dat[0], 0x47);
    EXPECT_EQ(version.Dat[1], 0x00);

    TSegment command;
    command.Num = 0x88;
    command.Job = RequestLetter(jobAuftrag);
    command.Len = 1;
    command.Dat[0] = cmNewMeas;
    EXPECT_EQ(Written(command), Bytes({0xAA, 0x88, 0x03, 0x49, 0x01, 0x00, 0x02, 0xD4, 0x00, 0x55}));
    EXPECT_EQ(command.Dat[1], 0xD4);
}

// On the wire 0xAA becomes 0x88 0x01, 0x55 becomes 0x88 0x02 and 0x88 becomes 0x88 0x03. The
// checksum itself is not exempt: 0x41 + 0x01 + 0x68 gives 0xAA, which has to be replaced as well.
TEST(SensorPackerWrite, MarkerBytesAreStuffedWhereverTheyAppear)
{
    struct Case
    {
        const char *where;
        uint8_t num;
        uint16_t len;
        QByteArray data;
        QByteArray wire;
    };
    const Case cases[] = {
        {"number", 0xAA, 0, {}, Bytes({0xAA, 0x88, 0x01, 0x41, 0, 0, 0xEB, 0, 0x55})},
        {"data", 0, 3, Bytes({0x55, 0x88, 0xAA}),
         Bytes({0xAA, 0, 0x41, 3, 0, 0x88, 0x02, 0x88, 0x03, 0x88, 0x01, 0xCB, 0x01, 0x55})},
        {"checksum", 0, 1, Bytes({0x68}), Bytes({0xAA, 0, 0x41, 1, 0, 0x68, 0x88, 0x01, 0, 0x55})},
        {"length", 0, 0x55, QByteArray(0x55, 0), {}},
    };
    for (const Case &c : cases) {
        TSegment s;
        s.Num = c.num;
        s.Job = 'A';
        s.Len = c.len;
        std::copy(c.data.begin(), c.data.end(), s.Dat.begin());
        const QByteArray wire = Written(s);
        // The length case gives no expected bytes and is checked by its markers alone. Its length
        // 0x55 would look like an end byte if it went out unchanged.
        if (!c.wire.isEmpty()) {
            EXPECT_EQ(wire.toHex(' '), c.wire.toHex(' ')) << c.where;
        }
        // Markers appear only at both ends.
        EXPECT_EQ(wire.count(char(0xAA)), 1) << c.where;
        EXPECT_EQ(wire.count(char(0x55)), 1) << c.where;
        EXPECT_EQ(static_cast<uint8_t>(wire.back()), 0x55) << c.where;
    }
}

TEST(SensorPackerWrite, LongFramesGoOutInFullPagesAndOneRest)
{
    TSegment s;
    s.Job = 'A';
    s.Len = 250;
    std::vector<int> pages;
    const QByteArray wire = Written(s, &pages);
    // One start byte, four header bytes, 250 data bytes, two checksum bytes and one end byte make
    // 258, as nothing in this frame needs a substitute.
    EXPECT_EQ(wire.size(), 258);
    EXPECT_EQ(pages, (std::vector<int>{100, 100, 58}));

    // Too long for the data area, so the packer has to refuse it.
    s.Len = 1031;
    EXPECT_THROW(Written(s), ESensor);
}

TEST(SensorPackerRead, StuffedRepliesComeBackAsWritten)
{
    Line line;
    auto unpacker = line.MakeUnpacker();
    const QByteArray data = Bytes({0xAA, 0x55, 0x88, 0x01, 0x02, 0x03, 0x88, 0x88});
    // Together the two frames take 57 bytes on the wire, so they fit into one page of 100.
    line.Arrive(Reply(0x55, jobStatus, data) + Reply(0xAA, jobVersion, QByteArray(13, char(0x88))));

    TSegment s;
    unpacker.ReadSegm(20, s);
    EXPECT_EQ(s.Num, 0x55);
    EXPECT_EQ(s.Job, 'a');
    EXPECT_EQ(s.Len, data.size());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(s.Dat.data()), s.Len), data);

    // The second frame arrived in the same page and is read without another device read.
    const int readsBefore = line.reads;
    unpacker.ReadSegm(20, s);
    EXPECT_EQ(line.reads, readsBefore);
    EXPECT_EQ(s.Num, 0xAA);
    EXPECT_EQ(s.Len, 13);
    EXPECT_EQ(s.Dat[12], 0x88);
    // The count runs on over both frames: number 0x55 and five data bytes in the first, number
    // 0xAA and thirteen data bytes in the second. Neither checksum, 0x035B nor 0x0801, contains a
    // byte that needs replacing.
    EXPECT_EQ(unpacker.Substitutes(), 1 + 5 + 1 + 13);
}

// These faults share the outer error errFrame, so the cause has to be read from the protocol error
// inside the code.
TEST(SensorPackerRead, BrokenFramesFailWithTheirProtocolError)
{
    const QByteArray good = Reply(1, jobStatus, Bytes({1, 2, 3}));
    struct Case
    {
        const char *name;
        QByteArray wire;
        TProtError expected;
    };
    const Case cases[] = {
        {"start byte inside the frame", Bytes({0xAA, 1, 0x61, 3, 0, 1, 0xAA}), errHeader},
        {"end byte inside the header", Bytes({0xAA, 1, 0x55}), errTrailer},
        {"unknown substitute", Bytes({0xAA, 1, 0x61, 1, 0, 0x88, 0x04}), errSubstit},
        {"request letter in a reply", PackFrame(1, 'A', 0, nullptr, 0), errUndefJob},
        {"letter beyond the jobs", PackFrame(1, 'x', 0, nullptr, 0), errUndefJob},
        {"garbage before the start", Bytes({0x10, 0x20}) + good, errFrameData},
        {"longer than the data area", Bytes({0xAA, 1, 0x61, 5, 0}) + QByteArray(1100, 0x11), errCommLen},
    };
    for (const Case &c : cases) {
        Line line;
        auto unpacker = line.MakeUnpacker();
        line.Arrive(c.wire);
        TSegment s;
        try {
            unpacker.ReadSegm(20, s);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const ESensor &e) {
            EXPECT_EQ(e.Error(), errFrame) << c.name;
            EXPECT_EQ(ProtErrorOf(e), c.expected) << c.name << ": " << e.message().toStdString();
        }
    }
    Line line;
    auto unpacker = line.MakeUnpacker();
    line.Arrive(PackFrame(1, 'A', 0, nullptr, 0));
    TSegment s;
    try {
        unpacker.ReadSegm(20, s);
    } catch (const ESensor &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Frame fehlerhaft: Ungültiger Job \"A\""));
    }
}

// Raising or lowering the length byte also makes the checksum wrong, as the length is part of the
// sum. That errSize is still expected shows that ReadSegm judges the length before the checksum.
TEST(SensorPackerRead, LengthAndChecksumMismatches)
{
    struct Case
    {
        const char *name;
        QByteArray wire;
        TError expected;
    };
    QByteArray badCrc = Reply(1, jobStatus, Bytes({1, 2, 3}));
    // Byte 8 is the low checksum byte: five bytes of marker and header, then three of data. The
    // frame has no substitutes, so positions on the wire match those in the frame.
    badCrc[8] = char(badCrc[8] + 1);
    QByteArray shortByOne = Reply(1, jobStatus, Bytes({1, 2, 3, 4}));
    shortByOne[3] = 5; // announces 5, carries 4
    QByteArray longByOne = Reply(1, jobStatus, Bytes({1, 2, 3, 4}));
    longByOne[3] = 3;
    const Case cases[] = {
        {"checksum", badCrc, errCRC},
        {"announces more than it carries", shortByOne, errSize},
        {"announces less than it carries", longByOne, errSize},
        {"open length without checksum", Bytes({0xAA, 1, 0x61, 0xFF, 0xFF, 0x01, 0x55}), errSize},
    };
    for (const Case &c : cases) {
        Line line;
        auto unpacker = line.MakeUnpacker();
        line.Arrive(c.wire);
        TSegment s;
        try {
            unpacker.ReadSegm(20, s);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const ESensor &e) {
            EXPECT_EQ(e.Error(), c.expected) << c.name << ": " << e.message().toStdString();
        }
    }
}

// With the open length the size is known only at the end marker, and Len is then set to the bytes
// received without the two of the checksum.
TEST(SensorPackerRead, OpenLengthEndsAtTheEndMarker)
{
    Line line;
    auto unpacker = line.MakeUnpacker();
    const QByteArray data = Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    line.Arrive(PackFrame(3, ReplyLetter(jobStream), kOpenLength,
                          reinterpret_cast<const uint8_t *>(data.data()), data.size()));
    TSegment s;
    unpacker.ReadSegm(20, s);
    EXPECT_EQ(s.Len, 10);
    EXPECT_EQ(s.Dat[9], 9);
}

// The failing call gives up the garbage but leaves the start byte of the good frame for the next
// call.
TEST(SensorPackerRead, GarbageIsSkippedUpToTheNextStartByte)
{
    Line line;
    auto unpacker = line.MakeUnpacker();
    line.Arrive(Bytes({0x01, 0x02, 0x03}) + Reply(7, jobStatus, Bytes({9, 9, 9})));
    TSegment s;
    EXPECT_THROW(unpacker.ReadSegm(20, s), ESensor);
    unpacker.ReadSegm(20, s);
    EXPECT_EQ(s.Num, 7);
    EXPECT_EQ(s.Len, 3);
}

// Tells apart a line on which nothing came, errNoResp, from one that fell silent within a frame,
// errShort.
TEST(SensorPackerRead, SilenceEndsInTimeOuts)
{
    Line silent;
    auto a = silent.MakeUnpacker();
    TSegment s;
    try {
        a.ReadSegm(15, s);
        ADD_FAILURE() << "no reply accepted";
    } catch (const ESensor &e) {
        EXPECT_EQ(e.Error(), errNoResp);
    }

    Line stopped;
    auto b = stopped.MakeUnpacker();
    stopped.Arrive(Bytes({0xAA, 0x01}));
    try {
        b.ReadSegm(15, s);
        ADD_FAILURE() << "half a header accepted";
    } catch (const ESensor &e) {
        EXPECT_EQ(e.Error(), errShort);
        EXPECT_EQ(e.message(), QStringLiteral("Frame unvollständig"));
    }
}

namespace {

// A long curve reply: head = the job's minimum reply length, then the rest page by page.
QByteArray CurveData(int size)
{
    QByteArray data(size, 0);
    // The step 7 is odd, so 256 bytes in a row hold every byte value once. 0x88 comes first at
    // index 8, 0xAA at 86 and 0x55 at 147.
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>(i * 7 + 0x50); // runs through the marker values
    return data;
}

// Calls ReadData until it reports the end; raw grows from call to call. As calls and raw are
// references, both keep their state when ReadData throws, and the caller can check how far it got.
// The limit of 99 calls keeps a reply without an end from hanging the test.
bool ReadAllData(TUnpacker &unpacker, QByteArray &raw, int &calls)
{
    for (calls = 1; calls < 100; ++calls)
        if (unpacker.ReadData(20, raw))
            return true;
    return false;
}

} // namespace

// The head of a jobKomprim reply is one byte, which ReadLong leaves in Dat; the other 700 come
// from ReadData. At least eight pages are needed, hence more than one call. Announced and open
// length have to give the same data.
TEST(SensorPackerLong, HeadThenRestAcrossPages)
{
    for (const bool open : {false, true}) {
        Line line;
        auto unpacker = line.MakeUnpacker();
        const QByteArray data = CurveData(1 + 700);
        line.Arrive(PackFrame(2, ReplyLetter(jobKomprim), open ? kOpenLength : data.size(),
                              reinterpret_cast<const uint8_t *>(data.data()), data.size()));
        TSegment s;
        s.Dat.fill(0);
        unpacker.ReadLong(20, jobKomprim, s);
        EXPECT_EQ(s.Len, 1);
        EXPECT_EQ(s.Dat[0], static_cast<uint8_t>(data[0]));
        QByteArray raw;
        int calls = 0;
        ASSERT_TRUE(ReadAllData(unpacker, raw, calls)) << "open " << open;
        EXPECT_GT(calls, 1);
        EXPECT_EQ(raw, data.mid(1)) << "open " << open;
    }
}

TEST(SensorPackerLong, ALongerReplyThanAnnouncedEndsInCommLen)
{
    Line line;
    auto unpacker = line.MakeUnpacker();
    const QByteArray data = CurveData(400);
    QByteArray wire = PackFrame(2, ReplyLetter(jobKomprim), 100,
                                reinterpret_cast<const uint8_t *>(data.data()), data.size());
    line.Arrive(wire);
    TSegment s;
    unpacker.ReadLong(20, jobKomprim, s);
    QByteArray raw;
    int calls = 0;
    try {
        ReadAllData(unpacker, raw, calls);
        ADD_FAILURE() << "an overlong reply was accepted";
    } catch (const ESensor &e) {
        EXPECT_EQ(e.Error(), errFrame);
        EXPECT_EQ(e.Code().ProtErr(), errCommLen);
    }
    EXPECT_LE(calls, 3);
    // After the head, 99 announced bytes are left. Two more may be the checksum, and the third
    // proves the reply too long, so reading stops at 102 instead of taking in the whole 400.
    EXPECT_EQ(raw.size(), 100 - 1 + 3);
}

TEST(SensorPackerLong, AReplyShorterThanItsHeadIsRefused)
{
    // Head of a clock read: 9 bytes. A complete 2-byte reply ends inside the head; a reply announcing
    // 5 bytes but carrying 20 runs past its announcement before the head is complete.
    for (const uint16_t announced : {uint16_t{2}, uint16_t{5}}) {
        Line line;
        auto unpacker = line.MakeUnpacker();
        const QByteArray data = CurveData(announced == 2 ? 2 : 20);
        TSegment s;
        // The segment takes the requested operation into ReadLong, which makes this the reply to a
        // clock read.
        s.Dat[0] = opLesen;
        line.Arrive(PackFrame(2, ReplyLetter(jobUhr), announced,
                              reinterpret_cast<const uint8_t *>(data.data()), data.size()));
        EXPECT_THROW(unpacker.ReadLong(20, jobUhr, s), ESensor) << announced;
    }
}

// A jobVerlauf reply has no head, so ReadLong must not take a data byte for one. The 150 bytes are
// enough to contain 0x88, 0xAA and 0x55.
TEST(SensorPackerLong, OldCurveJobWithoutHeadKeepsEveryByteOfTheRest)
{
    Line line;
    auto unpacker = line.MakeUnpacker();
    const QByteArray data = CurveData(150);
    line.Arrive(PackFrame(2, ReplyLetter(jobVerlauf), data.size(),
                          reinterpret_cast<const uint8_t *>(data.data()), data.size()));
    TSegment s;
    unpacker.ReadLong(20, jobVerlauf, s);
    QByteArray raw;
    int calls = 0;
    ASSERT_TRUE(ReadAllData(unpacker, raw, calls));
    EXPECT_EQ(raw, data);
}

TEST(SensorPackerLong, ChecksumOfALongReplyIsChecked)
{
    Line line;
    auto unpacker = line.MakeUnpacker();
    const QByteArray data = CurveData(30);
    QByteArray wire = PackFrame(2, ReplyLetter(jobKomprim), data.size(),
                                reinterpret_cast<const uint8_t *>(data.data()), data.size());
    // Changes the sixth data byte from 0x73 to 0x72, which is no marker, so the frame keeps its
    // shape and just the sum is wrong. The first substitute comes later, at byte 13. ReadLong
    // still succeeds, because the checksum can be judged only at the end.
    wire[10] = char(wire[10] ^ 0x01);
    line.Arrive(wire);
    TSegment s;
    unpacker.ReadLong(20, jobKomprim, s);
    QByteArray raw;
    int calls = 0;
    try {
        ReadAllData(unpacker, raw, calls);
        ADD_FAILURE() << "a wrong checksum was accepted";
    } catch (const ESensor &e) {
        EXPECT_EQ(e.Error(), errCRC);
    }
}

// The order is the reverse of ReadSegm: here the sum is judged first, and errSize is left for
// replies whose checksum is right. The first case also shows that a checksum byte taken into the
// head still has to be counted as checksum.
TEST(SensorPackerLong, AWrongChecksumIsReportedBeforeAWrongLength)
{
    const char letter = ReplyLetter(jobKomprim);
    // Announces 30 bytes and carries none: the head takes the low checksum byte, the rest is the high
    // checksum byte and the end marker.
    const QByteArray empty = PackFrame(2, letter, 30, nullptr, 0);
    QByteArray emptyBadSum = empty;
    // Changes the number but not the checksum, so the sum is off by one.
    emptyBadSum[1] = 3;
    const QByteArray data = CurveData(20);
    QByteArray shortBadSum = PackFrame(2, letter, 40, reinterpret_cast<const uint8_t *>(data.data()), 20);
    shortBadSum[5] = char(shortBadSum[5] ^ 0x01);
    struct Case
    {
        const char *name;
        QByteArray wire;
        TError expected;
    };
    const Case cases[] = {
        {"rest too short, checksum right", empty, errSize},
        {"rest too short, checksum wrong", emptyBadSum, errCRC},
        {"shorter than announced, checksum wrong", shortBadSum, errCRC},
    };
    for (const Case &c : cases) {
        Line line;
        auto unpacker = line.MakeUnpacker();
        line.Arrive(c.wire);
        TSegment s;
        unpacker.ReadLong(20, jobKomprim, s);
        QByteArray raw;
        int calls = 0;
        try {
            ReadAllData(unpacker, raw, calls);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const ESensor &e) {
            EXPECT_EQ(e.Error(), c.expected) << c.name << ": " << e.message().toStdString();
        }
    }
}

TEST(SensorPackerCancel, PurgeEndsWhenTheLineIsQuietOrGivesUp)
{
    Line quiet;
    auto a = quiet.MakeUnpacker();
    // These 250 bytes take three reads to discard. The purge then finds the line empty and ends,
    // and the following ReadSegm fails for lack of a frame.
    quiet.Arrive(QByteArray(250, 0x11));
    a.Cancel(false);
    TSegment s;
    EXPECT_THROW(a.ReadSegm(5, s), ESensor);

    Line noisy;
    auto b = noisy.MakeUnpacker();
    // Forty full pages are more than the purge may take. If it emptied them, it would find the
    // line quiet and return without an error.
    for (int i = 0; i < 40; ++i)
        noisy.Arrive(QByteArray(100, 0x22));
    try {
        b.Cancel(false);
        ADD_FAILURE() << "an endless purge ended quietly";
    } catch (const ESensor &e) {
        EXPECT_EQ(e.Error(), errWaste);
        EXPECT_EQ(e.message(), QStringLiteral("Keine Verbindung möglich"));
    }
}

TEST(SensorPackerCancel, StreamCancelSkipsToTheNextFrame)
{
    Line line;
    auto unpacker = line.MakeUnpacker();
    // A header that breaks off after the low length byte leaves the unpacker in the middle of a
    // frame.
    line.Arrive(Bytes({0xAA, 1, 0x76, 4}));
    TSegment s;
    EXPECT_THROW(unpacker.ReadSegm(5, s), ESensor);
    // The new frame starts at byte 150, in the middle of the second page. A cancel that threw away
    // whole pages would lose its beginning, so it has to stop at the start byte.
    line.Arrive(QByteArray(150, 0x33) + Reply(9, jobStream, Bytes({1, 0, 2, 0})));
    unpacker.Cancel(true);
    unpacker.ReadSegm(20, s);
    EXPECT_EQ(s.Num, 9);
}

/*
 * Pins down the tables and records that the box protocol rests on: job letters and names, the
 * lengths of requests and replies, and the way payload records lie in a segment's data area. The
 * length tests feed the first two data bytes, operation and device, to the length functions, since
 * the same job has different lengths depending on them. The record tests write through one type
 * and read through raw bytes or another type, which exposes any change in layout.
 */
#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Intern.h"

#include <gtest/gtest.h>

TEST(SensorInternJobs, LettersOfRepliesAndRequests)
{
    EXPECT_EQ(JobOfLetter('b', false), jobVersion);
    // Upper case is a request letter and is accepted only when the second argument is true;
    // replies use lower case.
    EXPECT_EQ(JobOfLetter('B', false), jobUnbekannt);
    EXPECT_EQ(JobOfLetter('B', true), jobVersion);
    EXPECT_EQ(JobOfLetter('w', false), jobContinue);
    EXPECT_EQ(JobOfLetter('x', true), jobUnbekannt);
    // 0x40 and 0x60 come just before 'A' and 'a', the lower edges of the two letter ranges.
    EXPECT_EQ(JobOfLetter(0x40, true), jobUnbekannt);
    EXPECT_EQ(JobOfLetter(0x60, true), jobUnbekannt);
    EXPECT_EQ(RequestLetter(jobAuftrag), 'I');
    EXPECT_EQ(ReplyLetter(jobStatus2), 's');
}

TEST(SensorInternJobs, NamesOfJobsAndOperations)
{
    // Two jobs share this name, so a name does not lead back to a single job.
    EXPECT_EQ(JobName(jobKomprim), QStringLiteral("Verlauf"));
    EXPECT_EQ(JobName(jobVerlauf), QStringLiteral("Verlauf"));
    EXPECT_EQ(JobName(jobReserviert1), QStringLiteral("Bereichsfehler [17]"));
    EXPECT_EQ(JobName(JobMessdaten), QStringLiteral("Messdaten"));
    EXPECT_EQ(JobName(jobUnbekannt), QStringLiteral("Unbekannt"));
    EXPECT_EQ(JobLetterName('h', false), QStringLiteral("Löschen"));
    // Without a matching job the letter itself is returned.
    EXPECT_EQ(JobLetterName('H', false), QStringLiteral("H"));
    EXPECT_EQ(OpToStr(opPruefen), QStringLiteral("Prüfen"));
    EXPECT_EQ(OpToStr(static_cast<TOp>(9)), QStringLiteral("Bereichsfehler [9]"));
}

TEST(SensorInternLengths, RequestLengthsByJobOperationAndDevice)
{
    struct Case
    {
        TJob job;
        uint8_t op;
        uint8_t device;
        int expected;
    };
    const Case cases[] = {
        {jobStatus, 0, 0, 0},
        {jobVersion, 0, 0, 0},
        {jobErgebnis, 0, 0, 1},
        {jobKomprim, 0, 0, 3},
        {jobLoeschen, 0, 0, 2},
        {jobAuftrag, 0, 0, 1},
        {jobMessblock, 0, 0, 3},
        {jobKonfig, opSetzen, 0, 7},
        {jobKonfig2, opLesen, 0, 3},
        {jobUhr, opSchreiben, 0, 9},
        {jobUhr, opLesen, 0, 1},
        {jobKalib, opTesten, 0, 24},
        {jobKalib, opStandard, 0, 1},
        {jobDirekt, opSchreiben, dvRAM, 8},
        {jobDirekt, opLesen, dvTimes, 3},
        {jobDirekt, opSetzen, dvPorts, 4},
        {jobDirekt, opLesen, dvPorts, 3},
        {jobStream, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Jobs whose length does not depend on them get zeros here.
        const uint8_t data[] = {c.op, c.device};
        EXPECT_EQ(RequestLength(c.job, data), c.expected)
            << JobName(c.job).toStdString() << " op " << int(c.op);
    }
}

TEST(SensorInternLengths, ReplyMinimumLengths)
{
    struct Case
    {
        TJob job;
        uint8_t op;
        uint8_t device;
        int expected;
    };
    // A minimum of 0 demands nothing. The decoder does not apply these limits itself: its tests
    // accept an empty status reply although the minimum here is 3.
    const Case cases[] = {
        {jobStatus, 0, 0, 3},
        {jobVersion, 0, 0, 13},
        {jobKomprim, 0, 0, 1},
        {jobStatus2, 0, 0, 6},
        {jobStream, 0, 0, 4},
        {jobKonfig, opSetzen, 0, 1},
        {jobKonfig, opLesen, 0, 3},
        {jobUhr, opLesen, 0, 9},
        {jobKalib, opLesen, 0, 16},
        {jobDirekt, opLesen, dvTimes, 2},
        {jobDirekt, opLesen, dvPorts, 4},
        {jobDirekt, opLesen, dvROM, 8},
        {jobDirekt, opFuellen, dvROM, 1},
        {jobVerlauf, 0, 0, 0},
        {jobBelegung, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const uint8_t data[] = {c.op, c.device};
        EXPECT_EQ(ReplyMinLength(c.job, data), c.expected)
            << JobName(c.job).toStdString() << " op " << int(c.op);
    }
}

TEST(SensorInternSegment, PayloadRecordsShareTheDataArea)
{
    TSegment s;
    TKonfig k;
    k.Param = 4;
    k.Index = 1;
    k.Wert = 0x01020304;
    s.Dat[0] = opSetzen;
    // The operation takes byte 0 and the record starts behind it: Param at 1, Index at 2, Wert
    // from 3 on, low byte first. With the operation that makes the 7 bytes set as Len below.
    s.Set(k, kOpDataOffset);
    EXPECT_EQ(s.Dat[1], 4);
    EXPECT_EQ(s.Dat[3], 0x04);
    EXPECT_EQ(s.Get<TKonfig>(kOpDataOffset).WordWert(), 0x0304);
    // From offset 2 on, TDirekt no longer fits into the data area; Get throws instead of reading
    // past the end.
    EXPECT_THROW(s.Get<TDirekt>(2), ERangeError);

    s.Num = 9;
    s.Job = 'K';
    s.Len = 7;
    const TRequSegm kept = TRequSegm::From(s);
    TSegment other;
    // The fill shows how far RestoreInto writes: the byte at kMaxRequestData, the first one behind
    // a kept request, must stay as it was.
    other.Dat.fill(0xEE);
    kept.RestoreInto(other);
    EXPECT_EQ(other.Num, 9);
    EXPECT_EQ(other.Len, 7);
    EXPECT_EQ(other.Dat[3], 0x04);
    EXPECT_EQ(other.Dat[kMaxRequestData], 0xEE);
}

TEST(SensorInternDirekt, ByteOperationsCheckLengthAndRoom)
{
    TDirekt d;
    d.Adresse.Laenge = 10;
    const QByteArray twelve(12, 'x');
    try {
        // From offset 3 only 9 of the 12 bytes are left for a length of 10, so the call throws;
        // offset 2 leaves exactly 10 and passes.
        d.SetBytes(twelve, 3);
        FAIL() << "too short an array was accepted";
    } catch (const ESensor &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Datensatz für \"Direkt\" zu kurz oder Länge zu lang"));
        EXPECT_EQ(e.Error(), errNone);
    }
    d.SetBytes(twelve, 2);
    EXPECT_EQ(d.GetBytes(), QByteArray(10, 'x'));

    QByteArray target(4, 'a');
    // With a length of 0 nothing is copied, so even offsets beyond the end of the arrays are
    // accepted and the target stays untouched.
    d.Adresse.Laenge = 0;
    d.SetBytes(QByteArray(), 50);
    d.GetBytes(target, 99);
    EXPECT_EQ(target, QByteArray(4, 'a'));

    TDirekt big;
    // One more than the largest length, 1024.
    big.Adresse.Laenge = 1025;
    try {
        d.AssignData(big);
        FAIL() << "a length above 1024 was accepted";
    } catch (const ESensor &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ein Datensatz von \"Direkt\" kann nur 1024 Bytes groß sein"));
    }
    big.Adresse.Laenge = 3;
    big.Data[2] = 7;
    d.AssignData(big);
    EXPECT_EQ(d.Adresse.Laenge, 3);
    EXPECT_EQ(d.Data[2], 7);
}

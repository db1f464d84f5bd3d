/*
 * Checks how measurements, stored results and curves travel between the driver and the older box,
 * in both directions. A test queues replies with box.Expect, or installs a standing handler,
 * before it calls the driver, and afterwards inspects both the returned value and the requests
 * recorded by box. Replies are often cut short with left() to play firmware that sends fewer
 * fields. Mark and RequestsSince limit a check to the requests of one step, so the mark must be
 * taken after any preparation that itself talks to the box.
 */
#include "box/drivers/tests/ForceCurve.h"
#include "box/drivers/tests/OlderDriverFixture.h"

#include "box/protocol/Compression.h"
#include "box/protocol/Sensor.Errors.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>

namespace {
// Builds the full measurement record; callers shorten the returned bytes themselves when they need
// a reply without its last field.
QByteArray MessungBytes(int16_t messwert, int16_t rohwert, uint8_t bewertung, uint16_t pulsdauer)
{
    return RecordBytes(TMessung{messwert, rohwert, bewertung, pulsdauer});
}
} // namespace

using OlderUpload = OlderDriver;
OLDER_DRIVER_LINES(OlderUpload);

TEST_P(OlderUpload, LiveForceReachesTheMainThread)
{
    Connect(60);
    std::vector<std::pair<int, int>> seen;
    bool onMain = true;
    driver->SetOnMeasure([&](int messwert, int rohwert) {
        // The flag collects over all calls, so a single call on another thread is enough to fail
        // the test.
        onMain = onMain && QThread::currentThread() == QCoreApplication::instance()->thread();
        seen.emplace_back(messwert, rohwert);
    });

    // The replies are used up in the order they are queued, one for each Measure call below.
    box.Expect(jobMessung, MessungBytes(-40, 300, 0, 0));
    // Two 16-bit values and the rating make five bytes, so the cut removes exactly the pulse
    // duration, which then reads as 0.
    box.Expect(jobMessung, MessungBytes(1600, 20480, fGood, 0).left(5));
    box.Expect(jobMessung, MessungBytes(4000, 250, fBad, 730));
    EXPECT_EQ(driver->Measure(maWeg).Rohwert, 300);
    EXPECT_EQ(driver->Measure(maKraft), (TMessung{1600, 20480, fGood, 0}))
        << "an older firmware sends no pulse duration";
    const TMessung result = driver->Measure(maErgebnis);
    EXPECT_EQ(result.Spitzenkraft(), 4000);
    EXPECT_EQ(result.Pulsdauer, 730);

    const std::vector<TSegment> requests = box.Requests(jobMessung);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].Len, 1);
    EXPECT_EQ(requests[1].Dat[0], maKraft);

    // Only the force request is a live value for the window.
    ASSERT_TRUE(WaitFor([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1600, 20480}}));
    EXPECT_TRUE(onMain);
    // The callback refers to the local variables seen and onMain and has to be removed before they
    // go out of scope, since the driver outlives them.
    driver->SetOnMeasure({});
}

TEST_P(OlderUpload, ALiveValueTooShortIsAnErrorNotAValue)
{
    Connect(60);
    // Two bytes hold only the force, 0x0640 or 1600 with the low byte first, and the raw value is
    // missing. Compare the five-byte reply above, which is accepted.
    box.Expect(jobMessung, QByteArray::fromHex("4006"));
    try {
        driver->Measure(maKraft);
        FAIL() << "no error";
    } catch (const ESensor &error) {
        EXPECT_EQ(error.Error(), errLen);
    }
}

TEST_P(OlderUpload, StoredMeasurementsAreListedAndCounted)
{
    Connect(60);
    TBelegung stored;
    for (int i = 0; i < 12; ++i)
        stored.Items[i] = {TMessIndex{static_cast<uint8_t>(i + 1), 0}, static_cast<uint16_t>(1000 + i)};
    // An entry takes four bytes, two for the index and two for its value, so exactly the twelve
    // filled entries are sent.
    box.Expect(jobBelegung, RecordBytes(stored).left(12 * 4));
    const TSlotMap map = driver->Map();
    EXPECT_EQ(map.Count, 12);
    EXPECT_EQ(map.Belegung, stored) << "entries the box does not send are empty";

    // The count is capped at five: a stored 7 gives 5, while 3 is returned as it is.
    older.SetParam(1, 5, 7, 1);
    EXPECT_EQ(driver->MeasureCount(), 5);
    older.SetParam(1, 5, 3, 1);
    EXPECT_EQ(driver->MeasureCount(), 3);
    comm.Version.SoftBuild = 40;
    // At build 40 the answer is a fixed 1, and the unchanged number of reads shows that the box is
    // not asked for it.
    const int reads = KonfigReads();
    EXPECT_EQ(driver->MeasureCount(), 1);
    EXPECT_EQ(KonfigReads(), reads);
    EXPECT_TRUE(box.Requests(jobDirekt).empty());

    // The five history entries do not lie side by side: after 1/4 they continue at 1/9. Entry 3
    // must therefore return the 43 written to 1/9.
    const std::pair<int, std::pair<uint8_t, uint8_t>> history[] = {
        {0, {1, 2}}, {1, {1, 3}}, {2, {1, 4}}, {3, {1, 9}}, {4, {1, 10}}};
    for (const auto &[entry, address] : history) {
        older.SetParam(address.first, address.second, 40 + entry, 1);
        EXPECT_EQ(driver->LastMeasIndex(entry), 40 + entry) << entry;
    }
    // These are the nearest values outside the valid range of 0 to 4. ADD_FAILURE is used because
    // it lets the loop go on to the next one.
    for (const int entry : {-1, 5})
        try {
            driver->LastMeasIndex(entry);
            ADD_FAILURE() << entry;
        } catch (const EMorvellant &error) {
            EXPECT_EQ(error.message(), QStringLiteral("History-Wert ungültig"));
        }
}

namespace {
// Where the firmware before build 55 keeps the index of its oldest stored measurement.
const TAdresse TocIndexAddress{dvRAM, 0x0400, 1};
const TAdresse AccessCodeAddress{dvMCU, 128, 15};

// The older box's direct access as firmware before build 55 has it: the table of contents holds toc
// as the index of the oldest stored measurement. A box that demands the access code refuses every
// read (operation 0 and an error pair) until the code was written to it.
void ServeTableOfContents(TFakeBox &box, std::atomic<int> &toc, bool demandsCode)
{
    // The handler stays with the box after this function returns, so it shares ownership of the
    // opened flag. It holds toc only by reference, and the caller must keep that alive for as long
    // as the box may be asked.
    auto opened = std::make_shared<std::atomic<bool>>(!demandsCode);
    box.StandingWith(jobDirekt, [&toc, opened](TFakeBox &peer, const TSegment &request) {
        const TDirekt asked = request.Get<TDirekt>(kOpDataOffset);
        // The write is recognised by operation and address; the bytes written are not compared.
        // Tests using this handler therefore show the order of operations, not which code was
        // sent.
        if (request.Dat[0] == opSchreiben && asked.Adresse == AccessCodeAddress) {
            *opened = true;
            return peer.Frame(jobDirekt, QByteArray(1, char(opSchreiben)));
        }
        // Besides a read before opening, this refuses a read of any address other than the index,
        // so a driver looking in the wrong place fails.
        if (request.Dat[0] != opLesen || !*opened || !(asked.Adresse == TocIndexAddress))
            return peer.Frame(jobDirekt, QByteArray::fromHex("000501"));
        TDirekt reply;
        reply.Adresse = TocIndexAddress;
        reply.Data[0] = static_cast<uint8_t>(toc.load());
        return peer.Frame(jobDirekt, DirektReply(opLesen, reply, TocIndexAddress.Laenge));
    });
}

std::vector<uint8_t> DirektOps(const std::vector<TSegment> &requests)
{
    std::vector<uint8_t> ops;
    for (const TSegment &request : requests)
        if (request.Job == RequestLetter(jobDirekt))
            ops.push_back(request.Dat[0]);
    return ops;
}
} // namespace

TEST_P(OlderUpload, FirmwareBefore55CountsFromTheTableOfContents)
{
    Connect(54);
    std::atomic<int> toc{0};
    ServeTableOfContents(box, toc, false);
    struct Case
    {
        int last;
        int oldest;
        int count;
    };
    // The count is last - oldest + 1, taken modulo 256 and capped at five. For 7 and 5 that is 3,
    // for 4 and 5 it is 0, for 12 and 3 the 10 becomes 5, and for 1 and 254 the -252 wraps to 4.
    const Case cases[] = {
        {7, 5, 3},   // three measurements kept
        {5, 5, 1},   //
        {4, 5, 0},   // the memory is empty
        {12, 3, 5},  // ten since the oldest, but the box keeps five
        {1, 254, 4}, // the indexes wrapped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.last);
        toc = c.oldest;
        older.SetParam(1, 2, c.last, 1);
        // The full index is two bytes with the running number in the low one: a last of 7 gives
        // 0x0307, which MeasIndex returns as 7 and 3.
        older.SetParam(1, 1, 0x0300 | c.last, 2);
        const int mark = Mark();
        EXPECT_EQ(driver->MeasIndex(), (TMessIndex{static_cast<uint8_t>(c.last), 3}));
        EXPECT_EQ(DirektOps(RequestsSince(mark)), std::vector<uint8_t>{opLesen})
            << "the index reads the table";
        EXPECT_EQ(driver->MeasureCount(), c.count);
        // The mark is still the one taken before MeasIndex, so a size of 1 means that MeasureCount
        // added no read.
        EXPECT_EQ(DirektOps(RequestsSince(mark)).size(), 1u) << "the count uses the index read with it";
    }

    // Deleting measurements changes the table: the next count reads it anew.
    box.Expect(jobLoeschen, {});
    // Deleting must discard the remembered oldest index. With the old value of 254 the count could
    // not come out as 9 - 8 + 1 = 2.
    driver->Delete(loeReihe, 0);
    toc = 8;
    older.SetParam(1, 2, 9, 1);
    const int mark = Mark();
    EXPECT_EQ(driver->MeasureCount(), 2);
    EXPECT_EQ(DirektOps(RequestsSince(mark)), std::vector<uint8_t>{opLesen});
}

TEST_P(OlderUpload, ABoxThatDemandsTheAccessCodeGetsItBeforeItsTableIsRead)
{
    Connect(50);
    std::atomic<int> toc{20};
    ServeTableOfContents(box, toc, true);
    // With the oldest at 20 and the last at 21, the count is 2 once the table can be read.
    older.SetParam(1, 2, 21, 1);

    // Without the code in the settings the count fails with the message that names the setting, and
    // nothing but the refused read reaches the box.
    int mark = Mark();
    try {
        driver->MeasureCount();
        ADD_FAILURE() << "no error";
    } catch (const ESensor &error) {
        EXPECT_TRUE(
            error.message().contains(QStringLiteral("Zugangscode der Box-Firmware ist nicht eingestellt")))
            << error.message().toStdString();
    }
    EXPECT_EQ(DirektOps(RequestsSince(mark)), std::vector<uint8_t>{opLesen});

    const TAccessCodeSetting setting(QStringLiteral("Zq7-Hx2#Lm9!pR4"));
    mark = Mark();
    EXPECT_EQ(driver->MeasureCount(), 2);
    // The read is tried first even though an earlier one was refused; the code is written only in
    // answer to a refusal, and then the read is repeated.
    EXPECT_EQ(DirektOps(RequestsSince(mark)), (std::vector<uint8_t>{opLesen, opSchreiben, opLesen}))
        << "refused, opened with the code, read";
}

TEST_P(OlderUpload, HeadersAndResultsTakeOnlyWhatTheBoxSent)
{
    Connect(60);
    TErgebnis full;
    full.ID = {9, 2};
    full.Vol = 2400;
    full.Bewertung = fGood;
    full.Messtyp = {richtTutX, 1};
    // This differs from the empty header's rate of 2, so the check below can tell a default from a
    // received value.
    full.Rate = 3;
    full.Stiffness = 500;
    full.CalTime = 12;
    // A firmware that sends the header without its last fields.
    box.Expect(jobErgebnis, RecordBytes(full).left(25));
    const TErgebnis ergebnis = driver->MeasResult(9);
    EXPECT_EQ(ergebnis.ID, full.ID);
    EXPECT_EQ(ergebnis.Vol, 2400);
    EXPECT_EQ(ergebnis.Messtyp, full.Messtyp);
    EXPECT_EQ(ergebnis.Rate, 2) << "the empty header's rate";
    EXPECT_EQ(ergebnis.Stiffness, 0);
    EXPECT_EQ(ergebnis.CalTime, 0);
    const TSegment request = box.Requests(jobErgebnis).back();
    EXPECT_EQ(request.Len, 1);
    EXPECT_EQ(request.Dat[0], 9);

    TResultat values;
    for (std::size_t i = 0; i < TResultat::Count; ++i)
        values.Values[i] = static_cast<int16_t>(100 + i);
    box.Expect(jobResultat, RecordBytes(values));
    EXPECT_EQ(driver->MeasValue(9), values);
    // Four bytes are two whole values: index 1 still gets its 101, and index 2 stays at 0.
    box.Expect(jobResultat, RecordBytes(values).left(4));
    const TResultat part = driver->MeasValue(9);
    EXPECT_EQ(part.Values[1], 101);
    EXPECT_EQ(part.Values[2], 0);
    box.Expect(jobResultat, {});
    EXPECT_EQ(driver->MeasValue(9), TResultat()) << "the index asked for is no result value";

    // The index travels in one byte, so -1 and 256 are the nearest values that do not fit. The
    // request counts below show that they are refused before anything is sent.
    for (const int index : {-1, 256}) {
        EXPECT_THROW(driver->MeasResult(index), ERangeError);
        EXPECT_THROW(driver->MeasValue(index), ERangeError);
        EXPECT_THROW(driver->Waveform(index, wfKraft, true, false, {}, {}), ERangeError);
    }
    EXPECT_EQ(box.Requests(jobErgebnis).size(), 1u);
    EXPECT_TRUE(box.Requests(jobKomprim).empty());

    box.Expect(jobLoeschen, {});
    driver->Delete(loeReihe, 4);
    EXPECT_EQ(box.Requests(jobLoeschen).back().Get<TLoeschen>(), (TLoeschen{loeReihe, 4}));
}

TEST_P(OlderUpload, CompressedCurvesArriveWholeInEveryCodec)
{
    Connect(60);
    const TSamples curve = ForceCurve(3000);
    for (const TCodec codec : {cdNone, cd1To8Bit, cd2To8BitOld, cd3To12Bit, cd2To8Bit}) {
        TCompress compress(codec, curve);
        const QByteArray coded = compress.Encode();
        // The codec is compared after encoding because it goes out as the head byte of the reply;
        // a different one would mislabel the data.
        ASSERT_EQ(compress.Codec(), codec);
        // The reply is the codec byte followed by the coded curve. Waveform hands the codec to the
        // first callback and returns the data without that byte.
        box.Expect(jobKomprim, QByteArray(1, char(codec)) + coded);

        int reported = -1;
        std::vector<std::pair<int, int>> steps;
        const QByteArray data = driver->Waveform(
            17, wfWeg, codec != cdNone, true, [&](uint8_t value) { reported = value; },
            [&](int step, int position) { steps.emplace_back(step, position); });

        EXPECT_EQ(reported, codec);
        ASSERT_EQ(data, coded) << int(codec);
        // Progress after each page but the last: the pages in order, the curve bytes received so far.
        ASSERT_FALSE(steps.empty());
        // The position must grow from step to step and stay below the full size, since the last
        // page is not reported.
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].first, int(i));
            EXPECT_GT(steps[i].second, i == 0 ? 0 : steps[i - 1].second);
            EXPECT_LT(steps[i].second, coded.size());
        }
        const TSegment request = box.Requests(jobKomprim).back();
        EXPECT_EQ(request.Len, 3);
        EXPECT_EQ(request.Get<TKompAnf>(), (TKompAnf{17, 1, codec != cdNone}))
            << "the old job is ignored from 45";

        TDecompress decompress(codec);
        decompress.Decode(data, static_cast<int>(data.size()) - 1);
        TSamples samples = decompress.Samples();
        ASSERT_GE(samples.size(), curve.size()) << int(codec);
        // Decoding may yield samples beyond the end of the curve, so the surplus is cut off before
        // comparing.
        samples.resize(curve.size());
        EXPECT_EQ(samples, curve) << int(codec);
    }
    EXPECT_EQ(box.Unexpected(), 0);
}

TEST_P(OlderUpload, FirmwareBefore45CanSendTheCurveWithTheOldJob)
{
    Connect(44);
    const TSamples curve = ForceCurve(600);
    const QByteArray raw = TCompress(cdNone, curve).Encode();
    box.Expect(jobVerlauf, raw);
    int reported = -1;
    // Compression is asked for as well, but the old job's request carries only the index, so the
    // curve comes uncompressed and cdNone is reported.
    const QByteArray data =
        driver->Waveform(3, wfKraft, true, true, [&](uint8_t value) { reported = value; }, {});
    EXPECT_EQ(reported, cdNone);
    EXPECT_EQ(data, raw) << "the old job has no head: every byte is curve";
    const TSegment request = box.Requests(jobVerlauf).back();
    EXPECT_EQ(request.Len, 1);
    EXPECT_EQ(request.Dat[0], 3);
}

// Force and travel never share a piece, while step numbers and positions run on across both. With
// 3 force and 12 travel samples the pieces are 3, 11 and 1, and the positions 3, 14 and 15.
// Without samples only the begin and end segments are sent.
TEST_P(OlderUpload, DownloadSendsForceThenTravelInPiecesOfEleven)
{
    Connect(60);
    box.Standing(JobMessdaten, QByteArray(1, char(dnBegin)));
    struct Case
    {
        int force;
        int travel;
        std::vector<std::pair<int, int>> pieces; // kind, samples
        std::vector<std::pair<int, int>> steps;
    };
    const Case cases[] = {
        {25, 0, {{dnKraft, 11}, {dnKraft, 11}, {dnKraft, 3}}, {{0, 11}, {1, 22}, {2, 25}}},
        {3, 12, {{dnKraft, 3}, {dnWeg, 11}, {dnWeg, 1}}, {{0, 3}, {1, 14}, {2, 15}}},
        {0, 0, {}, {}},
    };
    for (const Case &c : cases) {
        TSamples force;
        TSamples travel;
        // Force starts below zero and stays under 1000, where travel begins, so a swapped order or
        // a lost sign would show in the received samples.
        for (int i = 0; i < c.force; ++i)
            force.push_back(static_cast<int16_t>(16 * i - 100));
        for (int i = 0; i < c.travel; ++i)
            travel.push_back(static_cast<int16_t>(1000 + i));
        const int mark = Mark();
        std::vector<std::pair<int, int>> steps;
        driver->Download(force, travel, [&](int step, int position) { steps.emplace_back(step, position); });

        const std::vector<TSegment> sent = RequestsSince(mark);
        // The two extra segments are begin and end. The check must stop the test on failure,
        // because the loop below indexes sent by piece.
        ASSERT_EQ(sent.size(), c.pieces.size() + 2) << c.force << "+" << c.travel;
        EXPECT_EQ(sent.front().Dat[0], dnBegin);
        EXPECT_EQ(sent.front().Len, 1);
        EXPECT_EQ(sent.back().Get<TMessdaten>().Download, dnEnd);
        EXPECT_EQ(sent.back().Get<TMessdaten>().Len, 0);
        EXPECT_EQ(sent.back().Len, 2);
        TSamples received;
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            const TMessdaten piece = sent[i + 1].Get<TMessdaten>();
            EXPECT_EQ(piece.Download, c.pieces[i].first);
            EXPECT_EQ(piece.Len, c.pieces[i].second);
            // Two head bytes, kind and count, precede the 16-bit samples: a full piece of eleven
            // is 24 bytes long.
            EXPECT_EQ(sent[i + 1].Len, 2 + 2 * c.pieces[i].second);
            received.insert(received.end(), piece.Data.begin(), piece.Data.begin() + piece.Len);
        }
        TSamples both = force;
        both.insert(both.end(), travel.begin(), travel.end());
        EXPECT_EQ(received, both);
        EXPECT_EQ(steps, c.steps);
    }
}

// The debugger's model against an older box played by the fake box over a pseudo-terminal, with its
// memories open to direct access.
#include "box/protocol/Compression.h"
#include "box/service/Sensor.Sync.h"
#include "box/simulation/Sensor.Mess.h"
#include "servicetools/Debugger.Model.h"
#include "servicetools/tests/DebugRig.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>

namespace {
// A force pulse of 80 samples in newtons and a travel ramp of 60 samples.
const char *const Pulse = R"(<Verlauf>
  <Kraft Newton="1"><Rampe Länge="40" Beginn="0" Ende="200"/><Rampe Länge="40" Beginn="195" Ende="5"/></Kraft>
  <Weg><Rampe Länge="60" Beginn="0" Ende="590"/></Weg>
</Verlauf>)";
// Thirty force samples and no travel row, for the cases where the box must not be asked for
// travel.
const char *const ForceOnly =
    R"(<Verlauf><Kraft Newton="1"><Rampe Länge="30" Beginn="0" Ende="290"/></Kraft></Verlauf>)";

// Gives each test a fresh older box and a model that is already online, together with helpers that
// write curve files, compute the expected rows and let the fake box answer as if it had measured a
// curve.
class DebugModelTest : public testing::Test
{
protected:
    DebugModelTest()
    {
        // Must precede Open, which returns only once the box is online; the tests expect the model
        // to know the rate by then. The shift puts code 3 into the second byte of the four-byte
        // value, 3 << 8 = 768.
        rig.rig.older->SetParam(14, 0, 3 << 8, 4); // rate code 3: 500 Hz
        model = rig.Open<TDebugModel>(symbols);
    }

    // Each call writes a new numbered file, so one test can load several curves without
    // overwriting an earlier one.
    QString CurveFile(const char *profile)
    {
        const QString path = dir.filePath(QStringLiteral("Verlauf%1.xml").arg(++m_files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(profile);
        return path;
    }
    // The rows of a curve as the model loads it, at the model's rate.
    struct TRows
    {
        TSamples Kraft;
        TSamples RKraft;
        TSamples Weg;
    };
    // Runs the profile through a separate TSensorMess, so the expected rows don't come from the
    // model under test. The rate must be the model's, because the signals are calculated for it.
    TRows Computed(const char *profile)
    {
        TSensorMess mess;
        mess.LoadFromText(QString::fromUtf8(profile));
        mess.CalcSignals(model->Rate());
        return {mess.Kraft(), mess.RKraft(), mess.Weg()};
    }
    // The box's last measurement (index 5): a header with volume and the curves coded as the box
    // sends them on request.
    void StoreMeasurement(const TSamples &force, const TSamples &travel)
    {
        rig.rig.older->SetParam(1, 2, 5, 1);
        TErgebnis ergebnis;
        ergebnis.ID.Ident = 5;
        // The volume counts the samples of both curves, 80 + 60 = 140 for the pulse, and is the
        // total the upload reports as its progress volume.
        ergebnis.Vol = uint16_t(force.size() + travel.size());
        rig.rig.box.Standing(jobErgebnis, RecordBytes(ergebnis));
        // The rows are captured by value because the box answers long after this function has
        // returned. A caller that changes its samples afterwards must therefore store the
        // measurement again.
        rig.rig.box.StandingWith(jobKomprim, [force, travel](TFakeBox &peer, const TSegment &request) {
            const TKompAnf anf = request.Get<TKompAnf>();
            // The requested component selects both the row and its codec. The codec goes ahead of
            // the coded data as a single byte, so the reader knows how to decode what follows.
            const bool weg = anf.Komponente == wfWeg;
            const TCodec codec = weg ? cd1To8Bit : cd2To8Bit;
            return peer.Frame(jobKomprim,
                              QByteArray(1, char(codec)) + TCompress(codec, weg ? travel : force).Encode());
        });
    }
    // Dones adds up over the whole test, so the second transfer waits for 2 and the third for 3.
    // Waiting for 1 again could not tell a new transfer from the first.
    bool WaitDone(int dones)
    {
        return WaitFor([&] { return rig.form.Dones == dones; }, 10000);
    }

    DebugRig rig;
    QTemporaryDir dir;
    TSymbols symbols;
    std::shared_ptr<TDebugModel> model;

private:
    int m_files = 0;
};
} // namespace

TEST_F(DebugModelTest, OnlineTheBoxOpensDirectAccessAndTellsRateSequenceCompressionAndBuild)
{
    EXPECT_EQ(symbols.Build(), 71u) << "the symbols follow the box's firmware";
    // Opening the model in the fixture has already caused these requests. The first must be the
    // write to cell 128, since direct access depends on the access code.
    const std::vector<TSegment> writes = rig.rig.box.Requests(jobDirekt);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front().Dat[0], opSchreiben);
    EXPECT_EQ(writes.front().Get<TDirekt>(1).Adresse.Stelle, 128u) << "the access code opens the memory";
    EXPECT_EQ(model->Rate(), 500.0);
    EXPECT_EQ(model->Reihung(), rSingle);
    EXPECT_FALSE(model->Compression());
}

TEST_F(DebugModelTest, TasksHandTheirResultsToTheMainThread)
{
    rig.ram.Poke(dvRAM, 0x40, QByteArray::fromHex("12345678"));
    rig.rig.older->SetParam(17, 2, 123456, 4); // the firmware's execution time
    // Counts only the callbacks that run on the main thread. One delivered on a worker thread
    // would leave the count below 3 and let the wait time out.
    std::atomic<int> onMain{0};
    TDirekt direkt;
    int ticks = -1;
    // Starts with one entry so that the empty list expected at the end proves the callback
    // replaced it. The -1 in ticks serves the same purpose.
    std::vector<TEventTime> times{TEventTime{}};
    model->GetDirect({dvRAM, 0x40, 4}, [&](const TDirekt &value) {
        onMain += IsMainThread();
        direkt = value;
    });
    model->ExecutionTime([&](int value) {
        onMain += IsMainThread();
        ticks = value;
    });
    model->GetEventTimes([&](const std::vector<TEventTime> &value) {
        onMain += IsMainThread();
        times = value;
    });
    ASSERT_TRUE(WaitFor([&] { return onMain == 3; })) << onMain << rig.form.Errors.join(u'|').toStdString();
    EXPECT_EQ(direkt.GetBytes(), QByteArray::fromHex("12345678"));
    EXPECT_EQ(ticks, 123456);
    EXPECT_TRUE(times.empty());
}

TEST_F(DebugModelTest, AFailedTaskReachesTheWindowAndLogsOut)
{
    // The refusal makes the first read fail, which must show up as an error in the form while the
    // update callback stays uncalled.
    rig.ram.Refuse(dvROM, true);
    bool updated = false;
    model->GetDirect({dvROM, 0, 8}, [&](const TDirekt &) { updated = true; });
    ASSERT_TRUE(WaitFor([&] { return !rig.form.Errors.isEmpty(); }));
    EXPECT_FALSE(updated);
    // Still logged in, the slot's lock would keep the next task waiting until its 10 s run out.
    rig.ram.Refuse(dvROM, false);
    rig.ram.Poke(dvROM, 0, QByteArray::fromHex("aa"));
    TDirekt direkt;
    model->GetDirect({dvROM, 0, 1}, [&](const TDirekt &value) {
        direkt = value;
        updated = true;
    });
    // The limit of 3 s lies well below the 10 s of the lock, so a slot left logged in fails here
    // instead of just being slow.
    ASSERT_TRUE(WaitFor([&] { return updated; }, 3000));
    EXPECT_EQ(direkt.GetBytes(), QByteArray::fromHex("aa"));
}

TEST_F(DebugModelTest, SplinePointsAreBoundedByTheReplyAndCoefficientsComeInSetsOfEight)
{
    // The number of points is the smaller of this claim and what the reply holds at four bytes
    // each: 8 bytes give 2, 4 give 1, and 40 would give 10 but stop at 5.
    rig.rig.older->SetParam(6, 1, 5, 1); // the box claims five points
    // Two points (force, measured value) big-endian, one of them negative.
    rig.ram.Poke(dvRAM, 0x100, QByteArray::fromHex("0190 1f40 fff0 ff38"));
    // Two coefficient sets and four bytes of a third.
    rig.ram.Poke(dvRAM, 0x200, QByteArray::fromHex("0001 0002 0003 0004 fffe 0010 0020 0030 7fff 8000"));
    struct Case
    {
        uint16_t pointBytes;
        std::size_t points;
    };
    for (const Case c : {Case{8, 2}, Case{4, 1}, Case{40, 5}}) {
        std::atomic<bool> onMain{false};
        std::atomic<bool> updated{false};
        TDataPoints points;
        TIntCoeffs coeffs;
        // The 20 coefficient bytes make 20 / 8 = 2 full sets; the last four bytes, 7fff 8000, must
        // not appear as a third.
        model->GetSpline({dvRAM, 0x100, c.pointBytes}, {dvRAM, 0x200, 20},
                         [&](const TDataPoints &p, const TIntCoeffs &k) {
                             onMain = IsMainThread();
                             points = p;
                             coeffs = k;
                             // Set last, so that the wait ends only when points and coefficients
                             // are both in place.
                             updated = true;
                         });
        ASSERT_TRUE(WaitFor([&] { return updated.load(); }));
        EXPECT_TRUE(onMain) << "the window draws what the update gets";
        ASSERT_EQ(points.size(), c.points) << c.pointBytes;
        EXPECT_EQ(points[0].x, 400);
        EXPECT_EQ(points[0].y, 8000);
        if (c.points >= 2) {
            // The values are signed 16-bit numbers with the high byte first: fff0 is -16 and ff38
            // is -200, whereas 0190 is 400.
            EXPECT_EQ(points[1].x, -16);
            EXPECT_EQ(points[1].y, -200);
        }
        ASSERT_EQ(coeffs.size(), 2u) << "a reply of 20 bytes holds two sets";
        EXPECT_EQ(coeffs[0].a, 1);
        EXPECT_EQ(coeffs[0].d, 4);
        EXPECT_EQ(coeffs[1].a, -2);
        EXPECT_EQ(coeffs[1].b, 16);
        EXPECT_EQ(coeffs[1].d, 48);
    }
}

TEST_F(DebugModelTest, WithoutALoadedCurveTheCurveOperationsRefuseClearly)
{
    // Each of these must throw in the call itself, before a task is queued. The checks after the
    // loop confirm it: no task is pending and no curve data has reached the box.
    const std::function<void()> operations[] = {
        [this] { model->Download(kompSpeicher); },
        [this] { model->Upload(kompAufruf); },
        [this] { model->Compare(kompKeine); },
        [this] { model->InternTest(); },
    };
    for (const auto &operation : operations) {
        try {
            operation();
            ADD_FAILURE() << "no error";
        } catch (const EMorvellant &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("kein Kurvenverlauf geladen")))
                << error.message().toStdString();
        }
    }
    EXPECT_FALSE(model->HasMessdaten());
    EXPECT_EQ(model->PendingTasks(), 0);
    EXPECT_TRUE(rig.rig.box.Requests(JobMessdaten).empty());
}

TEST_F(DebugModelTest, ACurveFileThatIsMissingOrHoldsNoForceCurveIsRefused)
{
    // A good curve is loaded first, so that the refused files below have something they could
    // wrongly replace.
    model->LoadMessdaten(CurveFile(Pulse));
    const TSamples loaded = Computed(Pulse).Kraft;
    const struct
    {
        QString file;
        const char *message;
    } cases[] = {
        {dir.filePath(QStringLiteral("fehlt.xml")), "gibt es nicht"},
        {CurveFile("kein XML"), "enthält keinen Kurvenverlauf"},
        {CurveFile("<Verlauf><Weg><Rampe Länge=\"9\" Beginn=\"0\" Ende=\"9\"/></Weg></Verlauf>"),
         "enthält keinen Kurvenverlauf"},
    };
    for (const auto &c : cases) {
        try {
            model->LoadMessdaten(c.file);
            ADD_FAILURE() << "no error for " << c.file.toStdString();
        } catch (const EMorvellant &error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.message)))
                << error.message().toStdString();
        }
        // A refused file must leave the earlier curve in place. This shows only that some curve is
        // there; the download below shows that it is the same one.
        EXPECT_TRUE(model->HasMessdaten());
    }
    // A standing reply answers every piece of the transfer, so the download can run to its end.
    rig.rig.box.Standing(JobMessdaten, QByteArray(1, char(dnBegin)));
    model->Download(kompKeine);
    ASSERT_TRUE(WaitDone(1));
    TSamples sent;
    for (const TSegment &request : rig.rig.box.Requests(JobMessdaten)) {
        const TMessdaten piece = request.Get<TMessdaten>();
        // Only force pieces count here; the pulse also has travel. Len limits the copy to the
        // samples a piece really carries, as its data area may be only partly filled.
        if (piece.Download == dnKraft)
            sent.insert(sent.end(), piece.Data.begin(), piece.Data.begin() + piece.Len);
    }
    EXPECT_EQ(sent, loaded) << "the curve loaded before is kept";
}

TEST_F(DebugModelTest, DownloadSwitchesCompressedStorageForTheTransferOnly)
{
    rig.rig.box.Standing(JobMessdaten, QByteArray(1, char(dnBegin)));
    model->LoadMessdaten(CurveFile(Pulse));
    // Collects, in order, the values written to parameter 19, index 0. It reads all requests since
    // the start of the test, so later calls repeat the earlier values and add to them.
    const auto compressWrites = [this] {
        std::vector<int> values;
        for (const TSegment &request : rig.rig.box.Requests(jobKonfig))
            if (request.Dat[0] == opSetzen && request.Dat[1] == 19 && request.Dat[2] == 0)
                values.push_back(request.Dat[3]);
        return values;
    };
    model->Download(kompSpeicher);
    ASSERT_TRUE(WaitDone(1));
    EXPECT_EQ(compressWrites(), (std::vector<int>{1, 0})) << "on for the transfer, back to the box's own";
    // Whole-number division: 140 / 11 gives 12.
    EXPECT_EQ(rig.form.Volumes, (std::vector<int>{(80 + 60) / 11}));
    EXPECT_EQ(rig.form.Positions.back(), 140);
    // Force then travel, as the profile computes them.
    TSamples sent;
    for (const TSegment &request : rig.rig.box.Requests(JobMessdaten)) {
        const TMessdaten piece = request.Get<TMessdaten>();
        if (piece.Download == dnKraft || piece.Download == dnWeg)
            sent.insert(sent.end(), piece.Data.begin(), piece.Data.begin() + piece.Len);
    }
    const TRows expected = Computed(Pulse);
    // The pieces were gathered in the order of sending, so comparing them with force followed by
    // travel checks the order as well as the values.
    TSamples both = expected.Kraft;
    both.insert(both.end(), expected.Weg.begin(), expected.Weg.end());
    EXPECT_EQ(sent, both);

    model->Download(kompAufruf);
    ASSERT_TRUE(WaitDone(2));
    EXPECT_EQ(compressWrites(), (std::vector<int>{1, 0, 0})) << "off is the box's own: nothing to set back";
}

TEST_F(DebugModelTest, UploadReadsTheCurvesBackForTheComparison)
{
    model->LoadMessdaten(CurveFile(Pulse));
    const TRows loaded = Computed(Pulse);
    // The box is made to hold RKraft, not Kraft, because that is the row a comparison under
    // kompAufruf expects.
    TSamples force = loaded.RKraft;
    StoreMeasurement(force, loaded.Weg);
    model->Upload(kompAufruf);
    ASSERT_TRUE(WaitDone(1));
    EXPECT_EQ(model->Kraft(), force);
    EXPECT_EQ(model->Weg(), loaded.Weg);
    EXPECT_EQ(model->Compare(kompAufruf), crEqual);
    // Compares the same uploaded data again without a new transfer; only the mode differs, and
    // with it the force row that is expected.
    EXPECT_EQ(model->Compare(kompKeine), crUnlikeKraft) << "uncompressed the box keeps sixteenths";
    EXPECT_EQ(rig.form.Volumes, (std::vector<int>{140}));
    EXPECT_EQ(rig.form.Positions.back(), 140);

    // One unit on the last sample, with the length unchanged, shows that the comparison runs to
    // the very end of the row.
    force.back() += 1;
    StoreMeasurement(force, loaded.Weg);
    model->Upload(kompAufruf);
    ASSERT_TRUE(WaitDone(2));
    EXPECT_EQ(model->Compare(kompAufruf), crUnlikeKraft) << "only the last force sample differs";

    // Half the travel: the fill bits of the last coded word could stand for a few samples more.
    TSamples travel = loaded.Weg;
    travel.resize(travel.size() / 2);
    // The force is the unaltered row again, so the travel, cut from 60 samples to 30, is the only
    // possible cause of the result.
    StoreMeasurement(loaded.RKraft, travel);
    model->Upload(kompAufruf);
    ASSERT_TRUE(WaitDone(3));
    EXPECT_EQ(model->Compare(kompAufruf), crLengthWeg);
}

TEST_F(DebugModelTest, UploadOfACurveWithoutTravelReadsOnlyTheForce)
{
    model->LoadMessdaten(CurveFile(ForceOnly));
    const TRows loaded = Computed(ForceOnly);
    // With an empty travel row the volume is just the 30 force samples.
    StoreMeasurement(loaded.RKraft, {});
    model->Upload(kompAufruf);
    ASSERT_TRUE(WaitDone(1));
    std::vector<int> curves;
    for (const TSegment &request : rig.rig.box.Requests(jobKomprim))
        curves.push_back(request.Get<TKompAnf>().Komponente);
    // Exactly one request, for the force: asking for travel as well would add a second entry even
    // if the box answered it with nothing.
    EXPECT_EQ(curves, (std::vector<int>{wfKraft}));
    EXPECT_EQ(model->Compare(kompAufruf), crEqual);
}

TEST_F(DebugModelTest, InternTestRunsTheProgramsOwnCodecs)
{
    model->LoadMessdaten(CurveFile(Pulse));
    // No measurement is stored and no curve reply prepared, so the result can't come from the box.
    // Kraft then holds the RKraft row, as it does after an upload.
    EXPECT_EQ(model->InternTest(), crEqual);
    EXPECT_EQ(model->Kraft(), Computed(Pulse).RKraft);
}

TEST_F(DebugModelTest, TheLoadedCurveGoesIntoTheBoxAfterEachMeasurementItFinishes)
{
    rig.rig.box.Standing(JobMessdaten, QByteArray(1, char(dnBegin)));
    rig.rig.older->SetStatus(smMeasure);
    // Each status must be seen by the model before the next is set. Otherwise it could miss the
    // measuring phase, and the change from smMeasure to smResult is what starts the transfer.
    ASSERT_TRUE(WaitFor([&] { return model->Mode() == smMeasure; }));
    rig.rig.older->SetStatus(smResult);
    ASSERT_TRUE(WaitFor([&] { return model->Mode() == smResult; }));
    // Waits until no task is pending; checked earlier, a count of zero could merely mean that a
    // transfer had not finished yet.
    EXPECT_TRUE(rig.Settle());
    EXPECT_EQ(rig.form.Dones, 0) << "nothing loaded, nothing sent";

    // The model is already in smResult here, so the curve needs another full measurement before it
    // is sent.
    model->LoadMessdaten(CurveFile(ForceOnly));
    rig.rig.older->SetStatus(smMeasure);
    ASSERT_TRUE(WaitFor([&] { return model->Mode() == smMeasure; }));
    rig.rig.older->SetStatus(smResult);
    ASSERT_TRUE(WaitDone(1));
    EXPECT_FALSE(rig.rig.box.Requests(JobMessdaten).empty());
}

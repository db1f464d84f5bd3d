/*
 * Drives the OT3 driver through whole measuring streams against a scripted fake box and checks the
 * samples, result, commands and errors that come out. A test scripts the box samples and faults,
 * starts a measurement through the fixture, waits until the ticker has brought the driver to the
 * expected mode and then compares the kept samples with a slice of the scripted profile. Sample
 * values encode their position, so a shifted or patched run shows up as a difference. Test and
 * ticker share the driver, so calls that change it go through the rig's login.
 */
#include "box/drivers/Sensor.OT3.Stream.h"
#include "box/drivers/tests/Ot3Rig.h"
#include "box/protocol/Sensor.Errors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// Only the threshold is set; pulse samples start at 1000 and the others stay below 400, so 500
// separates them clearly.
constexpr TLimits Limits{500, 0, 0, 0, 0};
// Duration, pre-run and idle time, counted in samples here. A 60-sample pulse ends by idle time:
// 20 + 60 + 30 = 110 samples kept. A pulse longer than the duration ends by the duration instead.
constexpr TTimes Times{100, 20, 30, 0};
// A run that outlasts the test's doings.
constexpr TTimes LongTimes{15000, 20, 30, 0};

// Samples that tell their position: under the threshold of 500, except over it in the pulses
// (first sample, length).
TSamples Profile(int size, std::initializer_list<std::pair<int, int>> pulses)
{
    TSamples samples;
    for (int i = 0; i < size; ++i) {
        // A pulse is half open: {50, 60} covers samples 50 to 109. With no pulses nothing is over
        // the threshold.
        const bool over = std::any_of(pulses.begin(), pulses.end(), [i](const std::pair<int, int> &pulse) {
            return i >= pulse.first && i < pulse.first + pulse.second;
        });
        // Sample 109 inside a pulse becomes 1109, sample 450 outside one becomes 50. The modulo
        // keeps pulse values at 20999 or less, which fits int16_t, and the others at 399 or less,
        // under the threshold.
        samples.push_back(static_cast<int16_t>(over ? 1000 + i % 20000 : i % 400));
    }
    return samples;
}

// The expected run, cut from the profile by position. The range must lie inside the samples, since
// nothing here checks it.
TSamples Slice(const TSamples &samples, int first, int count)
{
    return TSamples(samples.begin() + first, samples.begin() + first + count);
}

TFakeOt3::TStreamScript Script(const TSamples &samples)
{
    TFakeOt3::TStreamScript script;
    script.Samples = samples;
    return script;
}

// Gives one code per error and keeps the order. An exception that is not an ESensor becomes
// errNone instead of being dropped, so a comparison with a list of expected codes also fails on an
// unexpected kind of error.
std::vector<TError> SensorErrors(const std::vector<std::exception_ptr> &errors)
{
    std::vector<TError> codes;
    for (const std::exception_ptr &error : errors) {
        try {
            std::rethrow_exception(error);
        } catch (const ESensor &sensor) {
            codes.push_back(sensor.Error());
        } catch (...) {
            codes.push_back(errNone);
        }
    }
    return codes;
}

using TCommands = std::vector<std::pair<TAnweisung, uint16_t>>;

// The commands the box received, a stop sent again because its acknowledgement came late (a loaded
// machine) counted once.
TCommands Received(TFakeOt3 &ot3)
{
    TCommands commands = ot3.Commands();
    // Merges only neighbouring, equal cmEndMeas entries: start, stop, stop becomes start, stop. A
    // repeated start stays in the list and fails the comparison.
    commands.erase(std::unique(commands.begin(), commands.end(),
                               [](const auto &a, const auto &b) { return a == b && a.first == cmEndMeas; }),
                   commands.end());
    return commands;
}
} // namespace

// A stream on a real ticker thread: the test calls into the driver inside the slot lock, as a
// measuring window's command thread does, and waits cycle by cycle for what the box and the ticker do.
class Ot3Stream : public testing::TestWithParam<TFakeLink>
{
protected:
    // Parameter 17 holds the rate code. The 7 returns in the expected results as Rate and in the
    // start command as 16 + 7.
    Ot3Stream() { rig.ot3.SetParam(17, QByteArray(1, 7)); }
    ~Ot3Stream() override
    {
        // The ticker has to stop before the members go: the priority callback uses the lock and
        // the list, which are destroyed before the rig.
        rig.StopTicker();
        // Download data is set through a free function, not through the rig, so it is cleared here
        // to keep it from the next test.
        SetOt3DownloadData({});
    }

    void Start(const TSamples &samples, TAnweisung start = cmNewMeas, const TTimes &times = Times)
    {
        Start(Script(samples), start, times);
    }
    // The stream is scripted before the start command goes out. Connecting and starting the ticker
    // happen on the first call only, so a test may call this again for a second run on the same
    // connection. A failed ASSERT in here leaves only this helper, not the calling test.
    void Start(const TFakeOt3::TStreamScript &script, TAnweisung start = cmNewMeas,
               const TTimes &times = Times)
    {
        rig.ot3.SetStream(script);
        if (!m_running) {
            ASSERT_TRUE(rig.ConnectSoon());
            rig.StartTicker();
            m_running = true;
        }
        // Limits, times and command go in under one login, so no ticker cycle can see the start
        // with half of its settings.
        rig.Login([&] {
            driver.SetLimits(Limits);
            driver.SetTimings(times);
            driver.Command(start);
        });
    }
    bool WaitForMode(TModus mode)
    {
        return rig.WaitUntil([&] { return driver.GetMode() == mode; });
    }

    // Like the getters below, this reads inside a login because the ticker thread works on the
    // same driver.
    TSamples Data()
    {
        return rig.Login([&] { return driver.GetData(); });
    }
    TErgebnis Result()
    {
        return rig.Login([&] { return driver.MeasResult(); });
    }
    int16_t PeakOfLastRun()
    {
        return rig.Login([&] { return driver.MeasValue().Values[0]; });
    }
    TMessung Live(TMessAnf what)
    {
        return rig.Login([&] { return driver.Measure(what); });
    }
    // Lists the parameters read from the box, in order. Byte 0 of a request is the operation and
    // byte 1 the parameter; writes are skipped.
    std::vector<uint8_t> ParamsRead()
    {
        std::vector<uint8_t> read;
        for (const TSegment &request : rig.box.Requests(jobKonfig2))
            if (request.Dat[0] == opLesen)
                read.push_back(request.Dat[1]);
        return read;
    }
    std::vector<TTickerPriority> Priorities()
    {
        // Returns a copy made under the lock, as the callback may append while a test is reading.
        const std::lock_guard lock(m_priorityLock);
        return m_priorities;
    }

    // The callback uses m_priorityLock and m_priorities, which are declared further down and so
    // constructed later and destroyed earlier than the rig. It must not be called outside their
    // lifetime.
    TOt3Rig rig{GetParam(), [this](TSensorNum, TTickerPriority priority) {
                    const std::lock_guard lock(m_priorityLock);
                    m_priorities.push_back(priority);
                }};
    // Bound to the rig's driver, so it has to be declared after the rig.
    TSensorOT3 &driver = *rig.driver;

private:
    bool m_running = false;
    std::mutex m_priorityLock;
    std::vector<TTickerPriority> m_priorities;
};

// Runs every test of the fixture twice, once over the in-process link and once over a
// pseudo-terminal.
INSTANTIATE_TEST_SUITE_P(Links, Ot3Stream, testing::Values(TFakeLink::InProcess, TFakeLink::Pty),
                         FakeLinkName<testing::TestParamInfo<TFakeLink>>);

TEST_P(Ot3Stream, ARunEndsInAResultWithItsSamples)
{
    const TSamples profile = Profile(300, {{50, 60}});
    Start(profile);
    ASSERT_TRUE(WaitForMode(smResult));
    // The pulse starts at sample 50, so the pre-run starts at 30; 20 + 60 + 30 samples end at 139.
    EXPECT_EQ(Data(), Slice(profile, 30, 20 + 60 + 30)) << "pre-run, the pulse, the idle time";
    const TErgebnis result = Result();
    EXPECT_EQ(result.Vol, 110);
    EXPECT_EQ(result.Rate, 7);
    EXPECT_EQ(result.ID, rig.Login([&] { return driver.MeasIndex(); }));
    EXPECT_EQ(result.Auto, aNone);
    // The peak is the last pulse sample, number 109, with the value 1000 + 109.
    EXPECT_EQ(PeakOfLastRun(), 1109);
    EXPECT_FALSE(rig.ot3.Streaming());
    EXPECT_EQ(Received(rig.ot3), (TCommands{{cmNewMeas, 16 + 7}, {cmEndMeas, 0}})) << "taring, rate code 7";
    // The priority is raised for the stream and back to normal after it, with no further change
    // between.
    EXPECT_EQ(Priorities(), (std::vector<TTickerPriority>{tpHigher, tpNormal}));
    EXPECT_TRUE(rig.TickerErrors().empty());

    // What a start needs is read once per driver; only the taring switch is read every time.
    const std::size_t before = ParamsRead().size();
    rig.Login([&] { driver.Command(cmOk); });
    ASSERT_TRUE(WaitForMode(smReady));
    Start(profile);
    ASSERT_TRUE(WaitForMode(smResult));
    const std::vector<uint8_t> read = ParamsRead();
    // Skips the reads of the first run, so what remains belongs to the second start alone.
    EXPECT_EQ(std::vector<uint8_t>(read.begin() + static_cast<long>(before), read.end()),
              (std::vector<uint8_t>{16}));
    EXPECT_EQ(Data(), Slice(profile, 30, 110));
}

TEST_P(Ot3Stream, LostFramesAreFetchedAgain)
{
    const TSamples profile = Profile(300, {{50, 60}});
    TFakeOt3::TStreamScript script = Script(profile);
    // A frame carries ten samples, so frames 3, 4 and 7 start at samples 30, 40 and 70. Frames 3
    // and 4 form one gap, which is why only 30 and 70 are looked for below.
    script.LostFrames = {3, 4, 7};
    Start(script);
    ASSERT_TRUE(WaitForMode(smResult));
    EXPECT_EQ(Data(), Slice(profile, 30, 110));
    // At least one, because a block may be asked for again when its answer is slow.
    EXPECT_GE(rig.ot3.BlockRequests(30), 1);
    EXPECT_GE(rig.ot3.BlockRequests(70), 1);
    EXPECT_TRUE(rig.TickerErrors().empty());
}

TEST_P(Ot3Stream, ALateBlockAnswerAfterTheBlockWasAskedAgainKeepsTheStream)
{
    // The run is still going when both answers for the lost block have come. Each answer comes well
    // after the 200 ms that the stream waits for it, also on a loaded machine, and before the blocks
    // that wait for it fill the stream's order list.
    const TSamples profile = Profile(3500, {{60, 3000}});
    TFakeOt3::TStreamScript script = Script(profile);
    script.IntervalMs = 8;
    script.LostFrames = {5};
    // The answer for the block at sample 50 takes 450 ms, more than twice the 200 ms wait, so a
    // second request goes out before the first answer arrives.
    script.LateBlocks = {{50, 450}};
    rig.ot3.SetStream(script);
    ASSERT_TRUE(rig.ConnectSoon());
    rig.StartTicker();
    rig.Login([&] {
        driver.SetLimits(Limits);
        driver.SetTimings({2000, 20, 30, 0});
        driver.Command(cmNewMeas);
    });
    ASSERT_TRUE(WaitForMode(smResult));
    EXPECT_GE(rig.ot3.BlockRequests(50), 2) << "asked again after no answer in time";
    // The pulse is longer than the duration, so the run ends after 2000 samples: 20 of pre-run
    // from sample 40, then 60 to 2059. The lost samples 50 to 59 lie in the pre-run and have to be
    // filled in.
    EXPECT_EQ(Data(), Slice(profile, 40, 2020));
    EXPECT_TRUE(rig.TickerErrors().empty());
}

TEST_P(Ot3Stream, AStopWhileABlockIsStillMissingEndsWithTheRunBeforeTheGap)
{
    const TSamples profile = Profile(20000, {{60, 19000}});
    TFakeOt3::TStreamScript script = Script(profile);
    script.LostFrames = {20};
    // A minute's delay keeps the block at sample 200 missing for the whole test.
    script.LateBlocks = {{200, 60000}};
    Start(script, cmNewMeas, LongTimes);
    // Stopping only after the block was requested makes sure that the driver has already noticed
    // the gap.
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.ot3.BlockRequests(200) > 0; }));
    rig.Login([&] { driver.Command(cmEndMeas); });
    ASSERT_TRUE(WaitForMode(smResult));
    // The run starts at 60 - 20 = 40 and the gap at 200, which leaves 160 samples. Those received
    // after the gap are not used.
    EXPECT_EQ(Data(), Slice(profile, 40, 160));
    EXPECT_FALSE(rig.ot3.Streaming());
}

TEST_P(Ot3Stream, ABlockNobodyAskedForEndsTheStream)
{
    // The pulse outlasts even the long duration, so the run is still going when the stray block
    // arrives.
    Start(Profile(20000, {{50, 19000}}), cmNewMeas, LongTimes);
    ASSERT_TRUE(WaitForMode(smMeasure));
    rig.ot3.SendUnaskedBlock(5, 10);
    ASSERT_TRUE(WaitForMode(smReady));
    EXPECT_EQ(SensorErrors(rig.TickerErrors()), (std::vector<TError>{errData}));
    EXPECT_FALSE(rig.ot3.Streaming()) << "the box was stopped";
    EXPECT_TRUE(Data().empty()) << "a cancelled stream has no result";
}

TEST_P(Ot3Stream, AStartThatCannotRunSendsNothing)
{
    struct Case
    {
        const char *name;
        void (*prepare)(TOt3Rig &);
        TError error; // errNone: not a box error
    };
    const Case cases[] = {
        {"duration and pre-run 0",
         [](TOt3Rig &slot) {
             slot.driver->SetTimings({0, 0, 30, 0});
         },
         errNone},
        {"no sensor", [](TOt3Rig &slot) { slot.ot3.SetNoSensor(true); }, errNoSens},
        {"rate code 2", [](TOt3Rig &slot) { slot.ot3.SetParam(17, QByteArray(1, 2)); }, errNone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own rig without a ticker thread; the test calls Tick itself and
        // therefore needs no login.
        TOt3Rig slot(GetParam());
        slot.ot3.SetParam(17, QByteArray(1, 7));
        ASSERT_TRUE(slot.ConnectSoon());
        // Prepared only after connecting, so that the start is what fails and not the connection.
        c.prepare(slot);
        slot.Tick();
        try {
            slot.driver->Command(cmNewMeas);
            ADD_FAILURE() << "the stream started";
        } catch (const ESensor &error) {
            // A case that expects errNone has to end in the other handler, with an exception that
            // is not a box error.
            EXPECT_EQ(error.Error(), c.error);
        } catch (const Exception &error) {
            EXPECT_EQ(c.error, errNone) << error.message().toStdString();
        }
        EXPECT_TRUE(slot.box.Requests(jobAuftrag).empty());
        // One more cycle shows that the refused start left nothing behind that would change the
        // mode.
        slot.Tick();
        EXPECT_EQ(slot.driver->GetMode(), smReady);
    }
}

TEST_P(Ot3Stream, AButtonPressDuringAStreamCancelsIt)
{
    Start(Profile(20000, {{50, 19000}}), cmNewMeas, LongTimes);
    ASSERT_TRUE(WaitForMode(smMeasure));
    rig.ot3.PressButton(false);
    ASSERT_TRUE(WaitForMode(smReady));
    EXPECT_FALSE(rig.ot3.Streaming());
    EXPECT_TRUE(Data().empty());
    EXPECT_EQ(PeakOfLastRun(), 0);
    EXPECT_TRUE(rig.TickerErrors().empty());
}

TEST_P(Ot3Stream, ALongMeasurementShowsLiveValuesWithoutARun)
{
    // A constant 700 lies over the threshold throughout, so a normal measurement would start a run
    // here.
    Start(TSamples(20000, 700), cmLong);
    ASSERT_TRUE(
        rig.WaitUntil([&] { return driver.GetMode() == smLong && driver.Measure(maKraft).Messwert == 700; }));
    EXPECT_EQ(Live(maKraft).Rohwert, 700);
    EXPECT_EQ(Live(maMaximum).Messwert, 700);

    // Taring twice within one login takes the same average twice.
    rig.Login([&] {
        driver.Command(cmTara);
        driver.Command(cmTara);
    });
    // Both tarings subtract the same average of 700: 700 - 700 - 700 = -700. A second taring based
    // on the already tared value would give 0.
    ASSERT_TRUE(rig.WaitUntil([&] { return driver.Measure(maKraft).Messwert == -700; }));

    // While streaming the box is not asked to show a rating; the rating is kept for the live values.
    rig.Login([&] { driver.ShowResult(fBad); });
    EXPECT_EQ(Live(maErgebnis).Bewertung, fBad);

    rig.Login([&] { driver.Command(cmEndMeas); });
    ASSERT_TRUE(WaitForMode(smReady)) << "a long measurement ends without a result";
    EXPECT_TRUE(Data().empty());
    // The box gets the same start command as for a normal measurement, and no command for the
    // rating.
    EXPECT_EQ(Received(rig.ot3), (TCommands{{cmNewMeas, 16 + 7}, {cmEndMeas, 0}}));
    EXPECT_TRUE(rig.TickerErrors().empty());
}

TEST_P(Ot3Stream, AStopByTheOperatorMakesTheRunSoFarTheResult)
{
    const TSamples profile = Profile(20000, {{60, 19000}});
    Start(profile, cmNewMeas, LongTimes);
    ASSERT_TRUE(rig.WaitUntil(
        [&] { return driver.GetMode() == smMeasure && driver.Measure(maMaximum).Messwert > 1100; }));
    rig.Login([&] { driver.Command(cmEndMeas); });
    ASSERT_TRUE(WaitForMode(smResult));
    const TSamples data = Data();
    ASSERT_GT(data.size(), 20u + 40u);
    EXPECT_EQ(data, Slice(profile, 40, static_cast<int>(data.size())));
    EXPECT_EQ(Result().Vol, data.size());
    // Pulse values rise with the position, so the last sample kept is also the peak.
    EXPECT_EQ(PeakOfLastRun(), data.back());
    EXPECT_TRUE(rig.TickerErrors().empty());
}

TEST_P(Ot3Stream, DownloadedSamplesAreMeasuredInsteadOfTheBoxSamples)
{
    const TSamples download = Profile(300, {{50, 60}});
    rig.Login([&] { driver.Download(download, {}, {}); });
    // The box sends only zeros, which never reach the threshold; a result can only come from the
    // downloaded samples.
    Start(TSamples(300, 0));
    ASSERT_TRUE(WaitForMode(smResult));
    EXPECT_EQ(Data(), Slice(download, 30, 110));

    rig.Login([&] { driver.Command(cmErase); });
    EXPECT_EQ(Ot3DownloadData(), nullptr);
    EXPECT_TRUE(WaitForMode(smReady));
}

TEST_P(Ot3Stream, AnAutomaticSequenceMeasuresRunAfterRunInOneStream)
{
    const TSamples profile = Profile(2300, {{400, 60}, {1000, 60}, {1600, 60}});
    rig.Login([&] { driver.SetReihung(rTripleAuto); });
    const uint8_t ident = rig.Login([&] { return driver.MeasIndex().Ident; });
    Start(profile);
    ASSERT_TRUE(WaitForMode(smResult));
    // The third pulse starts at 1600, so its run covers samples 1580 to 1689.
    EXPECT_EQ(Data(), Slice(profile, 1600 - 20, 110)) << "the third run";
    const TErgebnis result = Result();
    EXPECT_EQ(result.ID, (TMessIndex{ident, 3}));
    EXPECT_EQ(result.Auto, aTriple);
    EXPECT_EQ(Received(rig.ot3), (TCommands{{cmNewMeas, 16 + 7}, {cmEndMeas, 0}})) << "one stream";
    EXPECT_TRUE(rig.TickerErrors().empty());
}

TEST_P(Ot3Stream, ABlockTheBoxNoLongerHoldsAbandonsTheStream)
{
    TFakeOt3::TStreamScript script = Script(Profile(20000, {{50, 19000}}));
    script.LostFrames = {5};
    // Frame 5 starts at sample 50; it is lost and its block cannot be fetched either.
    script.GoneBlocks = {50};
    script.StopMs = 700; // longer than six ticker cycles
    Start(script, cmNewMeas, LongTimes);
    // Waits for both the mode and the error, so that the checks below do not depend on which one
    // appears first.
    ASSERT_TRUE(rig.WaitUntil([&] { return driver.GetMode() == smReady && !rig.TickerErrors().empty(); }));
    EXPECT_FALSE(rig.ot3.Streaming()) << "the program waited for the box to stop";
    EXPECT_TRUE(Data().empty());
    // Reported once, by the first cycle after the stream.
    ASSERT_TRUE(rig.WaitUntil([&] { return driver.GetLastMode() == smReady; }));
    EXPECT_EQ(SensorErrors(rig.TickerErrors()), (std::vector<TError>{errNoise}));
}

TEST_P(Ot3Stream, ABoxThatFallsSilentEndsTheStreamAndGoesOffline)
{
    Start(Profile(20000, {{50, 19000}}), cmNewMeas, LongTimes);
    ASSERT_TRUE(WaitForMode(smMeasure));
    rig.ot3.FallSilent();
    ASSERT_TRUE(WaitForMode(smOff));
    EXPECT_FALSE(rig.Login([&] { return rig.comm.Online(); }));
    const std::vector<TError> errors = SensorErrors(rig.TickerErrors());
    ASSERT_FALSE(errors.empty());
    // Only the first error is fixed, since further ones may follow while the box stays silent.
    EXPECT_EQ(errors.front(), errNoResp);
    EXPECT_EQ(Priorities().back(), tpNormal);
}

TEST_P(Ot3Stream, ClosingAMeasurementLetsTheBoxStopAndReturnsToTheLowRate)
{
    rig.ot3.SetParam(17, QByteArray(1, 9));
    ASSERT_TRUE(rig.ConnectSoon());
    rig.Login([&] { driver.OpenMeasure(); });
    ASSERT_TRUE(rig.box.LineHighRate());
    Start(Profile(20000, {{50, 19000}}), cmNewMeas, LongTimes);
    ASSERT_TRUE(WaitForMode(smMeasure));
    // Both calls share one login, so no ticker cycle runs between them, and the checks below
    // follow without waiting: the box must have stopped and changed its rate by the time the login
    // ends.
    rig.Login([&] {
        driver.Command(cmReady);
        driver.CloseMeasure();
    });
    EXPECT_FALSE(rig.ot3.Streaming());
    EXPECT_FALSE(rig.box.LineHighRate());
    // The order matters: the stop comes before the change back to the low rate.
    EXPECT_EQ(Received(rig.ot3),
              (TCommands{{cmBaudrate, 2}, {cmNewMeas, 16 + 9}, {cmEndMeas, 0}, {cmBaudrate, 1}}));
    EXPECT_TRUE(rig.TickerErrors().empty());
}

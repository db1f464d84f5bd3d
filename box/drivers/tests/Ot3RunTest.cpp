#include "box/drivers/Sensor.OT3.Run.h"
#include "box/protocol/Sensor.Errors.h"
#include "testsupport/Caught.h"

#include <gtest/gtest.h>

#include <set>

namespace {
constexpr TLimits DefaultLimits{800, 0, 0, 0, 0};
// The newer box's defaults at 250 Hz: 5 s, 0.5 s, 1 s.
constexpr TTimes DefaultTimes{1250, 125, 250, 0};

// A profile whose samples tell their position: under the threshold of 800 before from, over it up
// to to, under it again afterwards.
TSamples Profile(int size, int from, int to)
{
    TSamples samples;
    for (int i = 0; i < size; ++i)
        samples.push_back(static_cast<int16_t>(i >= from && i < to ? 1000 + i % 20000 : i % 700));
    return samples;
}

TSamples Slice(const TSamples &samples, int first, int count)
{
    return TSamples(samples.begin() + first, samples.begin() + first + count);
}

// Sends the profile as the box does, block by block from sample 0, leaving out the blocks in lost.
void Stream(TOt3Run &run, const TSamples &profile, int blockSize, const std::set<int> &lost = {})
{
    for (int first = 0, block = 0; first < static_cast<int>(profile.size()); first += blockSize, ++block) {
        const int count = std::min(blockSize, static_cast<int>(profile.size()) - first);
        if (lost.count(block) == 0)
            run.HandleData(Slice(profile, first, count), static_cast<uint16_t>(first & 0x7FFF), false, true,
                           nullptr);
    }
}

// A run of the profile in blocks of ten of which one never arrived.
TOt3Run RunWithLostBlock(const TSamples &profile, const TTimes &times, int lost)
{
    TOt3Run run;
    run.ResetStatistics();
    run.Reset(DefaultLimits, times, false);
    Stream(run, profile, 10, {lost});
    return run;
}
} // namespace

TEST(Ot3Run, DefaultTimesKeepThePreRunAndEndByDurationOrIdleTime)
{
    struct Case
    {
        const char *name;
        int over;   // samples over the threshold from sample 300 on
        int length; // samples of the run
    };
    for (const Case &c :
         {Case{"by duration", 2000, 125 + 1250}, Case{"by idle time", 100, 125 + 100 + 250}}) {
        SCOPED_TRACE(c.name);
        TOt3Run run;
        run.ResetStatistics();
        run.Reset(DefaultLimits, DefaultTimes, false);
        const TSamples profile = Profile(3000, 300, 300 + c.over);
        Stream(run, profile, 50);
        EXPECT_TRUE(run.RunEnd());
        EXPECT_TRUE(run.Trigger());
        EXPECT_EQ(run.RunLength(), c.length);
        EXPECT_EQ(run.Output(), Slice(profile, 300 - 125, c.length));
        EXPECT_EQ(run.MaxForce(),
                  *std::max_element(profile.begin(), profile.begin() + 300 + std::min(c.over, 1250)));
    }
}

TEST(Ot3Run, GapsBecomePlaceholdersOfTwentyAndWaitingBlocksFollowInStreamOrder)
{
    TOt3Run run;
    run.ResetStatistics();
    run.Reset(DefaultLimits, {200, 10, 50, 0}, false);
    const TSamples profile = Profile(400, 100, 380);
    // Samples 90 to 134 are lost: 45 samples.
    for (const auto &[first, count] : {std::pair{0, 90}, {135, 15}}) {
        run.HandleData(Slice(profile, first, count), static_cast<uint16_t>(first), false, true, nullptr);
    }
    EXPECT_EQ(run.MissingBlocks(), 3);
    EXPECT_EQ(run.Statistics().MissingValues, 45);
    // A block in order while others wait is kept back, not taken into the run.
    run.HandleData(Slice(profile, 150, 30), 150, false, true, nullptr);
    EXPECT_EQ(run.OrderCount(), 5);
    EXPECT_EQ(run.RunLength(), 10) << "only the pre-run before the gap";

    std::vector<std::pair<int, int>> asked;
    while (run.HasWaiting()) {
        const TMessBlock request = run.NextRequest();
        asked.emplace_back(request.Number, request.Len);
        run.HandleData(Slice(profile, request.Number, request.Len), request.Number, true, true, nullptr);
    }
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{90, 20}, {110, 20}, {130, 5}}));
    EXPECT_EQ(run.MissingBlocks(), 0);
    EXPECT_EQ(run.RunLength(), 10 + 80);
    EXPECT_EQ(run.Output(), Slice(profile, 90, 90));
}

TEST(Ot3Run, SampleNumbersWrapAt32768)
{
    TOt3Run run;
    run.ResetStatistics();
    run.Reset(DefaultLimits, {10, 5, 10, 0}, false);
    // 32766 samples under the threshold, then a run: the block numbered 2 reveals four lost samples.
    TSamples profile(32766 + 40, 0);
    for (int i = 32766; i < static_cast<int>(profile.size()); ++i)
        profile[static_cast<std::size_t>(i)] = static_cast<int16_t>(i - 32766 + 1000);
    Stream(run, Slice(profile, 0, 32766), 256);
    run.HandleData(Slice(profile, 32770, 20), 2, false, true, nullptr);
    ASSERT_EQ(run.MissingBlocks(), 1);
    const TMessBlock request = run.NextRequest();
    EXPECT_EQ(request.Number, 32766);
    EXPECT_EQ(request.Len, 4);
    run.HandleData(Slice(profile, 32766, 4), 32766, true, true, nullptr);
    EXPECT_TRUE(run.RunEnd());
    EXPECT_EQ(run.Output(), Slice(profile, 32761, 15));
}

TEST(Ot3Run, ALateAnswerToABlockAskedAgainIsDropped)
{
    // A run that is still going when the answers come: the run takes blocks in.
    const TSamples profile = Profile(200, 50, 200);
    TOt3Run run = RunWithLostBlock(profile, {1000, 10, 1000, 0}, 5);
    ASSERT_EQ(run.MissingBlocks(), 1);
    // The first request gets no answer in time, so the stream asks again; then both answers come.
    EXPECT_EQ(run.NextRequest().Number, 50);
    EXPECT_EQ(run.NextRequest().Number, 50);
    run.HandleData(Slice(profile, 50, 10), 50, true, true, nullptr);
    EXPECT_NO_THROW(run.HandleData(Slice(profile, 50, 10), 50, true, true, nullptr));
    EXPECT_EQ(run.MissingBlocks(), 0);
    EXPECT_FALSE(run.RunEnd());
    EXPECT_EQ(run.Output(), Slice(profile, 40, 160));
    // Both answers are in: a third one was never asked for.
    EXPECT_EQ(
        Caught<ESensor>([&] { run.HandleData(Slice(profile, 50, 10), 50, true, true, nullptr); }).Error(),
        errData);
}

TEST(Ot3Run, BlocksThatStandForNoMissingSamplesAreFaults)
{
    const TSamples profile = Profile(200, 150, 160);
    TOt3Run run = RunWithLostBlock(profile, {100, 10, 20, 0}, 3);
    EXPECT_EQ(
        Caught<ESensor>([&] { run.HandleData(Slice(profile, 10, 10), 10, true, true, nullptr); }).Error(),
        errData)
        << "never asked for";
    const TMessBlock request = run.NextRequest();
    EXPECT_EQ(Caught<ESensor>([&] {
                  run.HandleData(Slice(profile, 30, 7), request.Number, true, true, nullptr);
              }).Error(),
              errLen);
    // The box reports the block lost: while its placeholder waits that is a loss.
    EXPECT_TRUE(run.BlockLost(request.Number));
    EXPECT_EQ(run.MissingBlocks(), 1);
}

TEST(Ot3Run, ALossReportedForABlockThatArrivedMeanwhileIsNoLoss)
{
    const TSamples profile = Profile(200, 150, 160);
    TOt3Run run = RunWithLostBlock(profile, {100, 10, 20, 0}, 3);
    const TMessBlock request = run.NextRequest();
    run.NextRequest();
    run.HandleData(Slice(profile, 30, 10), request.Number, true, true, nullptr);
    EXPECT_FALSE(run.BlockLost(request.Number));
    EXPECT_TRUE(run.BlockLost(request.Number)) << "no request is left open for it";
}

TEST(Ot3Run, RingsThatHoldNoSampleOrMoreThanAResultCountsAreRefused)
{
    struct Case
    {
        int32_t dauer;
        int32_t vorlauf;
        bool accepted;
    };
    for (const Case c : {Case{0, 0, false}, Case{-1, 5, false}, Case{5, -1, false}, Case{65535, 1, false},
                         Case{1, 0, true}, Case{0, 1, true}, Case{65000, 535, true}}) {
        SCOPED_TRACE(testing::Message() << c.dauer << "/" << c.vorlauf);
        TOt3Run run;
        const TTimes times{c.dauer, c.vorlauf, 10, 0};
        if (c.accepted) {
            EXPECT_NO_THROW(run.Reset(DefaultLimits, times, false));
        } else {
            EXPECT_THROW(TOt3Run::CheckRing(times), ERangeError);
            EXPECT_THROW(run.Reset(DefaultLimits, times, false), ERangeError);
        }
    }
}

TEST(Ot3Run, TaringSubtractsTheCurrentForceAndRefusesSamplesOutside16Bits)
{
    TOt3Run run;
    run.ResetStatistics();
    run.Reset(DefaultLimits, {100, 10, 20, 0}, false);
    run.HandleData(TSamples(10, 300), 0, false, true, nullptr);
    EXPECT_EQ(run.CurForce(), 300);
    run.AddTara();
    run.HandleData(TSamples{310, 290, 1200, 1200}, 10, false, true, nullptr);
    EXPECT_EQ(run.CurForce(), 450);
    EXPECT_EQ(run.Output(), (TSamples{300, 300, 300, 300, 300, 300, 300, 300, 10, -10, 900, 900}));
    EXPECT_THROW(run.HandleData(TSamples{-32768}, 14, false, true, nullptr), ERangeError);
}

TEST(Ot3Run, DownloadedSamplesReplaceTheBoxSamplesInArrivalOrder)
{
    TOt3Run run;
    run.ResetStatistics();
    run.Reset(DefaultLimits, {4, 2, 10, 0}, false);
    const TSamples download{1, 2, 900, 901, 902};
    run.HandleData(TSamples(3, 7), 0, false, true, &download);
    // Arrival order counts, not the numbers: a block from far ahead is no gap.
    run.HandleData(TSamples(3, 7), 500, false, true, &download);
    EXPECT_EQ(run.MissingBlocks(), 0);
    EXPECT_EQ(run.Output(), (TSamples{1, 2, 900, 901, 902, 0}));
}

TEST(Ot3Run, ALongMeasurementTracksTheForceWithoutARun)
{
    TOt3Run run;
    run.ResetStatistics();
    run.Reset(DefaultLimits, {100, 10, 20, 0}, false);
    run.HandleData(TSamples{100, 2000, 300}, 0, false, false, nullptr);
    EXPECT_EQ(run.CurForce(), 800);
    EXPECT_EQ(run.MaxForce(), 2000);
    EXPECT_FALSE(run.Trigger());
    EXPECT_EQ(run.RunLength(), 0);
    EXPECT_TRUE(run.Output().empty());
}

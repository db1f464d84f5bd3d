/*
 * Checks the timer, the stopwatch and the tick stamp functions. Most tests pass in a counter that
 * moves only when the test moves it, so elapsed times are exact numbers; the tests of the global
 * timer run on the real clock and mostly check lower bounds. The fake counter is shared and keeps
 * its value between tests. A timer takes its start when it is constructed, so a test sets the
 * counter first and advances it afterwards.
 */
#include "foundation/base/TimeLogging.h"

#include "foundation/base/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// A counter the tests move by hand: nanosecond ticks.
std::int64_t FakeTicks = 0;
std::int64_t FakeCounter()
{
    return FakeTicks;
}
// One millisecond in counter ticks.
constexpr std::int64_t Ms = 1'000'000;

} // namespace

// The dots group digits in both directions from the seconds point. With resolution 10000 the last
// four digits are the fraction, so 0000005 splits into 000 and 0005 and reads "000.000.5". The
// digit count is a minimum width filled with zeros; longer numbers are not cut.
TEST(TimeLogging, AsStringPlacesDotsFromTheSecondsPoint)
{
    const struct
    {
        std::uint32_t resolution, time;
        int digits;
        bool dots;
        const char *text;
    } cases[] = {
        {1000, 5, 6, true, "000.005"},
        {1000, 1234567, 6, true, "1.234.567"},
        {1000, 1234567, 6, false, "1234567"},
        {1000, 42, 6, false, "000042"},
        {1000, 42, 0, false, "42"},
        {1000, 4294967295u, 12, false, "4294967295"}, // at most ten digits
        {10000, 5, 7, true, "000.000.5"},
        {100000, 5, 8, true, "000.000.05"},
        {1000000, 4294967295u, 9, true, "4.294.967.295"},
        {1000000, 5, 9, true, "000.000.005"},
    };
    for (const auto &c : cases) {
        const TTimeLogging timer(c.resolution, FakeCounter);
        EXPECT_EQ(timer.AsString(c.time, c.digits, c.dots), QLatin1String(c.text))
            << c.resolution << " " << c.time;
    }
}

TEST(TimeLogging, SpanMSecUsesTheUnsignedDifference)
{
    EXPECT_EQ(TTimeLogging(1000000, FakeCounter).SpanMSec(0, 2500000), 2500);
    EXPECT_EQ(TTimeLogging(1000, FakeCounter).SpanMSec(5, 10), 5);
    EXPECT_EQ(TTimeLogging(1000, FakeCounter).SpanMSec(0xFFFFFFFF, 4), 5); // across the wrap
    // 5 - 10 wraps to 4294967291, which is out of range as milliseconds; with 10000 units per
    // second the same difference is divided by 10 and passes.
    EXPECT_THROW(TTimeLogging(1000, FakeCounter).SpanMSec(10, 5), ERangeError);
    EXPECT_EQ(TTimeLogging(10000, FakeCounter).SpanMSec(10, 5), 429496729); // wraps into a large span
}

TEST(TimeLogging, StampsAndIntervalsInResolutionUnits)
{
    FakeTicks = 1000 * Ms;
    TTimeLogging timer(1000, FakeCounter);
    FakeTicks += 250 * Ms;
    EXPECT_EQ(timer.MeanTime(), 250u);
    // TimeStamp counts from the start but also renews the interval stamp: the next MeanTime is
    // 100, not 350.
    EXPECT_EQ(timer.TimeStamp(), 250u);
    FakeTicks += 100 * Ms;
    EXPECT_EQ(timer.MeanTime(), 100u); // the stamp stays
    EXPECT_EQ(timer.MeanTime(), 100u);
    EXPECT_EQ(timer.Intervall(), 100u); // the stamp moves
    EXPECT_EQ(timer.Intervall(), 0u);
    EXPECT_EQ(timer.TimeStamp(), 350u); // always from the start

    // The odd start shows that ticks are subtracted before they are converted. Cutting start and
    // end to microseconds first would give 1351236 - 1351234 = 2 instead of 1.
    FakeTicks += 1234567;
    TTimeLogging micro(1000000, FakeCounter);
    FakeTicks += 1500;
    EXPECT_EQ(micro.TimeStamp(), 1u); // whole units, cut
}

TEST(TimeLogging, TimerWithoutCounterReportsZero)
{
    TTimeLogging timer(1000, nullptr);
    EXPECT_FALSE(timer.Active());
    EXPECT_EQ(timer.TimeStamp(), 0u);
    EXPECT_EQ(timer.Intervall(), 0u);
    EXPECT_THROW(TTimeLogging(0, FakeCounter), ERangeError);
}

TEST(TimeLogging, TimeBeyondSixtyFourBitsIsARangeError)
{
    FakeTicks = 0;
    TTimeLogging timer(4000000000u, FakeCounter);
    // That makes about 2.3e19 units, above the 1.8e19 that 64 bits can hold.
    FakeTicks = std::int64_t(5) << 60; // 5.7e18 ns * 4e9 / 1e9 does not fit
    EXPECT_THROW(timer.TimeStamp(), ERangeError);
}

// Counted are 100 + 20 from the first run and 30 from the second, 150 in all; the 50 and 500 pass
// while the watch is stopped.
TEST(TimeLogging, StopwatchAccumulatesRunningIntervalsOnly)
{
    FakeTicks = 0;
    TStopwatch watch(1000, FakeCounter);
    EXPECT_FALSE(watch.Running());
    FakeTicks += 50 * Ms;
    watch.Stop(); // stopped: adds nothing
    EXPECT_EQ(watch.Time(), 0u);
    watch.Start();
    FakeTicks += 100 * Ms;
    watch.Start(); // running: the stamp stays
    FakeTicks += 20 * Ms;
    watch.Stop();
    FakeTicks += 500 * Ms;
    watch.Start();
    FakeTicks += 30 * Ms;
    watch.Stop();
    EXPECT_EQ(watch.Time(), 150u);
    watch.Start();
    // Reset clears the time but does not stop a running watch.
    watch.Reset();
    EXPECT_EQ(watch.Time(), 0u);
    EXPECT_TRUE(watch.Running());
}

TEST(TimeLogging, GlobalTimerCountsMillisecondsSinceStart)
{
    EXPECT_EQ(GlobalTimeLogging().Resolution(), 1000u);
    EXPECT_TRUE(GlobalTimeLogging().Active());
    std::uint32_t first = 0;
    GetTickStamp(first);
    std::uint32_t stamp = first;
    // Waits on the real clock until at least 3 ms have passed.
    while (TicksSince(first) < 3) {
    }
    // Returns the elapsed time and moves the stamp to now, which the next check relies on.
    EXPECT_GE(TicksSinceRestart(stamp), 3u);
    EXPECT_GE(stamp, first + 3);
}

TEST(TimeLogging, TickIntervalElapsedComparesByUnsignedDifference)
{
    std::uint32_t now = 0;
    GetTickStamp(now);

    // Early in the process this may wrap below zero; the unsigned difference is still 400.
    std::uint32_t stamp = now - 400;
    EXPECT_FALSE(TickIntervalElapsed(stamp, 500));
    EXPECT_EQ(stamp, now - 400);

    // An interval reached exactly counts as elapsed, and the stamp is then renewed.
    stamp = now - 500;
    EXPECT_TRUE(TickIntervalElapsed(stamp, 500));
    EXPECT_GE(stamp, now);

    stamp = now - 5000;
    EXPECT_FALSE(TickIntervalElapsed(stamp, 500, true)); // reset: never elapsed, stamp renewed
    EXPECT_GE(stamp, now);

    stamp = now + 10; // "in the future": the wrapped difference is huge
    EXPECT_TRUE(TickIntervalElapsed(stamp, 500));
}

TEST(TimeLogging, StampsWrapAfterFortyNineDaysInsteadOfFailing)
{
    // 50 days after the start the millisecond count no longer fits 32 bits; the stamp goes on
    // modulo 2^32 and differences across the wrap stay right.
    FakeTicks = 0;
    TTimeLogging timer(1000, FakeCounter, 1'000'000'000);
    // 200 ms before the highest 32-bit value: 4294967095 + 500 = 4294967595, less 2^32 gives the
    // 299 expected below.
    const std::uint64_t beforeWrap = 0xFFFFFFFFull - 200;
    FakeTicks = std::int64_t(beforeWrap) * Ms;
    const std::uint32_t first = TickStamp(timer);
    EXPECT_EQ(first, std::uint32_t(beforeWrap));
    FakeTicks += 500 * Ms;
    std::uint32_t second = 0;
    EXPECT_NO_THROW(second = TickStamp(timer));
    EXPECT_EQ(second, 299u);
    EXPECT_EQ(std::uint32_t(second - first), 500u);

    // 50 days are 4320000000 ms, which leaves 25032704 after the wrap.
    FakeTicks = std::int64_t(50) * 24 * 3600 * 1000 * Ms;
    EXPECT_EQ(TickStamp(timer), std::uint32_t(50ull * 24 * 3600 * 1000 % 0x100000000ull));
}

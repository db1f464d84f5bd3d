/*
 * Checks a time of day packed into one 32-bit number, with the hour in the highest bits and the
 * milliseconds in the lowest. The tests cover packing and unpacking, text and milliseconds, then
 * the order of codes, overflow, spans and the current time.
 */
#include "foundation/base/ClockTime.h"

#include "foundation/base/Exceptions.h"

#include <QTime>
#include <gtest/gtest.h>

TEST(ClockTime, EncodeDecodeAndText)
{
    // 13:05:09.007 gives 13 * 4194304 + 5 * 65536 + 9 * 1024 + 7 = 54862855.
    const struct
    {
        TClockParts parts;
        TClockTime code;
        const char *text;
        std::uint32_t msec;
    } cases[] = {
        {{13, 5, 9, 7}, 54862855u, "13:05:09.007", 47109007u},
        {{0, 0, 0, 0}, 0u, "00:00:00.000", 0u},
        {{23, 59, 59, 999}, (23u << 22) + (59u << 16) + (59u << 10) + 999u, "23:59:59.999", 86399999u},
    };
    for (const auto &c : cases) {
        const TClockTime code = EncodeClockTime(c.parts.Hour, c.parts.Minute, c.parts.Second, c.parts.MSec);
        EXPECT_EQ(code, c.code);
        TClockParts parts;
        DecodeClockTime(code, parts);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(ClockTimeToText(code), QLatin1String(c.text));
        EXPECT_EQ(ClockTimeToMSec(code), c.msec);
    }
}

TEST(ClockTime, ValuesCompareInTimeOrder)
{
    // Each lower part stays below one step of the next higher one, so codes compare like times
    // without decoding.
    EXPECT_LT(EncodeClockTime(9, 59, 59, 999), EncodeClockTime(10, 0, 0, 0));
    EXPECT_LT(EncodeClockTime(10, 0, 0, 999), EncodeClockTime(10, 0, 1, 0));
}

TEST(ClockTime, OverflowIsAnIntegerOverflow)
{
    EXPECT_THROW(EncodeClockTime(1024, 0, 0, 0), EIntOverflow); // 1024 * 2^22 = 2^32
    // The largest parts fill 10 + 6 + 6 + 10 = 32 bits; minute 64 would equal one more hour, 64 *
    // 65536 = 4194304.
    EXPECT_EQ(EncodeClockTime(1023, 63, 63, 1023), 0xFFFFFFFFu);
    EXPECT_THROW(EncodeClockTime(1023, 64, 0, 0), EIntOverflow); // the parts overlap and carry out
    EXPECT_EQ(ClockTimeToMSec(0xFFFFFFFFu), 1023u * 3600000 + 63u * 60000 + 63u * 1000 + 1023u);
}

TEST(ClockTime, SpanMustNotRunBackwards)
{
    const TClockTime late = EncodeClockTime(23, 59, 59, 0);
    const TClockTime early = EncodeClockTime(0, 0, 1, 0);
    EXPECT_EQ(ClockTimeSpan(early, late), 86398000);
    EXPECT_EQ(ClockTimeSpan(late, late), 0);
    EXPECT_THROW(ClockTimeSpan(late, early), EIntOverflow); // across midnight
}

TEST(ClockTime, NowIsTheLocalTimeOfDay)
{
    // Two readings of Qt's clock enclose the tested one, so no exact match is needed.
    const int before = QTime::currentTime().msecsSinceStartOfDay();
    const std::uint32_t now = ClockTimeToMSec(ClockTimeNow());
    const int after = QTime::currentTime().msecsSinceStartOfDay();
    if (after >= before) { // not across midnight
        EXPECT_GE(int(now), before);
        EXPECT_LE(int(now), after);
    }
}

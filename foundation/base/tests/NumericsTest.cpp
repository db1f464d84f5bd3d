/*
 * Checks conversions from double to integer types, narrowing between integer types and division,
 * all of which raise an exception where plain C++ would give a wrong or undefined result. NaN and
 * infinity raise EInvalidOp, while a value outside the target type raises ERangeError. Rounding
 * takes ties to the even neighbour and must not depend on the floating point mode of the
 * processor.
 */
#include "foundation/base/Numerics.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

TEST(Numerics, RoundsHalfToEven)
{
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2; the last two rows lie just beside
    // a tie and go to the nearer integer.
    const struct
    {
        double in;
        int out;
    } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Round<int>(c.in), c.out) << c.in;
}

TEST(Numerics, RoundsHalfToEvenWhateverTheRoundingMode)
{
    // 0.49999999999999994 is the largest double below 0.5; adding 0.5 and cutting off would
    // wrongly give 1. 4503599627370495.5 is 2^52 - 0.5, the last double with a half.
    const double cases[] = {0.5,
                            1.5,
                            2.5,
                            -0.5,
                            -2.5,
                            0.49999999999999994,
                            -0.49999999999999994,
                            2.4999,
                            -7.5001,
                            4503599627370495.5,
                            -4503599627370495.5,
                            9007199254740993.0,
                            1e300};
    std::vector<double> expected;
    // nearbyint obeys the current mode, so the expected values must be taken before the loop below
    // changes it.
    for (double in : cases)
        expected.push_back(std::nearbyint(in));
    for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(RoundToEven(cases[i]), expected[i]) << cases[i] << " in mode " << mode;
        // Set back on each pass, so that no other code or later test computes in a foreign mode.
        std::fesetround(FE_TONEAREST);
    }
    // The result is negative zero, which a comparison with == could not tell from zero.
    EXPECT_TRUE(std::signbit(RoundToEven(-0.3)));
}

TEST(Numerics, RoundRaisesOnNaNAndOverflow)
{
    EXPECT_THROW(Round<int>(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    EXPECT_THROW(Round<int>(std::numeric_limits<double>::infinity()), EInvalidOp);
    // The range is checked after rounding: 32767.5 goes to 32768 and does not fit, while 32766.5
    // goes to the even 32766. In the same way -0.5 becomes 0 and fits an unsigned type, but -0.51
    // becomes -1.
    EXPECT_THROW(Round<std::int16_t>(32767.5), ERangeError); // rounds to 32768
    EXPECT_EQ(Round<std::int16_t>(32766.5), 32766);
    EXPECT_THROW(Round<std::uint8_t>(-0.51), ERangeError);
    EXPECT_EQ(Round<std::uint8_t>(-0.5), 0);
    EXPECT_THROW(Round<std::int64_t>(9.3e18), ERangeError);
}

TEST(Numerics, TruncCutsTowardsZeroAndChecksRange)
{
    EXPECT_EQ(Trunc<int>(2.9), 2);
    EXPECT_EQ(Trunc<int>(-2.9), -2);
    EXPECT_THROW(Trunc<std::uint16_t>(65536.0), ERangeError);
    // Only the cut value has to fit, so 65535.9 passes although it is above the largest 16-bit
    // value.
    EXPECT_EQ(Trunc<std::uint16_t>(65535.9), 65535);
    EXPECT_THROW(Trunc<int>(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
}

TEST(Numerics, CheckedNarrowRefusesValuesThatDoNotFit)
{
    EXPECT_EQ(CheckedNarrow<std::uint8_t>(255), 255);
    EXPECT_THROW(CheckedNarrow<std::uint8_t>(256), ERangeError);
    // A plain conversion would turn -1 into 4294967295 without a word.
    EXPECT_THROW(CheckedNarrow<std::uint32_t>(-1), ERangeError);
    EXPECT_EQ(CheckedNarrow<std::int16_t>(-32768L), -32768);
}

TEST(Numerics, DivisionByZeroRaises)
{
    EXPECT_DOUBLE_EQ(CheckedDivide(1.0, 4.0), 0.25);
    EXPECT_THROW(CheckedDivide(1.0, 0.0), EZeroDivide);
    // Zero by zero has no defined result and is told apart from dividing another number by zero.
    EXPECT_THROW(CheckedDivide(0.0, 0.0), EInvalidOp);
    EXPECT_THROW(CheckedNumber(std::nan("")), EInvalidOp);
}

TEST(Numerics, ExceptionsCarryGermanTexts)
{
    EXPECT_EQ(ERangeError().message(), QStringLiteral("Fehler bei Bereichsprüfung"));
    EXPECT_STREQ(EIntOverflow().what(), "Integer-Überlauf");
}

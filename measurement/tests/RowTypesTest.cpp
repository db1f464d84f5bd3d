/*
 * Runs rows and the curves calculated from them on a handful of samples whose results can be
 * worked out by hand. A helper builds a row from a sample list and a time step; gradient and
 * low-pass read such a row and put their result into a separate calculated row. The window-peak
 * search runs on samples put straight into a calculated row, and its long case is compared with a
 * brute-force search. No state passes between tests.
 */
#include "measurement/Row.Types.h"

#include "foundation/base/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The length must be set before the samples are put in, because Put ignores an index outside the
// row.
std::unique_ptr<TRowType> Curve(std::initializer_list<double> values, double delta = 0.5)
{
    auto row = std::make_unique<TRowType>();
    row->SetDelta(delta);
    row->SetLen(static_cast<int>(values.size()));
    int i = 0;
    for (double v : values)
        row->Put(i++, v);
    return row;
}
} // namespace

TEST(RowType, AccessOutsideTheRowGivesNaNAndChangesNothing)
{
    const auto rowOwner = Curve({1, 2, 3});
    TRowType &row = *rowOwner;
    EXPECT_TRUE(std::isnan(row.Get(-1)));
    EXPECT_TRUE(std::isnan(row.Get(3)));
    row.Put(3, 9);
    row.Put(-1, 9);
    EXPECT_EQ(row.Profile(), (TData{1, 2, 3}));
    EXPECT_DOUBLE_EQ(row.Value(1.0), 3);
    EXPECT_DOUBLE_EQ(row.Value(0.25), 1); // 0.5 steps round to even
    // 1.5 / 0.5 gives index 3, one past the last sample.
    EXPECT_TRUE(std::isnan(row.Value(1.5)));
    EXPECT_TRUE(std::isnan(row.Value(NaN)));
    EXPECT_TRUE(std::isnan(Curve({1}, 0.0)->Value(1.0)));
    EXPECT_FALSE(TRowType::Exists(nullptr));
    const TRowType empty;
    EXPECT_FALSE(TRowType::Exists(&empty));
}

TEST(RowType, NewLengthReplacesTheValues)
{
    const auto rowOwner = Curve({1, 2, 3});
    TRowType &row = *rowOwner;
    row.SetLen(3);
    EXPECT_EQ(row.Profile(), (TData{1, 2, 3}));
    // Setting the length the row already has keeps its samples; a different length, even a shorter
    // one, leaves only zeros.
    row.SetLen(2);
    EXPECT_EQ(row.Profile(), (TData{0, 0}));
    EXPECT_THROW(row.SetLen(-1), ERangeError);
}

TEST(RowType, SearchesFindTheFirstMatchingSampleAndSkipNaN)
{
    const auto rowOwner = Curve({0, NaN, 5, 3, 5, 1});
    TRowType &row = *rowOwner;
    const struct
    {
        bool (TRowType::*op)(int, double, int &) const;
        int from;
        double value;
        bool found;
        // A failed search still writes the index: the start position, with a negative start raised
        // to 0 and one past the end (9) left as it is.
        int index;
    } cases[] = {
        {&TRowType::CrossUp, 0, 4, true, 2},    {&TRowType::CrossUp, 0, 5, false, 0},
        {&TRowType::CrossHigh, 0, 5, true, 2},  {&TRowType::CrossHigh, 3, 5, true, 4},
        {&TRowType::CrossDown, 1, 3, true, 3},  {&TRowType::CrossLow, 1, 3, true, 5},
        {&TRowType::CrossLow, -4, 0, false, 0}, {&TRowType::CrossUp, 9, 0, false, 9},
    };
    for (const auto &c : cases) {
        // No search yields -7, so a search that left the index untouched would show up.
        int index = -7;
        EXPECT_EQ((row.*c.op)(c.from, c.value, index), c.found) << c.from << " " << c.value;
        EXPECT_EQ(index, c.index) << c.from << " " << c.value;
    }
}

TEST(RowType, RangeStatistics)
{
    const auto negativeOwner = Curve({-3, -2, -1});
    TRowType &negative = *negativeOwner;
    // The maximum starts from the smallest positive normal double, so a row of negative samples
    // returns that start value and not -1.
    EXPECT_EQ(negative.Maximum(0, 3), 2.2250738585072014e-308);
    const auto rowOwner = Curve({1, 4, 2, 9, 6, 7});
    TRowType &row = *rowOwner;
    EXPECT_DOUBLE_EQ(row.Maximum(0, 3), 4); // the end index is left out
    EXPECT_DOUBLE_EQ(row.Maximum(-5, 99), 9);
    // Equal bounds average the one sample there; otherwise the end is left out, as in (1 + 4) / 2
    // below.
    EXPECT_DOUBLE_EQ(row.Average(5, 5), 7);
    EXPECT_DOUBLE_EQ(row.Average(0, 2), 2.5);
    EXPECT_TRUE(std::isnan(row.Average(6, 8)));
    EXPECT_TRUE(std::isnan(TRowType().Average(0, 1)));
    EXPECT_EQ(TRowType().Maximum(0, 1), std::numeric_limits<double>::min());
}

TEST(RowType, ZeroAdjust)
{
    const auto rowOwner = Curve({0, 1, 30, 40});
    TRowType &row = *rowOwner;
    // The first sample to reach 25 is 30 at index 2. It becomes time zero, so index 0 lies at (0 -
    // 2) * 0.5 = -1. A threshold that no sample reaches puts the zero back to index 0.
    row.ZeroAdjust(25);
    EXPECT_EQ(row.Null(), 2);
    EXPECT_DOUBLE_EQ(row.GetTime(0), -1.0);
    EXPECT_DOUBLE_EQ(row.Value(0.0), 30);
    row.ZeroAdjust(100);
    EXPECT_EQ(row.Null(), 0);
}

TEST(CalcRow, GradientTakesAbsoluteDifferences)
{
    TCalcRow gradient;
    gradient.Gradient(*Curve({1, 3, 2, 2}));
    // Each value is the difference to the sample before, divided by the step: |3 - 1| / 0.5 = 4.
    // The first has no predecessor and stays 0.
    EXPECT_EQ(gradient.Profile(), (TData{0, 4, 2, 0}));
    EXPECT_DOUBLE_EQ(gradient.Delta(), 0.5);
    // With a step of zero the result is all zeros instead of a division by zero.
    gradient.Gradient(*Curve({1, 3}, 0.0));
    EXPECT_EQ(gradient.Profile(), (TData{0, 0}));
}

TEST(CalcRow, LowpassSmoothsWithoutShiftingTheStep)
{
    TCalcRow smooth;
    const auto stepOwner = Curve({0, 0, 0, 10, 10, 10}, 0.1);
    TRowType &step = *stepOwner;
    smooth.Lowpass(step, 0.2);
    ASSERT_EQ(smooth.Len(), 6);
    // k = 0.5: forward pass 0 0 0 5 7.5 8.75, backward pass from 8.75
    const TData expected = {0.8203125, 1.640625, 3.28125, 6.5625, 8.125, 8.75};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(smooth.Get(i), expected[i], 1e-12) << i;
    EXPECT_THROW(smooth.Lowpass(step, 0.0), EZeroDivide);
    const TRowType empty;
    smooth.Lowpass(empty, 0.2);
    EXPECT_EQ(smooth.Len(), 0);
}

TEST(CalcRow, MiniMaxTakesTheLowestWindowPeak)
{
    TCalcRow row;
    const TData values = {9, 2, 3, 8, 1, 7};
    row.SetLen(6);
    for (int i = 0; i < 6; ++i)
        row.Put(i, values[i]);
    // A range of 1 spans two samples and the end index counts here. The peaks are 9, 3, 8, 8 and
    // 7, the lowest being 3.
    EXPECT_DOUBLE_EQ(row.MiniMax(0, 5, 100, 1), 3);   // windows 9-2, 2-3, 3-8, 8-1, 1-7
    EXPECT_DOUBLE_EQ(row.MiniMax(0, 5, 100, 2), 8);   // windows of three samples
    EXPECT_DOUBLE_EQ(row.MiniMax(0, 5, 2.5, 1), 2.5); // value is the ceiling
    EXPECT_DOUBLE_EQ(row.MiniMax(0, 2, 100, 5), 100); // no window fits
    EXPECT_DOUBLE_EQ(row.MiniMax(7, 9, 100, 0), 100); // range beyond the row

    TCalcRow negative;
    negative.SetLen(3);
    for (int i = 0; i < 3; ++i)
        negative.Put(i, -5);
    // A window's peak starts from 0, so samples of -5 give 0, which is below the ceiling of 3.
    EXPECT_DOUBLE_EQ(negative.MiniMax(0, 2, 3, 1), 0);
}

TEST(CalcRow, MiniMaxMatchesEveryWindowOfALongNoisyCurve)
{
    // Falling and rising stretches, plateaus of equal values, negatives and gaps: every window's peak
    // taken one by one is the reference.
    TCalcRow row;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> step(-3, 3);
    row.SetLen(400);
    double v = 0;
    for (int i = 0; i < 400; ++i) {
        v = i % 50 < 10 ? v : v + step(random);
        // The walk goes on beneath a gap, so the sample after it continues from the hidden value.
        row.Put(i, i % 97 == 0 ? NaN : v);
    }
    const auto reference = [&](int from, int to, double value, int range) {
        double result = value;
        for (int i = from; i + range <= to; ++i) {
            double peak = 0.0;
            for (int j = i; j <= i + range; ++j)
                if (row.Get(j) > peak)
                    peak = row.Get(j);
            result = std::min(result, peak);
        }
        return result;
    };
    // Range 0 makes every sample its own window; 399 fits exactly once in the full row and not at
    // all in the shorter stretches, which then return the ceiling.
    for (const int range : {0, 1, 7, 60, 399})
        for (const auto &[from, to] : {std::pair{0, 399}, std::pair{13, 250}, std::pair{120, 190}})
            for (const double value : {1e9, 2.0})
                EXPECT_EQ(row.MiniMax(from, to, value, range), reference(from, to, value, range))
                    << range << " " << from << ".." << to << " " << value;
}

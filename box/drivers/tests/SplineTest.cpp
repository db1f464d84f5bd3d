/*
 * Checks the spline classes on small sets of points whose results can be worked out by hand, and
 * the errors they raise for points they cannot handle. Computed runs a spline through its fixed
 * order of calls, and SplineError turns the outcome into a text that tables of cases can compare.
 * TOTR2Spline serves as the exact curve, against which the 16-bit evaluation of TOTR2Spline2 is
 * measured.
 */
#include "box/drivers/Sensor.General.h"
#include "box/drivers/Sensor.Spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The points have to be set before CalcSpline, and Interpolate and the difference vectors are read
// only afterwards.
template <class TSpline>
TSpline Computed(const TDataPoints &points)
{
    TSpline spline;
    spline.SetDataPoints(points);
    spline.CalcSpline();
    return spline;
}

// Returns the message of the ESpline raised, or "no error" when the calculation succeeds. Other
// exceptions pass through and fail the test.
template <class TSpline>
std::string SplineError(const TDataPoints &points)
{
    try {
        Computed<TSpline>(points);
    } catch (const ESpline &error) {
        return error.message().toStdString();
    }
    return "no error";
}

// A gently bent calibration: raw values to sixteenths of a newton.
const TDataPoints Calibration = {{0, 0}, {10000, 8000}, {20000, 16100}, {30000, 24300}};
} // namespace

TEST(CubicSpline, TwoPointsGiveAStraightLine)
{
    const auto spline = Computed<TOTR2Spline>({{100, 10}, {300, 50}});
    // The slope is (50 - 10) / (300 - 100) = 0.2, so x = 150 must give 20.
    for (const double x : {100.0, 150.0, 250.0, 300.0})
        EXPECT_NEAR(spline.Interpolate(x), 10 + (x - 100) * 0.2, 1e-9) << x;
    EXPECT_EQ(spline.SecondDerivatives(), (TVector{0, 0}));
}

TEST(CubicSpline, ThreePointsTakeTheInnerSecondDifferenceAtBothEnds)
{
    const auto spline = Computed<TOTR2Spline>({{0, 0}, {10, 20}, {30, 30}});
    // With three points, index 1 is the only inner one.
    const double inner = spline.SecondDifferences()[1];
    EXPECT_NE(inner, 0);
    EXPECT_DOUBLE_EQ(spline.SecondDerivatives().front(), inner);
    EXPECT_DOUBLE_EQ(spline.SecondDerivatives().back(), inner);
    // Every point is met.
    EXPECT_NEAR(spline.Interpolate(10), 20, 1e-9);
    EXPECT_NEAR(spline.Interpolate(30), 30, 1e-9);
}

TEST(CubicSpline, PointOrderDoesNotMatter)
{
    const auto sorted = Computed<TOTR2Spline>(Calibration);
    const auto shuffled =
        Computed<TOTR2Spline>({Calibration[2], Calibration[0], Calibration[3], Calibration[1]});
    // The range reaches 1000 beyond the points on both sides, so values outside them are compared
    // as well.
    for (double x = -1000; x <= 31000; x += 1250)
        EXPECT_DOUBLE_EQ(sorted.Interpolate(x), shuffled.Interpolate(x)) << x;
}

TEST(CubicSpline, OlderModelFactorsFollowTheFirstSecondDifference)
{
    // D2[0] = D2[1] - d0 * D3[0] * H[0], with d0 0.3 for a positive first second difference, else 2.5.
    struct Case
    {
        TDataPoints points;
        double d0;
    };
    // The slopes of Calibration rise, 0.8, 0.81, 0.82, which makes the first second difference
    // positive. Those of the other set fall, 0.82, 0.81, 0.8, and select 2.5.
    const Case cases[] = {
        {Calibration, 0.3},
        {{{0, 0}, {10000, 8200}, {20000, 16300}, {30000, 24300}}, 2.5},
    };
    for (const Case &c : cases) {
        const auto spline = Computed<TOTR2Spline>(c.points);
        const TVector &d2 = spline.SecondDifferences();
        const TVector &d3 = spline.ThirdDifferences();
        const double h0 = c.points[1].x - c.points[0].x;
        EXPECT_DOUBLE_EQ(spline.SecondDerivatives().front(), d2[1] - c.d0 * d3[0] * h0) << c.d0;
    }
}

TEST(CubicSpline, EqualXIsASplineErrorNotNaN)
{
    // The equal pair is tried at the end of the points and, in the next line, between others.
    EXPECT_NE(SplineError<TCubicSpline>({{0, 0}, {10, 5}, {10, 7}}), "no error");
    EXPECT_NE(SplineError<TOTR2Spline2>({{0, 0}, {10, 5}, {10, 7}, {20, 9}}), "no error");
    TCalib calib;
    calib.Count = 3;
    calib.Raw = {0, 1000, 1000};
    calib.Force = {0, 800, 900};
    EXPECT_THROW(TSensorGen::CheckSpline(calib), ESpline);
}

TEST(OTR2Spline2, RefusesWhatTheFixedPointFormCannotHold)
{
    struct Case
    {
        const char *name;
        TDataPoints points;
        const char *error;
    };
    // The steep case climbs 8000 / 100 = 80 per raw unit, a hundred times the slope of
    // Calibration. The last case ends at 40000, above the signed 16-bit maximum of 32767, and
    // fails with a different message.
    const Case cases[] = {
        {"fits", Calibration, "no error"},
        {"too steep", {{0, 0}, {100, 8000}, {200, 16000}}, "Koeffizienten nicht berechenbar"},
        {"value not a number", {{0, 0}, {10000, NaN}, {20000, 16000}}, "Koeffizienten nicht berechenbar"},
        {"end beyond 16 bits", {{0, 0}, {20000, 16000}, {40000, 40000}}, "Spline nicht berechenbar"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplineError<TOTR2Spline2>(c.points), c.error) << c.name;
}

TEST(OTR2Spline2, FirmwareEvaluationFollowsTheSpline)
{
    const auto exact = Computed<TOTR2Spline>(Calibration);
    const auto firmware = Computed<TOTR2Spline2>(Calibration);
    // Steps of 777 meet no calibration point except 0, so this compares the curves between the
    // points; at the points themselves the tolerance below is tighter.
    for (double x = 0; x <= 30000; x += 777)
        EXPECT_NEAR(firmware.Interpolate(x), exact.Interpolate(x), 3) << x;
    for (const TDataPoint &point : Calibration)
        EXPECT_NEAR(firmware.Interpolate(point.x), point.y, 1) << point.x;
    // An evaluation that leaves the 16-bit range is a range error.
    EXPECT_THROW(firmware.Interpolate(80000), ERangeError);
}

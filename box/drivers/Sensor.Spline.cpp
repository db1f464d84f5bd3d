/*
 * Computes a cubic spline through calibration points and repeats a box's 16-bit arithmetic on it.
 * The end conditions are extrapolated from inner differences, the floating coefficients are
 * scaled, checked and rounded to integers, and each interval is tried at its full width.
 * Interpolate evaluates with those integers, so CalcCoefficients must have filled them for the
 * current n intervals.
 */
#include "box/drivers/Sensor.Spline.h"

#include "foundation/base/Numerics.h"

#include <QCoreApplication>

#include <cmath>

namespace {
constexpr double Scale14 = 16384.0;           // 2^14
constexpr double Scale28 = Scale14 * Scale14; // 2^28
constexpr double Scale42 = Scale28 * Scale14; // 2^42
constexpr double Limit16 = 32767.0;

// Written so that NaN fails the check as well.
bool Fits16(double value)
{
    return std::fabs(value) <= Limit16;
}

int16_t Word(int64_t value)
{
    return CheckedNarrow<int16_t>(value);
}
} // namespace

void TBoxSpline::InitBounds()
{
    // An override may choose the factors by D2[1], so they are set before the ends are
    // extrapolated with them.
    SetFactors();
    if (n > 2) {
        D2[0] = D2[1] - d0 * D3[0] * H[0];
        D2[n] = D2[n - 1] + dn * D3[n - 3] * H[n - 1];
    } else if (n == 2) {
        // With two intervals D3[n - 3] would lie before the array; both ends take the single inner
        // second difference instead.
        D2[0] = D2[1];
        D2[2] = D2[1];
    }
    FBound0 = D2[0];
    FBoundN = D2[n];
    TTestSpline::InitBounds();
}

void TBoxSpline::SetFactors()
{
    d0 = 1.0;
    dn = 1.0;
}

void TOTR2Spline::SetFactors()
{
    // A first second difference that is not a number counts as positive, as the firmware's comparison
    // does.
    if (!(D2[1] <= 0)) {
        d0 = 0.3;
        dn = 0.7;
    } else {
        d0 = 2.5;
        dn = 0.5;
    }
}

void TOTR2Spline2::CalcCoefficients()
{
    TOTR2Spline::CalcCoefficients();
    Ks.assign(n, {});
    for (int i = 0; i < n; ++i) {
        const TCoefficient &k = K[i];
        // Tested before rounding, so that no value outside 16 bits reaches the conversion; c, for
        // example, may reach about 1.9999, as 2 * 16384 is already 32768.
        if (!Fits16(k.a * Scale42) || !Fits16(k.b * Scale28) || !Fits16(k.c * Scale14) || !Fits16(k.d))
            throw ESpline(QCoreApplication::translate("Sensor.Spline", "Koeffizienten nicht berechenbar"));
        Ks[i] = {Round<int16_t>(k.a * Scale42), Round<int16_t>(k.b * Scale28), Round<int16_t>(k.c * Scale14),
                 Round<int16_t>(k.d)};
        CheckRange(i, H[i]);
    }
}

void TOTR2Spline2::CheckRange(int i, double h) const
{
    const TIntCoeff &k = Ks[i];
    const double t1 = k.a * h / Scale14;
    const double t2 = h * (t1 + k.b) / Scale14;
    const double t3 = h * (k.c + t2) / Scale14;
    if (!Fits16(t1) || !Fits16(t2) || !Fits16(t3) || !Fits16(k.d + t3))
        throw ESpline(QCoreApplication::translate("Sensor.Spline", "Spline nicht berechenbar"));
}

double TOTR2Spline2::Interpolate(double x) const
{
    const int i = IntervalOf(x);
    if (Ks.size() != static_cast<std::size_t>(n))
        throw ESpline(QCoreApplication::translate("Sensor.Spline", "Spline nicht berechenbar"));
    const TIntCoeff &k = Ks[i];
    const int64_t dx = Round<int16_t>(x - P[i].x);
    // Integer division rounds toward zero, as the firmware's does.
    const int64_t t1 = Word(dx * k.a / 16384);
    // Dividing by 2^14 brings each product to the next coefficient's scale: a at 2^42 times dx
    // becomes 2^28, the scale of b.
    const int64_t t2 = Word(dx * (t1 + k.b) / 16384);
    const int64_t t3 = Word(dx * (t2 + k.c) / 16384);
    return Word(t3 + k.d);
}

#pragma once

#include "box/drivers/Math.Spline.h"

#include <cstdint>
#include <vector>

// The spline through a box's calibration points (raw converter value to force) as the older box's
// firmware computes and evaluates it: end conditions from the points' differences, coefficients in
// 16-bit fixed point. A calibration that the firmware's form cannot hold is refused with ESpline before
// it is written to a box.

struct TIntCoeff
{
    int16_t a = 0; // scaled by 2^42
    int16_t b = 0; // scaled by 2^28
    int16_t c = 0; // scaled by 2^14
    int16_t d = 0;
};
using TIntCoeffs = std::vector<TIntCoeff>;

// The firmware's end conditions: the second derivative at each end is extrapolated from the inner
// second differences with the factors d0 and dn.
class TBoxSpline : public TTestSpline
{
protected:
    void InitBounds() override;
    virtual void SetFactors();

    double d0 = 1.0;
    double dn = 1.0;
};

// The older model's factors.
class TOTR2Spline : public TBoxSpline
{
protected:
    void SetFactors() override;
};

// The older model's spline in the firmware's fixed point. CalcSpline raises ESpline "Koeffizienten
// nicht berechenbar" when a coefficient does not fit 16 bits, "Spline nicht berechenbar" when an
// interval's evaluation would leave the 16-bit range.
class TOTR2Spline2 : public TOTR2Spline
{
public:
    const TIntCoeffs &IntCoefficients() const { return Ks; }
    // The firmware's integer evaluation; a value that leaves 16 bits raises ERangeError.
    double Interpolate(double x) const override;

protected:
    void CalcCoefficients() override;

private:
    void CheckRange(int i, double h) const;

    TIntCoeffs Ks;
};

#include "foundation/base/Numerics.h"

#include <cmath>

double RoundToEven(double value)
{
    if (!std::isfinite(value))
        throw EInvalidOp();
    // Built from std::round, which rounds half away from zero whatever the rounding mode, so that no
    // library that changes the mode can change a sample; value - rounded is exact, so a tie is seen as
    // one. Setting the mode around nearbyint instead cost more than the rest of a sample's encoding.
    const double rounded = std::round(value);
    if (std::fabs(value - rounded) == 0.5)
        return 2.0 * std::round(value * 0.5);
    return rounded;
}

double CheckedDivide(double dividend, double divisor)
{
    if (std::isnan(dividend) || std::isnan(divisor))
        throw EInvalidOp();
    if (divisor == 0.0) {
        if (dividend == 0.0)
            throw EInvalidOp();
        throw EZeroDivide();
    }
    return dividend / divisor;
}

double CheckedNumber(double value)
{
    if (std::isnan(value))
        throw EInvalidOp();
    return value;
}

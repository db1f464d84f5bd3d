#include "foundation/base/Numerics.h"

#include <cfenv>

double RoundToEven(double value)
{
    if (!std::isfinite(value))
        throw EInvalidOp();
    // nearbyint follows the current rounding mode; the program never changes it from to-nearest-even,
    // but a library might, so the mode is pinned for the call.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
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

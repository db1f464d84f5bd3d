#pragma once

#include "foundation/base/Exceptions.h"

#include <cmath>
#include <concepts>
#include <limits>

// Checked arithmetic as the stored formats and the evaluation expect it: rounding to even, truncation
// and narrowing that raise the range error instead of wrapping, and explicit NaN and zero checks.
// Never convert a double to an integer any other way.

// Rounds half to even ("banker's rounding"); raises EInvalidOp for NaN or infinity.
double RoundToEven(double value);

// Rounds half to even into the integer type T; raises EInvalidOp for NaN and ERangeError when the
// rounded value does not fit into T.
template <std::integral T>
T Round(double value)
{
    const double rounded = RoundToEven(value);
    // The upper bound of a 64-bit type is not exactly representable as double; compare against the
    // power of two just above it.
    constexpr double upper = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
    constexpr double lower = static_cast<double>(std::numeric_limits<T>::min());
    if (rounded < lower || rounded >= upper)
        throw ERangeError();
    return static_cast<T>(rounded);
}

// Cuts the fraction towards zero into T; same failures as Round.
template <std::integral T>
T Trunc(double value)
{
    if (!std::isfinite(value))
        throw EInvalidOp();
    const double cut = std::trunc(value);
    constexpr double upper = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
    constexpr double lower = static_cast<double>(std::numeric_limits<T>::min());
    if (cut < lower || cut >= upper)
        throw ERangeError();
    return static_cast<T>(cut);
}

// Narrows an integer into T; raises ERangeError when the value does not fit.
template <std::integral T, std::integral S>
T CheckedNarrow(S value)
{
    if (!std::in_range<T>(value))
        throw ERangeError();
    return static_cast<T>(value);
}

// Floating-point division that raises EZeroDivide for a zero divisor (EInvalidOp for 0/0), as the
// original arithmetic did, instead of producing infinity or NaN silently.
double CheckedDivide(double dividend, double divisor);

// Raises EInvalidOp when value is NaN; returns it unchanged otherwise.
double CheckedNumber(double value);

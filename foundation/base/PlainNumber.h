#pragma once

// The plain decimal form of a number ("-12.25": a sign, digits, a point and digits) read without a
// locale and without from_chars, which costs several times as much: a measurement file holds a
// hundred thousand such numbers per channel, an XML attribute of the binding one each.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace PlainNumber {

template <class TChar = char>
struct TPlainNumber
{
    double value;
    const TChar *stop;
    bool valid;
};

template <class TChar>
bool IsDigit(TChar c)
{
    return static_cast<unsigned>(c) - unsigned('0') < 10;
}

// For n up to 22: the inverse of 5^n modulo 2^64 (5 is odd, so it has one), the largest quotient by
// 5^n and 2^-n.
struct TFivePower
{
    std::uint64_t inverse;
    std::uint64_t largest;
    double half;
};

inline constexpr std::array<TFivePower, 23> FivePowers = [] {
    std::array<TFivePower, 23> table{};
    std::uint64_t power = 1;
    double half = 1.0;
    for (TFivePower &entry : table) {
        // Newton's step doubles the correct low bits of an inverse; x = power is right in the lowest three.
        std::uint64_t inverse = power;
        for (int i = 0; i < 6; ++i)
            inverse *= 2 - power * inverse;
        entry = {inverse, std::numeric_limits<std::uint64_t>::max() / power, half};
        power *= 5;
        half /= 2;
    }
    return table;
}();

// mantissa / 10^decimals, rounded once. Samples are multiples of a binary step, so that the mantissa
// of their decimal text is as a rule a multiple of 5^decimals: then the quotient is an integer times a
// power of two, which two multiplications give exactly, where a division would wait many cycles.
inline double DecimalQuotient(std::uint64_t mantissa, std::ptrdiff_t decimals, const double *pow10)
{
    const TFivePower &five = FivePowers[static_cast<std::size_t>(decimals)];
    // Multiplying by the inverse divides every multiple of 5^n exactly and maps every other number
    // above the largest possible quotient.
    const std::uint64_t quotient = mantissa * five.inverse;
    if (quotient <= five.largest)
        return static_cast<double>(quotient) * five.half;
    return static_cast<double>(mantissa) / pow10[decimals];
}

// Called once for each of hundreds of thousands of samples: the integer and the fraction digits are
// read in two plain loops, and the limits are checked once at the end. Always inlined: as a call, the
// result came back through memory and the loop of a number list paid a tenth of its time for it.
// Bytes or UTF-16 units (an XML attribute as the binding hands it over).
template <class TChar>
[[gnu::always_inline]] inline TPlainNumber<TChar> ScanPlainNumber(const TChar *first, const TChar *last)
{
    static constexpr double Pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const TChar *p = first < last && *first == '-' ? first + 1 : first;
    const bool negative = p != first;
    std::uint64_t mantissa = 0;
    const TChar *const integer = p;
    for (; p < last && IsDigit(*p); ++p)
        mantissa = mantissa * 10 + (static_cast<unsigned>(*p) - unsigned('0'));
    std::ptrdiff_t digits = p - integer;
    std::ptrdiff_t decimals = 0;
    if (p < last && *p == '.') {
        const TChar *const fraction = ++p;
        for (; p < last && IsDigit(*p); ++p)
            mantissa = mantissa * 10 + (static_cast<unsigned>(*p) - unsigned('0'));
        decimals = p - fraction;
        digits += decimals;
    }
    // Beyond 18 digits the mantissa may have wrapped: such a number is read again by from_chars.
    if (digits == 0 || digits > 18 || mantissa >= (std::uint64_t(1) << 53) || decimals > 22)
        return {0.0, p, false};
    const double value = decimals > 0 ? DecimalQuotient(mantissa, decimals, Pow10) : double(mantissa);
    return {negative ? -value : value, p, true};
}

} // namespace PlainNumber

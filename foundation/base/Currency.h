#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

// A value with four fixed decimals (money, prices): a 64-bit count of ten-thousandths, so that sums
// and stored texts stay exact where a double would round. The range is that of the count divided by
// 10000, about plus or minus 922 337 203 685 477.
class TCurrency
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr TCurrency() = default;
    static constexpr TCurrency FromCount(std::int64_t tenThousandths)
    {
        TCurrency value;
        value.FCount = tenThousandths;
        return value;
    }
    // The value rounded half to even to four decimals; raises EInvalidOp for NaN or an infinity and
    // ERangeError beyond the range.
    static TCurrency FromDouble(double value);
    // The decimal text in the machine number format: an optional sign, digits, and optionally a
    // period with more digits (blanks around it are allowed). Decimals beyond the fourth round half
    // to even. Nothing for any other text or a value beyond the range.
    static std::optional<TCurrency> FromText(QStringView text);

    constexpr std::int64_t Count() const { return FCount; }
    double ToDouble() const { return double(FCount) / double(Scale); }
    // The exact value in the machine number format, without trailing zeros: "12.3456", "-0.5", "7".
    QString ToString() const;

    friend constexpr auto operator<=>(const TCurrency &, const TCurrency &) = default;

private:
    std::int64_t FCount = 0;
};

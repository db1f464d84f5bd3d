/*
 * Packs a time of day into one 32-bit number and unpacks it again for text, milliseconds and
 * spans. Packing and millisecond sums go through one checked multiply-and-add, while text and
 * milliseconds start from the unpacked parts. A span is taken between millisecond counts, because
 * packed codes have gaps and their difference is no duration.
 */
#include "foundation/base/ClockTime.h"

#include "foundation/base/Exceptions.h"

#include <QTime>

namespace {

// Adds part * factor to sum; EIntOverflow when the result leaves 32 bits.
std::uint32_t AddChecked(std::uint32_t sum, std::uint32_t part, std::uint32_t factor)
{
    std::uint32_t product = 0, result = 0;
    if (__builtin_mul_overflow(part, factor, &product) || __builtin_add_overflow(sum, product, &result))
        throw EIntOverflow();
    return result;
}

} // namespace

TClockTime EncodeClockTime(std::uint16_t hour, std::uint16_t minute, std::uint16_t second, std::uint16_t msec)
{
    // 01:02:03.004 gives 4194304 + 131072 + 3072 + 4 = 4328452. A part too wide for its field
    // carries into the next: minute 64 counts as one hour.
    std::uint32_t code = AddChecked(0, hour, 1u << 22);
    code = AddChecked(code, minute, 1u << 16);
    code = AddChecked(code, second, 1u << 10);
    return AddChecked(code, msec, 1);
}

void DecodeClockTime(TClockTime code, TClockParts &parts)
{
    parts.Hour = std::uint16_t(code >> 22);
    parts.Minute = std::uint16_t((code >> 16) & 0x3F);
    parts.Second = std::uint16_t((code >> 10) & 0x3F);
    parts.MSec = std::uint16_t(code & 0x3FF);
}

TClockTime ClockTimeNow()
{
    const QTime now = QTime::currentTime();
    return EncodeClockTime(std::uint16_t(now.hour()), std::uint16_t(now.minute()),
                           std::uint16_t(now.second()), std::uint16_t(now.msec()));
}

QString ClockTimeToText(TClockTime code)
{
    TClockParts parts;
    DecodeClockTime(code, parts);
    const QLatin1Char zero('0');
    return QStringLiteral("%1:%2:%3.%4")
        .arg(parts.Hour, 2, 10, zero)
        .arg(parts.Minute, 2, 10, zero)
        .arg(parts.Second, 2, 10, zero)
        .arg(parts.MSec, 3, 10, zero);
}

std::uint32_t ClockTimeToMSec(TClockTime code)
{
    TClockParts parts;
    DecodeClockTime(code, parts);
    std::uint32_t msec = AddChecked(0, parts.Hour, 3'600'000);
    msec = AddChecked(msec, parts.Minute, 60'000);
    msec = AddChecked(msec, parts.Second, 1000);
    return AddChecked(msec, parts.MSec, 1);
}

std::int32_t ClockTimeSpan(TClockTime a, TClockTime b)
{
    const std::uint32_t from = ClockTimeToMSec(a);
    const std::uint32_t to = ClockTimeToMSec(b);
    std::int32_t span = 0;
    // The order test is needed because a small negative difference fits the signed result and
    // would not count as overflow.
    if (to < from || __builtin_sub_overflow(to, from, &span))
        throw EIntOverflow();
    return span;
}

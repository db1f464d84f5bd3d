#pragma once

#include <QString>
#include <cstdint>

// A time of day packed into 32 bits for log columns: bits 22-31 the hour, 16-21 the minute, 10-15
// the second, 0-9 the millisecond. Values of one day compare in time order.
using TClockTime = std::uint32_t;

struct TClockParts
{
    std::uint16_t Hour = 0;
    std::uint16_t Minute = 0;
    std::uint16_t Second = 0;
    std::uint16_t MSec = 0;

    friend bool operator==(const TClockParts &, const TClockParts &) = default;
};

// hour * 2^22 + minute * 2^16 + second * 2^10 + msec; EIntOverflow when the sum leaves 32 bits.
// The parts are not checked against their bit widths.
TClockTime EncodeClockTime(std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                           std::uint16_t msec);
void DecodeClockTime(TClockTime code, TClockParts &parts);
// The local time of day.
TClockTime ClockTimeNow();
// "hh:nn:ss.zzz".
QString ClockTimeToText(TClockTime code);
// Milliseconds since midnight; EIntOverflow when they leave 32 bits.
std::uint32_t ClockTimeToMSec(TClockTime code);
// Milliseconds from a to b; EIntOverflow when b is earlier than a (also across midnight).
std::int32_t ClockTimeSpan(TClockTime a, TClockTime b);

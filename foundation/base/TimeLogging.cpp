/*
 * Measures elapsed time by scaling the ticks of a counter to units of 1/resolution second.
 * TimeStamp, MeanTime and Intervall work on the one stamp FTimeStamp, which TStopwatch also uses
 * for its running interval. The free functions read the global millisecond timer and leave their
 * stamps with the caller, cut to 32 bits.
 */
#include "foundation/base/TimeLogging.h"

#include "foundation/base/Numerics.h"

#include <chrono>
#include <cmath>

std::int64_t TTimeLogging::MonotonicCounter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TTimeLogging::TTimeLogging(std::uint32_t resolution, TCounter counter, std::int64_t frequency)
    : FCounter(counter), FFrequency(frequency), FResolution(resolution)
{
    if (resolution == 0)
        throw ERangeError();
    // This must come before the first Now(), which reads FActive. The upper bound lets TicksToTime
    // use the frequency as a 32-bit divisor.
    FActive = FCounter != nullptr && FFrequency > 0 && FFrequency <= 0xFFFFFFFF;
    FStartCounter = Now();
    FTimeStamp = FStartCounter;
    FResPower = std::log10(double(resolution));
    // Shift and skip place the dots for a power of ten as resolution: 1000 ends the cut pattern
    // with three decimals, 10 with one and 100 with two.
    switch (int(FResPower) % 3) {
    case 0:
        FPointShift = 1;
        FPointSkip = 0;
        break;
    case 1:
        FPointShift = -1;
        FPointSkip = 2;
        break;
    default:
        FPointShift = 0;
        FPointSkip = 3;
        break;
    }
}

std::int64_t TTimeLogging::Now() const
{
    return FActive ? FCounter() : 0;
}

std::uint64_t TTimeLogging::TicksToTime(std::int64_t from, std::int64_t to) const
{
    if (!FActive)
        return 0;
    const auto ticks = std::uint64_t(to) - std::uint64_t(from);
    // In 64 bits the product would overflow after some 213 days at 1 GHz and resolution 1000. The
    // division rounds down: 1,500,000 ticks give 1 ms.
    const unsigned __int128 time = (unsigned __int128)ticks * FResolution / std::uint32_t(FFrequency);
    if (time > std::numeric_limits<std::uint64_t>::max())
        throw ERangeError();
    return std::uint64_t(time);
}

std::uint64_t TTimeLogging::TimeStamp()
{
    const std::int64_t now = Now();
    FTimeStamp.store(now, std::memory_order_relaxed);
    return TicksToTime(FStartCounter, now);
}

std::uint64_t TTimeLogging::MeanTime() const
{
    return TicksToTime(FTimeStamp.load(std::memory_order_relaxed), Now());
}

std::uint64_t TTimeLogging::Intervall()
{
    const std::int64_t now = Now();
    // Reads the old stamp and sets the new one in a single step, from the same now, so that
    // successive intervals join without a gap.
    return TicksToTime(FTimeStamp.exchange(now, std::memory_order_relaxed), now);
}

QString TTimeLogging::AsString(std::uint32_t time, int digits, bool dots) const
{
    const QString number = QString::number(time);
    int count = std::min(std::max<int>(int(number.size()), digits), 10);
    QString result;
    if (!dots) {
        result = QString(count, QLatin1Char('0'));
    } else {
        static const QString pattern = QStringLiteral("0.000.000.000.00");
        count += (count - FPointShift) / 3;
        // For 5 with 6 digits at resolution 1000, count grows from 6 to 7 for one dot, and seven
        // characters from index 6 give "000.000", later filled to "000.005".
        result = pattern.mid(14 - count + FPointSkip - 1, count);
    }
    // The digits go from the right end leftwards into the digit places, skipping the dots.
    qsizetype place = result.size() - 1;
    for (qsizetype i = number.size() - 1; i >= 0 && place >= 0; --i, --place) {
        if (result[place] == QLatin1Char('.'))
            --place;
        result[place] = number[i];
    }
    return result;
}

std::int32_t TTimeLogging::SpanMSec(std::uint32_t now, std::uint32_t then) const
{
    // The difference survives a wrap: from 0xFFFFFFF0 to 0x10 is 32. If then lies just before now,
    // it becomes huge and at resolution 1000 fails the narrowing.
    const std::uint32_t difference = then - now;
    const std::uint64_t span = std::uint64_t(difference) * 1000 / FResolution;
    return CheckedNarrow<std::int32_t>(span);
}

void TStopwatch::Start()
{
    if (FRun)
        return;
    FTimeStamp = Now();
    FRun = true;
}

void TStopwatch::Stop()
{
    if (!FRun)
        return;
    // Intervall counts from the stamp Start left. Calling TimeStamp() or Intervall() on a running
    // stopwatch moves that stamp, and the time before it is missing from the total.
    FTime += Intervall();
    FRun = false;
}

namespace {

// Created during static initialisation so that its stamps count from the start of the program.
[[maybe_unused]] TTimeLogging &TheGlobalTimer = GlobalTimeLogging();

std::uint32_t GlobalNow()
{
    return TickStamp(GlobalTimeLogging());
}

} // namespace

std::uint32_t TickStamp(TTimeLogging &timer)
{
    return std::uint32_t(timer.TimeStamp());
}

TTimeLogging &GlobalTimeLogging()
{
    // Created at the first call, so code running during static initialisation can use it whatever
    // the order.
    static TTimeLogging timer(1000);
    return timer;
}

void GetTickStamp(std::uint32_t &stamp)
{
    stamp = GlobalNow();
}

bool TickIntervalElapsed(std::uint32_t &stamp, std::uint32_t interval, bool reset)
{
    const std::uint32_t now = GlobalNow();
    if (reset) {
        stamp = now;
        return false;
    }
    // Unsigned subtraction holds across the wrap: stamp 4294967290 and now 10 are 16 ms apart.
    if (std::uint32_t(now - stamp) < interval)
        return false;
    // The next interval counts from now, not from when this one was due, so a late call is not
    // caught up.
    stamp = now;
    return true;
}

std::uint32_t TicksSinceRestart(std::uint32_t &stamp)
{
    const std::uint32_t now = GlobalNow();
    const std::uint32_t since = now - stamp;
    stamp = now;
    return since;
}

std::uint32_t TicksSince(std::uint32_t stamp)
{
    return GlobalNow() - stamp;
}

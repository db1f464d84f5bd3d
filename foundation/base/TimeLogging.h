#pragma once

#include <QString>

#include <atomic>
#include <cstdint>

// A timer over the monotonic clock that reports every time in units of 1/resolution second
// (1000 = milliseconds). Times are counted from the timer's creation; two timers cannot be compared.
// A timer is used by the thread of its owner; only GlobalTimeLogging().TimeStamp() is shared.
class TTimeLogging
{
public:
    // The platform counter: ticks of the given frequency. A timer without a counter is inactive
    // and reports every time as 0.
    using TCounter = std::int64_t (*)();
    static constexpr std::int64_t MonotonicFrequency = 1'000'000'000;
    static std::int64_t MonotonicCounter();

    explicit TTimeLogging(std::uint32_t resolution, TCounter counter = MonotonicCounter,
                          std::int64_t frequency = MonotonicFrequency);
    virtual ~TTimeLogging() = default;

    // The time from the start to now; now becomes the stamp.
    std::uint64_t TimeStamp();
    // The time from the stamp to now; the stamp stays.
    std::uint64_t MeanTime() const;
    // The time from the stamp to now; now becomes the stamp.
    std::uint64_t Intervall();

    // time in decimal with at least digits digits (at most 10), with dots every three digits counted
    // from the seconds' decimal point when dots is true: "000.005" for 5 ms at resolution 1000.
    QString AsString(std::uint32_t time, int digits, bool dots) const;
    // Milliseconds from now to then, both in resolution units, by unsigned 32-bit difference; a
    // result above 2^31 - 1 raises ERangeError.
    std::int32_t SpanMSec(std::uint32_t now, std::uint32_t then) const;

    std::uint32_t Resolution() const { return FResolution; }
    bool Active() const { return FActive; }

protected:
    std::int64_t Now() const;
    // ticks * resolution / frequency, formed exactly; ERangeError when it does not fit 64 bits.
    std::uint64_t TicksToTime(std::int64_t from, std::int64_t to) const;

    std::atomic<std::int64_t> FTimeStamp;

private:
    TCounter FCounter;
    std::int64_t FFrequency;
    std::int64_t FStartCounter = 0;
    std::uint32_t FResolution;
    bool FActive;
    double FResPower;
    int FPointShift;
    int FPointSkip;
};

// A stopwatch: accumulates the running intervals between Start and Stop in Time.
class TStopwatch : public TTimeLogging
{
public:
    using TTimeLogging::TTimeLogging;

    void Start();
    void Stop();
    void Reset() { FTime = 0; }
    std::uint64_t Time() const { return FTime; }
    bool Running() const { return FRun; }

private:
    bool FRun = false;
    std::uint64_t FTime = 0;
};

// The process-wide millisecond timer, started when the program starts. Every thread may call its
// TimeStamp(); its stamp is never read.
TTimeLogging &GlobalTimeLogging();

// Stamps are milliseconds of GlobalTimeLogging() modulo 2^32: they wrap every 49.7 days, and every
// helper compares them by unsigned difference, so a long-running process goes on working across the
// wrap.
// The stamp of timer now: its time since start modulo 2^32.
std::uint32_t TickStamp(TTimeLogging &timer);
void GetTickStamp(std::uint32_t &stamp);
// With reset: stamp := now, false. Otherwise true and stamp := now once interval has passed since
// stamp, else false with the stamp kept.
bool TickIntervalElapsed(std::uint32_t &stamp, std::uint32_t interval, bool reset = false);
// now - stamp; stamp := now.
std::uint32_t TicksSinceRestart(std::uint32_t &stamp);
// now - stamp.
std::uint32_t TicksSince(std::uint32_t stamp);

#pragma once

// Times an operation and its anchor alternately in one benchmark, on the same data, so that the load
// of the machine at any moment weighs on both alike; the counter "ratio" (operation / anchor) is the
// figure that counts, the benchmark's own time is the operation's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace BenchTiming {

// Seconds of wall time, or of the thread's processor time (which leaves out waiting for the disk).
enum class TClock
{
    Wall,
    Cpu
};

inline double Now(TClock clock)
{
    if (clock == TClock::Wall)
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The seconds that work takes.
template <class TWork>
double Seconds(TClock clock, TWork &&work)
{
    const double start = Now(clock);
    work();
    return Now(clock) - start;
}

// The seconds that operation and anchor took over all iterations of one benchmark.
struct TAlternation
{
    double operationSeconds = 0;
    double anchorSeconds = 0;
};

// The one alternation loop: each step answers the seconds of its timed part, so that preparing an
// iteration stays out of the figures. With manual time the benchmark's own time is the operation's
// (register it with UseManualTime()).
template <class TOperation, class TAnchor>
TAlternation AlternateSteps(benchmark::State &state, bool manualTime, TOperation &&operation,
                            TAnchor &&anchor)
{
    TAlternation total;
    for (auto _ : state) {
        const double seconds = operation();
        if (manualTime)
            state.SetIterationTime(seconds);
        total.operationSeconds += seconds;
        total.anchorSeconds += anchor();
    }
    return total;
}

// Counters "ratio" (operation / anchor) and "anchor_ms" per iteration.
inline void SetAnchorCounters(benchmark::State &state, const TAlternation &total)
{
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["anchor_ms"] = total.anchorSeconds / iterations * 1e3;
    state.counters["ratio"] = total.anchorSeconds > 0 ? total.operationSeconds / total.anchorSeconds : 0.0;
}

template <class TOperation, class TAnchor>
void Alternate(benchmark::State &state, TOperation &&operation, TAnchor &&anchor)
{
    SetAnchorCounters(state, AlternateSteps(state, true, operation, anchor));
}

// The same with a second anchor, the bound: the least work that the operation cannot avoid (reading
// its input and writing its output), timed in the same alternation. Counters besides: "bound_ms" and
// "x_bound" (operation / bound).
template <class TOperation, class TAnchor, class TBound>
void AlternateWithBound(benchmark::State &state, TOperation &&operation, TAnchor &&anchor, TBound &&bound)
{
    double boundSeconds = 0;
    const TAlternation total = AlternateSteps(state, true, operation, [&] {
        boundSeconds += bound();
        return anchor();
    });
    SetAnchorCounters(state, total);
    state.counters["bound_ms"] = boundSeconds / static_cast<double>(state.iterations()) * 1e3;
    state.counters["x_bound"] = boundSeconds > 0 ? total.operationSeconds / boundSeconds : 0.0;
}

} // namespace BenchTiming

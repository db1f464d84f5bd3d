#pragma once

// Times an operation and its anchor alternately in one benchmark, on the same data, so that the load
// of the machine at any moment weighs on both alike; the counter "ratio" (operation / anchor) is the
// figure that counts, the benchmark's own time is the operation's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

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

// A second anchor, a bound: the least work that the operation cannot avoid, timed in the same
// alternation. Its counters are "<name>_ms" and "x_<name>" (operation / bound).
struct TNamedBound
{
    const char *name;
    std::function<double()> step;
};

// The same with bounds beside the anchor.
template <class TOperation, class TAnchor>
void AlternateWithBounds(benchmark::State &state, TOperation &&operation, TAnchor &&anchor,
                         const std::vector<TNamedBound> &bounds)
{
    std::vector<double> boundSeconds(bounds.size());
    const TAlternation total = AlternateSteps(state, true, operation, [&] {
        for (std::size_t b = 0; b < bounds.size(); ++b)
            boundSeconds[b] += bounds[b].step();
        return anchor();
    });
    SetAnchorCounters(state, total);
    const auto iterations = static_cast<double>(state.iterations());
    for (std::size_t b = 0; b < bounds.size(); ++b) {
        const std::string name = bounds[b].name;
        state.counters[name + "_ms"] = boundSeconds[b] / iterations * 1e3;
        state.counters["x_" + name] = boundSeconds[b] > 0 ? total.operationSeconds / boundSeconds[b] : 0.0;
    }
}

// One bound, "bound": reading the input and writing the output (counters "bound_ms" and "x_bound").
template <class TOperation, class TAnchor, class TBound>
void AlternateWithBound(benchmark::State &state, TOperation &&operation, TAnchor &&anchor, TBound &&bound)
{
    AlternateWithBounds(state, operation, anchor, {{"bound", bound}});
}

} // namespace BenchTiming

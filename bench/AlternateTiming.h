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

// Each step answers the seconds of its timed part, so that preparing an iteration stays out of the
// figures. Register the benchmark with UseManualTime().
template <class TOperation, class TAnchor>
void Alternate(benchmark::State &state, TOperation &&operation, TAnchor &&anchor)
{
    double operationSeconds = 0;
    double anchorSeconds = 0;
    for (auto _ : state) {
        const double seconds = operation();
        state.SetIterationTime(seconds);
        operationSeconds += seconds;
        anchorSeconds += anchor();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["anchor_ms"] = anchorSeconds / iterations * 1e3;
    state.counters["ratio"] = anchorSeconds > 0 ? operationSeconds / anchorSeconds : 0.0;
}

} // namespace BenchTiming

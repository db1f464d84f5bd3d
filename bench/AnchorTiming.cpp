#include "AnchorTiming.h"

#include <ctime>

double ThreadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

void TimeAgainstAnchor(benchmark::State &state, const std::function<void()> &ours,
                       const std::function<void()> &anchor)
{
    // A first round untimed: scratch memory that the operations keep is mapped, the caches are warm.
    ours();
    anchor();
    double oursTotal = 0.0;
    double anchorTotal = 0.0;
    for (auto _ : state) {
        const double start = ThreadCpuMicroseconds();
        ours();
        const double middle = ThreadCpuMicroseconds();
        anchor();
        anchorTotal += ThreadCpuMicroseconds() - middle;
        oursTotal += middle - start;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["ours_us"] = oursTotal / runs;
    state.counters["anchor_us"] = anchorTotal / runs;
    state.counters["x_anchor"] = oursTotal / anchorTotal;
}

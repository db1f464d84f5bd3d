#include "AnchorTiming.h"

#include "AlternateTiming.h"

double ThreadCpuMicroseconds()
{
    return BenchTiming::Now(BenchTiming::TClock::Cpu) * 1e6;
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

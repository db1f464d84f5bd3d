/*
 * Runs two operations by turns and reports the mean thread CPU time of each and their quotient as
 * counters. Each is wrapped in a step that returns its own seconds, which AlternateSteps sums.
 */
#include "AnchorTiming.h"

#include "AlternateTiming.h"

double ThreadCpuMicroseconds()
{
    return BenchTiming::Now(BenchTiming::TClock::Cpu) * 1e6;
}

void TimeAgainstAnchor(benchmark::State &state, const std::function<void()> &ours,
                       const std::function<void()> &anchor, const std::function<void()> &beforeEach)
{
    // A first round untimed: scratch memory that the operations keep is mapped, the caches are warm.
    ours();
    anchor();
    const auto timed = [&beforeEach](const std::function<void()> &work) {
        return [fn = &work, &beforeEach] {
            // Runs before Seconds reads the clock, so it stays out of the counters.
            if (beforeEach)
                beforeEach();
            return BenchTiming::Seconds(BenchTiming::TClock::Cpu, *fn);
        };
    };
    const BenchTiming::TAlternation total =
        BenchTiming::AlternateSteps(state, false, timed(ours), timed(anchor));
    // For example, 0.002 s over 100 runs gives 20 us.
    const auto runs = static_cast<double>(state.iterations());
    state.counters["ours_us"] = total.operationSeconds * 1e6 / runs;
    state.counters["anchor_us"] = total.anchorSeconds * 1e6 / runs;
    state.counters["x_anchor"] = total.operationSeconds / total.anchorSeconds;
}

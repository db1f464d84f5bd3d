#include "foundation/base/Numerics.h"

#include <benchmark/benchmark.h>

#include <cstdint>

// Rounding sits in every conversion from physical values to stored digits.
static void BM_RoundToInt16(benchmark::State &state)
{
    double value = -1000.25;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Round<std::int16_t>(value));
        value = value > 1000.0 ? -1000.25 : value + 0.5;
    }
}
BENCHMARK(BM_RoundToInt16);

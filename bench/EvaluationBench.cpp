// The rows header needs the application class for its texts.
#include <QCoreApplication>

#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Init.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <random>

namespace {

constexpr int RowCount = 5;
constexpr int SampleCount = 100000;
constexpr double Step = 0.001;

// A closing every 10 s: an impact of 400 N within 0.1 s, 120 N held for 3 s, the release, and noise of
// a few newtons everywhere.
void FillClosings(TRowType &f, unsigned seed)
{
    std::mt19937 noise(seed);
    std::uniform_real_distribution<double> jitter(-2.0, 2.0);
    f.SetLen(SampleCount);
    for (int i = 0; i < SampleCount; ++i) {
        const double t = std::fmod(i * Step, 10.0);
        double force = 0.0;
        if (t >= 1.0 && t < 1.1)
            force = 4000 * (t - 1.0);
        else if (t >= 1.1 && t < 1.2)
            force = 400 - 2800 * (t - 1.1);
        else if (t >= 1.2 && t < 4.2)
            force = 120;
        else if (t >= 4.2 && t < 4.3)
            force = 120 - 1200 * (t - 4.2);
        f.Put(i, force + jitter(noise));
    }
    f.SetDelta(Step);
}

struct TMeasurement
{
    std::array<TRow, RowCount> Rows;
    TMeasurement()
    {
        for (int r = 0; r < RowCount; ++r)
            FillClosings(Rows[r].F(), 11u + r);
    }
};

const TMeasurement &Measurement()
{
    static const TMeasurement measurement;
    return measurement;
}

// One plain pass over the same samples: the sum and the maximum of every row.
double PlainPass(const TMeasurement &m)
{
    double sum = 0.0;
    double peak = 0.0;
    for (const TRow &row : m.Rows)
        for (double v : row.F().Profile()) {
            sum += v;
            peak = std::max(peak, v);
        }
    return sum + peak;
}

double PlainPassSeconds()
{
    static const double seconds = [] {
        const auto start = std::chrono::steady_clock::now();
        constexpr int Repeats = 50;
        double sink = 0.0;
        for (int i = 0; i < Repeats; ++i)
            sink += PlainPass(Measurement());
        benchmark::DoNotOptimize(sink);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / Repeats;
    }();
    return seconds;
}

// The evaluation sequence of a measurement document: every row, the summary and the rating.
void Evaluate(TRuleBas &rule, const TMeasurement &m)
{
    rule.InitResults();
    for (int r = 0; r < RowCount; ++r)
        rule.CalcResult(m.Rows[r], r + 1);
    rule.CalcAverage();
    rule.Validate();
}

} // namespace

static void BM_PlainPass(benchmark::State &state)
{
    const TMeasurement &m = Measurement();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainPass(m));
    state.counters["samples"] = RowCount * SampleCount;
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

// Counter "x_plain": the evaluation time as a multiple of one plain pass.
static void BM_Evaluate(benchmark::State &state)
{
    const auto standard = static_cast<TRichtlinie>(state.range(0));
    const PRule rule = TRule::CreateRule(standard);
    auto &bas = dynamic_cast<TRuleBas &>(*rule);
    bas.Limit = DefaultLimits(standard);
    for (TSenItem &slot : bas.Sen)
        slot.Info.Present = true;
    const TMeasurement &m = Measurement();
    const double plain = PlainPassSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        Evaluate(bas, m);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetLabel(StandardName(standard).toStdString());
    state.counters["x_plain"] = seconds / static_cast<double>(state.iterations()) / plain;
}
BENCHMARK(BM_Evaluate)
    ->Unit(benchmark::kMillisecond)
    ->ArgName("standard")
    ->Args({richtKein})
    ->Args({richtKfz1})
    ->Args({richtKom})
    ->Args({richtTutX})
    ->Args({richtTutF})
    ->Args({richtAufz})
    ->Args({richtBahn})
    ->Args({richtBaX});

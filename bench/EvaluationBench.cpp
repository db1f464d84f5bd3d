// The rows header needs the application class for its texts.
#include <QCoreApplication>

#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Init.h"

#include "AnchorTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr int RowCount = 5;

// A closing every 10 s: an impact of 400 N within 0.1 s, 120 N held for 3 s, the release, and noise of
// a few newtons everywhere.
void FillClosings(TRowType &f, int count, double step, unsigned seed)
{
    std::mt19937 noise(seed);
    std::uniform_real_distribution<double> jitter(-2.0, 2.0);
    f.SetLen(count);
    for (int i = 0; i < count; ++i) {
        const double t = std::fmod(i * step, 10.0);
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
    f.SetDelta(step);
}

struct TMeasurement
{
    std::array<TRow, RowCount> Rows;
    TMeasurement(int count, double step)
    {
        for (int r = 0; r < RowCount; ++r)
            FillClosings(Rows[r].F(), count, step, 11u + r);
    }
};

// Measurements of count samples per row at rate samples per second, made once.
const TMeasurement &Measurement(int count, int rate)
{
    static std::map<std::pair<int, int>, std::unique_ptr<TMeasurement>> made;
    auto &measurement = made[{count, rate}];
    if (!measurement)
        measurement = std::make_unique<TMeasurement>(count, 1.0 / rate);
    return *measurement;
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

// Arguments: the standard, the samples per row and the sampling rate in Hz. The anchor is one plain
// pass over the same rows: the evaluation should cost a small multiple of it whatever the length and
// the rate.
static void BM_Evaluate(benchmark::State &state)
{
    const auto standard = static_cast<TRichtlinie>(state.range(0));
    const PRule rule = TRule::CreateRule(standard);
    auto &bas = dynamic_cast<TRuleBas &>(*rule);
    bas.Limit = DefaultLimits(standard);
    for (TSenItem &slot : bas.Sen)
        slot.Info.Present = true;
    const TMeasurement &m = Measurement(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    TimeAgainstAnchor(
        state, [&] { Evaluate(bas, m); }, [&] { benchmark::DoNotOptimize(PlainPass(m)); });
    state.SetLabel(StandardName(standard).toStdString());
}
BENCHMARK(BM_Evaluate)
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({"standard", "samples", "rate"})
    ->ArgsProduct({{richtKein, richtKfz1, richtKom, richtTutX, richtTutF, richtAufz, richtBahn, richtBaX},
                   {100000},
                   {1000}})
    // The lift rule at other lengths and rates: its cost should grow with the samples alone.
    ->Args({richtAufz, 10000, 1000})
    ->Args({richtAufz, 1000000, 1000})
    ->Args({richtAufz, 100000, 10000})
    ->Args({richtAufz, 1000000, 10000});

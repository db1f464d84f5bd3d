#pragma once

#include "foundation/base/DebugFlags.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

// Synthetic force rows for the evaluation tests.

inline constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();
// What a maximum over no sample gives: the smallest positive normal double.
inline constexpr double NoMaximum = 2.2250738585072014e-308;

// The samples as the force channel of a row.
inline void FillRow(TRow &row, double delta, const std::vector<double> &samples)
{
    row.F().SetLen(static_cast<int>(samples.size()));
    for (std::size_t i = 0; i < samples.size(); ++i)
        row.F().Put(static_cast<int>(i), samples[i]);
    row.F().SetDelta(delta);
}

// Straight lines between corners (time in seconds, force), sampled every delta from time 0 to the last
// corner.
inline std::vector<double> Corners(double delta, const std::vector<std::pair<double, double>> &corners)
{
    std::vector<double> samples;
    const int count = static_cast<int>(std::lround(corners.back().first / delta)) + 1;
    std::size_t c = 0;
    for (int i = 0; i < count; ++i) {
        const double t = i * delta;
        while (c + 2 < corners.size() && t > corners[c + 1].first)
            ++c;
        const auto [t0, f0] = corners[c];
        const auto [t1, f1] = corners[c + 1];
        samples.push_back(t1 == t0 ? f1 : f0 + (f1 - f0) * std::clamp((t - t0) / (t1 - t0), 0.0, 1.0));
    }
    return samples;
}

// A rule of the standard with its default limits; rows go through CalcResult at positions 1, 2, ...
// and then CalcAverage, as the measurement document evaluates them.
inline PRule Evaluated(TRichtlinie standard, const std::vector<std::vector<double>> &rows, double delta,
                       void (*adjust)(TRule &) = nullptr)
{
    PRule rule = TRule::CreateRule(standard);
    rule->LoadDefLimits();
    if (adjust)
        adjust(*rule);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TRow row;
        FillRow(row, delta, rows[i]);
        rule->CalcResult(row, static_cast<int>(i) + 1);
    }
    rule->CalcAverage();
    return rule;
}

// Sets one debug flag for the life of the object.
class TDebugFlagScope
{
public:
    explicit TDebugFlagScope(TDebugFlag flag) : FSaved(DebugFlags())
    {
        SetDebugFlags(FSaved + TDebugFlags{flag});
    }
    ~TDebugFlagScope() { SetDebugFlags(FSaved); }

private:
    TDebugFlags FSaved;
};

#pragma once

#include "box/protocol/Sensor.Types.h"

#include <algorithm>
#include <cmath>

// A closing-force curve of count samples: a rise, a peak with some ripple, a plateau and a fall back to
// just under zero.
inline TSamples ForceCurve(int count)
{
    TSamples samples;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / count;
        const double rise = std::min(1.0, t * 4) * 4000 * (1 + 0.05 * std::sin(i * 0.7));
        const double fall = t > 0.8 ? (t - 0.8) * 5 : 0;
        samples.push_back(static_cast<int16_t>(std::lround(rise * (1 - fall)) - 20));
    }
    return samples;
}

/*
 * Sorts samples by their place in the group: skew 2 makes groups of 3, so indexes 2, 5, 8 are
 * travel.
 */
#include "box/protocol/Sensor.Interleave.h"

TInterleaved SplitInterleaved(const TSamples &both, int skew)
{
    TInterleaved parted;
    const auto group = static_cast<std::size_t>(skew) + 1;
    parted.Force.reserve(both.size() - both.size() / group);
    parted.Travel.reserve(both.size() / group);
    for (std::size_t i = 0; i < both.size(); ++i)
        (i % group == group - 1 ? parted.Travel : parted.Force).push_back(both[i]);
    return parted;
}

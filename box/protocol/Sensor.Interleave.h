#pragma once

#include "box/protocol/Sensor.Types.h"

// The two channels of a curve that a box recorded interleaved: groups of skew force samples, each
// followed by one travel sample (a last group may end early).
struct TInterleaved
{
    TSamples Force;
    TSamples Travel;
};

// Parts an interleaved curve into its channels; skew is the record's interleave (at least 1).
TInterleaved SplitInterleaved(const TSamples &both, int skew);

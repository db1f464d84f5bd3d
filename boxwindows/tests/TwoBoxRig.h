#pragma once

#include "boxwindows/tests/BoxRig.h"

#include <atomic>

// Two older boxes played by the fake box over pseudo-terminals for the windows that compare a box under
// test with a reference box: the box under test in the main slot (it keeps the calibration block it is
// sent), the reference box in the reference slot, each with a ticker thread of its own. Both stay in
// continuous measurement with valid sensor data and answer every live-value request with the raw value
// the test sets (force and raw value alike); values settle within a few ticks.
struct TwoBoxRig : BoxRig
{
    TwoBoxRig();

    std::atomic<int> mainRaw{12000};
    std::atomic<int> refRaw{1600}; // 100 N
};

#pragma once

#include "box/conversation/fake/FakeBox.h"

#include <string>
#include <vector>

// What an older box played by the fake box lacks for the set-up windows, and what the tests read off
// its line.

// The box keeps the calibration block it is sent and answers it when asked (three zero points before
// the first write), as a real box's sensor memory does.
void KeepCalibration(TFakeBox &box);

// The configuration writes the box received, each as "parameter/index=value bytes in hex", in order.
std::vector<std::string> ConfigWrites(TFakeBox &box);
// The writes of the box clock it received.
int ClockWrites(TFakeBox &box);

#pragma once

#include <functional>

// Runs the main thread's queued calls until done answers true or limitMs have passed; answers done().
bool WaitFor(const std::function<bool()> &done, int limitMs = 5000);

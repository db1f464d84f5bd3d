#pragma once

#include "foundation/base/Global.h"

// Starts a progress and ends it however the run ends, so that a failure never leaves the window's
// progress running.
class TProgressRun
{
public:
    TProgressRun(IProgress &progress, int max) : FProgress(progress) { FProgress.ProgressStart(max); }
    ~TProgressRun() { FProgress.ProgressDone(); }
    TProgressRun(const TProgressRun &) = delete;
    TProgressRun &operator=(const TProgressRun &) = delete;

private:
    IProgress &FProgress;
};

#pragma once

#include <memory>

class TMeas;
class TOptions;

// What the box windows take from the program: its options and the measurement of the main window into
// which finished measurements are filed. One object while the program runs, made after the main
// window. Main thread only.
class TBoxWindows
{
public:
    TBoxWindows(TOptions &options, TMeas &meas);
    ~TBoxWindows();
    TBoxWindows(const TBoxWindows &) = delete;
    TBoxWindows &operator=(const TBoxWindows &) = delete;

    // The object of the running program; raises Exception when there is none.
    static TBoxWindows &Current();

    TOptions &Options() const { return FOptions; }
    TMeas &Meas() const { return FMeas; }

private:
    TOptions &FOptions;
    TMeas &FMeas;
};

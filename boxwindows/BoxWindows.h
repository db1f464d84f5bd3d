#pragma once

#include "plugins/interface/PlugIn.Types.h"

#include <functional>
#include <memory>

class TMeas;
class TOptions;

// What the measuring window does with the program's plug-ins: it connects plug-ins 1 and 2 while it is
// open, reports the box's state to all and carries out their measuring commands. Main thread only.
class IMessPlugIns
{
public:
    // A command (1 start with info, 2 save) and the window's answer, 0 when refused.
    using TCommandTarget = std::function<int(int command, int info)>;

    virtual ~IMessPlugIns() = default;
    // False when the plug-in is missing, off or its source is not ready; raises its failure.
    virtual bool Connect(int id, int mode) = 0;
    virtual void Disconnect(int id, int mode) = 0;
    virtual void HandleEvent(TPiEvent event, int info) = 0;
    // The open measuring window's commands; an empty target when it closes.
    virtual void SetCommandTarget(TCommandTarget target) = 0;
};

// What the box windows take from the program: its options and the measurement of the main window into
// which finished measurements are filed. One object while the program runs, made after the main
// window; the program's plug-ins when it has a host. Main thread only.
class TBoxWindows
{
public:
    TBoxWindows(TOptions &options, TMeas &meas, IMessPlugIns *plugIns = nullptr);
    ~TBoxWindows();
    TBoxWindows(const TBoxWindows &) = delete;
    TBoxWindows &operator=(const TBoxWindows &) = delete;

    // The object of the running program; raises Exception when there is none.
    static TBoxWindows &Current();

    TOptions &Options() const { return FOptions; }
    TMeas &Meas() const { return FMeas; }
    // nullptr without a plug-in host.
    IMessPlugIns *PlugIns() const { return FPlugIns; }

private:
    TOptions &FOptions;
    TMeas &FMeas;
    IMessPlugIns *FPlugIns;
};

#pragma once

#include "plugins/interface/PlugIn.Types.h"

#include <QString>

#include <functional>
#include <memory>

class TFormDDE;
class TMeas;
class TOptions;
class TUploadDlgs;

// The number under which the program knows the production-database plug-in, through which the
// configuration, adjustment and calibration windows register boxes, sensors, adjustments and
// calibrations.
constexpr int ProductionPlugIn = 4;

// What the box windows do with the program's plug-ins: the measuring window connects plug-ins 1 and 2
// while it is open, reports the box's state to all and carries out their measuring commands; the
// configuration, adjustment and calibration windows hand texts to the production-database plug-in and
// take its answers. A plug-in's failure raises (EPlugInError). Main thread only.
class IBoxPlugIns
{
public:
    // A command (1 start with info, 2 save) and the window's answer, 0 when refused.
    using TCommandTarget = std::function<int(int command, int info)>;

    virtual ~IBoxPlugIns() = default;
    // False when the plug-in is missing, off or its source is not ready; raises its failure.
    virtual bool Connect(int id, int mode) = 0;
    virtual void Disconnect(int id, int mode) = 0;
    virtual void HandleEvent(TPiEvent event, int info) = 0;
    // The open measuring window's commands; an empty target when it closes.
    virtual void SetCommandTarget(TCommandTarget target) = 0;
    // Whether the plug-in of the number is on.
    virtual bool Exist(int id) const = 0;
    // A number and a text of the plug-in; 0 and empty when it is missing.
    virtual int GetInfo(int id, TWhatObject what) = 0;
    virtual QString GetData(int id, TWhatObject what) = 0;
    // Hands the text to the plug-in for the action on the kind of object; its answer, false when it is
    // missing.
    virtual bool SetData(int id, TWhatAction action, TWhatObject what, const QString &data) = 0;
};

// What the box windows take from the program: its options, the measurement of the main window into
// which finished measurements are filed, the program's plug-ins when it has a host and its DDE form,
// through which clients drive the measuring window, and the folder dialogs the measuring and upload
// windows share. Made where the program is put together, after the main window, and handed to each box
// window as it is made (RegisterBoxForms); it outlives the windows. Main thread only.
class TBoxWindows
{
public:
    // The program's DDE form while there is one (the main window makes it in its deferred start and
    // frees it as it ends, perhaps before its box windows); nullptr while there is none.
    using TFormDDELookup = std::function<TFormDDE *()>;

    TBoxWindows(TOptions &options, TMeas &meas, IBoxPlugIns *plugIns = nullptr, TFormDDELookup formDDE = {});
    ~TBoxWindows();
    TBoxWindows(const TBoxWindows &) = delete;
    TBoxWindows &operator=(const TBoxWindows &) = delete;

    TOptions &Options() const { return FOptions; }
    TMeas &Meas() const { return FMeas; }
    // nullptr without a plug-in host.
    IBoxPlugIns *PlugIns() const { return FPlugIns; }
    // Empty without a DDE form.
    const TFormDDELookup &FormDDE() const { return FFormDDE; }
    TUploadDlgs &UploadDlgs() const { return *FUploadDlgs; }

private:
    TOptions &FOptions;
    TMeas &FMeas;
    IBoxPlugIns *FPlugIns;
    TFormDDELookup FFormDDE;
    std::unique_ptr<TUploadDlgs> FUploadDlgs;
};

#pragma once

#include "app/main/Main.Form.h"
#include "boxwindows/BoxWindows.h"
#include "boxwindows/Confirm.Dialog.h"
#include "dbwindows/DbWindows.h"
#include "plugins/host/PlugIn.Program.h"
#include "program/Box.Service.h"
#include "remote/Remote.Bus.h"
#include "serieswindows/SeriesWindows.h"
#include "servicetools/Debugger.TrafficSymbols.h"

#include <QStringList>

class TOptions;

// The program's parts, put together in the one place that knows them all: the box service gets what the box
// layer needs from the layers above it (the standards, the debugger's symbol table), the main window its
// localisation link and the plug-ins found in the program's folder (their menu entries, the data items of its
// measurement), the box windows their context (options, measurement, plug-ins, the main window's DDE form)
// and, like the service tools, their registered names, the device manager window the system's devices, the
// database log the result database's connection when it connects, the certificate and the accompanying note
// their HTML windows, the database windows theirs and the connection's login prompt, the series windows the
// main window they read and follow, the main box's model and the options, the automation server its delay
// option and the main window's actions that open modal windows, the deletion and discard questions the
// confirmation dialog, and the main window hears whether the main box keeps measurements. Made after the
// start-up has loaded the options, which outlive it; the parts go in the reverse order. Main thread only.
class TProgram
{
public:
    TProgram(TOptions &options, const QStringList &arguments);
    ~TProgram();
    TProgram(const TProgram &) = delete;
    TProgram &operator=(const TProgram &) = delete;

    TFormMain &Form() { return FForm; }

private:
    TTrafficSymbols FTrafficSymbols;
    TBoxService FBoxes;
    // Before the main window: its form manager makes the series windows through it until it goes.
    TSeriesLinks FSeries;
    TFormMain FForm;
    TProgramPlugIns FPlugIns;
    TBoxWindows FBoxWindows;
    TRemoteServer FRemote;
    TLoginHandler FLogin;
    TConfirmHandler FConfirm;
};

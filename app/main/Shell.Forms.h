#pragma once

#include <functional>

class IPlugInSwitches;
class TFormManager;
class TOptions;

// Binds the program shell's small windows to their registered names: the five log windows (each with
// its protocol as command), the options dialog and its export-format dialog, the start window, the
// about box and the plug-in list (the device manager window, which lists the system's devices, is bound
// where the program is put together).
// options: the program's options, which the options dialog edits; plugIns: the program's plug-in host
// when a window opens (nullptr, or no function, while the program has none), which the options
// dialog switches and the plug-in list shows.
void RegisterShellForms(TFormManager &manager, TOptions &options,
                        const std::function<IPlugInSwitches *()> &plugIns = {});

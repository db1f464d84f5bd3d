#pragma once

class TFormManager;
class TOptions;

// Binds the program shell's small windows to their registered names: the five log windows (each with
// its protocol as command), the options dialog and its export-format dialog, the start window, the
// about box, the plug-in list and the device manager window.
// options: the program's options, which the options dialog edits.
void RegisterShellForms(TFormManager &manager, TOptions &options);

#pragma once

class TFormManager;

// Binds the program shell's small windows to their registered names: the five log windows (each with
// its protocol as command), the options dialog and its export-format dialog, the start window, the
// about box, the plug-in list and the device manager window.
void RegisterShellForms(TFormManager &manager);

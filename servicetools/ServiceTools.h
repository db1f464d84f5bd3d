#pragma once

class TFormManager;
class TOptions;

// Binds the service tools' windows to the names the main window registered ("Flags", "Watch", "DbgEdit",
// "Debug"); the debugger window is made with the program's options, which outlive it. Main thread only,
// once after the main window has registered its names.
void RegisterServiceForms(TFormManager &manager, const TOptions &options);

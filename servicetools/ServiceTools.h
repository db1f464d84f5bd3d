#pragma once

class TFormManager;

// Binds the service tools' windows to the names the main window registered ("Flags", "Watch", "DbgEdit").
// Main thread only, once after the main window has registered its names.
void RegisterServiceForms(TFormManager &manager);

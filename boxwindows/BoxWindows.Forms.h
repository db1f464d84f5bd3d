#pragma once

class TBoxWindows;
class TFormManager;

// Binds the box windows to the names the main window registered ("Measure", "Offset", ...); each box
// window is made with what it takes from the program (windows), which outlives them. Main thread only,
// once after the main window has registered its names. Kept apart from the box windows' common context
// (BoxWindows.h), which every window includes, so that no window includes this table of all of them.
void RegisterBoxForms(TFormManager &manager, TBoxWindows &windows);

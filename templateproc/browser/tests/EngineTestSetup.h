#pragma once

class TBrowser;

// The web engine of a test executable: started offscreen (also as root) with the pages sharing one
// renderer as in the program, with the sanitizer set to the engine's own faults. Link
// EngineTestSetup.cpp into the executable once.

// Whether the engine's switches were set before the application object was made.
bool HeadlessEngineReady();

// Waits until the browser's page has drawn two frames since the call, so that it is on the screen and
// takes input; false when that did not happen within 20 seconds.
bool FramesDrawn(TBrowser &browser);

#pragma once

// The web engine of a test executable: started offscreen (also as root), with the sanitizer set to
// the engine's own faults. Link EngineTestSetup.cpp into the executable once.

// Whether the engine's switches were set before the application object was made.
bool HeadlessEngineReady();

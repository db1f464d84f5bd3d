#pragma once

#include "foundation/base/DebugFlags.h"

// Where the debug flags are kept between runs.

// Reads the flags from HKCU "Software\Quarnetix\Morvellant\Debug" (values "DebugFlags" and
// "DebugVers"). When "DebugVers" is not DebugFlagsVersion, the flags are emptied and both values are
// written back. A missing or unreadable value never raises; it leaves the flags empty.
void LoadDebugFlags();
// Writes the flags and DebugFlagsVersion to that key.
void SaveDebugFlags();

#pragma once

#include "foundation/startup/StartupKeys.h"

// The keys held down right now, for the start-up's safe start; none where the platform cannot tell
// (the command line's "-SafeStart" stands in then). Needs the application object.
TStartupKeys StartupKeysFromKeyboard();

#pragma once

#include "measurement/Rule.Types.h"

// Default limits of every standard, as shipped; the user's stored defaults are read over them.

// The common part of the standard's row and, of its per-class part, the slots of its rule class (the
// rest of the per-class part is 0). A standard without a row (the reserved ordinals and richtNil)
// takes the row of the user-defined standard, the class a rule for such a standard has.
TLimit DefaultLimits(TRichtlinie standard);

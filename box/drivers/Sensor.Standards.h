#pragma once

#include "foundation/base/Global.h"

// What the box layer needs to know of a standard: whether it is one of the lift standards or one of the
// pulse (BaX) standards. The standards table with the rule class of each standard belongs to the
// measurement layer, which builds on this one; its lookup is handed to the sensor service when the
// program assembles its parts, and from there to every driver, so the box layer never holds a second
// copy.

enum TBoxStandardFamily
{
    bsfOther,
    bsfLift,  // rule class of the lift standards
    bsfPulse, // rule class of the BaX standards
};

using TBoxStandardLookup = TBoxStandardFamily (*)(TRichtlinie standard);

#pragma once

#include "box/protocol/Sensor.Types.h"
#include "foundation/base/Global.h"

// What the box layer needs to know of a standard: whether it is one of the lift standards or one of the
// pulse (BaX) standards, and the limits and times a box rates a measurement of the standard by. The
// standards table with the rule class of each standard belongs to the measurement layer, which builds
// on this one; its lookup is handed to the sensor service when the program assembles its parts, and
// from there to every driver, so the box layer never holds a second copy.

enum TBoxStandardFamily
{
    bsfOther,
    bsfLift,  // rule class of the lift standards
    bsfPulse, // rule class of the BaX standards
};

// The thresholds and force limits in the box's digits, the times in samples at the box's rate.
struct TBoxLimits
{
    TLimits Limits;
    TTimes Times;
};

struct TBoxStandardLookup
{
    // A lookup of the families alone (the tests of the box layer hand it to their drivers): the limits
    // are only those a window sends.
    TBoxStandardLookup(TBoxStandardFamily (*family)(TRichtlinie standard) = nullptr,
                       TBoxLimits (*limits)(TRichtlinie standard, double sampleRate) = nullptr)
        : Family(family), Limits(limits)
    {}

    TBoxStandardFamily (*Family)(TRichtlinie standard);
    // The limits of the standard's rule with the user's default limits.
    TBoxLimits (*Limits)(TRichtlinie standard, double sampleRate);
};

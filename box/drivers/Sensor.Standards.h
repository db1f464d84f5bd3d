#pragma once

#include "foundation/base/Global.h"

// What the box layer needs to know of a standard: whether it is one of the lift standards or one of the
// pulse (BaX) standards. The standards table with the rule class of each standard belongs to the
// measurement layer, which builds on this one; it installs its lookup at program start
// (InstallBoxStandards in measurement/Rule.BoxStandards.h), so the box layer never holds a second copy.

enum TBoxStandardFamily
{
    bsfOther,
    bsfLift,  // rule class of the lift standards
    bsfPulse, // rule class of the BaX standards
};

using TBoxStandardLookup = TBoxStandardFamily (*)(TRichtlinie standard);

// Installed once at start, before any driver exists; nullptr removes it.
void SetBoxStandardLookup(TBoxStandardLookup lookup);
// Raises EMorvellant when no lookup is installed: a box that guessed the family would play the wrong
// profile or keep the wrong measuring kind without anyone noticing.
TBoxStandardFamily BoxStandardFamily(TRichtlinie standard);

#pragma once

#include "box/drivers/Sensor.Standards.h"

// The family of a standard as the box layer needs it (see box/drivers/Sensor.Standards.h), from the
// standards table. The program hands it to the sensor service when it assembles its parts; tests of
// the box layer hand it to the drivers they make.
TBoxStandardFamily BoxStandardFamilyOf(TRichtlinie standard);
// The limits and times a box rates a measurement of the standard by: those of the standard's rule with
// the user's default limits, in the box's digits and in samples at the sample rate, as the measuring
// window sends them. ERangeError for a limit beyond the box's digits.
TBoxLimits BoxLimitsOf(TRichtlinie standard, double sampleRate);
// Both, as the program hands them to the sensor service.
TBoxStandardLookup BoxStandardLookup();

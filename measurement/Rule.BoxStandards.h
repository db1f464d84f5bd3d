#pragma once

#include "box/drivers/Sensor.Standards.h"

// The family of a standard as the box layer needs it (see box/drivers/Sensor.Standards.h), from the
// standards table. The program hands it to the sensor service when it assembles its parts; tests of
// the box layer hand it to the drivers they make.
TBoxStandardFamily BoxStandardFamilyOf(TRichtlinie standard);

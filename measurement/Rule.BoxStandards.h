#pragma once

// Gives the box layer the family of each standard from the standards table (see
// box/drivers/Sensor.Standards.h). The program calls it once at start, before a box driver exists.
void InstallBoxStandards();

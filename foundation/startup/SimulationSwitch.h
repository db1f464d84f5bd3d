#pragma once

#include <QStringList>

// The one step that asks for the simulated box, or gives it up again, from the command line:
// "-Simulation=On" sets the debug flag debugSensorSimulation and "-Simulation=Off" clears it, and either
// stores the debug flags in the user hive at once, as the flag editor's "Als Standard speichern" does, so
// that every later start keeps the choice until it is changed. The simulated box is never a stand-in
// for a box that is missing: without the flag a slot measures only with a connected box.
//
// Takes the program's debug flags as loaded from the user hive (LoadDebugFlags first). Without the
// switch nothing changes. Any other value raises EMorvellant naming the two that are known; the
// flags are left as they were then.
void ApplySimulationSwitch(const QStringList &arguments);

/*
 * Looks for the switch, checks its value, changes one flag in a copy of the current flags and then
 * sets and stores the whole set.
 */
#include "foundation/startup/SimulationSwitch.h"

#include "foundation/base/CommandLine.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "foundation/registry/DebugFlagsStore.h"

#include <QCoreApplication>

void ApplySimulationSwitch(const QStringList &arguments)
{
    QString value;
    if (!FindCmdLineValueIn(arguments, QStringLiteral("Simulation"), value, true))
        return;
    const bool on = value.compare(QLatin1String("On"), Qt::CaseInsensitive) == 0;
    // Both known values are ruled out before any flag is touched; a bare "-Simulation" ends here
    // too.
    if (!on && value.compare(QLatin1String("Off"), Qt::CaseInsensitive) != 0)
        throw EMorvellant(QCoreApplication::translate("SimulationSwitch",
                                                      "Der Schalter \"-Simulation=%1\" ist unbekannt: "
                                                      "\"-Simulation=On\" misst mit der simulierten Box, "
                                                      "\"-Simulation=Off\" nur mit einer angeschlossenen.")
                              .arg(value));
    // Starting from the current set keeps the other flags.
    TDebugFlags flags = DebugFlags();
    if (on)
        flags.include(debugSensorSimulation);
    else
        flags.exclude(debugSensorSimulation);
    // SaveDebugFlags takes no argument, so the new set must be in place first.
    SetDebugFlags(flags);
    SaveDebugFlags();
}

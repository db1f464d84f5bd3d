/*
 * Holds one process-wide atomic slot for the standards lookup; storing replaces the former one,
 * and each query works on a single loaded copy of it throughout.
 */
#include "box/drivers/Sensor.Standards.h"

#include <QCoreApplication>

#include <atomic>

namespace {
std::atomic<TBoxStandardLookup> installed{nullptr};
}

void SetBoxStandardLookup(TBoxStandardLookup lookup)
{
    installed.store(lookup);
}

TBoxStandardFamily BoxStandardFamily(TRichtlinie standard)
{
    const TBoxStandardLookup lookup = installed.load();
    if (!lookup)
        throw EMorvellant(QCoreApplication::translate("Sensor.Standards",
                                                      "Die Richtlinien sind der Box-Schicht nicht bekannt"));
    return lookup(standard);
}

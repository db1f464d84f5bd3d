#pragma once

#include <QString>

// Faults in stored registry data that are survived (the value reads as its default) but must not pass
// unnoticed. They go to a sink that the logging installs; until then to Qt's warning channel of the
// category "morv.registry".
using TRegistryFaultSink = void (*)(const QString &text);

void ReportRegistryFault(const QString &text);
// Installs a sink; nullptr restores the warning channel. Answers the sink that was installed before.
TRegistryFaultSink SetRegistryFaultSink(TRegistryFaultSink sink);

/*
 * Ties the flag editor to the flags in force: the handler reads, replaces and stores the whole
 * set, while the agent gives each flag its text and its dependence on other flags.
 */
#include "servicetools/Debugger.Flags.h"

#include "foundation/registry/DebugFlagsStore.h"

namespace {

const TDebugFlags TestDataGroup{debugTestdatenRampe, debugTestdatenKonstante_OTR2};

} // namespace

void TDebugFlagHandler::SetFlags(const TDebugFlags &value)
{
    // SaveFlags passes no set along, so the new one has to be in force before it is stored.
    SetDebugFlags(value);
    if (value.contains(debugDebugFlagsSpeichern))
        SaveFlags();
}

TDebugFlags TDebugFlagHandler::GetFlags() const
{
    return DebugFlags();
}

void TDebugFlagHandler::SaveFlags()
{
    SaveDebugFlags();
}

bool TDebugFlagAgent::SubFlag(TDebugFlag flag) const
{
    switch (flag) {
    case debugHäufigGestörteVerbindung:
    case debugMassivGestörteVerbindung:
    case debugKeineEchtzeitSimulation:
        return true;
    default:
        return false;
    }
}

QString TDebugFlagAgent::Caption(TDebugFlag flag) const
{
    return TDebugFlagStrings::AsString(flag);
}

bool TDebugFlagAgent::Enabled(TDebugFlag flag, const TDebugFlags &flags) const
{
    switch (flag) {
    case debugHäufigGestörteVerbindung:
    case debugMassivGestörteVerbindung:
        return flags.contains(debugGestörteVerbindungSenden) ||
               flags.contains(debugGestörteVerbindungEmpfang);
    case debugKeineEchtzeitSimulation:
        return flags.contains(debugSensorSimulation);
    default:
        return true;
    }
}

bool TDebugFlagAgent::Radio(TDebugFlag flag, TDebugFlags &flags, TDebugFlags &flagSet) const
{
    // Expects flags with the click already applied: with the constant data set and the ramp just
    // switched on, both are in flags and only the ramp stays; switched off, the whole group goes.
    if (!TestDataGroup.contains(flag))
        return false;
    if (flags.contains(flag))
        flags = flags - TestDataGroup + TDebugFlags{flag};
    else
        flags = flags - TestDataGroup;
    flagSet = TestDataGroup;
    return true;
}

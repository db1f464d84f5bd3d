#pragma once

#include "foundation/base/DebugFlags.h"
#include "servicetools/Debugging.Flags.Types.h"

// The program's debug flags as the flag editor sees them. Main thread only.

// Works on the flags in force (DebugFlags) and stores them in the user hive. While
// debugDebugFlagsSpeichern is set, every change is stored at once.
class TDebugFlagHandler : public TDebugFlagHandlerOf<TDebugFlag, TDebugFlags>
{
public:
    void SetFlags(const TDebugFlags &value) override;
    TDebugFlags GetFlags() const override;
    // Raises ERegistryException when the key cannot be written.
    void SaveFlags() override;
};

// The texts of the program's flags and the rules between them: the two kinds of disturbed
// connection hang below the two directions that disturb it, the real-time switch of the simulation
// below the simulation, and the two kinds of test data exclude each other.
class TDebugFlagAgent : public IDebugFlagAgentOf<TDebugFlag, TDebugFlags>
{
public:
    bool SubFlag(TDebugFlag flag) const override;
    QString Caption(TDebugFlag flag) const override;
    bool Enabled(TDebugFlag flag, const TDebugFlags &flags) const override;
    bool Radio(TDebugFlag flag, TDebugFlags &flags, TDebugFlags &flagSet) const override;
};

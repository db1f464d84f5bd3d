/*
 * Runs the switch against temporary hives and checks both the flags in memory and those a later
 * start would load. Each round stores a starting set, applies a command line and compares. The
 * flags belong to the whole process, so both tests clear them at the end to leave nothing behind
 * for other tests.
 */
#include "foundation/startup/SimulationSwitch.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "foundation/registry/DebugFlagsStore.h"
#include "foundation/registry/tests/TempHives.h"
#include "testsupport/Caught.h"

#include <gtest/gtest.h>

namespace {

// The flags a later start finds in the user hive.
TDebugFlags FlagsOfTheNextStart()
{
    // Clearing the flags first ensures that what is returned comes from the hive and not from
    // memory.
    SetDebugFlags({});
    LoadDebugFlags();
    return DebugFlags();
}

} // namespace

TEST(SimulationSwitch, StoresTheSimulatedBoxAskedForOrGivenUpAndKeepsTheOtherFlags)
{
    const QString program = QStringLiteral("Morvellant");
    // Two unrelated flags go along to show that the switch changes only its own.
    const TDebugFlags other{debugKeineEchtzeitSimulation, debugVollständig};
    const TDebugFlags withSimulation = other + TDebugFlags{debugSensorSimulation};
    const struct
    {
        const char *argument;
        TDebugFlags stored;
        TDebugFlags expected;
    } cases[] = {
        {"-Simulation=On", other, withSimulation},
        {"/simulation=ON", other, withSimulation},
        {"-Simulation=On", withSimulation, withSimulation},
        {"-Simulation=Off", withSimulation, other},
        {"-Simulation=off", other, other},
    };
    for (const auto &[argument, stored, expected] : cases) {
        // New hives for each case keep the flags stored by one from reaching the next.
        const TempHives hives;
        SetDebugFlags(stored);
        SaveDebugFlags();
        ApplySimulationSwitch({program, QStringLiteral("Tuer_7.qzdx"), QString::fromLatin1(argument)});
        // Memory has to be checked first, because FlagsOfTheNextStart overwrites the flags with
        // the stored ones.
        EXPECT_EQ(DebugFlags(), expected) << argument;
        EXPECT_EQ(FlagsOfTheNextStart(), expected) << argument;
    }
    SetDebugFlags({});
}

TEST(SimulationSwitch, WithoutItTheFlagsStayAsStoredAndAnUnknownValueIsRefused)
{
    const TempHives hives;
    const QString program = QStringLiteral("Morvellant");
    const TDebugFlags stored{debugSensorSimulation};
    SetDebugFlags(stored);
    SaveDebugFlags();
    // A different switch must leave the stored flags alone.
    ApplySimulationSwitch({program, QStringLiteral("-SafeStart")});
    EXPECT_EQ(FlagsOfTheNextStart(), stored);
    // A switch without a value is refused just like one with an unknown value.
    for (const char *argument : {"-Simulation=Ja", "-Simulation"}) {
        const EMorvellant error = Caught<EMorvellant>([&] {
            ApplySimulationSwitch({program, QString::fromLatin1(argument)});
        });
        EXPECT_TRUE(QString::fromUtf8(error.what())
                        .contains(QStringLiteral("\"-Simulation=On\" misst mit der simulierten Box")))
            << error.what();
        // The refusal must come before any change, in memory as well as in the hive.
        EXPECT_EQ(DebugFlags(), stored) << argument;
        EXPECT_EQ(FlagsOfTheNextStart(), stored) << argument;
    }
    SetDebugFlags({});
}

/*
 * Checks the rules between debug flags and the storing of them, without a window. The agent keeps
 * no flags of its own: it is asked about a flag together with a set and answers from these, or
 * corrects the set in place. The handler works on the set in force for the whole process and
 * writes it to the registry, so its test resets that set at both ends and uses temporary hives.
 */
#include "servicetools/Debugger.Flags.h"

#include "foundation/registry/tests/TempHives.h"
#include "servicetools/tests/StoredDebugFlags.h"

#include <gtest/gtest.h>

TEST(DebugFlagAgent, DependentFlagsHangBelowAndFollowTheirMasters)
{
    const TDebugFlagAgent agent;
    // Being a dependent flag is fixed, being enabled depends on the set passed in. One of the two
    // disturbed-connection masters, sending or receiving, is enough for its dependents; a master
    // of another group does not count.
    const struct
    {
        TDebugFlag flag;
        TDebugFlags flags;
        bool sub;
        bool enabled;
    } cases[] = {
        {debugHäufigGestörteVerbindung, {}, true, false},
        {debugHäufigGestörteVerbindung, {debugGestörteVerbindungSenden}, true, true},
        {debugMassivGestörteVerbindung, {debugGestörteVerbindungEmpfang}, true, true},
        {debugMassivGestörteVerbindung, {debugSensorSimulation}, true, false},
        {debugKeineEchtzeitSimulation, {debugGestörteVerbindungSenden}, true, false},
        {debugKeineEchtzeitSimulation, {debugSensorSimulation}, true, true},
        {debugGestörteVerbindungSenden, {}, false, true},
        {debugSensorSimulation, {}, false, true},
        {debugGroupKommunikation, {}, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(TDebugFlagStrings::AsString(c.flag).toStdString());
        EXPECT_EQ(agent.SubFlag(c.flag), c.sub);
        EXPECT_EQ(agent.Enabled(c.flag, c.flags), c.enabled);
    }
}

TEST(DebugFlagAgent, TheTwoKindsOfTestDataExcludeEachOther)
{
    const TDebugFlagAgent agent;
    // The group that Radio reports for either of its members, whatever the click was.
    const TDebugFlags group{debugTestdatenRampe, debugTestdatenKonstante_OTR2};
    // The flags after the click, and what the group rule leaves of them.
    const struct
    {
        TDebugFlag flag;
        TDebugFlags clicked;
        TDebugFlags adjusted;
    } cases[] = {
        {debugTestdatenKonstante_OTR2,
         {debugTestdatenRampe, debugTestdatenKonstante_OTR2, debugVollständig},
         {debugTestdatenKonstante_OTR2, debugVollständig}},
        {debugTestdatenRampe, {debugTestdatenRampe, debugTestdatenKonstante_OTR2}, {debugTestdatenRampe}},
        // Unchecking either member leaves neither.
        {debugTestdatenRampe, {debugTestdatenKonstante_OTR2}, {}},
        {debugTestdatenKonstante_OTR2, {debugTestdatenRampe, debugKomprimierung}, {debugKomprimierung}},
    };
    // Radio is called after the click has changed the set. If the clicked flag is in the set it
    // stays and its partner goes; if it is missing, it was just unchecked and the partner goes
    // too.
    for (const auto &c : cases) {
        // A copy, as Radio changes the set it is given.
        TDebugFlags flags = c.clicked;
        TDebugFlags flagSet;
        EXPECT_TRUE(agent.Radio(c.flag, flags, flagSet));
        EXPECT_EQ(flags, c.adjusted);
        EXPECT_EQ(flagSet, group);
    }
    // A flag outside the group triggers no correction, even though both members are set here.
    TDebugFlags flags{debugTestdatenRampe, debugTestdatenKonstante_OTR2, debugTestdatenWeg_OTR2};
    TDebugFlags flagSet;
    EXPECT_FALSE(agent.Radio(debugTestdatenWeg_OTR2, flags, flagSet));
    EXPECT_EQ(flags,
              (TDebugFlags{debugTestdatenRampe, debugTestdatenKonstante_OTR2, debugTestdatenWeg_OTR2}));
    EXPECT_TRUE(flagSet.IsEmpty());
}

TEST(DebugFlagHandler, StoresEveryChangeOnlyWhileTheSavingFlagIsSet)
{
    TempHives hives;
    SetDebugFlags({});
    TDebugFlagHandler handler;
    // This set lacks the saving flag, so it comes into force but leaves the store empty.
    handler.SetFlags({debugVollständig});
    EXPECT_EQ(handler.GetFlags(), TDebugFlags{debugVollständig});
    EXPECT_TRUE(StoredFlags().isEmpty());

    const TDebugFlags saving{debugDebugFlagsSpeichern, debugKomprimierung};
    handler.SetFlags(saving);
    EXPECT_EQ(DebugFlags(), saving);
    EXPECT_EQ(StoredFlags(), BytesOf(saving));

    // Switching the saving flag off is the last change stored by itself.
    handler.SetFlags({debugKomprimierung});
    // The new set decides, not the old one: it lacks the saving flag, so the store keeps the two
    // former flags until SaveFlags is called.
    EXPECT_EQ(StoredFlags(), BytesOf(saving));
    handler.SaveFlags();
    EXPECT_EQ(StoredFlags(), BytesOf({debugKomprimierung}));
    SetDebugFlags({});
}

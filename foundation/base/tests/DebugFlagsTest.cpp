/*
 * Checks that the debug flags keep their registered names and the phrases derived from them, and
 * that the process-wide current set can be replaced and queried. The enumerator in code and the
 * registered name may differ, so names and phrases are compared separately.
 */
#include "foundation/base/DebugFlags.h"

#include <gtest/gtest.h>

TEST(DebugFlags, IdentifiersAndTextsOfTheFlags)
{
    // The enumerator is plain ASCII here, but its registered name carries the sign ¶, which the
    // phrase below keeps at its start.
    EXPECT_EQ(TEnumInfo<TDebugFlag>::Name(debugGroupOptionen), QStringLiteral("debug¶Optionen"));
    EXPECT_EQ(TEnumInfo<TDebugFlag>::Name(debugTestdatenWeg_OTR2), QStringLiteral("debugTestdatenWeg²"));
    EXPECT_EQ(TEnumInfo<TDebugFlag>::Name(debugMenüTagsAnzeigen), QStringLiteral("debugMenüTagsAnzeigen"));
    const struct
    {
        TDebugFlag flag;
        const char *text;
    } cases[] = {
        {debugGroupOptionen, "¶Optionen"},
        {debugGroupDateiLaden, "¶Datei Laden"},
        {debugKeineDBerstellung, "Keine DB Erstellung"},
        {debugKeinUpload_inXML, "Kein Upload in XML"},
        {debugXMLupdateSaveRedirect, "XML Update Save Redirect"},
        {debugTestdatenKonstante_OTR2, "Testdaten Konstante (nur OTR2)"},
        {debugOhneBaudrateUmschaltung_OT3, "Ohne Baudrate Umschaltung (nur OT3)"},
        {debugLogBLEdetails_OT3, "Log BLE Details (nur OT3)"},
        {debugGültigBereichFürAufzüge, "Gültig Bereich Für Aufzüge"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TDebugFlagStrings::AsString(c.flag), QString::fromUtf8(c.text));
}

TEST(DebugFlags, CurrentSetStartsEmpty)
{
    // This has to come before SetDebugFlags, because the set is shared by the whole process.
    EXPECT_TRUE(DebugFlags().IsEmpty());
    SetDebugFlags({debugSensorSimulation, debugVollständig});
    EXPECT_TRUE(HasDebugFlag(debugVollständig));
    EXPECT_FALSE(HasDebugFlag(debugKomprimierung));
}

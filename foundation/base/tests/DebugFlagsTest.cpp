#include "foundation/base/DebugFlags.h"

#include "foundation/registry/Registry.h"

#include <gtest/gtest.h>

namespace {

const QString Key = QStringLiteral("\\Software\\Quarnetix\\Morvellant\\Debug");

void Store(const QByteArray &flags, qint32 version)
{
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key, true));
    registry.WriteBinary(QStringLiteral("DebugFlags"), flags);
    registry.WriteInteger(QStringLiteral("DebugVers"), version);
}

struct TStored
{
    QByteArray flags;
    qint32 version = -1;
};

TStored Stored()
{
    TRegistry registry;
    TStored stored;
    if (registry.OpenKey(Key, false)) {
        registry.ReadBinary(QStringLiteral("DebugFlags"), stored.flags, 64);
        registry.ReadInteger(QStringLiteral("DebugVers"), stored.version);
    }
    return stored;
}

// The bytes of a set holding the flags of ordinals 1 and 83.
QByteArray FirstAndLastFlagBytes()
{
    QByteArray bytes(11, '\0');
    bytes[0] = 0x02;
    bytes[10] = 0x08;
    return bytes;
}

} // namespace

TEST(DebugFlags, IdentifiersAndTextsOfTheFlags)
{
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
    EXPECT_TRUE(DebugFlags().IsEmpty());
    SetDebugFlags({debugSensorSimulation, debugVollständig});
    EXPECT_TRUE(HasDebugFlag(debugVollständig));
    EXPECT_FALSE(HasDebugFlag(debugKomprimierung));
}

TEST(DebugFlags, SavedFlagsComeBackInTheirStoredForm)
{
    SetDebugFlags({debugKeineOptionenLaden, debugLogBLEcredits_OT3});
    SaveDebugFlags();
    EXPECT_EQ(Stored().flags, FirstAndLastFlagBytes());
    SetDebugFlags({});
    LoadDebugFlags();
    EXPECT_EQ(DebugFlags(), (TDebugFlags{debugKeineOptionenLaden, debugLogBLEcredits_OT3}));
}

TEST(DebugFlags, WithoutTheCurrentLayoutNumberTheFlagsAreClearedAndRewritten)
{
    // First a start without stored flags, then flags stored under the previous layout number.
    for (const bool storedBefore : {false, true}) {
        if (storedBefore)
            Store(FirstAndLastFlagBytes(), 21);
        SetDebugFlags({debugTickerFehler});
        LoadDebugFlags();
        EXPECT_TRUE(DebugFlags().IsEmpty());
        const TStored stored = Stored();
        EXPECT_EQ(stored.version, 22);
        EXPECT_EQ(stored.flags, QByteArray(11, '\0'));
    }
}

TEST(DebugFlags, AStoredSetOfAnotherSizeIsIgnored)
{
    Store(QByteArray(12, '\xFF'), 22);
    LoadDebugFlags();
    EXPECT_TRUE(DebugFlags().IsEmpty());
}

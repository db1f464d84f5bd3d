/*
 * Tests that debug flags survive saving and loading, and that stored flags with another layout
 * number or size are dropped. Store and Stored use registry objects of their own on the same key,
 * so the tests can plant and inspect the raw values.
 */
#include "foundation/registry/DebugFlagsStore.h"

#include "foundation/registry/Registry.h"

#include <gtest/gtest.h>

namespace {

const QString Key = QStringLiteral("\\Software\\Quarnetix\\Morvellant\\Debug");

void Store(const QByteArray &flags, qint32 version)
{
    TRegistry registry;
    // A failed ASSERT_TRUE leaves only this helper; the calling test goes on.
    ASSERT_TRUE(registry.OpenKey(Key, true));
    registry.WriteBinary(QStringLiteral("DebugFlags"), flags);
    registry.WriteInteger(QStringLiteral("DebugVers"), version);
}

struct TStored
{
    QByteArray flags;
    // Stays -1 when the key cannot be opened.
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
    // Ordinal n is bit n % 8 of byte n / 8: 1 gives 0x02 in byte 0, 83 gives 0x08 in byte 10.
    QByteArray bytes(11, '\0');
    bytes[0] = 0x02;
    bytes[10] = 0x08;
    return bytes;
}

} // namespace

TEST(DebugFlags, SavedFlagsComeBackInTheirStoredForm)
{
    SetDebugFlags({debugKeineOptionenLaden, debugLogBLEcredits_OT3});
    SaveDebugFlags();
    EXPECT_EQ(Stored().flags, FirstAndLastFlagBytes());
    // Cleared so that the flags compared below can only come from the store.
    SetDebugFlags({});
    LoadDebugFlags();
    EXPECT_EQ(DebugFlags(), (TDebugFlags{debugKeineOptionenLaden, debugLogBLEcredits_OT3}));
}

TEST(DebugFlags, WithoutTheCurrentLayoutNumberTheFlagsAreClearedAndRewritten)
{
    // First a start without stored flags, then flags stored under the previous layout number.
    TRegistry().DeleteKey(Key);
    for (const bool storedBefore : {false, true}) {
        if (storedBefore)
            Store(FirstAndLastFlagBytes(), 21);
        // A flag set beforehand shows that loading really clears the flags in memory.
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
    // The layout number is the current one, so only the size, 12 bytes instead of 11, can cause
    // the refusal.
    Store(QByteArray(12, '\xFF'), 22);
    LoadDebugFlags();
    EXPECT_TRUE(DebugFlags().IsEmpty());
}

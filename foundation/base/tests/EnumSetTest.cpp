/*
 * Exercises sets of enum values: their size and bit layout, their conversion to and from text and
 * integers, and the set operations. A member's ordinal is its bit number, counted from the lowest
 * bit of the first byte, and the other forms follow from that. The texts come from a table chosen
 * by the filter type, whose options also decide whether unknown members raise an error.
 */
#include "foundation/base/tests/TestEnums.h"

#include <gtest/gtest.h>

namespace {

using TZustandStrings = TEnumsStrings<TZustand, TZustaende, TEnumFilterPrefix>;

// Options belong to the filter type, so the lenient behaviour needs a type of its own and leaves
// the strict table unaffected.
class TIgnoringFilter : public TEnumFilterPrefix
{
public:
    TEnumFindOptions Options() const override { return {efoCaseSensitive, efoIgnoreFaults}; }
};
using TLenientZustandStrings = TEnumsStrings<TZustand, TZustaende, TIgnoringFilter>;

} // namespace

TEST(EnumSet, SetsHaveTheWidthOfTheirValues)
{
    // One bit per value, rounded up to whole bytes: four values fit in 1 byte, ten need 2, and 84
    // need 11.
    EXPECT_EQ(sizeof(TEnumSetOf<TModus>), 1u);
    EXPECT_EQ(sizeof(TZustaende), 2u);
    EXPECT_EQ(sizeof(TWides), 11u);
    EXPECT_EQ(sizeof(TEnumFindOptions), 1u);
}

TEST(EnumSet, SetText)
{
    // Members appear in ordinal order, whatever order they were listed in.
    EXPECT_EQ(TZustandStrings::AsString(TZustaende{zError, zBusy}), QStringLiteral("Busy,Error"));
    EXPECT_EQ(TZustandStrings::AsString(TZustaende{zBusy, zLowBat}, QStringLiteral(" | ")),
              QStringLiteral("Busy | LowBat"));
    EXPECT_EQ(TZustandStrings::AsString(TZustaende{}), QString());
    EXPECT_EQ(TZustandStrings::AsString(zBusy), QStringLiteral("Busy"));
    // Bits beyond the ten values have no text and add nothing.
    EXPECT_EQ(TZustandStrings::AsString(TZustandStrings::AllSet()),
              QStringLiteral("None,Busy,Error,LowBat,Charging,Calibrated,Locked,Overload,Remote,Sleep"));
}

TEST(EnumSet, SetDecoding)
{
    // Spaces, commas and plus signs separate names, and repeated separators add nothing. A minus
    // directly before a name keeps that member out, but a minus standing alone, as in "Busy -
    // Error", is just another separator.
    const struct
    {
        const char *text;
        TZustaende set;
    } cases[] = {
        {"Busy -Error,LowBat", {zBusy, zLowBat}}, {"Busy+Error", {zBusy, zError}},
        {"  Busy,,  Sleep  ", {zBusy, zSleep}},   {"-Busy", {}},
        {"Busy - Error", {zBusy, zError}},        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TZustandStrings::DecodeSet(QString::fromUtf8(c.text)), c.set) << c.text;
}

TEST(EnumSet, UnknownMembersRaiseOrAreIgnored)
{
    EXPECT_EQ(TLenientZustandStrings::DecodeSet(QStringLiteral("Busy,Kaputt,Defekt")), TZustaende{zBusy});
    try {
        // The error names the first unknown text, so "Defekt" does not show up in it.
        TZustandStrings::DecodeSet(QStringLiteral("Busy,Kaputt,Defekt"));
        FAIL() << "no error";
    } catch (const EEnumError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Enum-String \"Kaputt\" nicht vorhanden"));
    }
    TZustaende set;
    QString notFound;
    // This form reports failure by its result and goes on decoding: "Error" is still taken after
    // the unknown "Kaputt", which is handed back.
    EXPECT_FALSE(TZustandStrings::EnumSet().Decode(QStringLiteral("Kaputt Error"), set, notFound));
    EXPECT_EQ(set, TZustaende{zError});
    EXPECT_EQ(notFound, QStringLiteral("Kaputt"));
}

TEST(EnumSet, IntegerForm)
{
    // All 16 bits of the two bytes are set, including the six above the ten values.
    EXPECT_EQ(TZustandStrings::AsInteger(TZustandStrings::AllSet()), 65535u);
    // zNone is bit 0 and zSleep bit 9, so the sum is 0x001 + 0x200.
    EXPECT_EQ(TZustandStrings::AsInteger(TZustaende{zNone, zSleep}), 0x201u);
    EXPECT_EQ(TZustandStrings::FromInteger(0x201u), (TZustaende{zNone, zSleep}));
    // The upper 16 bits do not fit in the set and are dropped; 0x0006 leaves bits 1 and 2.
    EXPECT_EQ(TZustandStrings::FromInteger(0xFFFF0006u), (TZustaende{zBusy, zError}));
    EXPECT_EQ(TZustandStrings::AsInteger(zLowBat), 3); // the value's ordinal
}

TEST(EnumSet, Operations)
{
    const TZustaende a{zBusy, zError, zLowBat};
    const TZustaende b{zError, zSleep};
    EXPECT_EQ(TZustandStrings::Intersect(a, b), TZustaende{zError});
    EXPECT_EQ(TZustandStrings::Union(a, b), (TZustaende{zBusy, zError, zLowBat, zSleep}));
    EXPECT_EQ(TZustandStrings::Difference(a, b), (TZustaende{zBusy, zLowBat}));
    EXPECT_TRUE(TZustandStrings::SubSet(TZustaende{zBusy}, a));
    EXPECT_TRUE(TZustandStrings::SubSet(a, a));
    EXPECT_FALSE(TZustandStrings::StrictSubSet(a, a));
    EXPECT_TRUE(TZustandStrings::StrictSubSet(TZustaende{}, a));
    EXPECT_FALSE(TZustandStrings::SubSet(b, a));
    EXPECT_TRUE(TZustandStrings::Equal(a, TZustaende{zLowBat, zError, zBusy}));
    EXPECT_TRUE(TZustandStrings::IsEmpty(TZustaende{}));
    // The product binds first: the union of four members loses zError, the one member that both
    // sets share.
    EXPECT_EQ(a + b - a * b, (TZustaende{zBusy, zLowBat, zSleep}));

    TZustaende set;
    TZustandStrings::SetInSet(zSleep, set, true);
    TZustandStrings::SetInSet(zBusy, set, true);
    TZustandStrings::SetInSet(zSleep, set, false);
    EXPECT_EQ(set, TZustaende{zBusy});
    TZustandStrings::SetAll(set);
    // The second byte holds bits 8 to 15, so SetAll also fills the bits that belong to no value.
    EXPECT_EQ(set.bytes()[1], 0xFF);
    TZustandStrings::ClearSet(set);
    EXPECT_TRUE(set.IsEmpty());

    QList<TZustand> members;
    TZustandStrings::ForEach(TZustaende{zSleep, zNone, zError}, [&](TZustand z) { members.append(z); });
    EXPECT_EQ(members, QList<TZustand>({zNone, zError, zSleep}));
}

TEST(EnumSet, WideSetStoresEveryFlagInItsByte)
{
    TWides set{w00, w09, w83};
    // w09 is bit 1 of byte 1, giving 0x02, and w83 is bit 3 of byte 10, giving 0x08.
    EXPECT_EQ(set.bytes()[0], 0x01);
    EXPECT_EQ(set.bytes()[1], 0x02);
    EXPECT_EQ(set.bytes()[10], 0x08);
    EXPECT_TRUE(set.contains(w83));
    set.exclude(w83);
    EXPECT_FALSE(set.contains(w83));
    using TWideStrings = TEnumsStrings<TWide, TWides, TEnumFilterPrefixNum>;
    // Cutting letters and digits would leave nothing of "w00", so the filter returns the names
    // whole.
    EXPECT_EQ(TWideStrings::AsString(set), QStringLiteral("w00,w09"));
    EXPECT_EQ(TWideStrings::DecodeSet(QStringLiteral("w83 w42")), (TWides{w42, w83}));
}

/*
 * Covers the description of enum types and the tables that translate between values and texts. A
 * table is a single shared instance for each combination of enum and filter, filled on first use
 * with the filtered identifiers; the filter's options then steer how texts are looked up. A
 * derived table can change the filling and the error. Since instances are shared, tests that alter
 * a table use a combination of their own.
 */
#include "foundation/base/tests/TestEnums.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using TModusStrings = TEnumStrings<TModus, TEnumFilterPrefix>;

// Case-insensitive, first value without text, unknown texts decode to ordinal 0.
class TLenientFilter : public TEnumFilterPrefix
{
public:
    // Leaving out efoCaseSensitive is what makes the lookup ignore case.
    TEnumFindOptions Options() const override { return {efoDefaultEmpty, efoDefaultAny, efoSkipFirst}; }
};
using TLenientStrings = TEnumStrings<TModus, TLenientFilter>;

class TSkipLastFilter : public TEnumFilterPrefixLower
{
public:
    // With efoSkipLast the value with the highest ordinal gets no text and so cannot be decoded.
    TEnumFindOptions Options() const override { return {efoSkipLast}; }
};

// A table with an alias, a renamed value and an error of its own.
class TOrderStrings : public TEnumStrings<TModus, TSkipLastFilter, TOrderStrings>
{
protected:
    // The base class passes its names through here while filling, so swapping the text at this
    // point makes "bereit" the text of smReady in place of "ready".
    void AddString(const QString &text, TModus value) override
    {
        TEnumStrings::AddString(value == smReady ? QStringLiteral("bereit") : text, value);
    }
    void FillNames() override
    {
        // The base names go in first, so "measure" remains the text of smMeasure and "messen"
        // becomes a second name that decodes to it.
        TEnumStrings::FillNames();
        AddString(QStringLiteral("messen"), smMeasure);
    }
    // Reached when a text has no value. Throwing here replaces the EEnumError that a plain table
    // raises.
    void NotFound(const QString &text) override
    {
        throw EConvertError(QStringLiteral("kein Modus: ") + text);
    }
};

// Every value filters to the same text.
class TCollidingFilter : public TEnumFilter
{
public:
    // Gives the second value a text that is already taken, which makes filling the table fail.
    QString Filter(const QString &) const override { return QStringLiteral("x"); }
};

} // namespace

TEST(EnumInfo, DescribesDeclaredEnumerations)
{
    EXPECT_EQ(TEnumInfo<TModus>::TypeName(), QStringLiteral("TModus"));
    EXPECT_EQ(TEnumInfo<TModus>::Name(smUpload), QStringLiteral("smUpload"));
    EXPECT_EQ(TEnumInfo<TModus>::MinValue(), 0);
    EXPECT_EQ(TEnumInfo<TModus>::MaxValue(), 3);
    EXPECT_EQ(TEnumInfo<TModus>::Count(), 4);
    EXPECT_EQ(TEnumInfo<TPhrase>::Identifiers(),
              QStringList({QString::fromUtf8("debug¶Optionen"), "debugKeineOptionenLaden",
                           "debugKeineDBerstellung", "debugXMLupdateSaveRedirect", "debugKeinUpload_inXML",
                           QString::fromUtf8("debugLogBLEdetails³"), QString::fromUtf8("debugLogBLEcredits³"),
                           QString::fromUtf8("debugVollständig")}));
    // A nested enumeration is described by its own name, without the enclosing class.
    EXPECT_EQ(TEnumInfo<TOwner::TAliasType>::TypeName(), QStringLiteral("TAliasType"));
    // The registered name has ² where the enumerator is spelled _200, so code and text differ on
    // purpose of the declaration.
    EXPECT_EQ(TEnumInfo<TOwner::TAliasType>::Name(TOwner::Facility1_smaller_200),
              QString::fromUtf8("Facility1_smaller²"));
}

TEST(EnumInfo, IntegerTypesHaveBoundsAndDecimalNames)
{
    EXPECT_EQ(TEnumInfo<std::uint8_t>::Count(), 256);
    EXPECT_EQ(TEnumInfo<std::int16_t>::MinValue(), -32768);
    EXPECT_EQ(TEnumInfo<std::int8_t>::Name(-5), QStringLiteral("-5"));
    // An int has 2^32 values, a count that does not fit in the int result, so it raises an error
    // instead of wrapping.
    EXPECT_THROW(TEnumInfo<int>::Count(), EIntOverflow);
}

TEST(EnumInfo, OneByteEnumerationKeepsTheLowByte)
{
    // 258 is 0x102; the low byte 2 is the ordinal of smMeasure.
    EXPECT_EQ(TEnumCast<TModus>::ToEnum(256 + 2), smMeasure);
    EXPECT_EQ(TEnumCast<TModus>::ToOrdinal(smUpload), 3);
}

TEST(EnumStrings, TextsAndDecoding)
{
    EXPECT_EQ(TModusStrings::AsString(smMeasure), QStringLiteral("Measure"));
    // Blanks, tabs and line ends around the text are ignored when decoding.
    EXPECT_EQ(TModusStrings::Decode(QStringLiteral(" \tMeasure \n")), smMeasure);
    EXPECT_EQ(TModusStrings::Decode(QString()), smOff); // efoDefaultEmpty of the base filter
    EXPECT_THROW(TModusStrings::Decode(QStringLiteral("measure")), EEnumError);
    TModus value = smOff;
    // The form with an output value reports an unknown text by returning false instead of
    // throwing.
    EXPECT_FALSE(TModusStrings::Decode(QStringLiteral("measure"), value));
    EXPECT_TRUE(TModusStrings::Decode(QStringLiteral("Upload"), value));
    EXPECT_EQ(value, smUpload);
    EXPECT_EQ(TModusStrings::Last(), smUpload);
    EXPECT_EQ(TModusStrings::Null(), smOff);
    EXPECT_TRUE(TModusStrings::IsNull(smOff));
    EXPECT_EQ(TModusStrings::AsEnum(2), smMeasure);
    // Values compare by ordinal: smReady is 1 and smUpload is 3.
    EXPECT_LT(TModusStrings::Compare(smReady, smUpload), 0);
}

TEST(EnumStrings, UnknownTextNamesTheTextExactly)
{
    try {
        // The message must quote the text with its blanks, although they are ignored in the
        // lookup, and must not treat "%1" as a placeholder.
        TModusStrings::Decode(QStringLiteral(" Messen%1 "));
        FAIL() << "no error";
    } catch (const EEnumError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Enum-String \" Messen%1 \" nicht vorhanden"));
    }
}

TEST(EnumStrings, OptionsOfTheFilterDecide)
{
    EXPECT_EQ(TLenientStrings::AsString(smOff), QString());
    EXPECT_EQ(TLenientStrings::Decode(QStringLiteral("mEaSuRe")), smMeasure);
    EXPECT_EQ(TLenientStrings::Decode(QStringLiteral("Off")), smOff); // no such text: ordinal 0
    EXPECT_EQ(TLenientStrings::Decode(QStringLiteral("unbekannt")), smOff);
    // A skipped value keeps its place as an empty string, so positions still match ordinals.
    EXPECT_EQ(TLenientStrings::List().Strings(), QStringList({"", "Ready", "Measure", "Upload"}));
}

TEST(EnumStrings, DerivedTableAddsAliasesRenamesAndRaisesItsOwnError)
{
    EXPECT_EQ(TOrderStrings::AsString(smReady), QStringLiteral("bereit"));
    EXPECT_EQ(TOrderStrings::AsString(smUpload), QString()); // efoSkipLast
    EXPECT_EQ(TOrderStrings::Decode(QStringLiteral("messen")), smMeasure);
    EXPECT_EQ(TOrderStrings::Decode(QStringLiteral("measure")), smMeasure);
    // The last value was skipped while filling, so "upload" is unknown and ends in the overridden
    // NotFound.
    EXPECT_THROW(TOrderStrings::Decode(QStringLiteral("upload")), EConvertError);
    // The derived table is its own instance; the plain table is untouched.
    EXPECT_EQ(TModusStrings::AsString(smReady), QStringLiteral("Ready"));
}

TEST(EnumStrings, RenameChangesTheTextButNotTheDecoding)
{
    using TRenamed = TEnumStrings<TModus, TEnumFilterPrefixLow>;
    // Rename changes the shared table for good, which is why this filter is combined with TModus
    // just in this test.
    TRenamed::List().Rename(smReady, QStringLiteral("fertig"));
    EXPECT_EQ(TRenamed::AsString(smReady), QStringLiteral("fertig"));
    EXPECT_EQ(TRenamed::Decode(QStringLiteral("ready")), smReady);
    EXPECT_THROW(TRenamed::Decode(QStringLiteral("fertig")), EEnumError);
}

TEST(EnumStrings, ExtraTextsAreKeptButNeverDecoded)
{
    using TExtraTable = TEnumStrings<TModus, TEnumFilterPhrase>;
    // AddText records a text beside the names without making it a name. An alias added through
    // AddString, in contrast, can be decoded.
    TExtraTable::AddText(smMeasure, QStringLiteral("Messung läuft"));
    EXPECT_THROW(TExtraTable::Decode(QStringLiteral("Messung läuft")), EEnumError);
    const auto extras = TExtraTable::List().Extras();
    ASSERT_EQ(extras.size(), 1);
    EXPECT_EQ(extras[0].Enum, smMeasure);
    EXPECT_TRUE(TExtraTable::List().ExtraIsText());
}

TEST(EnumStrings, CollidingTextsFailAndTheNextUseTriesAgain)
{
    using TColliding = TEnumStrings<TModus, TCollidingFilter>;
    // smOff takes "x" and smReady then collides with it. The failed table must not remain as the
    // instance, so the second call fills anew and fails in the same way instead of finding half a
    // table.
    EXPECT_THROW(TColliding::AsString(smOff), EListError);
    EXPECT_FALSE(TSingleton<TColliding>::IsInstantiated());
    EXPECT_THROW(TColliding::AsString(smOff), EListError);
}

TEST(EnumStrings, ListIteratesEveryValue)
{
    QList<TModus> seen;
    for (TModus value : TModusStrings::List())
        seen.append(value);
    EXPECT_EQ(seen, QList<TModus>({smOff, smReady, smMeasure, smUpload}));
}

TEST(EnumStrings, PhraseTableOfSpelledIdentifiers)
{
    using TPhraseStrings = TEnumStrings<TPhrase, TEnumFilterPhrase>;
    EXPECT_EQ(TPhraseStrings::AsString(debugGroupOptionen), QString::fromUtf8("¶Optionen"));
    // The ³ of the registered name survives the word splitting, and the text decodes with it.
    EXPECT_EQ(TPhraseStrings::AsString(debugLogBLEdetails_OTR3), QString::fromUtf8("Log BLE Details³"));
    EXPECT_EQ(TPhraseStrings::Decode(QString::fromUtf8("Log BLE Credits³")), debugLogBLEcredits_OTR3);
}

/*
 * Pins down the unit table, the symbols in both directions and the factors of the row decoder. The
 * table is tested for order and for a round trip through Decode, so an entry added in the wrong
 * place or with a symbol already in use fails here. The factors are tested with 256000 increments
 * per metre, which makes one millimetre 256 increments.
 */
#include "foundation/physics/Physics.h"

#include "foundation/base/Exceptions.h"

#include <gtest/gtest.h>

TEST(Physics, TableEntriesSitAtTheirOrdinal)
{
    EXPECT_NO_THROW(CheckPhysUnitDescr(PhysUnitDescr));
    std::array<TPhysUnitDescr, 3> broken = {{{0, pu_Kein, u""}, {1, puMeter, u"m"}, {3, puKilogramm, u"kg"}}};
    // Up to here the three entries are in order, since puKilogramm has ordinal 2. This puts
    // ordinal 3 at position 2, and the message has to name that entry by its symbol, kg.
    broken[2].Unit = puSekunde;
    try {
        CheckPhysUnitDescr(broken);
        FAIL() << "a misplaced entry must be refused";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Die Konsistenz der Tabelle PhysUnitDescr endet bei kg"));
    }
}

TEST(Physics, SymbolsAndPrefixes)
{
    const struct
    {
        TPrefix prefix;
        TPhysUnit unit;
        const char16_t *symbol;
    } cases[] = {
        {pfNone, puCelsius, u"°C"},        {pfMilli, puMeter, u"mm"}, {pfKilo, puNewton, u"kN"},
        {pfMilli, puInch, u"thou"},        {pfMikro, puMeter, u"µm"}, {pfNone, puEuro, u"€"},
        {pfNone, puFootPounds, u"ft·lbf"}, {pfDeka, puGramm, u"dag"}, {pfNone, pu_Kein, u""},
        {pfNone, puGradSekunde, u"\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhysSymbol(c.prefix, c.unit), QString::fromUtf16(c.symbol));
    // The last unit has ordinal 58 and the last prefix 16, so 59 and 17 are the first values
    // beyond them.
    EXPECT_EQ(PhysUnitSymbol(static_cast<TPhysUnit>(59)), QStringLiteral("???"));
    EXPECT_EQ(PrefixSymbol(static_cast<TPrefix>(17)), QStringLiteral("?-"));
    EXPECT_EQ(PhysQuantity(puInchProSekunde), PhysQuantityVelocity);
    EXPECT_EQ(PhysQuantity(puMeterProSekunde), PhysQuantityVelocity);
    EXPECT_EQ(PhysQuantity(puStunde), 3);
}

TEST(Physics, EverySymbolFitsSixSingleByteCharacters)
{
    for (const TPhysUnitDescr &d : PhysUnitDescr) {
        const QString symbol = QString::fromUtf16(d.Symbol);
        EXPECT_LE(symbol.size(), PhysIdentCapacity) << symbol.toStdString();
        // This also shows that no two units share a symbol: the later one would win in the map and
        // the earlier one would fail here. A symbol over six characters would fail too, as Decode
        // cuts the text but not the keys of the map.
        EXPECT_EQ(TPhysicStrings::Decode(symbol), d.Unit) << symbol.toStdString();
    }
}

TEST(Physics, DecodeComparesExactlyAndCutsToSixCharacters)
{
    // The cut is made at six characters, not at a known symbol: "1/minute" becomes "1/minu", which
    // is not "1/min" and so stays unknown. The pairs T and t, H and h show that case decides
    // between units.
    const struct
    {
        const char16_t *text;
        TPhysUnit unit;
    } cases[] = {
        {u"lbf", puPoundForce},     {u"LBF", pu_Kein},      {u"T", puTesla}, {u"t", puTonne},
        {u"h", puStunde},           {u"H", puHenry},        {u"", pu_Kein},  {u"furlong", pu_Kein},
        {u"in·lbfX", puInchPounds}, {u"1/minute", pu_Kein}, {u"°", puGrad},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TPhysicStrings::Decode(QString::fromUtf16(c.text)), c.unit)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(Physics, RowDecoderFactors)
{
    // 1000 mm / 256000 increments is 1/256 mm for each increment.
    EXPECT_DOUBLE_EQ(RawUnitFactor(puMeter, 256000), 1.0 / 256);
    EXPECT_DOUBLE_EQ(RawUnitFactor(puInch, 256000), 1.0 / 256000 / 0.0254);
    EXPECT_DOUBLE_EQ(RawUnitFactor(puAmpere, 256000), 0.01);
    EXPECT_DOUBLE_EQ(RawUnitFactor(puPoundForce, 256000), 0.22480894309971047);
    EXPECT_DOUBLE_EQ(RawUnitFactor(puNewton, 256000), 1.0);
    EXPECT_DOUBLE_EQ(RawStep(puInkremente), 1.0);
    EXPECT_DOUBLE_EQ(RawStep(puNewton), 0.0625);

    // The last two rows give 1.0 for different reasons: newton to metre is not a listed pair, and
    // metre to metre needs no change.
    const struct
    {
        TPhysUnit from, to;
        double factor;
    } cases[] = {
        {puMeter, puInkremente, 256.0},
        {puMeter, puInch, 0.03937007874015748},
        {puNewton, puPoundForce, 0.22480894309971047},
        {puInkremente, puMeter, 1.0 / 256},
        {puInkremente, puInch, 1.0 / 256000 / 0.0254},
        {puPoundForce, puNewton, 4.4482216152605},
        {puInch, puMeter, 25.4},
        {puInch, puInkremente, 256000 * 0.0254},
        {puNewton, puMeter, 1.0},
        {puMeter, puMeter, 1.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(UnitConversionFactor(c.from, c.to, 256000), c.factor)
            << int(c.from) << "->" << int(c.to);

    EXPECT_EQ(UnitCodec(puInch), 1);
    EXPECT_EQ(UnitCodec(puNewton), 4);
    EXPECT_EQ(UnitCodec(puEinsProMinute), 3);
    EXPECT_EQ(UnitCodec(puSekunde), 0);
}

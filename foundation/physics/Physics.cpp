/*
 * Turns units and prefixes into symbols and back, and supplies the factors between raw, metric and
 * inch values. PhysUnitDescr is the one source for symbols and quantity groups: the symbol
 * functions index it by ordinal, and TPhysicStrings builds its reverse map from it on the first
 * Decode, after checking the order. The factor functions use no table and answer 1.0 for what they
 * do not list.
 */
#include "foundation/physics/Physics.h"

#include "foundation/base/Exceptions.h"

#include <QCoreApplication>

// Entries stand in the order of TPhysUnit, since they are found by position. Units with the same
// group measure the same quantity: s, min, h, d, mo and a all carry 3. A unit added behind
// puDezibell also has to move the bounds in PhysUnitCount and IsKnown.
const std::array<TPhysUnitDescr, PhysUnitCount> PhysUnitDescr = {{
    {0, pu_Kein, u""},
    {1, puMeter, u"m"},
    {2, puKilogramm, u"kg"},
    {3, puSekunde, u"s"},
    {4, puAmpere, u"A"},
    {5, puKelvin, u"K"},
    {5, puCelsius, u"°C"},
    {6, puMol, u"mol"},
    {7, puCandela, u"cd"},
    {8, puRadiant, u"rad"},
    {9, puSteradiant, u"sr"},
    {10, puHertz, u"Hz"},
    {11, puNewton, u"N"},
    {12, puPascal, u"Pa"},
    {13, puJoule, u"J"},
    {14, puWatt, u"W"},
    {15, puCoulomb, u"C"},
    {16, puVolt, u"V"},
    {17, puFarad, u"F"},
    {18, puOhm, u"Ohm"},
    {19, puSiemens, u"S"},
    {20, puWeber, u"Wb"},
    {21, puTesla, u"T"},
    {22, puHenry, u"H"},
    {23, puLumen, u"lm"},
    {24, puLux, u"lx"},
    {25, puBecquerel, u"Bq"},
    {26, puGray, u"Gy"},
    {3, puMinute, u"min"},
    {3, puStunde, u"h"},
    {3, puTag, u"d"},
    {3, puMonat, u"mo"},
    {3, puJahr, u"a"},
    {27, puLiter, u"l"},
    {2, puTonne, u"t"},
    {8, puGrad, u"°"},
    {8, puGradMinute, u"'"},
    {8, puGradSekunde, u"\""},
    {12, puBar, u"bar"},
    {28, puDioptrie, u"dpt"},
    {13, puElektronenvolt, u"eV"},
    {2, puGramm, u"g"},
    {29, puNewtonMeter, u"Nm"},
    {30, puNewtonMeterProSekunde, u"Nm/s"},
    {31, puNewtonProMilliMeter, u"N/mm"},
    {32, puEinsProMinute, u"1/min"},
    {32, puEinsProSekunde, u"1/s"},
    {32, puSamplesProSekunde, u"S/s"},
    {33, puMeterProSekunde, u"m/s"},
    {33, puInchProSekunde, u"in/s"},
    {34, puInkremente, u"Inc"},
    {35, puProzent, u"%"},
    {36, puEuro, u"€"},
    {11, puPoundForce, u"lbf"},
    {1, puFoot, u"ft"},
    {1, puInch, u"in"},
    {13, puFootPounds, u"ft·lbf"},
    {13, puInchPounds, u"in·lbf"},
    {35, puDezibell, u"dB"},
}};

namespace {

// Indexed by the ordinal of TPrefix, so the order has to match that enumeration.
constexpr std::array<const char16_t *, pfExa + 1> PrefixSymbols = {
    u"", u"a", u"f", u"p", u"n", u"µ", u"m", u"c", u"d", u"da", u"h", u"k", u"M", u"G", u"T", u"P", u"E",
};

bool IsKnown(TPhysUnit unit)
{
    return unit <= puDezibell;
}

} // namespace

QString PhysUnitSymbol(TPhysUnit unit)
{
    if (!IsKnown(unit))
        return QStringLiteral("???");
    return QString::fromUtf16(PhysUnitDescr[unit].Symbol);
}

QString PrefixSymbol(TPrefix prefix)
{
    if (prefix > pfExa)
        return QStringLiteral("?-");
    return QString::fromUtf16(PrefixSymbols[prefix]);
}

QString PhysSymbol(TPrefix prefix, TPhysUnit unit)
{
    // Joining the parts would give "min", which is the symbol of the minute.
    if (prefix == pfMilli && unit == puInch)
        return QStringLiteral("thou");
    return PrefixSymbol(prefix) + PhysUnitSymbol(unit);
}

std::uint8_t PhysQuantity(TPhysUnit unit)
{
    // An unknown unit falls into group 0, the same as pu_Kein.
    return IsKnown(unit) ? PhysUnitDescr[unit].Group : 0;
}

void CheckPhysUnitDescr(std::span<const TPhysUnitDescr> table)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (static_cast<std::size_t>(table[i].Unit) != i)
            throw Exception(QCoreApplication::translate(
                                "Physics", "Die Konsistenz der Tabelle PhysUnitDescr endet bei %1")
                                .arg(QString::fromUtf16(table[i].Symbol)));
    }
}

TPhysicStrings::TPhysicStrings()
{
    // Checked before the map is filled. If it raises, the static instance counts as not built, and
    // the next Decode tries again.
    CheckPhysUnitDescr(PhysUnitDescr);
    FStrToPhys.reserve(68);
    // Symbols have to differ from each other, because inserting one twice would keep only the
    // later unit.
    for (const TPhysUnitDescr &descr : PhysUnitDescr)
        FStrToPhys.insert(QString::fromUtf16(descr.Symbol), descr.Unit);
}

const TPhysicStrings &TPhysicStrings::Instance()
{
    static const TPhysicStrings instance;
    return instance;
}

TPhysUnit TPhysicStrings::Decode(const QString &text)
{
    // With a capacity of six, "in·lbfX" is cut to "in·lbf" and found. An empty text finds the
    // table's own empty symbol, which is pu_Kein as well.
    return Instance().FStrToPhys.value(text.left(PhysIdentCapacity), pu_Kein);
}

// Travel comes out in millimetres for puMeter: with 256000 increments per metre the factor is 1000
// / 256000 = 0.00390625. For forces the 1/16 N of a digit is not included; RawStep gives it. The
// increments must not be zero, as the division would give infinity.
double RawUnitFactor(TPhysUnit unit, int incrPerMeter)
{
    switch (unit) {
    case puMeter:
        return 1000.0 / incrPerMeter;
    case puAmpere:
        return 0.01;
    case puPoundForce:
        return NewtonToPoundForce;
    case puInch:
        return 1.0 / incrPerMeter / MeterPerInch;
    default:
        return 1.0;
    }
}

double RawStep(TPhysUnit unit)
{
    switch (unit) {
    case puMeter:
    case puEinsProMinute:
    case puInkremente:
    case puInch:
        return 1.0;
    default:
        return RawForceStep;
    }
}

// A value in the first unit times the factor gives the value in the second: 10 mm at 256000
// increments per metre are 10 * 256 = 2560 increments. A pair that is not listed gives 1.0 just
// like two equal units, so the caller cannot tell them apart by the result.
double UnitConversionFactor(TPhysUnit from, TPhysUnit to, int incrPerMeter)
{
    switch (from) {
    case puMeter: // shown in millimetres
        if (to == puInkremente)
            return incrPerMeter / 1000.0;
        if (to == puInch)
            return 0.03937007874015748;
        break;
    case puNewton:
        if (to == puPoundForce)
            return NewtonToPoundForce;
        break;
    case puInkremente:
        if (to == puMeter)
            return 1000.0 / incrPerMeter;
        if (to == puInch)
            return 1.0 / incrPerMeter / MeterPerInch;
        break;
    case puPoundForce:
        if (to == puNewton)
            return PoundForceToNewton;
        break;
    case puInch:
        if (to == puMeter)
            return 25.4;
        // At 256000 increments per metre this is 6502.4 increments per inch, the inverse of the
        // factor from increments to inches above.
        if (to == puInkremente)
            return incrPerMeter * MeterPerInch;
        break;
    default:
        break;
    }
    return 1.0;
}

int UnitCodec(TPhysUnit unit)
{
    switch (unit) {
    case puMeter:
    case puInkremente:
    case puInch:
        return 1;
    case puAmpere:
    case puNewton:
    case puPoundForce:
        return 4;
    case puEinsProMinute:
        return 3;
    default:
        return 0;
    }
}

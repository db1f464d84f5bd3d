#pragma once

#include "foundation/base/ClassesX.Enums.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

// Physical units and decimal prefixes of shown, stored and exported values. The ordinal of a unit is
// stored in files and result tables, so the order below never changes.
MORV_ENUM(TPhysUnit, pu_Kein, puMeter, puKilogramm, puSekunde, puAmpere, puKelvin, puCelsius, puMol,
          puCandela, puRadiant, puSteradiant, puHertz, puNewton, puPascal, puJoule, puWatt, puCoulomb, puVolt,
          puFarad, puOhm, puSiemens, puWeber, puTesla, puHenry, puLumen, puLux, puBecquerel, puGray, puMinute,
          puStunde, puTag, puMonat, puJahr, puLiter, puTonne, puGrad, puGradMinute, puGradSekunde, puBar,
          puDioptrie, puElektronenvolt, puGramm, puNewtonMeter, puNewtonMeterProSekunde,
          puNewtonProMilliMeter, puEinsProMinute, puEinsProSekunde, puSamplesProSekunde, puMeterProSekunde,
          puInchProSekunde, puInkremente, puProzent, puEuro, puPoundForce, puFoot, puInch, puFootPounds,
          puInchPounds, puDezibell);

MORV_ENUM(TPrefix, pfNone, pfAtto, pfFemto, pfPiko, pfNano, pfMikro, pfMilli, pfZenti, pfDezi, pfDeka,
          pfHekta, pfKilo, pfMega, pfGiga, pfTera, pfPeta, pfExa);

// Names without the lower-case prefix ("Meter", "Milli").
using TPhysUnitStrings = TEnumStrings<TPhysUnit, TEnumFilterPrefix>;
using TPrefixStrings = TEnumStrings<TPrefix, TEnumFilterPrefix>;

// A unit symbol: at most six characters, each a single byte of the Windows-1252 code page (°, µ, · and
// the euro sign included), so a symbol always fits the six-byte field of the stored formats.
using TPhysIdentStr = QString;
inline constexpr int PhysIdentCapacity = 6;

struct TPhysUnitDescr
{
    std::uint8_t Group; // quantity group shared by all units of one physical quantity
    TPhysUnit Unit;     // equal to the entry's position
    const char16_t *Symbol;
};

inline constexpr int PhysUnitCount = puDezibell + 1;
extern const std::array<TPhysUnitDescr, PhysUnitCount> PhysUnitDescr;

// The quantity group of velocities, the only group that callers test.
inline constexpr std::uint8_t PhysQuantityVelocity = 33;

// Box raw scales: force 1/16 N per digit, travel 1/256 mm per digit (256 000 increments per metre),
// stiffness 1/16 N/mm per digit.
inline constexpr double RawForceStep = 0.0625;
inline constexpr int DefaultIncrPerMeter = 256000;
inline constexpr double NewtonToPoundForce = 0.22480894309971047;
inline constexpr double PoundForceToNewton = 4.4482216152605;
inline constexpr double MeterPerInch = 0.0254;

QString PhysUnitSymbol(TPhysUnit unit);             // "???" beyond the last unit
QString PrefixSymbol(TPrefix prefix);               // "?-" beyond the last prefix
QString PhysSymbol(TPrefix prefix, TPhysUnit unit); // milli and inch give "thou"
std::uint8_t PhysQuantity(TPhysUnit unit);

// Raises Exception naming the first entry whose unit differs from its position.
void CheckPhysUnitDescr(std::span<const TPhysUnitDescr> table);

// Maps a unit symbol back to its unit; the symbols are compared byte for byte (case-sensitive).
class TPhysicStrings
{
public:
    // An unknown symbol gives pu_Kein; the text is cut to six characters first.
    static TPhysUnit Decode(const QString &text);

private:
    TPhysicStrings();
    static const TPhysicStrings &Instance();
    QHash<TPhysIdentStr, TPhysUnit> FStrToPhys;
};

// Unit helpers of the row decoder; incrPerMeter is the travel sensor's increments per metre.
double RawUnitFactor(TPhysUnit unit, int incrPerMeter);
double RawStep(TPhysUnit unit);
double UnitConversionFactor(TPhysUnit from, TPhysUnit to, int incrPerMeter);
// Number of the box codec used for a channel of the unit when compression is on (0: none).
int UnitCodec(TPhysUnit unit);

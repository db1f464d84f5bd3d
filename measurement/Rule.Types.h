#pragma once

#include "box/protocol/Sensor.Types.h"
#include "foundation/base/ClassesX.Enums.h"
#include "foundation/base/ClassesX.IdentStrings.h"
#include "foundation/base/Global.h"
#include "foundation/physics/Physics.h"
#include "measurement/Data.Enums.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The standards a measurement can be evaluated by, and the records in which a rule keeps properties,
// limits, results and box data. The tagged measurement file stores these records byte for byte, so
// their stored layout (packed, little-endian, IEEE doubles, one-byte booleans) is part of that format;
// each record encodes and decodes itself field by field at the offsets of that layout.

// The rule family of a standard: no standard and vehicles, bus, doors and gates, lifts, rail vehicles
// 2005, rail vehicles 2015 and later; rcGap marks the reserved ordinals.
MORV_ENUM(TRuleClass, rcNon, rcKom, rcTut, rcAuf, rcBan, rcBax, rcGap);

// Which measured rows a chart shows: all, only the first.
MORV_ENUM(TChartStyle, csNormal, cs1Only, cs1IsAll);

MORV_ENUM(TTestType, ttStandard, ttGeneral, ttIntermediate);

// How the summary item combines the rows: the mean, or the largest of 0 and the values; values that
// are NaN drop out, and a field without any value stays NaN.
enum TSummaryKind
{
    skMean,
    skMaximum
};

// Name filters of point types and test types: prefix removed, all lower case (point types) or the
// first letter lower case (test types); an empty or unknown name decodes to the first value.
class TPointTypeFilter : public TEnumFilterPrefixLower
{
public:
    TEnumFindOptions Options() const override;
};

class TTestTypeFilter : public TEnumFilterPrefixLow
{
public:
    TEnumFindOptions Options() const override;
};

// What a rule offers about its measuring point and test type.
class IPointType
{
public:
    virtual void SetPointType(TPointType type) = 0;
    virtual TPointType GetPointType() = 0;

protected:
    ~IPointType() = default;
};

class ITestType
{
public:
    virtual void SetTestType(int value) = 0;
    virtual int GetTestType() = 0;

protected:
    ~ITestType() = default;
};

struct TPropBas
{
    string64 Pruefer;
    string64 Kunde;
    string64 Objekt;
    string64 System;
    string64 Messpunkt;
    double Zeitpunkt = 0.0; // day count since 1899-12-30
};

// The per-class parts of the properties, stored from offset 384; each Layout gives the offsets within
// that part.
struct TPropNone
{
    std::int32_t Messart;

    static constexpr std::size_t Size = 4;
    template <class Io, class Self>
    static void Layout(Io &io, Self &r)
    {
        io.Num(0, r.Messart);
    }
};
struct TPropKom
{
    std::int32_t Pruefart; // test kind of the bus rules (0 or 1)
    std::int32_t Messart;

    static constexpr std::size_t Size = 8;
    template <class Io, class Self>
    static void Layout(Io &io, Self &r)
    {
        io.Num(0, r.Pruefart);
        io.Num(4, r.Messart);
    }
};
struct TPropTut
{
    string64 Antrieb;
    std::int32_t Messart;

    static constexpr std::size_t Size = 68;
    template <class Io, class Self>
    static void Layout(Io &io, Self &r)
    {
        io.Str(0, r.Antrieb);
        io.Num(64, r.Messart);
    }
};
struct TPropBahn
{
    std::int32_t Messart;
};

// Properties of a measurement (452 bytes stored). The part at offset 384 depends on the rule class;
// None and Bahn share their measuring kind, as the stored bytes do.
struct TProp
{
    static constexpr std::size_t Size = 452;
    TPropBas Bas;
    union {
        TPropNone None;
        TPropKom Kom;
        TPropTut Tut;
        TPropBahn Bahn;
    };

    TProp();
    // The per-class part is written and read as the class's variant; other classes leave it zero.
    void Encode(std::uint8_t *p, TRuleClass ruleClass) const;
    static TProp Decode(const std::uint8_t *p, TRuleClass ruleClass);
};

// Calls f with the part of a property record's union that the rule class keeps (None for the classes
// that keep only the measuring kind); answers false without calling it for the classes that keep
// nothing there (rcAuf, rcGap).
template <class Prop, class F>
bool WithPropVariant(Prop &prop, TRuleClass ruleClass, F &&f)
{
    if (ruleClass == rcAuf || ruleClass == rcGap)
        return false;
    if (ruleClass == rcKom)
        f(prop.Kom);
    else if (ruleClass == rcTut)
        f(prop.Tut);
    else
        f(prop.None);
    return true;
}

// In memory only.
struct TPropX
{
    QString SensorName;
    QString ScanCode;
    QString Description;
    QString SerialNumber;
};

struct TLimitBas
{
    bool TminAuto = false;
    bool TmaxAuto = false;
    bool Fauto = false;
    bool Fauto2 = false;
    double Tmin = 0.0;
    double Tmax = 0.0;
    double Fmax = 0.0;
    double Fmax2 = 0.0;
    double Ftrigg = 0.0; // trigger threshold of the evaluation
};

// The per-class limits. All are doubles on the same eleven slots, so every variant reads and writes
// the slots the stored record has at that place.
struct TLimitSlots
{
    static constexpr std::size_t Count = 11;
    double V0, V1, V2, V3, V4, V5, V6, V7, V8, V9, V10;
    double &operator[](std::size_t index);
    double operator[](std::size_t index) const;
};
struct TLimitNone
{
    double Fpeak, Ttot, Feff, Fpeak2, Feff2, Dyn;
};
struct TLimitKom
{
    double FpeakH, FpeakN, FeffH, FeffN, Ttot;
};
struct TLimitTut
{
    double Fdyn, FpeakL, FpeakH, Fstat, Frest, Tdyn, Ttot, Tper, Daempfung, Tdyn2, FpeakM;
};
struct TLimitAufz
{
    double Energy, Fstat, Dyn;
};
struct TLimitBahn
{
    double Fpeak, Feff1, FeffA, Feff2, Feff3, Feff4, Feff5, Feff6;
};
struct TLimitBax
{
    double Fp50, Fp100, Fp300, Fp500, Tpulse, Energy;
};

// Limits of a measurement (148 bytes stored). Forces in the standard's force unit, times in seconds,
// energies in J (ft·lbf for inch standards).
struct TLimit
{
    static constexpr std::size_t Size = 148;
    static constexpr std::size_t VariantOffset = 60;
    TLimitBas Bas;
    union {
        TLimitSlots Slots;
        TLimitNone None;
        TLimitKom Kom;
        TLimitTut Tut;
        TLimitAufz Aufz;
        TLimitBahn Bahn;
        TLimitBax Bax;
    };

    TLimit();
    void Encode(std::uint8_t *p) const;
    static TLimit Decode(const std::uint8_t *p);
    // Stored bytes of the per-class part of a rule class (the whole union for rcGap).
    static std::size_t VariantSize(TRuleClass ruleClass);
};

// Results of one row; values are doubles, the fields ending in Val are true when the value is within
// its limit (FeInv the opposite).
// Each class's part is stored from offset 8 of the result item; its Layout gives the offsets within
// that part.
struct TResNone
{
    double Fmax, Feff, Tp;
    bool FmVal, TpVal, FeInv;
    double Energy, Speed;

    static constexpr std::size_t Size = 43;
    template <class Io, class Self>
    static void Layout(Io &io, Self &r)
    {
        io.Num(0, r.Fmax);
        io.Num(8, r.Feff);
        io.Num(16, r.Tp);
        io.Num(24, r.FmVal);
        io.Num(25, r.TpVal);
        io.Num(26, r.FeInv);
        io.Num(27, r.Energy);
        io.Num(35, r.Speed);
    }
};
struct TResKom
{
    double Fmax, Feff;
    bool FmVal, FeVal;
    double Tp, Frest;

    static constexpr std::size_t Size = 34;
    template <class Io, class Self>
    static void Layout(Io &io, Self &r)
    {
        io.Num(0, r.Fmax);
        io.Num(8, r.Feff);
        io.Num(16, r.FmVal);
        io.Num(17, r.FeVal);
        io.Num(18, r.Tp);
        io.Num(26, r.Frest);
    }
};
struct TResTut
{
    double Fmax, Fstat, Tdyn, Ttot;
    bool FmVal, FsVal, TdVal, TtVal;
    double Traise, Frest;
    bool FrVal;

    static constexpr std::size_t Size = 53;
    template <class Io, class Self>
    static void Layout(Io &io, Self &r)
    {
        io.Num(0, r.Fmax);
        io.Num(8, r.Fstat);
        io.Num(16, r.Tdyn);
        io.Num(24, r.Ttot);
        io.Num(32, r.FmVal);
        io.Num(33, r.FsVal);
        io.Num(34, r.TdVal);
        io.Num(35, r.TtVal);
        io.Num(36, r.Traise);
        io.Num(44, r.Frest);
        io.Num(52, r.FrVal);
    }
};
struct TResAufz
{
    double Fmax, Fstat, Energy;
    bool EVal, FsVal;
    double Speed;

    static constexpr std::size_t Size = 34;
    template <class Io, class Self>
    static void Layout(Io &io, Self &r)
    {
        io.Num(0, r.Fmax);
        io.Num(8, r.Fstat);
        io.Num(16, r.Energy);
        io.Num(24, r.EVal);
        io.Num(25, r.FsVal);
        io.Num(26, r.Speed);
    }
};
struct TResBahn
{
    double Fmax, Feff, Tp;
    bool FmVal, FeVal;

    static constexpr std::size_t Size = 26;
    template <class Io, class Self>
    static void Layout(Io &io, Self &r)
    {
        io.Num(0, r.Fmax);
        io.Num(8, r.Feff);
        io.Num(16, r.Tp);
        io.Num(24, r.FmVal);
        io.Num(25, r.FeVal);
    }
};
struct TResBax
{
    double Fmax, Tp, Energy;
    bool FmVal, TpVal, EnVal;

    static constexpr std::size_t Size = 27;
    template <class Io, class Self>
    static void Layout(Io &io, Self &r)
    {
        io.Num(0, r.Fmax);
        io.Num(8, r.Tp);
        io.Num(16, r.Energy);
        io.Num(24, r.FmVal);
        io.Num(25, r.TpVal);
        io.Num(26, r.EnVal);
    }
};

// Result of one row (61 bytes stored).
struct TResItem
{
    static constexpr std::size_t Size = 61;
    bool CalVal = true; // the calibration of the row's box is valid
    bool Exists = false;
    union {
        TResNone None;
        TResKom Kom;
        TResTut Tut;
        TResAufz Aufz;
        TResBahn Bahn;
        TResBax Bax;
    };

    TResItem();
    void Encode(std::uint8_t *p, TRuleClass ruleClass) const;
    static TResItem Decode(const std::uint8_t *p, TRuleClass ruleClass);
};

// Calls f with the part of a result item's union that the rule class keeps (None for rcNon and rcGap).
template <class Item, class F>
void WithResVariant(Item &item, TRuleClass ruleClass, F &&f)
{
    switch (ruleClass) {
    case rcKom:
        return f(item.Kom);
    case rcTut:
        return f(item.Tut);
    case rcAuf:
        return f(item.Aufz);
    case rcBan:
        return f(item.Bahn);
    case rcBax:
        return f(item.Bax);
    case rcNon:
    case rcGap:
        break;
    }
    f(item.None);
}

// Index 0 is the summary of all rows, 1..5 the rows in order (366 bytes stored).
using TRes = std::array<TResItem, 6>;

// Box information of one row (29 bytes stored).
struct TSenInfo
{
    static constexpr std::size_t Size = 29;
    bool Present = false;
    std::uint8_t BoxError = 0;
    std::int32_t BlockNr = 0; // upload block number used in file names
    double UploadTime = 0.0;
    TBoxVersion Version;
    bool Simulation = false;
    std::uint8_t Instance = 0;

    void Encode(std::uint8_t *p) const;
    static TSenInfo Decode(const std::uint8_t *p);
    bool operator==(const TSenInfo &) const = default;
};

// The box record of one measured row as an upload delivers it (96 bytes, one byte of alignment after
// the box header).
struct TSenItem
{
    static constexpr std::size_t Size = 96;
    TSenInfo Info;
    TErgebnis Ergebnis;
    TResultat Resultat;

    void Encode(std::uint8_t *p) const;
    static TSenItem Decode(const std::uint8_t *p);
    bool operator==(const TSenItem &) const = default;
};

// Slot i belongs to row i + 1.
using TSen = std::array<TSenItem, 5>;

// 1 + the index of the last slot whose box is present, 0 when none is.
int SensorCount(const TSen &sen);
void ClearSensors(TSen &sen);

// Limits as the box takes them, in the standard's force unit.
struct TGrenzen
{
    double Schwellwert = 0.0;
    double DynSchwelle = 0.0;
    double Grenze1 = 0.0;
    double Grenze2 = 0.0;
    double Grenze3 = 0.0;

    // Through ForceToRaw; ERangeError for a value beyond the box's digits.
    void ToLimits(TRichtlinie standard, TLimits &limits) const;
    // ERangeError for a box value outside -32768..32767.
    void FromLimits(const TLimits &limits, TRichtlinie standard);
};

// Times for the box in seconds.
struct TZeiten
{
    double Dauer = 0.0;
    double Vorlauf = 0.0;
    double Leerlauf = 0.0;
    double Pulsdauer = 0.0;

    // Each time times the rate (samples per second), rounded; ERangeError on overflow, EInvalidOp for
    // NaN.
    void ToTimes(TTimes &times, double rate) const;
    // Each sample count divided by the rate; EZeroDivide for rate 0.
    void FromTimes(const TTimes &times, double rate);
};

struct TTuple
{
    double X = 0.0;
    double Y = 0.0;
    bool operator==(const TTuple &) const = default;
};

class TTupleArray : public std::vector<TTuple>
{
public:
    // Replace one coordinate of an existing item; ERangeError for an index outside the list.
    void PutX(int index, double x);
    void PutY(int index, double y);
};

// The program-wide default standard, fixed by the start-up from the installation's setting; new
// measurements start with it and StandardFromName falls back to it. richtKein until set.
TRichtlinie DefaultStandard();
void SetDefaultStandard(TRichtlinie standard);

// Standards table.
inline constexpr int StandardCount = richtNil + 1;

// The display name (user-renamable); the name of richtNil beyond the last ordinal.
QString StandardName(TRichtlinie standard);
// rcGap for the reserved ordinals whatever the table holds; no failure.
TRuleClass StandardRuleClass(TRichtlinie standard);
TChartStyle StandardChartStyle(TRichtlinie standard);
// The key below the product key under which the user keeps the standard's defaults.
QString StandardKey(TRichtlinie standard);
// "Software\Quarnetix\Morvellant\" and the standard's key (HKCU); the product key itself for a
// standard without a row.
QString GetStandardRegKey(TRichtlinie standard);
// Renames a standard: stores the name as the user's value "Law%.2d" of the product key (nothing is
// stored when the key cannot be opened or written) and in the table in any case.
void SetStandardName(TRichtlinie standard, const QString &name);
// Once at start: the user's stored names replace the table's; absent or non-text values leave a name.
void ReadLawTexts();

// With all: the names of every non-reserved standard 1..34 sorted case-insensitively below the
// user-defined standard, each with its ordinal as identifier; the answer is the position of standard
// (-1 when it is not listed). Without all: only the given standard (answer 0).
int FillStandardList(TIdentStrings &list, TRichtlinie standard, bool all);
void AllStandardsToIdentStrings(TIdentStrings &list);
// The same complete list: every standard may be chosen whatever the current one is.
void StandardsToIdentStrings(TRichtlinie standard, TIdentStrings &list);
// A leading capital R goes, then every blank, hyphen, full stop and slash.
QString NormalizeStandardName(const QString &name);
// The first standard (in ordinal order) whose normalised name occurs in the normalised text, ignoring
// case; DefaultStandard without a match.
TRichtlinie StandardFromName(const QString &text);

// Units of a standard.
TPhysUnit StandardForceUnit(TRichtlinie standard);
TPhysUnit StandardLengthUnit(TRichtlinie standard);
QString ForceUnitSymbol(TRichtlinie standard);
QString DistanceUnitSymbol(TRichtlinie standard);
QString StiffnessUnitSymbol(TRichtlinie standard);
inline constexpr int ForceDigits = 1;
int DistanceDigits(TRichtlinie standard);
QString ForceCaption();
QString ForceValueCaption(TRichtlinie standard);
QString PeakForceCaption();
QString EffectiveForceCaption();

// Raw box digits (16-bit signed) and engineering values in the standard's unit system. The ...ToRaw
// conversions round half to even and raise ERangeError outside -32768..32767; ForceToRaw and
// DistanceToRaw give 0 for NaN, StiffnessToRaw raises EInvalidOp for it.
double RawToForce(std::int16_t raw, TRichtlinie standard);
std::int16_t ForceToRaw(TRichtlinie standard, double force);
double RawToDistance(std::int16_t raw, TRichtlinie standard);
std::int16_t DistanceToRaw(TRichtlinie standard, double travel);
double RawToStiffness(std::int16_t raw, TRichtlinie standard);
std::int16_t StiffnessToRaw(TRichtlinie standard, double stiffness);
// Spring rate for the energy formulas: N/m, or lbf/in for pound-force standards.
double RawToSpringRate(std::int16_t raw, TRichtlinie standard);
// The rate in the unit that pairs with the standard's energy (lbf/ft for inch standards).
double EnergySpringRate(TRichtlinie standard, double rate);

// Records of a standard.
TRes DefaultResults(TRichtlinie standard);
QString ValidText(TValid valid, bool emptyForNone);
QString DateTimeText(double time);

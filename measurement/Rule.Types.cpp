/*
 * Keeps the table of standards and what follows from a standard: name, registry key, rule class,
 * units and the conversion between 16-bit box digits and engineering values. It also writes and
 * reads the stored records, with one layout template per record serving both Encode and Decode.
 * The choice between metric and pound-force units rests on IsPoundForce alone. The table's names
 * and the default standard are shared, changeable state, so ReadLawTexts and SetDefaultStandard
 * have to run before StandardFromName can give answers that respect the user's settings.
 */
#include "measurement/Rule.Types.h"

#include "foundation/base/Numerics.h"
#include "foundation/base/Record.Layout.h"
#include "foundation/registry/Registry.h"
#include "foundation/xml/SaxDates.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

QString tr(const char *text)
{
    return QCoreApplication::translate("Rule.Types", text);
}

// Plain pointers keep the rows usable as compile-time constants; Table() turns them into strings
// once.
struct TRichtRow
{
    TRichtlinie Richt;
    TRuleClass Field;
    TChartStyle Style;
    const char *Name; // nullptr: the resource text of the user-defined standard
    const char *Key;
};

// Display names of standards are their official titles and are not translated.
constexpr TRichtRow RichtRows[] = {
    {richtKein, rcNon, csNormal, nullptr, "User"},
    {richtKfz1, rcNon, csNormal, "2000-4-EG", "KFZ1"},
    {richtKfz2, rcNon, csNormal, "FMVSS 118", "KFZ2"},
    {richtKfz3, rcNon, csNormal, "ECE R-21", "KFZ3"},
    {richtTutX, rcTut, csNormal, "EN 12453", "TuTX"},
    {richtTutF, rcTut, csNormal, "prEN 12650-1", "TuTF"},
    {richtTutH, rcTut, csNormal, "EN 60335-2-95", "TuTH"},
    {richtTutI, rcTut, csNormal, "EN 16005", "TuTI"},
    {richtTutG, rcTut, csNormal, "DIN 18650-1", "TuTG"},
    {richtTutA, rcTut, csNormal, "ASR A1.7/BVT", "TuTA"},
    {richtTutJ, rcTut, csNormal, "EN 17352:2022", "TuTJ"},
    {richtAufz, rcAuf, cs1Only, "EN 81-1", "Aufz"},
    {richtAuf2, rcAuf, cs1Only, "EN 14120", "Auf2"},
    {richtAuf3, rcAuf, cs1Only, "ASME", "Auf3"},
    {richtAuf4, rcAuf, cs1Only, "EN 81-20", "Auf4"},
    {richtAuf5, rcAuf, cs1Only, "EN 81-2", "Auf5"},
    {richtKom, rcKom, csNormal, "\u00a7 35 e Abs.5 StVZO", "KOM"},
    // The keys of these two are crossed; users' stored defaults live under exactly these keys.
    {richtKom2, rcKom, csNormal, "ECE R-107", "KomX"},
    {richtKomX, rcKom, csNormal, "2001 85 EG", "Kom2"},
    {richtApta, rcNon, csNormal, "APTA PR-M-S-18-10", "APTA"},
    {richtBahn, rcBan, csNormal, "EN 14752:2005", "Bahn"},
    {richtDB, rcBan, csNormal, "EN 14752-DB", "DB"},
    {richtVDV, rcBan, csNormal, "VDV 157", "Bahn"},
    {richtBaX, rcBax, csNormal, "EN 14752:2015", "BaX"},
    {richtBaX2, rcBax, csNormal, "EN 14752:2015 (600N)", "BaX2"},
    {richtBaX3, rcBax, csNormal, "EN 14752:2019", "BaX3"},
    {richtBaX4, rcBax, csNormal, "EN 14752:2019 (600N)", "BaX4"},
    {richtBaX5, rcBax, csNormal, "EN 14752:2022", "BaX5"},
    {richtBaX6, rcBax, csNormal, "EN 14752:2022 (600N)", "BaX6"},
};

// The defaults describe a standard without a row: class rcNon, normal chart, empty name and empty
// key. Callers recognise such a standard by the empty strings.
struct TRichtDescriptor
{
    TRichtlinie Richt = richtNil;
    TRuleClass Field = rcNon;
    TChartStyle Style = csNormal;
    QString Name;
    QString Key;
};

// Built on the first call. The translated names are fixed at that moment, so the translator has to
// be installed earlier; a later change of language does not reach them. Callers get a changeable
// reference, and nothing here locks it.
std::array<TRichtDescriptor, StandardCount> &Table()
{
    static std::array<TRichtDescriptor, StandardCount> table = [] {
        std::array<TRichtDescriptor, StandardCount> t;
        for (int i = 0; i < StandardCount; ++i)
            t[i].Richt = static_cast<TRichtlinie>(i);
        // Each row is placed by its ordinal, so the order of RichtRows does not matter. Ordinals
        // without a row keep what the loop before gave them.
        for (const TRichtRow &row : RichtRows)
            t[row.Richt] = {row.Richt, row.Field, row.Style,
                            row.Name ? QString::fromUtf8(row.Name) : tr("Benutzerdefiniert"),
                            QString::fromLatin1(row.Key)};
        t[richtNil].Name = tr("<unbekannt>");
        return t;
    }();
    return table;
}

const TRichtDescriptor &Slot(TRichtlinie standard)
{
    // Any ordinal gets a valid slot: -3 reads slot 0, and everything above richtNil reads the slot
    // of the unknown standard.
    const int ordinal = std::clamp<int>(standard, 0, richtNil);
    return Table()[ordinal];
}

// Reserved ordinals are told by this list and not by an empty name, because ReadLawTexts may load
// a stored name into any slot.
bool IsReserved(TRichtlinie standard)
{
    switch (standard) {
    case richtGap1:
    case richtGap2:
    case richtGap3:
    case richtGap4:
    case richtGap5:
    case richtGap6:
        return true;
    default:
        return false;
    }
}

// Decides force, length and stiffness units together. A standard added here changes its limits,
// travels, spring rates and captions at once.
bool IsPoundForce(TRichtlinie standard)
{
    return standard == richtAuf3 || standard == richtApta;
}

double ForceStep(TRichtlinie standard)
{
    return IsPoundForce(standard) ? RawForceStep * NewtonToPoundForce : RawForceStep;
}

// Travel per increment in inches or in millimetres. The metric result is in mm although
// StandardLengthUnit answers puMeter, hence the factor 1000.
double DistanceStep(TRichtlinie standard)
{
    return StandardLengthUnit(standard) == puInch ? 1.0 / DefaultIncrPerMeter / MeterPerInch
                                                  : 1000.0 / DefaultIncrPerMeter;
}

constexpr double PoundForcePerInchStep = 0.3568841971707904; // one digit of 1/16 N/mm in lbf/in

// Metric stiffness can reuse RawForceStep because a digit is 1/16 N/mm just as a force digit is
// 1/16 N. In pound-force units the two differ, since the length changes too.
double StiffnessStep(TRichtlinie standard)
{
    return IsPoundForce(standard) ? PoundForcePerInchStep : RawForceStep;
}

// What a conversion to box digits does with a value that is not there (NaN): limits and travels of a
// rule leave a field empty and the box takes 0 for it; the stiffness has always a number, so NaN
// there is a fault that Round raises.
enum class TMissing : std::uint8_t
{
    Zero,
    Raise
};

// A value in box digits of step, rounded half to even; ERangeError beyond the 16 bits.
std::int16_t ToRaw(double value, double step, TMissing missing)
{
    if (missing == TMissing::Zero && std::isnan(value))
        return 0;
    return Round<std::int16_t>(value / step);
}

} // namespace

TEnumFindOptions TPointTypeFilter::Options() const
{
    return {efoDefaultEmpty, efoDefaultAny};
}

TEnumFindOptions TTestTypeFilter::Options() const
{
    return {efoDefaultEmpty, efoDefaultAny};
}

// Tut is the largest part of the union, so starting with it clears the bytes of the other parts as
// well.
TProp::TProp() : Tut{}
{}

namespace {

// Io decides the direction: a writer takes the fields from prop, a reader fills them. Sharing the
// offsets keeps both sides in step. Five strings of 64 bytes end at 320 and the time at 328; the
// bytes from there to 384 belong to no field.
template <class Io, class Prop>
void PropLayout(Io &io, Prop &prop, TRuleClass ruleClass)
{
    io.Str(0, prop.Bas.Pruefer);
    io.Str(64, prop.Bas.Kunde);
    io.Str(128, prop.Bas.Objekt);
    io.Str(192, prop.Bas.System);
    io.Str(256, prop.Bas.Messpunkt);
    io.Num(320, prop.Bas.Zeitpunkt);
    // For rcAuf and rcGap the callback is not called, so Encode leaves zeros there and Decode
    // keeps the cleared part.
    WithPropVariant(prop, ruleClass, [&io](auto &variant) { io.Rec(384, variant); });
}

} // namespace

void TProp::Encode(std::uint8_t *p, TRuleClass ruleClass) const
{
    // Clears the gap before the class part and whatever a short class part leaves behind it, so
    // equal properties give equal bytes. p must have room for Size bytes.
    std::memset(p, 0, Size);
    TRecordWriter io({p, Size});
    PropLayout(io, *this, ruleClass);
}

// The bytes do not say which class wrote them, so ruleClass must be the one used for Encode.
// Messart, for example, lies at 384 + 64 = 448 for rcTut but at 384 + 4 = 388 for rcKom.
TProp TProp::Decode(const std::uint8_t *p, TRuleClass ruleClass)
{
    TProp prop;
    TRecordReader io({p, Size});
    PropLayout(io, prop, ruleClass);
    return prop;
}

namespace {
// Member pointers give access by index without treating separate members as an array. The order
// must follow V0 to V10, because LimitLayout derives the stored offset from the index.
constexpr std::array<double TLimitSlots::*, TLimitSlots::Count> SlotMembers = {
    &TLimitSlots::V0, &TLimitSlots::V1, &TLimitSlots::V2, &TLimitSlots::V3,
    &TLimitSlots::V4, &TLimitSlots::V5, &TLimitSlots::V6, &TLimitSlots::V7,
    &TLimitSlots::V8, &TLimitSlots::V9, &TLimitSlots::V10};
} // namespace

double &TLimitSlots::operator[](std::size_t index)
{
    // at() throws std::out_of_range for an index of 11 or more.
    return this->*SlotMembers.at(index);
}

double TLimitSlots::operator[](std::size_t index) const
{
    return this->*SlotMembers.at(index);
}

TLimit::TLimit() : Slots{}
{}

namespace {

// Needs no rule class: whichever variant was filled, its doubles lie on the slots. The common part
// ends at 36 + 8 = 44 and bytes 44 to 59 stay unused. The last slot starts at 60 + 80 = 140 and
// ends at 148, the record size. The doubles are not aligned in the record, so they go through io
// one by one.
template <class Io, class Limit>
void LimitLayout(Io &io, Limit &limit)
{
    io.Num(0, limit.Bas.TminAuto);
    io.Num(1, limit.Bas.TmaxAuto);
    io.Num(2, limit.Bas.Fauto);
    io.Num(3, limit.Bas.Fauto2);
    io.Num(4, limit.Bas.Tmin);
    io.Num(12, limit.Bas.Tmax);
    io.Num(20, limit.Bas.Fmax);
    io.Num(28, limit.Bas.Fmax2);
    io.Num(36, limit.Bas.Ftrigg);
    for (std::size_t i = 0; i < TLimitSlots::Count; ++i)
        io.Num(TLimit::VariantOffset + 8 * i, limit.Slots[i]);
}

} // namespace

void TLimit::Encode(std::uint8_t *p) const
{
    std::memset(p, 0, Size);
    TRecordWriter io({p, Size});
    LimitLayout(io, *this);
}

TLimit TLimit::Decode(const std::uint8_t *p)
{
    TLimit limit;
    TRecordReader io({p, Size});
    LimitLayout(io, limit);
    return limit;
}

// Eight bytes for each double of the class's limit struct, such as 5 * 8 = 40 for TLimitKom. A
// field added to one of those structs has to be added here too. For rcGap the answer is 148 - 60 =
// 88, all eleven slots.
std::size_t TLimit::VariantSize(TRuleClass ruleClass)
{
    switch (ruleClass) {
    case rcNon:
    case rcBax:
        return 48;
    case rcKom:
        return 40;
    case rcTut:
        return 88;
    case rcAuf:
        return 24;
    case rcBan:
        return 64;
    case rcGap:
        break;
    }
    return Size - VariantOffset;
}

// Tut is the largest variant, so this clears the whole union before a class part is set or
// decoded.
TResItem::TResItem() : Tut{}
{}

namespace {

// The two flags take bytes 0 and 1, and bytes 2 to 7 are unused. The longest class part, 53 bytes
// for rcTut, ends exactly at 61.
template <class Io, class Item>
void ResLayout(Io &io, Item &item, TRuleClass ruleClass)
{
    io.Num(0, item.CalVal);
    io.Num(1, item.Exists);
    WithResVariant(item, ruleClass, [&io](auto &variant) { io.Rec(8, variant); });
}

template <class Io, class Info>
void SenInfoLayout(Io &io, Info &info)
{
    io.Num(0, info.Present);
    io.Num(1, info.BoxError);
    io.Num(2, info.BlockNr);
    io.Num(6, info.UploadTime);
    io.Rec(14, info.Version);
    io.Num(27, info.Simulation);
    io.Num(28, info.Instance);
}

// The box header follows the box information directly; one byte of alignment separates it from the
// results.
template <class Io, class Item>
void SenItemLayout(Io &io, Item &item)
{
    // The sub-range lets SenInfoLayout count from 0 here as it does for a TSenInfo stored alone.
    auto info = io.Sub(0, TSenInfo::Size);
    SenInfoLayout(info, item.Info);
    io.Rec(TSenInfo::Size, item.Ergebnis);
    io.Rec(64, item.Resultat);
}

} // namespace

void TResItem::Encode(std::uint8_t *p, TRuleClass ruleClass) const
{
    std::memset(p, 0, Size);
    TRecordWriter io({p, Size});
    ResLayout(io, *this, ruleClass);
}

// As with the properties, the class must match the one given to Encode: offset 8 + 16 holds a
// double for rcTut but two flags for rcKom.
TResItem TResItem::Decode(const std::uint8_t *p, TRuleClass ruleClass)
{
    TResItem item;
    TRecordReader io({p, Size});
    ResLayout(io, item, ruleClass);
    return item;
}

void TSenInfo::Encode(std::uint8_t *p) const
{
    TRecordWriter io({p, Size});
    SenInfoLayout(io, *this);
}

TSenInfo TSenInfo::Decode(const std::uint8_t *p)
{
    TSenInfo info;
    TRecordReader io({p, Size});
    SenInfoLayout(io, info);
    return info;
}

void TSenItem::Encode(std::uint8_t *p) const
{
    std::memset(p, 0, Size);
    TRecordWriter io({p, Size});
    SenItemLayout(io, *this);
}

TSenItem TSenItem::Decode(const std::uint8_t *p)
{
    TSenItem item;
    TRecordReader io({p, Size});
    SenItemLayout(io, item);
    return item;
}

// Gaps count: boxes in slots 0 and 2 give 3. Whoever loops up to this number still has to test
// Present in each slot.
int SensorCount(const TSen &sen)
{
    for (int i = static_cast<int>(sen.size()); i > 0; --i)
        if (sen[i - 1].Info.Present)
            return i;
    return 0;
}

// Only the flag goes; the old box data stays in the slots and must not be read without testing
// Present.
void ClearSensors(TSen &sen)
{
    for (TSenItem &item : sen)
        item.Info.Present = false;
}

// The fields are converted in turn, so when one raises an error the earlier ones have already been
// replaced in limits.
void TGrenzen::ToLimits(TRichtlinie standard, TLimits &limits) const
{
    limits.Schwellwert = ForceToRaw(standard, Schwellwert);
    limits.DynSchwelle = ForceToRaw(standard, DynSchwelle);
    limits.Grenze1 = ForceToRaw(standard, Grenze1);
    limits.Grenze2 = ForceToRaw(standard, Grenze2);
    limits.Grenze3 = ForceToRaw(standard, Grenze3);
}

void TGrenzen::FromLimits(const TLimits &limits, TRichtlinie standard)
{
    // The box record holds 32-bit numbers while RawToForce takes 16 bits. The checked step raises
    // an error where a plain cast would wrap, turning 40000 into -25536.
    const auto force = [standard](std::int32_t raw) {
        return RawToForce(CheckedNarrow<std::int16_t>(raw), standard);
    };
    Schwellwert = force(limits.Schwellwert);
    DynSchwelle = force(limits.DynSchwelle);
    Grenze1 = force(limits.Grenze1);
    Grenze2 = force(limits.Grenze2);
    Grenze3 = force(limits.Grenze3);
}

// Seconds become sample counts: 0.5 s at 2000 samples per second gives 1000.
void TZeiten::ToTimes(TTimes &times, double rate) const
{
    times.Dauer = Round<std::int32_t>(Dauer * rate);
    times.Vorlauf = Round<std::int32_t>(Vorlauf * rate);
    times.Leerlauf = Round<std::int32_t>(Leerlauf * rate);
    times.Pulsdauer = Round<std::int32_t>(Pulsdauer * rate);
}

void TZeiten::FromTimes(const TTimes &times, double rate)
{
    Dauer = CheckedDivide(times.Dauer, rate);
    Vorlauf = CheckedDivide(times.Vorlauf, rate);
    Leerlauf = CheckedDivide(times.Leerlauf, rate);
    Pulsdauer = CheckedDivide(times.Pulsdauer, rate);
}

void TTupleArray::PutX(int index, double x)
{
    // Checked while still signed, since a negative index would become a huge one in the vector's
    // unsigned index type.
    if (index < 0 || index >= static_cast<int>(size()))
        throw ERangeError();
    (*this)[index].X = x;
}

void TTupleArray::PutY(int index, double y)
{
    if (index < 0 || index >= static_cast<int>(size()))
        throw ERangeError();
    (*this)[index].Y = y;
}

namespace {
TRichtlinie DefaultStandardValue = richtKein;
}

TRichtlinie DefaultStandard()
{
    return DefaultStandardValue;
}

void SetDefaultStandard(TRichtlinie standard)
{
    DefaultStandardValue = standard;
}

QString StandardName(TRichtlinie standard)
{
    return Slot(standard).Name;
}

TRuleClass StandardRuleClass(TRichtlinie standard)
{
    // The reserved test comes first because those ordinals have no table row and would otherwise
    // pass as rcNon. richtNil and anything beyond it do answer rcNon.
    return IsReserved(standard) ? rcGap : Slot(standard).Field;
}

TChartStyle StandardChartStyle(TRichtlinie standard)
{
    return Slot(standard).Style;
}

QString StandardKey(TRichtlinie standard)
{
    // Does not clamp as Slot does: an invalid ordinal must not land on the key of slot 0 and so on
    // another standard's stored defaults. It gets an empty key instead.
    return standard >= 0 && standard <= richtNil ? Table()[standard].Key : QString();
}

namespace {
const QString ProductKey = QStringLiteral("Software\\Quarnetix\\Morvellant");

// Two digits with a leading zero: 7 gives "Law07", 12 gives "Law12". The stored names hang on the
// ordinals, so renumbering the standards would hand a user's names to the wrong ones.
QString LawValueName(int ordinal)
{
    return QStringLiteral("Law%1").arg(ordinal, 2, 10, QLatin1Char('0'));
}
} // namespace

// richtKfz1 leads to the subkey KFZ1. Keys need not be unique: richtBahn and richtVDV both carry
// "Bahn" and so share one registry key. An empty key adds no trailing backslash.
QString GetStandardRegKey(TRichtlinie standard)
{
    const QString key = StandardKey(standard);
    return key.isEmpty() ? ProductKey : ProductKey + QLatin1Char('\\') + key;
}

void SetStandardName(TRichtlinie standard, const QString &name)
{
    // Reading may clamp, but writing must not, or an invalid ordinal would rename a standard at
    // the edge of the table.
    if (standard < 0 || standard > richtNil)
        return;
    // The table keeps the name even when the user's registry cannot take it.
    try {
        TRegistry reg;
        if (reg.OpenKey(ProductKey, true))
            reg.WriteString(LawValueName(standard), name);
    } catch (const Exception &) {
    }
    Table()[standard].Name = name;
}

void ReadLawTexts()
{
    // A registry error ends the reading quietly; names replaced before it stay replaced.
    try {
        TRegistry reg(KEY_READ);
        // Opened without creating it: when the user has never renamed a standard, the built-in
        // names stand.
        if (!reg.OpenKey(ProductKey, false))
            return;
        for (int i = 0; i <= richtNil; ++i)
            reg.ReadString(LawValueName(i), Table()[i].Name);
    } catch (const Exception &) {
    }
}

int FillStandardList(TIdentStrings &list, TRichtlinie standard, bool all)
{
    list.Clear();
    if (!all) {
        list.Add(StandardName(standard), standard);
        return 0;
    }
    list.BeginSort();
    // Starts at 1 and stops before richtNil, so the unknown standard is never offered. Sorting
    // goes by the current names, including the user's own.
    for (int i = 1; i < richtNil; ++i) {
        const auto richt = static_cast<TRichtlinie>(i);
        if (StandardRuleClass(richt) != rcGap)
            list.Add(StandardName(richt), richt);
    }
    list.EndSort();
    // Inserted after the sorting has ended, so that the user-defined standard heads the list
    // instead of being sorted in by its name.
    list.Insert(0, StandardName(richtKein), richtKein);
    // Sorting separates position from ordinal, so the position has to be looked up through the
    // identifier.
    return list.GetIndex(standard);
}

void AllStandardsToIdentStrings(TIdentStrings &list)
{
    FillStandardList(list, richtKein, true);
}

void StandardsToIdentStrings(TRichtlinie, TIdentStrings &list)
{
    AllStandardsToIdentStrings(list);
}

// Makes spellings comparable: "DIN 18650-1" gives "DIN186501", and "RL 2000/4/EG" gives
// "L20004EG", which contains the "20004EG" of "2000-4-EG". An R further inside, as in "ECE R-21",
// stays.
QString NormalizeStandardName(const QString &name)
{
    QString result = name;
    if (result.startsWith(QLatin1Char('R')))
        result.remove(0, 1);
    result.remove(QRegularExpression(QStringLiteral("[ \\-./]")));
    return result;
}

// Searches with the current names, so a renamed standard is found by its new name only. When
// several names occur in the text, the lowest ordinal wins.
TRichtlinie StandardFromName(const QString &text)
{
    const QString normal = NormalizeStandardName(text);
    for (int i = 0; i < richtNil; ++i) {
        const QString name = NormalizeStandardName(Table()[i].Name);
        // An empty name would be contained in every text and match at once, so ordinals without a
        // name are passed over.
        if (!IsReserved(static_cast<TRichtlinie>(i)) && !name.isEmpty() &&
            normal.contains(name, Qt::CaseInsensitive))
            return static_cast<TRichtlinie>(i);
    }
    return DefaultStandard();
}

TPhysUnit StandardForceUnit(TRichtlinie standard)
{
    return IsPoundForce(standard) ? puPoundForce : puNewton;
}

TPhysUnit StandardLengthUnit(TRichtlinie standard)
{
    return IsPoundForce(standard) ? puInch : puMeter;
}

QString ForceUnitSymbol(TRichtlinie standard)
{
    return PhysUnitSymbol(StandardForceUnit(standard));
}

QString DistanceUnitSymbol(TRichtlinie standard)
{
    const TPhysUnit unit = StandardLengthUnit(standard);
    // DistanceStep yields millimetres for metric standards, so the symbol has to be "mm" and not
    // that of the unit itself.
    return unit == puMeter ? QStringLiteral("mm") : PhysUnitSymbol(unit);
}

QString StiffnessUnitSymbol(TRichtlinie standard)
{
    return StandardLengthUnit(standard) == puInch ? QStringLiteral("lbf/in") : QStringLiteral("N/mm");
}

int DistanceDigits(TRichtlinie standard)
{
    switch (StandardLengthUnit(standard)) {
    case puMeter:
        return 2;
    case puInkremente:
        return 0;
    case puInch:
        return 3;
    default:
        return 1;
    }
}

QString ForceCaption()
{
    return tr("Kraft");
}

QString ForceValueCaption(TRichtlinie standard)
{
    return StandardForceUnit(standard) == puPoundForce ? tr("Kraftmesswert in lbf")
                                                       : tr("Kraftmesswert in N");
}

QString PeakForceCaption()
{
    return tr("Spitzenkraft");
}

QString EffectiveForceCaption()
{
    return tr("Effektivkraft");
}

double RawToForce(std::int16_t raw, TRichtlinie standard)
{
    return raw * ForceStep(standard);
}

std::int16_t ForceToRaw(TRichtlinie standard, double force)
{
    return ToRaw(force, ForceStep(standard), TMissing::Zero);
}

double RawToDistance(std::int16_t raw, TRichtlinie standard)
{
    return raw * DistanceStep(standard);
}

std::int16_t DistanceToRaw(TRichtlinie standard, double travel)
{
    return ToRaw(travel, DistanceStep(standard), TMissing::Zero);
}

double RawToStiffness(std::int16_t raw, TRichtlinie standard)
{
    return raw * StiffnessStep(standard);
}

std::int16_t StiffnessToRaw(TRichtlinie standard, double stiffness)
{
    return ToRaw(stiffness, StiffnessStep(standard), TMissing::Raise);
}

double RawToSpringRate(std::int16_t raw, TRichtlinie standard)
{
    // 62.5 is 1/16 N/mm expressed in N/m: raw 160 is 10 N/mm, or 10000 N/m. For pound-force
    // standards the same digits give about 57.1 lbf/in.
    return IsPoundForce(standard) ? raw * PoundForcePerInchStep : raw * 62.5;
}

// Twelve inches make a foot, so 10 lbf/in becomes 120 lbf/ft; a squared force divided by that
// comes out in ft·lbf.
double EnergySpringRate(TRichtlinie standard, double rate)
{
    return StandardLengthUnit(standard) == puInch ? rate * 12.0 : rate;
}

// A result before any evaluation: the numbers are NaN, meaning no value, and the verdict flags
// stand at passed. FeInv starts false because its sense is reversed. The lists are positional and
// must follow the field order of the structs. All six items, summary included, start alike.
TRes DefaultResults(TRichtlinie standard)
{
    TResItem item;
    switch (StandardRuleClass(standard)) {
    case rcNon:
    case rcGap:
        item.None = {NaN, NaN, NaN, true, true, false, NaN, NaN};
        break;
    case rcKom:
        item.Kom = {NaN, NaN, true, true, NaN, NaN};
        break;
    case rcTut:
        item.Tut = {NaN, NaN, NaN, NaN, true, true, true, true, NaN, NaN, true};
        break;
    case rcAuf:
        item.Aufz = {NaN, NaN, NaN, true, true, NaN};
        break;
    case rcBan:
        item.Bahn = {NaN, NaN, NaN, true, true};
        break;
    case rcBax:
        item.Bax = {NaN, NaN, NaN, true, true, true};
        break;
    }
    TRes res;
    res.fill(item);
    return res;
}

// Any value other than fBad and fGood counts as no verdict.
QString ValidText(TValid valid, bool emptyForNone)
{
    switch (valid) {
    case fBad:
        return tr("n.i.O.");
    case fGood:
        return tr("i.O.");
    default:
        return emptyForNone ? QString() : tr("keine");
    }
}

// 0.0 stands for a time that was not set. The range test is negated so that NaN, for which every
// comparison is false, also ends as unknown; 3.0e6 days after the end of 1899 is a little past the
// year 10100.
QString DateTimeText(double time)
{
    // Beyond about ten thousand years the day count is no time of a measurement.
    if (time == 0.0 || !(std::fabs(time) < 3.0e6))
        return tr("<unbekannt>");
    // Days on the local calendar, as the measurement time is stored: no shift by the zone's history.
    return QLocale().toString(DaysToDateTime(time), QLocale::ShortFormat);
}

/*
 * Answers which measuring points a standard knows, which limits apply to them and how they read on
 * screen. CreateRulePoint picks a subclass by standard; the subclass overrides the point list and
 * the limit lookups, while TRulePoint derives indexes, sets and texts from those. A text request
 * runs from ToIdentStrings through PointTypeName to TypeName and LimitString, which asks the
 * overridden PointLimit. Limits come in with each call, so edited values take effect at once. NaN
 * stands for "no limit" throughout and turns into an empty limit text.
 */
#include "measurement/Rule.Points.h"

#include "foundation/base/NumberFormat.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The context string is part of the lookup key for translations; changing it would drop the
// existing ones back to the source text.
QString tr(const char *text)
{
    return QCoreApplication::translate("Rule.Points", text);
}

using TPointTypeStrings = TEnumStrings<TPointType, TPointTypeFilter>;

// A stored 0 means that no limit is set. As NaN it gives an empty text instead of "0N", and a
// rating by NotAbove cannot fail on it.
double NonZero(double limit)
{
    return limit == 0.0 ? NaN : limit;
}

// Relies on the enumerators from ptF_150 to ptF_600 standing together in TPointType; a type
// inserted between them would count as a force class.
bool IsForceClass(TPointType type)
{
    return type >= ptF_150 && type <= ptF_600;
}

// The point types and limits that differ per standard; everything else is the base behaviour.
class TRulePointNone : public TRulePoint
{
public:
    using TRulePoint::TRulePoint;
    double PointLimit(TPointType type, const TLimit &limit) const override
    {
        return type == ptLow ? NonZero(limit.None.Fpeak) : type == ptHigh ? NonZero(limit.None.Fpeak2) : NaN;
    }
    double PointLimit2(TPointType type, const TLimit &limit) const override
    {
        return type == ptLow ? NonZero(limit.None.Feff) : type == ptHigh ? NonZero(limit.None.Feff2) : NaN;
    }

protected:
    // The static list is built once and returned by reference, here and in the other subclasses,
    // so callers may keep the reference.
    const std::vector<TPointType> &Points() const override
    {
        static const std::vector<TPointType> points = {ptLow, ptHigh};
        return points;
    }
};

// Points is not overridden, so there is nothing to choose from: TypeIndex gives -1 and
// ToIdentStrings an empty list. The one peak limit holds whatever type is passed, ptNone included.
class TRulePointKfz : public TRulePoint
{
public:
    using TRulePoint::TRulePoint;
    double PointLimit(TPointType, const TLimit &limit) const override { return limit.None.Fpeak; }
};

// Main and secondary closing edges have separate peak and effective limits. A type other than
// these two has no limit, not that of the main edge.
class TRulePointKom : public TRulePoint
{
public:
    using TRulePoint::TRulePoint;
    double PointLimit(TPointType type, const TLimit &limit) const override
    {
        return type == ptMain ? limit.Kom.FpeakH : type == ptBeside ? limit.Kom.FpeakN : NaN;
    }
    double PointLimit2(TPointType type, const TLimit &limit) const override
    {
        return type == ptMain ? limit.Kom.FeffH : type == ptBeside ? limit.Kom.FeffN : NaN;
    }

protected:
    const std::vector<TPointType> &Points() const override
    {
        static const std::vector<TPointType> points = {ptMain, ptBeside};
        return points;
    }
};

// Uses only the peak limit of the main edge, for whatever type is passed; the second limit stays
// NaN from the base.
class TRulePointKomX : public TRulePoint
{
public:
    using TRulePoint::TRulePoint;
    double PointLimit(TPointType, const TLimit &limit) const override { return limit.Kom.FpeakH; }
};

class TRulePointTut : public TRulePoint
{
public:
    // The order must match the types array in AliasType, which is indexed by the decoded position.
    MORV_NESTED_ENUM(TAliasType, Facility1_not_specified, Facility1_smaller_200, Facility1_between_200_500,
                     Facility1_larger_than_200, Facility1_between_surfaces);
    using TRulePoint::TRulePoint;
    TPointType AliasType(const QString &key) const override
    {
        static const TPointType types[] = {ptNone, ptGap_LT_200, ptGap_200_500, ptGab_GT_500, ptFlat_area};
        // Facility1_between_200_500 is at position 2 and gives ptGap_200_500;
        // Facility1_larger_than_200 at position 3 gives ptGab_GT_500.
        return types[TEnumStrings<TAliasType, TPointTypeFilter>::Decode(key)];
    }
    double PointLimit(TPointType type, const TLimit &limit) const override
    {
        switch (type) {
        case ptGap_LT_200:
            return limit.Tut.FpeakL;
        case ptGap_200_500:
            return limit.Tut.FpeakM;
        // Wide openings and flat areas share the highest of the three stored limits here, so
        // changing FpeakH moves both.
        case ptGab_GT_500:
        case ptFlat_area:
            return limit.Tut.FpeakH;
        default:
            return NaN;
        }
    }

protected:
    const std::vector<TPointType> &Points() const override
    {
        static const std::vector<TPointType> points = {ptGap_LT_200, ptGap_200_500, ptGab_GT_500,
                                                       ptFlat_area};
        return points;
    }
};

class TRulePointTutX : public TRulePoint
{
public:
    MORV_NESTED_ENUM(TAliasType, Facility2_not_specified, Facility2_opening_width_small,
                     Facility2_opening_width_big, Facility2_perpendicular_width_big,
                     Facility2_vertical_width_big, Facility2_parallel_width_big, Facility2_between_surfaces);
    using TRulePoint::TRulePoint;
    TPointType AliasType(const QString &key) const override
    {
        // Seven keys map onto four types plus ptNone: positions 2 and 3 both give ptGab_GT_500,
        // positions 4 and 5 both ptVertically. A new alias needs an entry at the same position
        // here.
        static const TPointType types[] = {ptNone,       ptGap_LE_500, ptGab_GT_500, ptGab_GT_500,
                                           ptVertically, ptVertically, ptFlat_area};
        return types[TEnumStrings<TAliasType, TPointTypeFilter>::Decode(key)];
    }
    double PointLimit(TPointType type, const TLimit &limit) const override
    {
        switch (type) {
        case ptGap_LE_500:
        case ptVertically:
            return limit.Tut.FpeakL;
        case ptGab_GT_500:
        case ptFlat_area:
            return limit.Tut.FpeakH;
        default:
            return NaN;
        }
    }
    // Tells the two horizontal types from the vertical gate by a prefix, as in "horizontal mit
    // Öffnungsweite <= 500mm". Short names do not get it, as TypeShortName has its own text for
    // both.
    QString TypeName(TPointType type) const override
    {
        const QString name = TRulePoint::TypeName(type);
        return type == ptGap_LE_500 || type == ptGab_GT_500 ? tr("horizontal mit") + QLatin1Char(' ') + name
                                                            : name;
    }

protected:
    const std::vector<TPointType> &Points() const override
    {
        static const std::vector<TPointType> points = {ptGap_LE_500, ptGab_GT_500, ptVertically, ptFlat_area};
        return points;
    }
};

class TRulePointTutH : public TRulePoint
{
public:
    using TRulePoint::TRulePoint;
    // The type only selects the field. Its displayed figure comes from the enumerator's name, so
    // an edited Fstat changes this result but not the name of ptF_150.
    double PointLimit(TPointType type, const TLimit &limit) const override
    {
        return type == ptF_150   ? limit.Tut.Fstat
               : type == ptF_400 ? limit.Tut.FpeakL
               : type == ptF_600 ? limit.Tut.FpeakH
                                 : NaN;
    }
    // The second limit is a duration here, not a force. Only ptF_600 has its own; other types,
    // ptNone included, get Tdyn.
    double PointLimit2(TPointType type, const TLimit &limit) const override
    {
        return type == ptF_600 ? limit.Tut.Tdyn2 : limit.Tut.Tdyn;
    }

protected:
    const std::vector<TPointType> &Points() const override
    {
        static const std::vector<TPointType> points = {ptF_150, ptF_400, ptF_600};
        return points;
    }
};

// One unnamed point: every type sits at index 0 and every index is ptNone.
class TRulePointTutJ : public TRulePoint
{
public:
    using TRulePoint::TRulePoint;
    int TypeIndex(TPointType) const override { return 0; }
    TPointType TypeFromIndex(int) const override { return ptNone; }
    double PointLimit(TPointType, const TLimit &limit) const override { return limit.Tut.FpeakL; }
    double PointLimit2(TPointType, const TLimit &limit) const override { return limit.Tut.Tdyn; }

protected:
    // Listing ptNone makes ValidPoints non-empty, so the standard still yields one entry.
    // PointTypeName shows that entry as the bare limit, such as "400N".
    const std::vector<TPointType> &Points() const override
    {
        static const std::vector<TPointType> points = {ptNone};
        return points;
    }
};

// The limit depends on the kind of hazard instead of the opening width: the lower field for
// crushing between edges, the higher one for an impact.
class TRulePointTutA : public TRulePoint
{
public:
    using TRulePoint::TRulePoint;
    double PointLimit(TPointType type, const TLimit &limit) const override
    {
        return type == ptMorvel ? limit.Tut.FpeakL : type == ptCrush ? limit.Tut.FpeakH : NaN;
    }

protected:
    const std::vector<TPointType> &Points() const override
    {
        static const std::vector<TPointType> points = {ptMorvel, ptCrush};
        return points;
    }
};

// The limit is an energy, not a force, so the base text with its force unit would not fit. No
// points are listed, and the limit is the same for whatever type is passed.
class TRulePointAufz : public TRulePoint
{
public:
    using TRulePoint::TRulePoint;
    double PointLimit(TPointType, const TLimit &limit) const override { return limit.Aufz.Energy; }
    QString LimitString(TPointType type, const TLimit &limit) const override
    {
        const double value = PointLimit(type, limit);
        return std::isnan(value) ? QString() : FloatToStrPrec(2, 9, value) + QStringLiteral(" Joule");
    }
};

// One peak limit without a choice of points, as for the vehicle rules.
class TRulePointBahn : public TRulePoint
{
public:
    using TRulePoint::TRulePoint;
    double PointLimit(TPointType, const TLimit &limit) const override { return limit.Bahn.Fpeak; }
};

// The force classes are the points, each with a field of its own. As in the rule with ptF_600, the
// name shows the nominal figure of the class while the limit comes from the stored value.
class TRulePointDB : public TRulePoint
{
public:
    using TRulePoint::TRulePoint;
    double PointLimit(TPointType type, const TLimit &limit) const override
    {
        switch (type) {
        case ptF_150:
            return limit.Bahn.Feff1;
        case ptF_170:
            return limit.Bahn.Feff2;
        case ptF_190:
            return limit.Bahn.Feff3;
        case ptF_200:
            return limit.Bahn.Feff4;
        case ptF_250:
            return limit.Bahn.Feff5;
        case ptF_300:
            return limit.Bahn.Feff6;
        default:
            return NaN;
        }
    }

protected:
    const std::vector<TPointType> &Points() const override
    {
        // The position here is the index that TypeIndex returns: ptF_200 is 3.
        static const std::vector<TPointType> points = {ptF_150, ptF_170, ptF_190, ptF_200, ptF_250, ptF_300};
        return points;
    }
};

// Openings of 50 to 500 mm and two kinds of step; the limits between the stored support values are
// interpolated linearly.
class TRulePointBaX : public TRulePoint
{
public:
    // Keep in step with the types array in AliasType: position 1 gives ptGap_100, position 2
    // ptGap_300.
    MORV_NESTED_ENUM(TAliasType, Train2_not_specified, Train2_standard_low, Train2_standard_high);
    using TRulePoint::TRulePoint;
    bool PointsCanEdit() const override { return true; }
    bool PointCanList(int index, TPointType type) const override
    {
        // An opening width may be listed only at its own position in Points, so ptGap_150 fits
        // index 2 alone. The two kinds of step may stand at any index.
        return type == ptStair_Std || type == ptStair_Pro || TypeIndex(type) == index;
    }
    TPointType AliasType(const QString &key) const override
    {
        static const TPointType types[] = {ptNone, ptGap_100, ptGap_300};
        return types[TEnumStrings<TAliasType, TPointTypeFilter>::Decode(key)];
    }
    double PointLimit(TPointType type, const TLimit &limit) const override
    {
        const TLimitBax &b = limit.Bax;
        switch (type) {
        case ptGap_50:
            return b.Fp50;
        // The limit is flat from 100 to 200 mm, so interpolation starts only at 250.
        case ptGap_100:
        case ptGap_150:
        case ptGap_200:
        case ptStair_Std:
            return b.Fp100;
        case ptGap_250:
            // Halfway between the flat part, which ends at 200 mm, and the value at 300 mm: 300
            // and 400 give 350.
            return (b.Fp100 + b.Fp300) / 2;
        case ptGap_300:
        case ptStair_Pro:
            return b.Fp300;
        case ptGap_350:
            // The weights follow the distance to 300 and 500 mm. With Fp300 = 400 and Fp500 = 600,
            // an opening of 350 gives (1200 + 600) / 4 = 450, 400 gives 500 and 450 gives 550.
            return (3 * b.Fp300 + b.Fp500) / 4;
        case ptGap_400:
            return (b.Fp300 + b.Fp500) / 2;
        case ptGap_450:
            return (b.Fp300 + 3 * b.Fp500) / 4;
        case ptGap_500:
            return b.Fp500;
        default:
            return NaN;
        }
    }

protected:
    const std::vector<TPointType> &Points() const override
    {
        // PointCanList compares against these positions, so inserting or moving a type changes
        // where the opening widths may be listed.
        static const std::vector<TPointType> points = {ptGap_50,  ptGap_100, ptGap_150,   ptGap_200,
                                                       ptGap_250, ptGap_300, ptGap_350,   ptGap_400,
                                                       ptGap_450, ptGap_500, ptStair_Std, ptStair_Pro};
        return points;
    }
};

// Lets the cases below return different classes as the same base pointer.
template <class T>
std::unique_ptr<TRulePoint> Make(TRichtlinie standard)
{
    return std::make_unique<T>(standard);
}

} // namespace

// The caller owns the result, which is never null: a standard without a case gets the plain base
// class, with no points and NaN limits. Several standards share a class, so the standard itself is
// passed on for the unit symbol.
std::unique_ptr<TRulePoint> TRulePoint::CreateRulePoint(TRichtlinie standard)
{
    switch (standard) {
    case richtKein:
        return Make<TRulePointNone>(standard);
    case richtKfz1:
    case richtKfz2:
    case richtKfz3:
    case richtApta:
        return Make<TRulePointKfz>(standard);
    case richtKom:
        return Make<TRulePointKom>(standard);
    case richtKomX:
    case richtKom2:
        return Make<TRulePointKomX>(standard);
    case richtTutF:
    case richtTutG:
    case richtTutI:
        return Make<TRulePointTut>(standard);
    case richtTutX:
        return Make<TRulePointTutX>(standard);
    case richtTutH:
        return Make<TRulePointTutH>(standard);
    case richtTutJ:
        return Make<TRulePointTutJ>(standard);
    case richtTutA:
        return Make<TRulePointTutA>(standard);
    case richtAufz:
    case richtAuf2:
    case richtAuf3:
    case richtAuf4:
    case richtAuf5:
        return Make<TRulePointAufz>(standard);
    case richtBahn:
    case richtVDV:
        return Make<TRulePointBahn>(standard);
    case richtDB:
        return Make<TRulePointDB>(standard);
    case richtBaX:
    case richtBaX2:
    case richtBaX3:
    case richtBaX4:
    case richtBaX5:
    case richtBaX6:
        return Make<TRulePointBaX>(standard);
    default:
        return std::make_unique<TRulePoint>(standard);
    }
}

// The empty base list is what makes a standard without selectable points work; the methods below
// need no special case for it.
const std::vector<TPointType> &TRulePoint::Points() const
{
    static const std::vector<TPointType> none;
    return none;
}

// Holds the same types as Points but as a set, so the positions are lost; use TypeIndex where the
// order matters.
TPointTypes TRulePoint::ValidPoints() const
{
    TPointTypes set;
    for (TPointType type : Points())
        set.include(type);
    return set;
}

bool TRulePoint::PointCanList(int, TPointType) const
{
    return true;
}

// Gives -1 for a type the standard does not list, which TypeFromIndex turns into ptNone.
int TRulePoint::TypeIndex(TPointType type) const
{
    const auto &points = Points();
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i] == type)
            return static_cast<int>(i);
    return -1;
}

TPointType TRulePoint::TypeFromIndex(int index) const
{
    const auto &points = Points();
    // Checking the lower bound first keeps a negative index from reaching the vector.
    return index >= 0 && index < static_cast<int>(points.size()) ? points[index] : ptNone;
}

TPointType TRulePoint::AliasType(const QString &) const
{
    return ptNone;
}

double TRulePoint::PointLimit(TPointType, const TLimit &) const
{
    return NaN;
}

double TRulePoint::PointLimit2(TPointType, const TLimit &) const
{
    return NaN;
}

// For callers that need a number in any case: a missing limit becomes 300, while PointLimit keeps
// reporting NaN for it.
double TRulePoint::PointLimitD(TPointType type, const TLimit &limit) const
{
    const double value = PointLimit(type, limit);
    return std::isnan(value) ? 300.0 : value;
}

QString TRulePoint::TypeName(TPointType type) const
{
    const QString name = TPointTypeStrings::AsString(type);
    // The figure is cut from the enumerator's text: after "Gap_" from position 4, so Gap_50 gives
    // 50 and Gap_500 gives 500, as mid stops at the end of the string. Renaming an enumerator
    // changes the text shown. Types such as ptGap_LT_200 must lie outside this range and are named
    // in the switch.
    if (type >= ptGap_50 && type <= ptGap_500)
        return tr("Öffnungsweite = %1mm").arg(name.mid(4, 3));
    // Here the figure follows "F_", hence position 2: F_150 gives 150.
    if (IsForceClass(type))
        return tr("Grenzwert = %1N").arg(name.mid(2, 3));
    switch (type) {
    case ptNone:
        return tr("Standard");
    case ptLow:
        return tr("Klein");
    case ptHigh:
        return tr("Groß");
    case ptMain:
        return tr("Hauptschließkante");
    case ptBeside:
        return tr("Nebenschließkante");
    case ptMorvel:
        return tr("bei Quetschgefahr");
    case ptCrush:
        return tr("bei Stoßgefahr");
    case ptGap_LT_200:
        return tr("Öffnungsweite < 200mm");
    case ptGap_200_500:
        return tr("Öffnungsweite = 200..500mm");
    case ptGap_LE_500:
        return tr("Öffnungsweite <= 500mm");
    case ptGab_GT_500:
        return tr("Öffnungsweite > 500mm");
    case ptVertically:
        return tr("vertikal bewegtes Tor");
    case ptFlat_area:
        return tr("ebener Fläche");
    case ptStair_Std:
        return tr("Standard Tritt");
    case ptStair_Pro:
        return tr("Tritt mit Profil");
    default:
        return QString();
    }
}

// Same cutting of figures as in TypeName, but with abbreviations for the named types. A type
// without one, such as ptLow, falls through to its long name; ptNone is empty here, where TypeName
// says "Standard".
QString TRulePoint::TypeShortName(TPointType type) const
{
    const QString name = TPointTypeStrings::AsString(type);
    if (type >= ptGap_50 && type <= ptGap_500)
        return tr("%1mm").arg(name.mid(4, 3));
    if (IsForceClass(type))
        return tr("%1N").arg(name.mid(2, 3));
    switch (type) {
    case ptNone:
        return QString();
    case ptMain:
        return tr("HSK");
    case ptBeside:
        return tr("NSK");
    case ptMorvel:
        return tr("Quetsch");
    case ptCrush:
        return tr("Stoß");
    case ptGap_LT_200:
        return tr("< 200mm");
    case ptGap_200_500:
        return tr("200-500mm");
    case ptGap_LE_500:
        return tr("≤ 500mm");
    case ptGab_GT_500:
        return tr("> 500mm");
    case ptVertically:
        return tr("Vertikal");
    case ptFlat_area:
        return tr("Fläche");
    case ptStair_Std:
        return tr("Tritt");
    case ptStair_Pro:
        return tr("Tritt m.P.");
    default:
        return TypeName(type);
    }
}

QString TRulePoint::LocationName(TPointType) const
{
    return QString();
}

// The unit symbol depends on the standard, so the same number can carry another unit under another
// standard.
QString TRulePoint::LimitString(TPointType type, const TLimit &limit) const
{
    const double value = PointLimit(type, limit);
    if (std::isnan(value))
        return QString();
    // Significant digits alone decide, and no thousands separator: 1400 reads "1400N".
    return FloatToStrPrec(4, 9, value) + ForceUnitSymbol(FRichtlinie);
}

QString TRulePoint::PointTypeName(TPointType type, const TLimit &limit, bool shortName) const
{
    // With no type to name, the limit alone is the text.
    if (type == ptNone)
        return LimitString(type, limit);
    QString text = shortName ? TypeShortName(type) : TypeName(type);
    // A force class already carries its figure in the name, so adding the limit would show it
    // twice. Other types get it in brackets: "Klein (250N)".
    if (!IsForceClass(type))
        text += QStringLiteral(" (") + LimitString(type, limit) + QLatin1Char(')');
    return text;
}

// Visits the points through the set, so the order is that of the set and not necessarily that of
// Points.
void TRulePoint::ForAllPoints(const TPointProcess &process) const
{
    ValidPoints().forEach([&](TPointType type) { process(type); });
}

// Replaces the former content of the list and stores the type with each text, so a selection can
// be read back without parsing. Standards without points leave the list empty.
void TRulePoint::ToIdentStrings(TIdentStrings &list, const TLimit &limit, bool shortName) const
{
    list.Clear();
    ForAllPoints([&](TPointType type) { list.Add(PointTypeName(type, limit, shortName), type); });
}

#pragma once

#include "measurement/Data.Enums.h"
#include "measurement/Rule.Types.h"

#include <functional>
#include <memory>
#include <vector>

using TPointProcess = std::function<void(TPointType)>;

// The measuring points a standard offers, in index order (the rule's measuring kind is an index into
// them), their names and the limit of the rule's TLimit that applies at each.
class TRulePoint
{
public:
    // The class of the standard with the standard set; the base class (no points) for the reserved
    // ordinals and richtNil.
    static std::unique_ptr<TRulePoint> CreateRulePoint(TRichtlinie standard);

    explicit TRulePoint(TRichtlinie standard) : FRichtlinie(standard) {}
    virtual ~TRulePoint() = default;
    TRichtlinie Richtlinie() const { return FRichtlinie; }

    bool HasPoints() const { return !Points().empty(); }
    TPointTypes ValidPoints() const;
    virtual bool PointsCanChange() const { return HasPoints(); }
    virtual bool PointsCanEdit() const { return PointsCanChange(); }
    virtual bool PointCanList(int index, TPointType type) const;
    // Position of the type among the offered points, -1 when not offered.
    virtual int TypeIndex(TPointType type) const;
    // The type at a position, ptNone outside the list.
    virtual TPointType TypeFromIndex(int index) const;
    // The point type of a key written by other tools, ptNone when the standard has no such key.
    virtual TPointType AliasType(const QString &key) const;
    // First and second limit of the point (NaN where none applies); PointLimitD gives 300 for NaN, a
    // display default of the valid zone.
    virtual double PointLimit(TPointType type, const TLimit &limit) const;
    virtual double PointLimit2(TPointType type, const TLimit &limit) const;
    double PointLimitD(TPointType type, const TLimit &limit) const;
    virtual QString TypeName(TPointType type) const;
    QString TypeShortName(TPointType type) const;
    QString LocationName(TPointType type) const;
    // Empty when the point has no limit, else the value and the force unit's symbol.
    virtual QString LimitString(TPointType type, const TLimit &limit) const;
    // ptNone: the limit text alone; else the name and, except for the force classes, the limit text in
    // parentheses.
    QString PointTypeName(TPointType type, const TLimit &limit, bool shortName) const;
    void ForAllPoints(const TPointProcess &process) const;
    // The names of the offered points with their ordinals as identifiers.
    void ToIdentStrings(TIdentStrings &list, const TLimit &limit, bool shortName) const;

protected:
    // The offered point types in index order.
    virtual const std::vector<TPointType> &Points() const;

private:
    TRichtlinie FRichtlinie;
};

/*
 * Makes measuring points and keeps lists of them. The Create overloads all build on the one
 * without arguments, so a new point is registered with the shared owner list before its values are
 * filled in. The limit kind exists twice, as index and as point type, and the methods here keep
 * the two in step through the rule point.
 */
#include "series/Series.Punkt.h"

#include "foundation/base/Exceptions.h"
#include "measurement/Rule.Points.h"
#include "series/Series.OwnerList.h"

namespace {

TOwnerList<TPunkt> OwnerList;

} // namespace

PPunkt TPunkt::Register(PPunkt point)
{
    return OwnerList.Register(std::move(point));
}

PPunkt TPunkt::Create()
{
    // The constructor is private, so std::make_shared could not reach it.
    return Register(PPunkt(new TPunkt()));
}

PPunkt TPunkt::Create(const TPunkt &other)
{
    PPunkt point = Create();
    point->Assign(other);
    return point;
}

PPunkt TPunkt::Create(const QString &name, const QString &system, const QString &messpunkt,
                      const TRulePoint *rulePoint, int grenze, bool manuell)
{
    PPunkt point = Create();
    point->FName = name;
    point->FLocation = system;
    point->FTitle = messpunkt;
    point->FRulePoint = rulePoint;
    point->FMessart = grenze;
    point->FManual = manuell;
    // The type must follow from grenze here: Messart() recomputes the index from FType, so with
    // the type left at ptNone the given index would be lost at the first read.
    if (rulePoint)
        point->FType = rulePoint->TypeFromIndex(grenze);
    return point;
}

PPunkt TPunkt::Create(const QString &key, const QString &title, const QString &location, TPointType pointType,
                      const TRulePoint *rulePoint, bool manual, bool optional, const TLimit &limit)
{
    PPunkt point = Create();
    point->FName = key;
    point->FTitle = title;
    point->FLocation = location;
    point->FType = pointType;
    point->FRulePoint = rulePoint;
    point->FManual = manual;
    point->FOptional = optional;
    point->FLimit = limit;
    return point;
}

TPunkt::~TPunkt() = default;

void TPunkt::CreateOwnerList()
{
    OwnerList.Create();
}

void TPunkt::ClearOwnerList()
{
    OwnerList.Clear();
}

void TPunkt::FreeOwnerList()
{
    OwnerList.Free();
}

bool TPunkt::OwnerListHolds(const TPunkt *point)
{
    return OwnerList.Holds(point);
}

void TPunkt::Assign(const TPunkt &other)
{
    FName = other.FName;
    FLocation = other.FLocation;
    FTitle = other.FTitle;
    FType = other.FType;
    // Read through Messart() because the other point's stored index may be older than its type,
    // for instance after SetPointType.
    FMessart = other.Messart();
    FManual = other.FManual;
    FOptional = other.FOptional;
    FRulePoint = other.FRulePoint;
    FLimit = other.FLimit;
}

QString TPunkt::ID() const
{
    return FName.isEmpty() ? FTitle : FName;
}

void TPunkt::SetMesspunkt(const QString &value)
{
    if (value == FTitle)
        return;
    FTitle = value;
    FDirty = true;
}

void TPunkt::SetMessort(const QString &value)
{
    if (value == FLocation)
        return;
    FLocation = value;
    FDirty = true;
}

int TPunkt::Messart() const
{
    // FMessart is a mutable cache of the type's index. Without a rule point it is the value
    // itself, as last set.
    if (FRulePoint)
        FMessart = FRulePoint->TypeIndex(FType);
    return FMessart;
}

void TPunkt::SetMessart(int value)
{
    // Compared with the recomputed index, since FMessart alone may be out of date.
    if (value == Messart())
        return;
    FMessart = value;
    if (FRulePoint)
        FType = FRulePoint->TypeFromIndex(value);
    FDirty = true;
}

void TPunkt::SetPointType(TPointType value)
{
    FType = value;
    FDirty = true;
}

QString TPunkt::LimitName() const
{
    if (!FRulePoint)
        return {};
    return FRulePoint->PointTypeName(FRulePoint->TypeFromIndex(Messart()), FLimit, true);
}

void TPunkt::SetManuell(bool value)
{
    if (value == FManual)
        return;
    FManual = value;
    FDirty = true;
}

void TPunkt::SetOptional(bool value)
{
    if (value == FOptional)
        return;
    FOptional = value;
    FDirty = true;
}

bool TPunkt::IsBlank(const TPunkt *point)
{
    // Name, flags and limits do not count: a point that has just a name is blank, and Assign
    // without withBlank leaves it out.
    return !point || (point->Messart() < 0 && point->FLocation.isEmpty() && point->FTitle.isEmpty());
}

void TPunkteList::Assign(const TPunkteList &list, bool withBlank)
{
    if (&list == this)
        return;
    // Collected aside first, so an exception while copying leaves the old entries in place.
    std::vector<PPunkt> items;
    for (const PPunkt &point : list) {
        if (!point || (!withBlank && point->Blank()))
            continue;
        // Shared points show an edit in both lists; copies between two owning lists stay
        // independent.
        items.push_back(FOwnsObjects && list.FOwnsObjects ? TPunkt::Create(*point) : point);
    }
    FItems = std::move(items);
}

void TPunkteList::Insert(int index, PPunkt point)
{
    if (index < 0 || index > Count())
        throw ERangeError();
    FItems.insert(FItems.begin() + index, std::move(point));
}

void TPunkteList::Delete(int index)
{
    // Unlike Insert, Count() is refused: with 3 entries 0 to 2 can be deleted, while 0 to 3 are
    // places to insert.
    if (index < 0 || index >= Count())
        throw ERangeError();
    FItems.erase(FItems.begin() + index);
}

int TPunkteList::ActiveCount() const
{
    return ActiveCountOf(FItems);
}

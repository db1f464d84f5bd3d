#pragma once

#include "measurement/Data.Enums.h"
#include "measurement/Rule.Types.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class TRulePoint;
class TPunkt;

// The measuring points of a test series (the left list of a series window). Main thread only.
//
// Ownership as with the series' measurements: a point is shared by whoever holds it (the lists of the
// windows, the class-wide owner list while a series is open) and goes with its last holder.
using PPunkt = std::shared_ptr<TPunkt>;

// One measuring point: its key, title and location, its limit kind both as index into the standard's
// limit kinds (Messart) and as point type, and the limits that apply there. With a rule point the point
// type is authoritative: reading Messart recomputes the index from it, writing Messart recomputes the
// type. Every write that changes a value marks the point dirty; writing PointType always does.
class TPunkt
{
    Q_GADGET
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(QString Messpunkt READ Messpunkt WRITE SetMesspunkt)
    Q_PROPERTY(QString Messort READ Messort WRITE SetMessort)
    Q_PROPERTY(int Messart READ Messart WRITE SetMessart)
    Q_PROPERTY(TPointType PointType READ PointType WRITE SetPointType)
    Q_PROPERTY(QString LimitName READ LimitName)
    Q_PROPERTY(bool Manuell READ Manuell WRITE SetManuell)
    Q_PROPERTY(bool Optional READ Optional WRITE SetOptional)
    Q_PROPERTY(bool Dirty READ Dirty WRITE SetDirty)
    Q_PROPERTY(bool Blank READ Blank)

public:
    // An empty point without limit kind.
    static PPunkt Create();
    // A copy of other (without its dirty mark).
    static PPunkt Create(const TPunkt &other);
    // As a tagged template stores a point: with a rule point the type is the one at index grenze.
    static PPunkt Create(const QString &name, const QString &system, const QString &messpunkt,
                         const TRulePoint *rulePoint, int grenze, bool manuell);
    // As the XML template, the express series and the database give a point.
    static PPunkt Create(const QString &key, const QString &title, const QString &location,
                         TPointType pointType, const TRulePoint *rulePoint, bool manual, bool optional,
                         const TLimit &limit);
    ~TPunkt();
    TPunkt(const TPunkt &) = delete;
    TPunkt &operator=(const TPunkt &) = delete;

    // While a series is open the owner list holds every point made; clearing it lets go of its points.
    static void CreateOwnerList();
    static void ClearOwnerList();
    static void FreeOwnerList();
    static bool OwnerListHolds(const TPunkt *point);

    // Name, location, title, type, limit-kind index (read through Messart), flags, rule point and limits;
    // not the dirty mark.
    void Assign(const TPunkt &other);

    const QString &Name() const { return FName; }
    // The name, or the title for a point without name.
    QString ID() const;
    const QString &Messpunkt() const { return FTitle; }
    void SetMesspunkt(const QString &value);
    const QString &Messort() const { return FLocation; }
    void SetMessort(const QString &value);
    int Messart() const;
    void SetMessart(int value);
    TPointType PointType() const { return FType; }
    void SetPointType(TPointType value);
    // Not owned; the standard's rule point outlives its points.
    const TRulePoint *RulePoint() const { return FRulePoint; }
    void SetRulePoint(const TRulePoint *value) { FRulePoint = value; }
    const TLimit &Limit() const { return FLimit; }
    void SetLimit(const TLimit &value) { FLimit = value; }
    // The short text of the point type at the limit-kind index with the point's limit; empty without rule
    // point.
    QString LimitName() const;
    bool Manuell() const { return FManual; }
    void SetManuell(bool value);
    bool Optional() const { return FOptional; }
    void SetOptional(bool value);
    bool Dirty() const { return FDirty; }
    void SetDirty(bool value) { FDirty = value; }
    // No limit kind, no location, no title.
    bool Blank() const { return IsBlank(this); }
    // The same, and true for no point.
    static bool IsBlank(const TPunkt *point);

private:
    TPunkt() = default;
    static PPunkt Register(PPunkt point);

    QString FName;
    QString FTitle;
    QString FLocation;
    mutable int FMessart = -1;
    TPointType FType = ptNone;
    bool FManual = false;
    bool FOptional = false;
    const TRulePoint *FRulePoint = nullptr;
    bool FDirty = false;
    TLimit FLimit;
};

// The points of a series; an entry may be empty (a row without point). A list that owns its points
// (the agents' backup copies) copies the points of another owning list on Assign, other lists share them.
class TPunkteList
{
public:
    explicit TPunkteList(bool ownsObjects = false) : FOwnsObjects(ownsObjects) {}

    bool OwnsObjects() const { return FOwnsObjects; }
    int Count() const { return int(FItems.size()); }
    const PPunkt &operator[](int index) const { return FItems.at(size_t(index)); }
    PPunkt &operator[](int index) { return FItems.at(size_t(index)); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    void Add(PPunkt point) { FItems.push_back(std::move(point)); }
    // ERangeError for an index outside the list (Count() is a valid place to insert).
    void Insert(int index, PPunkt point);
    void Delete(int index);
    void Clear() { FItems.clear(); }

    // Empties the list and takes every point of list in order, blank points only withBlank; empty
    // entries never.
    void Assign(const TPunkteList &list, bool withBlank);
    // The position of the last point plus one.
    int ActiveCount() const;

private:
    std::vector<PPunkt> FItems;
    bool FOwnsObjects;
};

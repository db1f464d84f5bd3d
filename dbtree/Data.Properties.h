#pragma once

#include "database/Data.DataSets.h"

#include <QDateTime>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The data side of the property editor: one edit data set per entity over the record the tree selected,
// the value lists of its drop-down rows, and the calculated rows of inspection rules (the body type they
// apply to and the locations they use), operators (their company) and passes (their operator). Every
// query is a schema data set of the group, logged as "Property". Main thread only.

// The record of one entity being edited.
class TPropDataSet : public TSchemaDataSet
{
public:
    using TSchemaDataSet::TSchemaDataSet;

    // Opens the record with that id.
    void Open(int id);
    using TSchemaDataSet::Open;
};

// The value list ("Enum") of an entity, for drop-down rows that refer to it.
class TPropTypeSet : public TSchemaDataSet
{
public:
    using TSchemaDataSet::TSchemaDataSet;
};

class TPropTypeSets : public TDataSetList<TPropTypeSet>
{
public:
    explicit TPropTypeSets(TDataSystem &system);

    // The entity's value list, opened.
    TPropTypeSet *Open(TEntity entity);

protected:
    TPropTypeSet *CreateEntityDataSet(TEntity entity) override;
};

// A record id with its label.
struct TIdLabel
{
    int ID = 0;
    QString Label;
};
using TIdLabels = std::vector<TIdLabel>;

class TPropDataSets : public TDataSetList<TPropDataSet>
{
public:
    explicit TPropDataSets(TDataSystem &system);
    ~TPropDataSets() override;

    // A company or operator was added or moved by a calculated row.
    std::function<void(TEntity entity)> OnTypeChanged;
    // The used locations of the inspection rule changed.
    std::function<void(int inspect)> OnUsedChanged;
    // The body type of the rule changed: the new check-list value of its locations.
    std::function<void(const QVariant &value)> OnBodyTypeChanged;

    TPropTypeSets &TypeSets() { return FTypeSets; }
    // The view an entity's record is edited in.
    virtual TSchemaView *GetPropView(TEntity entity);
    // The body type of the inspection rule last read, 0 for none.
    int BodyType() const { return FBodyType; }

    // The locations of a body type in list order; the body types a project's active bodies have; the
    // locations of a body's body type.
    TIdLabels Locations(int bodyType);
    TIdLabels ProjectBodyTypes(int project);
    TIdLabels BodyLocations(int body);
    // Whether another unit of the body than unit sits on the location.
    bool LocationUsedElsewhere(int body, int unit, int location);
    // Clears the location of every unit of the body.
    void ClearUnitLocations(int body);

    // The report type of the inspection rule; 1 without rule.
    int GetReportType(int inspect);
    // The time now for the pass, at whole seconds and free of every other pass (FreePassTime).
    QDateTime FreePassTime(int pass);

    // A new record: a new location joins every inspection rule of its body type that used all the
    // others.
    void NewDataSet(TEntity entity, int id, int master);

protected:
    TPropDataSet *CreateEntityDataSet(TEntity entity) override;
    // Whether the inspection rule's record carries the calculated body type and locations.
    virtual bool CalculatesInspection() const { return true; }

private:
    std::optional<QVariant> GetCalculated(TPropDataSet &dataSet, TSchemaColumn *column);
    void SetCalculated(TPropDataSet &dataSet, TSchemaColumn *column, const QVariant &value);
    QVariant ReadBodyType(TPropDataSet &dataSet);
    void WriteBodyType(int inspect, const QVariant &value);
    QVariant ReadLocations(int inspect);
    void WriteLocations(int inspect, const QVariant &value);
    // The company or operator of a calculated row: a text is looked up by caption or added, a number is
    // moved to the top of the list; stored in the record's origin field.
    void WriteOrigin(TPropDataSet &dataSet, TEntity entity, const QVariant &value);
    // The locations the rule uses.
    std::vector<int> UsedLocations(int inspect);
    void AppendUsed(int inspect, int location);
    // The name of the first field of the class in the entity's table.
    QString TableField(TEntity entity, TFieldClass fieldClass);
    QString UnitLocationField();
    TSchemaDataSet &UsedSet();
    TSchemaDataSet &AllUsedSet();
    TSchemaDataSet &UnitSet();
    TSchemaDataSet &LocationSet();
    TSchemaDataSet &DeclaredSet(const char *name);
    TIdLabels ReadItems(TSchemaDataSet &dataSet);

    TPropTypeSets FTypeSets;
    TSchemaDataSet *FUnitSet = nullptr;
    TSchemaDataSet *FLocationSet = nullptr;
    TSchemaDataSet *FUsedSet = nullptr;
    TSchemaDataSet *FAllUsedSet = nullptr;
    TSchemaDataSet *FReportSet = nullptr;
    TSchemaDataSet *FPassTimeSet = nullptr;
    int FBodyType = 0;
    std::array<TSchemaView *, std::size_t(eProps) + 1> FViews{};
};

// The synchronisation windows edit inspection rules as plain records.
class TPropDataSetsSync : public TPropDataSets
{
public:
    using TPropDataSets::TPropDataSets;

    TSchemaView *GetPropView(TEntity entity) override;

protected:
    bool CalculatesInspection() const override { return false; }
};

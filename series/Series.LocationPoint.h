#pragma once

#include "series/Series.PassRecords.h"
#include "series/Series.Punkt.h"

class TPropList;
class TRulePoint;

// The measuring points of a selection: the points of one body and inspection ("UnitPoints"), of every
// unit of a body ("UnitLocPoints") or of every location of an inspection ("LocationPoints").
class TLocPointDataSet : public TRecordDataSet
{
public:
    using TRecordDataSet::TRecordDataSet;

    int PointId() const;
    int UnitId() const;
    // The location's id, 0 when the view has no location column.
    int LocId() const;
    TPointType PointType() const;
    // Location and unit label joined by ", ", either alone when the other is missing.
    QString UnitName() const;
    QString PointName() const;
    // Location and point label joined by ": ", either alone when the other is missing.
    QString LocPointName() const;
    QString PointIdent() const;
    bool Optional() const;
    bool Manual() const;

protected:
    // Only the point's own fields: the view's columns come from several tables.
    void BindStdFields() override;

private:
    QString Text(int field) const;
    int FieldOfEntityClass(TEntity entity, TFieldClass fieldClass) const;

    int FPointId = -1;
    int FUnitId = -1;
    int FLocId = -1;
    int FPointType = -1;
    int FPointName = -1;
    int FUnitName = -1;
    int FLocName = -1;
    int FPointIdent = -1;
    int FOptional = -1;
    int FManual = -1;
};

class TLocationPoint : public TDataSets
{
public:
    TLocationPoint(TDataSystem &system, TLogTypeDB logType) : TDataSets(system, logType) {}

    TLocPointDataSet *DataSet() const { return FLocPointSet; }
    void Open(const TSelectPath &selection);
    // One point per record in the view's order, each with a copy of limit.
    void LoadPoints(const TSelectPath &selection, TPunkteList &pointList, const TRulePoint *rulePoint,
                    const TLimit &limit);
    // A group "Items" per record: "System", "Point" and "Limit".
    void GetPropList(const TSelectPath &selection, TPropList &propList, const TRulePoint &rulePoint);

protected:
    TSchemaDataSet *DeclaredViewDataSet(int number) override;

private:
    void Prepare(const TSelectPath &selection);

    TLocPointDataSet *FLocPointSet = nullptr;
};

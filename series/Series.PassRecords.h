#pragma once

#include "database/Data.DataSets.h"

#include <array>

// The records of a test series on the database: a pass (ePass) of one body against one inspection holds
// one result (eResult) per measuring point of every unit, each result its single measurements (eMeasure)
// with their values (eValue) and force and travel profiles (eProfile). The data sets here bind the
// fields these records are read and written through by field class; a field whose column the view lacks
// stays -1. Main thread only.

// The fields of one column class, found among a view's columns after the standard fields are bound.
class TRecordDataSet : public TSchemaDataSet
{
public:
    using TSchemaDataSet::TSchemaDataSet;

    // The field of the first column that matches; -1 when none does.
    int FieldOf(const std::function<bool(const TSchemaColumn *column)> &matches) const;
    int FieldOfClass(TFieldClass fieldClass) const;
    int FieldOfLink(TEntity entity) const;
    int FieldOfLookup(TFieldClass fieldClass, TLookupType lookup) const;
};

class TResultDataSet : public TRecordDataSet
{
public:
    using TRecordDataSet::TRecordDataSet;
    int UnitField() const { return FUnitField; }
    int PointField() const { return FPointField; }
    int BoxField() const { return FBoxField; }
    int SensorField() const { return FSensorField; }
    int AppField() const { return FAppField; }
    int CommentField() const { return FCommentField; }
    int ValidField() const { return FValidField; }
    int ErrorField() const { return FErrorField; }
    int BlockField() const { return FBlockField; }
    int MeasField() const { return FMeasField; }
    int InstField() const { return FInstField; }
    int AutoField() const { return FAutoField; }

protected:
    void BindStdFields() override;

private:
    int FUnitField = -1;
    int FPointField = -1;
    int FBoxField = -1;
    int FSensorField = -1;
    int FAppField = -1;
    int FCommentField = -1;
    int FValidField = -1;
    int FErrorField = -1;
    int FBlockField = -1;
    int FMeasField = -1;
    int FInstField = -1;
    int FAutoField = -1;
};

class TMeasDataSet : public TRecordDataSet
{
public:
    using TRecordDataSet::TRecordDataSet;
    // 1 to n for the single measurements, 0 for the final row of the results.
    int IndexField() const { return FIndexField; }

protected:
    void BindStdFields() override;

private:
    int FIndexField = -1;
};

class TValueDataSet : public TRecordDataSet
{
public:
    using TRecordDataSet::TRecordDataSet;
    int TypeField() const { return FTypeField; }
    int ValueField() const { return FValueField; }
    int ValidField() const { return FValidField; }

protected:
    void BindStdFields() override;

private:
    int FTypeField = -1;
    int FValueField = -1;
    int FValidField = -1;
};

class TProfileDataSet : public TRecordDataSet
{
public:
    using TRecordDataSet::TRecordDataSet;
    // 0 the force channel, 1 the travel channel.
    int TypeField() const { return FTypeField; }
    int FormField() const { return FFormField; }
    int RateField() const { return FRateField; }
    int OffsetField() const { return FOffsetField; }
    int DataField() const { return FDataField; }

protected:
    void BindStdFields() override;

private:
    int FTypeField = -1;
    int FFormField = -1;
    int FRateField = -1;
    int FOffsetField = -1;
    int FDataField = -1;
};

class TPassDataSet : public TRecordDataSet
{
public:
    using TRecordDataSet::TRecordDataSet;
    int OperatorField() const { return FOperatorField; }
    int ReportTypeField() const { return FReportTypeField; }
    int ReportPathField() const { return FReportPathField; }

protected:
    void BindStdFields() override;

private:
    int FOperatorField = -1;
    int FReportTypeField = -1;
    int FReportPathField = -1;
};

// The validity stored for a rating: Null for an undefined one, so that it never reads back as bad.
QVariant ValidToVariant(TValid valid);
TValid VariantToValid(const QVariant &value);

// The records of one table below a master (all fields, where step master), one data set each.
template <class T, TEntity Table>
class TMasterRecords : public TDataSetSingle<T>
{
public:
    TMasterRecords(TDataSystem &system, TLogTypeDB logType) : TDataSetSingle<T>(system, logType) {}

protected:
    T *CreateSingleDataSet() override
    {
        return this->CreateViewDataSet(
            Table, QStringLiteral("Master"),
            TSchemaViewFactory::Build(fsAll, lmNone, TSchemaViewFactory::Where(smMaster, asAll)));
    }
};

using TResultData = TMasterRecords<TResultDataSet, eResult>;
using TMeasData = TMasterRecords<TMeasDataSet, eMeasure>;
using TValueData = TMasterRecords<TValueDataSet, eValue>;
using TProfileData = TMasterRecords<TProfileDataSet, eProfile>;

// The pass a series works on, and the pass it created and has not finished yet ("new").
class TPassData : public TDataSetSingle<TPassDataSet>
{
public:
    TPassData(TDataSystem &system, TLogTypeDB logType);

    int PassId() const { return FCurPassId; }
    TPassDataSet *PassDataSet() { return GetDataSet(); }

    // The selection's pass becomes the current one; a pass is opened.
    void SetPass(const TSelectPath &selection);
    // Opens the new pass, appending one (time now, active) when there is none yet; it becomes the
    // current pass and the selection's. Its time is one no other pass has (FreePassTime).
    void SetNewPass(TSelectPath &selection);
    // The new pass gets the time now (a free one) and is no longer new.
    void FinishNewPass();
    // The new pass is deleted from the database.
    void DeleteNewPass();
    // The selection has no pass, or its pass is the new one.
    bool IsNew(const TSelectPath &selection) const;

protected:
    TPassDataSet *CreateSingleDataSet() override;

private:
    // The passes at one time, made on first use.
    TSchemaDataSet &TimeSet();

    TSchemaDataSet *FTimeSet = nullptr;
    int FCurPassId = 0;
    int FNewPassId = 0;
};

MORV_ENUM(TInfoEntity, ieBox, ieSensor, ieApp);
MORV_ENUM(TSelectType, stView, stSingle, stAll);

// The box, sensor and program records results link to: looked up by identity ("BoxIdent",
// "SensorIdent", "AppIdent"), read by id, appended.
class TResInfoData : public TDataSets
{
public:
    TResInfoData(TDataSystem &system, TLogTypeDB logType) : TDataSets(system, logType) {}
    TRecordDataSet *GetDataSet(TInfoEntity entity, TSelectType select);

private:
    std::array<std::array<TRecordDataSet *, 3>, 3> FDataSets{};
};

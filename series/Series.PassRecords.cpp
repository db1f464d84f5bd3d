/*
 * Finds the database fields of test pass records by what a column means, not by its name, and
 * caches their indexes when a data set binds its fields. TPassData tracks the current pass and one
 * that is still new: SetNewPass creates or reopens it, then FinishNewPass stamps its time or
 * DeleteNewPass removes it. TResInfoData hands out the data sets for boxes, sensors and programs,
 * creating each on first request and returning the same one afterwards.
 */
#include "series/Series.PassRecords.h"

#include "dbaccess/Db.BooleanValue.h"
#include "resultdb/Data.Types.h"
#include "schema/Schema.ViewItems.h"
#include "schema/Schema.Views.h"
#include "series/Series.PassTime.h"

#include <QDateTime>

// TRecordDataSet

int TRecordDataSet::FieldOf(const std::function<bool(const TSchemaColumn *column)> &matches) const
{
    if (!View())
        return -1;
    // Column order matters: when several columns match, the first one wins and the others are not
    // reported.
    for (const TSchemaColumn *column : View()->Columns()) {
        if (matches(column))
            return FieldIndex(column->FieldName());
    }
    return -1;
}

int TRecordDataSet::FieldOfClass(TFieldClass fieldClass) const
{
    return FieldOf(
        [fieldClass](const TSchemaColumn *column) { return GetColumnFieldClass(column) == fieldClass; });
}

// The link class alone is ambiguous, as results link to five tables; the foreign entity tells the
// columns apart.
int TRecordDataSet::FieldOfLink(TEntity entity) const
{
    return FieldOf([entity](const TSchemaColumn *column) {
        return GetColumnFieldClass(column) == fcLink && GetForeignEntity(column) == entity;
    });
}

// Separates columns that share a class, such as the two fcType columns of a profile.
int TRecordDataSet::FieldOfLookup(TFieldClass fieldClass, TLookupType lookup) const
{
    return FieldOf([fieldClass, lookup](const TSchemaColumn *column) {
        return GetColumnFieldClass(column) == fieldClass && GetColumnLookup(column) == lookup;
    });
}

void TResultDataSet::BindStdFields()
{
    TRecordDataSet::BindStdFields();
    // Each index is assigned on every bind, so a column missing from the view resets its field to
    // -1 and no index of an earlier view survives.
    FUnitField = FieldOfLink(eUnit);
    FPointField = FieldOfLink(ePoint);
    FBoxField = FieldOfLink(eBox);
    FSensorField = FieldOfLink(eSensor);
    FAppField = FieldOfLink(eApp);
    FCommentField = FieldOfClass(fcComment);
    FValidField = FieldOfClass(fcValid);
    FErrorField = FieldOfClass(fcError);
    FBlockField = FieldOfClass(fcBlocknum);
    FMeasField = FieldOfClass(fcMeasnum);
    FInstField = FieldOfClass(fcIdent);
    FAutoField = FieldOfClass(fcAutosequ);
}

void TMeasDataSet::BindStdFields()
{
    TRecordDataSet::BindStdFields();
    FIndexField = FieldOfClass(fcType);
}

void TValueDataSet::BindStdFields()
{
    TRecordDataSet::BindStdFields();
    FTypeField = FieldOfClass(fcType);
    FValueField = FieldOfClass(fcValue);
    FValidField = FieldOfClass(fcValid);
}

void TProfileDataSet::BindStdFields()
{
    TRecordDataSet::BindStdFields();
    // Looking up fcType by class alone would give both fields the same column.
    FTypeField = FieldOfLookup(fcType, lutProfileType);
    FFormField = FieldOfLookup(fcType, lutProfileForm);
    FRateField = FieldOfClass(fcRate);
    FOffsetField = FieldOfClass(fcOffset);
    FDataField = FieldOfClass(fcData);
}

void TPassDataSet::BindStdFields()
{
    TRecordDataSet::BindStdFields();
    FOperatorField = FieldOfLink(eOperator);
    FReportTypeField = FieldOfLookup(fcType, lutReportType);
    FReportPathField = FieldOfClass(fcReport);
}

QVariant ValidToVariant(TValid valid)
{
    // Of the ratings only fUndef becomes Null; fGood is stored as true and any other value as
    // false.
    if (valid == fUndef)
        return QVariant();
    return valid == fGood;
}

TValid VariantToValid(const QVariant &value)
{
    // Null has to be tested before the conversion to bool, otherwise an undefined rating could
    // come back as fBad.
    if (value.isNull())
        return fUndef;
    return BooleanValue(value).toBool() ? fGood : fBad;
}

// TPassData

TPassData::TPassData(TDataSystem &system, TLogTypeDB logType) : TDataSetSingle(system, logType)
{}

TPassDataSet *TPassData::CreateSingleDataSet()
{
    return CreateViewDataSet(
        ePass, QStringLiteral("Single"),
        TSchemaViewFactory::Build(fsAll, lmNone, TSchemaViewFactory::Where(smSingle, asAll)));
}

void TPassData::SetPass(const TSelectPath &selection)
{
    TPassDataSet *dataSet = GetDataSet();
    // Closed before the id is checked, so a selection without a pass leaves no record of the
    // previous one open.
    dataSet->Close();
    FCurPassId = selection.Items(ePass);
    if (FCurPassId != 0)
        dataSet->OpenWithId(FCurPassId);
}

void TPassData::SetNewPass(TSelectPath &selection)
{
    TPassDataSet *dataSet = GetDataSet();
    dataSet->OpenWithId(FNewPassId);
    // Also covers a new pass whose record is gone from the database: a fresh one is appended and
    // its id replaces the old. If the record exists, repeated calls reuse it.
    if (FNewPassId == 0 || dataSet->GetRecordCount() == 0) {
        const QDateTime time = FreePassTime(TimeSet(), 0);
        dataSet->Append();
        dataSet->SetValue(dataSet->FieldOfClass(fcTime), time);
        dataSet->SetValue(dataSet->ActiveField(), true);
        dataSet->Post();
        // The id is read only after Post, when the record has been written.
        FNewPassId = dataSet->GetLocation();
    }
    FCurPassId = FNewPassId;
    selection.SetItems(ePass, FNewPassId);
}

void TPassData::FinishNewPass()
{
    TPassDataSet *dataSet = GetDataSet();
    if (FNewPassId != 0 && dataSet->GetActive()) {
        // The pass already has a record here, so its own id is handed over, where SetNewPass
        // passes 0.
        const QDateTime time = FreePassTime(TimeSet(), FNewPassId);
        dataSet->Edit();
        dataSet->SetValue(dataSet->FieldOfClass(fcTime), time);
        dataSet->Post();
        dataSet->Close();
    }
    // FCurPassId is left alone: if 7 was the new and current pass, PassId still answers 7, while
    // IsNew no longer counts 7 as new.
    FNewPassId = 0;
}

void TPassData::DeleteNewPass()
{
    if (FNewPassId != 0) {
        TPassDataSet *dataSet = GetDataSet();
        // Reopened by id because the shared data set may be closed or stand on another pass; the
        // count guards against a record that no longer exists.
        dataSet->OpenWithId(FNewPassId);
        if (dataSet->GetRecordCount() > 0)
            dataSet->Delete();
        dataSet->Close();
    }
    FNewPassId = 0;
}

TSchemaDataSet &TPassData::TimeSet()
{
    if (!FTimeSet)
        FTimeSet =
            TDataSets::CreateViewDataSet<TSchemaDataSet>(ePass, QStringLiteral("AtTime"), PassTimeView());
    return *FTimeSet;
}

bool TPassData::IsNew(const TSelectPath &selection) const
{
    const int pass = selection.Items(ePass);
    // With FNewPassId 12, passes 0 and 12 are new and 11 is not; with FNewPassId 0 only a
    // selection without a pass is.
    return pass == 0 || pass == FNewPassId;
}

// TResInfoData

TRecordDataSet *TResInfoData::GetDataSet(TInfoEntity entity, TSelectType select)
{
    // A reference into the array, so the assignments below also fill the cache.
    TRecordDataSet *&slot = FDataSets[std::size_t(entity)][std::size_t(select)];
    if (slot)
        return slot;
    // Both arrays are indexed by TInfoEntity and must keep its order; a further entity needs an
    // entry in each and a larger FDataSets.
    static const TEntity tables[] = {eBox, eSensor, eApp};
    static const char *const views[] = {"BoxIdent", "SensorIdent", "AppIdent"};
    const TEntity table = tables[entity];
    switch (select) {
    case stView:
        // This view is looked up by name in the schema, whereas the other two cases build theirs
        // here.
        slot = CreateDataSet<TRecordDataSet>(Schema().Views().Find(QString::fromLatin1(views[entity])));
        break;
    case stSingle:
        slot = CreateViewDataSet<TRecordDataSet>(
            table, QStringLiteral("ID"),
            TSchemaViewFactory::Build(fsAll, lmNone, TSchemaViewFactory::Where(smSingle, asAll)));
        break;
    case stAll:
        slot =
            CreateViewDataSet<TRecordDataSet>(table, QStringLiteral("IDs"), TSchemaViewFactory::Build(fsAll));
        break;
    }
    return slot;
}

/*
 * Reads and writes the model's small records through one data set per entity, built by
 * CreateEntityDataSet and reopened by Info under a request name. Callers set the parameter after
 * Info and then fetch a single record, whose values they take by position. Path questions go to
 * views the schema declares, found by name. An absent record shows as an empty optional, false, an
 * empty list or empty options.
 */
#include "dbtree/DbSeries.ModelData.h"

#include "resultdb/Data.Schema.h"
#include "resultdb/Data.Types.h"

namespace {

// The options are stored one bit per ordinal, as the options dialog has always kept them.
int OptionsToInt(const TROptions &options)
{
    // Ordinals 1 and 3 give 2 | 8 = 10, and OptionsFromInt(10) includes the same two again.
    // Reordering TROption would therefore change the meaning of stored values.
    int value = 0;
    options.forEach([&](TROption option) { value |= 1 << int(option); });
    return value;
}

TROptions OptionsFromInt(int value)
{
    TROptions options;
    // Bits outside roNoRuleError to roAverage are ignored, so an unknown stored bit never becomes
    // an option; the next SetOptions drops it.
    for (int option = roNoRuleError; option <= roAverage; ++option)
        if (value & (1 << option))
            options.include(TROption(option));
    return options;
}

// richtNil for none and for a guideline the program does not know.
TRichtlinie StandardOf(const QVariant &guideline)
{
    // A NULL converts to 0, which could pass for a real ordinal, hence the separate isNull test.
    const int ordinal = guideline.toInt();
    return !guideline.isNull() && ordinal >= richtKein && ordinal < richtNil ? TRichtlinie(ordinal)
                                                                             : richtNil;
}

} // namespace

TModelDataSets::TModelDataSets(TDataSystem &system) : TDataSetList<TSchemaDataSet>(system, ltdModel)
{}

TSchemaDataSet *TModelDataSets::CreateEntityDataSet(TEntity entity)
{
    using F = TSchemaViewFactory;
    F::TViewSpec spec;
    // The field classes chosen here fix the positions the readers use: guideline 0 and path 1 for
    // a rule, the option at 1 behind the primary key for the properties. Changing a selection
    // means changing its reader too.
    switch (entity) {
    case eInspection:
        spec = F::Build(F::Merge(Select(lutGuideline), Select(fcPath)), lmNone, F::Where(smSingle, asAll));
        break;
    case eUsed:
        spec = F::Build(fsAll, lmNone, F::Where(smMaster, asAll));
        break;
    case eProps:
        spec = F::Build(Select(TFieldClasses{fcPrimary, fcOption}), LmExists);
        break;
    default:
        // Serves eResult: ReadResult takes pass, block and measurement number from positions 0, 1
        // and 2.
        spec = F::Build(Select(TFieldClasses{fcMaster, fcBlocknum, fcMeasnum}), lmNone,
                        F::Where(smSingle, asAll));
        break;
    }
    return CreateViewDataSet(entity, QStringLiteral("Info"), spec);
}

TSchemaDataSet &TModelDataSets::Info(TEntity entity, const QString &request)
{
    TSchemaDataSet &dataSet = *GetDataSet(entity);
    dataSet.SetRequest(request);
    return dataSet;
}

int TModelDataSets::ViewNumber(const char *name) const
{
    return GetViewId(Schema().Views().Find(QString::fromLatin1(name)));
}

std::optional<TInspectInfo> TModelDataSets::ReadInspection(int id)
{
    TSchemaDataSet &dataSet = Info(eInspection, QStringLiteral("Inspect"));
    dataSet.SetParameter(sfcPrimary, id);
    std::optional<TInspectInfo> info;
    dataSet.GetSingleRecord([&](TSchemaDataSet &record) {
        info = TInspectInfo{id, StandardOf(record.Value(0)), record.Value(1).toString()};
    });
    return info;
}

bool TModelDataSets::HasUsed(int inspect)
{
    TSchemaDataSet &dataSet = Info(eUsed, QStringLiteral("Used"));
    dataSet.SetParameter(sfcMaster, inspect);
    // The callback is empty because the existence of a record is the whole answer.
    return dataSet.GetSingleRecord([](TSchemaDataSet &) {});
}

std::optional<TResultOrigin> TModelDataSets::ReadResult(int resultId)
{
    TSchemaDataSet &dataSet = Info(eResult, QStringLiteral("Result"));
    dataSet.SetParameter(sfcPrimary, resultId);
    std::optional<TResultOrigin> origin;
    dataSet.GetSingleRecord([&](TSchemaDataSet &record) {
        origin = TResultOrigin{record.Value(0).toInt(), record.Value(1).toInt(), record.Value(2).toInt()};
    });
    return origin;
}

bool TModelDataSets::PathFromResult(int resultId, TSelectPath &selection)
{
    return ReadViewRecord(ViewNumber("ResultPath"), resultId, [&](TSchemaDataSet &record) {
        selection.SetItems(eBody, record.Value(0).toInt());
        selection.SetItems(eInspection, record.Value(1).toInt());
        selection.SetItems(eProject, record.Value(2).toInt());
        selection.SetItems(eCustomer, record.Value(3).toInt());
    });
}

std::vector<int> TModelDataSets::InspectionsFromBody(TSelectPath &selection)
{
    // The list view takes its parameter from the selection's body slot, so the body must be set
    // before the call.
    TSchemaDataSet &bodyToInspects = *ViewDataSet(ViewNumber("BodyToInspects"));
    bodyToInspects.SetRequest(QStringLiteral("List"));
    bodyToInspects.SetParameter(std::vector<TEntity>{eBody}, selection);
    std::vector<int> inspections;
    bodyToInspects.GetRecords(
        [&](TSchemaDataSet &record) { inspections.push_back(record.Value(0).toInt()); });
    // Without a rule the selection's rule, project and customer slots stay as they were.
    if (inspections.empty())
        return inspections;
    selection.SetItems(eInspection, inspections.front());
    ReadViewRecord(ViewNumber("InspectPath"), inspections.front(), [&](TSchemaDataSet &record) {
        selection.SetItems(eProject, record.Value(0).toInt());
        selection.SetItems(eCustomer, record.Value(1).toInt());
    });
    return inspections;
}

TROptions TModelDataSets::GetOptions()
{
    TROptions options;
    // Without a properties record the callback does not run and the options stay empty.
    Info(eProps, QStringLiteral("Get")).GetSingleRecord([&](TSchemaDataSet &record) {
        options = OptionsFromInt(record.Value(1).toInt());
    });
    return options;
}

void TModelDataSets::SetOptions(const TROptions &value)
{
    Info(eProps, QStringLiteral("Set")).SetSingleRecord([&](TSchemaDataSet &record) {
        record.SetValue(1, OptionsToInt(value));
    });
}

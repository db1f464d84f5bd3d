/*
 * Supplies the property editor with its records, choice lists and calculated values. The edit
 * views of rules, operators and passes have columns without a field of their own; GetCalculated
 * and SetCalculated translate these into used-location records or the origin field. FBodyType
 * links the two calculated columns of a rule: ReadBodyType or WriteBodyType sets it, and the
 * location functions rely on it. The helper data sets are made on first use and then shared
 * between methods, so one use has to be finished before the next starts.
 */
#include "dbtree/Data.Properties.h"

#include "database/Data.Connect.h"
#include "dbtree/DbTree.ListViews.h"
#include "resultdb/Data.Schema.h"
#include "resultdb/Data.Types.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.ViewItems.h"
#include "series/Series.PassTime.h"
#include "uicore/mvc/MVC.Types.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using TFactory = TSchemaViewFactory;

// Gives an empty name when the view has no column of that class.
QString FieldOfClass(const TSchemaView *view, TFieldClass fieldClass)
{
    const TSchemaColumn *column = FindColumnByClass(view, fieldClass);
    return column ? column->FieldName() : QString();
}

// Closes a data set at the end of a scope, also when reading it failed.
struct TCloser
{
    TSchemaDataSet &DataSet;
    ~TCloser() { DataSet.Close(); }
};

} // namespace

void TPropDataSet::Open(int id)
{
    OpenWithId(id);
}

QString TPropDataSets::TableField(TEntity entity, TFieldClass fieldClass)
{
    // The derived views that select all fields name no columns of their own.
    return FieldOfClass(GetEntityView(&Schema(), entity), fieldClass);
}

// Found by the entity it refers to, not by a field class as in TableField.
QString TPropDataSets::UnitLocationField()
{
    const TSchemaColumn *column = FindForeignColumn(GetEntityView(&Schema(), eUnit), eLocation);
    return column ? column->FieldName() : QString();
}

TPropTypeSets::TPropTypeSets(TDataSystem &system) : TDataSetList<TPropTypeSet>(system, ltdProperty)
{}

// Closing first forces a fresh read, so records added since the last call are included. The set is
// handed over open, and the caller closes it.
TPropTypeSet *TPropTypeSets::Open(TEntity entity)
{
    TPropTypeSet *dataSet = GetDataSet(entity);
    dataSet->Close();
    dataSet->Open();
    return dataSet;
}

TPropTypeSet *TPropTypeSets::CreateEntityDataSet(TEntity entity)
{
    return CreateViewDataSet(entity, QStringLiteral("Enum"), EntityListSpec(entity, TEntityList::Choice));
}

TPropDataSets::TPropDataSets(TDataSystem &system)
    : TDataSetList<TPropDataSet>(system, ltdProperty), FTypeSets(system)
{}

TPropDataSets::~TPropDataSets() = default;

// Each view is made once and kept; the reference into FViews lets the assignments below fill the
// slot. The three declared views are those whose sets get the handlers for calculated columns in
// CreateEntityDataSet, the other entities use a plain view of all fields for a single record.
TSchemaView *TPropDataSets::GetPropView(TEntity entity)
{
    TSchemaView *&view = FViews[std::size_t(entity)];
    if (view)
        return view;
    switch (entity) {
    case eInspection:
        view = DeclaredView(Schema(), "InspectProperties");
        break;
    case eOperator:
        view = DeclaredView(Schema(), "OperatorProperties");
        break;
    case ePass:
        view = DeclaredView(Schema(), "PassProperties");
        break;
    default:
        view = BuildView(entity, QStringLiteral("Edit"),
                         TFactory::Build(fsAll, lmNone, TFactory::Where(smSingle, asAll)));
        break;
    }
    return view;
}

// The series works with the plain fields of a rule, without the declared view that has the
// calculated body type and locations.
TSchemaView *TPropDataSetsSync::GetPropView(TEntity entity)
{
    if (entity == eInspection)
        return BuildView(entity, QStringLiteral("Edit"),
                         TFactory::Build(fsAll, lmNone, TFactory::Where(smSingle, asAll)));
    return TPropDataSets::GetPropView(entity);
}

TPropDataSet *TPropDataSets::CreateEntityDataSet(TEntity entity)
{
    TPropDataSet *dataSet = CreateDataSet(GetPropView(entity));
    // For a rule the view alone does not decide: CalculatesInspection has to agree with what
    // GetPropView returns, or the handlers would be attached to a view without such columns.
    if (entity == eOperator || entity == ePass || (entity == eInspection && CalculatesInspection()))
        dataSet->AddCalculated(
            [this, dataSet](TSchemaColumn *column, const QVariant &value) {
                SetCalculated(*dataSet, column, value);
            },
            [this, dataSet](TSchemaColumn *column) { return GetCalculated(*dataSet, column); });
    return dataSet;
}

// nullopt says that nothing is calculated for the column, which is different from a null value,
// the result for a record without an origin.
std::optional<QVariant> TPropDataSets::GetCalculated(TPropDataSet &dataSet, TSchemaColumn *column)
{
    if (!column)
        return std::nullopt;
    const QString name = column->FieldName();
    if (dataSet.Entity() == eInspection) {
        if (name == QLatin1String("BodyType"))
            return ReadBodyType(dataSet);
        // Depends on FBodyType, so "BodyType" has to be read before "Location" for each record;
        // otherwise the flags would be those of the body type read last.
        if (name == QLatin1String("Location"))
            return ReadLocations(dataSet.GetLocation());
        return std::nullopt;
    }
    // "Firm" and "Tester" show the record's origin field.
    const int origin = dataSet.FieldIndex(FieldOfClass(dataSet.View(), fcOrigin));
    return origin >= 0 ? dataSet.Value(origin) : QVariant();
}

// For a rule the column name decides where the value goes; operators and passes write any
// calculated column to their origin field.
void TPropDataSets::SetCalculated(TPropDataSet &dataSet, TSchemaColumn *column, const QVariant &value)
{
    if (!column)
        return;
    const QString name = column->FieldName();
    switch (dataSet.Entity()) {
    case eInspection:
        if (name == QLatin1String("BodyType"))
            WriteBodyType(dataSet.GetLocation(), value);
        else if (name == QLatin1String("Location"))
            WriteLocations(dataSet.GetLocation(), value);
        break;
    case eOperator:
        WriteOrigin(dataSet, eCompany, value);
        break;
    case ePass:
        WriteOrigin(dataSet, eOperator, value);
        break;
    default:
        break;
    }
}

// A rule does not store its body type; it follows from the locations the rule uses. Reading can
// also write: if nothing is found and the project has exactly one body type, that one is assigned,
// with all its locations and the change callbacks.
QVariant TPropDataSets::ReadBodyType(TPropDataSet &dataSet)
{
    const int inspect = dataSet.GetLocation();
    TSchemaDataSet &bodyTypes = DeclaredSet("InspectToBodyType");
    bodyTypes.SetParameter({eInspection}, QVariantList{inspect});
    // Reset first, because the callback does not run when there is no record and the value of the
    // previous rule would remain.
    FBodyType = 0;
    bodyTypes.GetSingleRecord([this](TSchemaDataSet &set) { FBodyType = set.Value(0).toInt(); });
    if (FBodyType != 0)
        return FBodyType;
    // A rule without locations of a project with one body type: that one, as if the user chose it.
    const TIdLabels candidates = ProjectBodyTypes(dataSet.GetMaster());
    // With no candidate or several the choice is left to the user, and FBodyType stays 0.
    if (candidates.size() != 1)
        return VarNull();
    WriteBodyType(inspect, candidates.front().ID);
    return FBodyType;
}

// Replaces all used locations of the rule, so a new body type starts with every location in use.
// If it has the locations 7, 8 and 9, three records are written and OnBodyTypeChanged receives
// three true flags. A null value only deletes.
void TPropDataSets::WriteBodyType(int inspect, const QVariant &value)
{
    FBodyType = value.isNull() ? 0 : value.toInt();
    TSchemaDataSet &used = UsedSet();
    used.SetRequest(QStringLiteral("Set"));
    used.OpenWithMaster(inspect);
    TCloser closer{used};
    // There is no Next here: Delete makes the following record current, and stepping on would skip
    // every second one.
    while (!used.Eof())
        used.Delete();
    const TIdLabels locations = FBodyType ? Locations(FBodyType) : TIdLabels{};
    const QString master = TableField(eUsed, fcMaster);
    const QString link = TableField(eUsed, fcLink);
    for (const TIdLabel &location : locations) {
        used.Append();
        used.SetFieldValue(master, inspect);
        used.SetFieldValue(link, location.ID);
        used.Post();
    }
    if (OnUsedChanged)
        OnUsedChanged(inspect);
    // ReadLocations opens the same shared set again under another request, so it may run only
    // after the last Post above.
    if (OnBodyTypeChanged)
        OnBodyTypeChanged(ReadLocations(inspect));
}

std::vector<int> TPropDataSets::UsedLocations(int inspect)
{
    TSchemaDataSet &used = UsedSet();
    used.SetRequest(QStringLiteral("Get"));
    used.OpenWithMaster(inspect);
    TCloser closer{used};
    const int link = used.FieldIndex(TableField(eUsed, fcLink));
    std::vector<int> ids;
    for (used.First(); !used.Eof(); used.Next())
        ids.push_back(used.Value(link).toInt());
    return ids;
}

// One flag per location of the body type, in the order of Locations: with locations 7, 8, 9 and
// used records 9 and 7 the result is true, false, true. Null when there is no body type or it has
// no locations.
QVariant TPropDataSets::ReadLocations(int inspect)
{
    const TIdLabels locations = FBodyType ? Locations(FBodyType) : TIdLabels{};
    if (locations.empty())
        return VarNull();
    const std::vector<int> used = UsedLocations(inspect);
    QVariantList flags;
    for (const TIdLabel &location : locations)
        flags << (std::find(used.begin(), used.end(), location.ID) != used.end());
    return flags;
}

// Stores just the differences. With locations 7, 8, 9, flags false, true, true and records for 7
// and 8, it deletes 7, leaves 8 alone and adds 9. Used records of locations that Locations does
// not return are not touched.
void TPropDataSets::WriteLocations(int inspect, const QVariant &value)
{
    const TIdLabels locations = FBodyType ? Locations(FBodyType) : TIdLabels{};
    const QVariantList flags = value.toList();
    TSchemaDataSet &used = UsedSet();
    used.SetRequest(QStringLiteral("Set"));
    used.OpenWithMaster(inspect);
    TCloser closer{used};
    const QString master = TableField(eUsed, fcMaster);
    const QString link = TableField(eUsed, fcLink);
    for (std::size_t i = 0; i < locations.size(); ++i) {
        // A flag list that is too short counts as false for the rest, so the records of those
        // locations are deleted.
        const bool wanted = int(i) < flags.size() && flags[int(i)].toBool();
        // Locate also makes the record it finds current, which is what Delete below removes.
        const bool stored = used.Locate({link}, {locations[i].ID});
        if (wanted && !stored) {
            used.Append();
            used.SetFieldValue(master, inspect);
            used.SetFieldValue(link, locations[i].ID);
            used.Post();
        } else if (!wanted && stored) {
            used.Delete();
        }
    }
    if (OnUsedChanged)
        OnUsedChanged(inspect);
}

// Accepts typed text or an id. Text is trimmed and looked up by label, and an unknown one is added
// as a new record; blank text clears the origin. An id is moved to the front of the choice list.
// The origin is only set in the data set here, not posted.
void TPropDataSets::WriteOrigin(TPropDataSet &dataSet, TEntity entity, const QVariant &value)
{
    QVariant id = VarNull();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (!text.isEmpty()) {
            TPropTypeSet *list = FTypeSets.Open(entity);
            TCloser closer{*list};
            id = list->LocateWithClass(fcLabel, text) ? list->GetLocation() : list->AddCaption(text);
        }
    } else if (!value.isNull() && value.isValid()) {
        TPropTypeSet *list = FTypeSets.Open(entity);
        TCloser closer{*list};
        list->OrderFirst(value.toInt());
        id = value.toInt();
    }
    const int origin = dataSet.FieldIndex(FieldOfClass(dataSet.View(), fcOrigin));
    if (origin >= 0)
        dataSet.SetValue(origin, id);
    // The choice set is closed again by now, so the listener can reopen it, as UpdateType of the
    // factory does. Clearing the origin leaves the list as it was and is not reported.
    if (!id.isNull() && OnTypeChanged)
        OnTypeChanged(entity);
}

// Reads by position, so the declared views used with it must have the id in column 0 and the label
// in column 1.
TIdLabels TPropDataSets::ReadItems(TSchemaDataSet &dataSet)
{
    TIdLabels items;
    dataSet.GetRecords([&items](TSchemaDataSet &set) {
        items.push_back({set.Value(0).toInt(), set.Value(1).toString()});
    });
    return items;
}

// ReadLocations, WriteLocations and the check list match flags to this result by position, so its
// order must not differ between calls.
TIdLabels TPropDataSets::Locations(int bodyType)
{
    TSchemaDataSet &locations = LocationSet();
    locations.SetRequest(QStringLiteral("List"));
    locations.SetParameter(sfcMaster, bodyType);
    // The set's columns come in the table's order (the body type before the label), so the record is read
    // by its key and caption, not by column number as the declared views are.
    TIdLabels items;
    locations.GetRecords([&items](TSchemaDataSet &set) {
        items.push_back({set.GetLocation(), set.GetCaption()});
    });
    return items;
}

TIdLabels TPropDataSets::ProjectBodyTypes(int project)
{
    TSchemaDataSet &bodyTypes = DeclaredSet("ProjectToBodyType");
    bodyTypes.SetParameter({eProject}, QVariantList{project});
    return ReadItems(bodyTypes);
}

TIdLabels TPropDataSets::BodyLocations(int body)
{
    TSchemaDataSet &locations = DeclaredSet("BodyToLocations");
    locations.SetParameter({eBody}, QVariantList{body});
    return ReadItems(locations);
}

// The unit itself is left out, so it may keep its location. A null field reads as 0, so location 0
// would match the units without one; the caller excludes it beforehand.
bool TPropDataSets::LocationUsedElsewhere(int body, int unit, int location)
{
    TSchemaDataSet &units = UnitSet();
    units.SetRequest(QStringLiteral("Check"));
    units.SetParameter(sfcMaster, body);
    const QString field = UnitLocationField();
    bool found = false;
    units.GetRecords([&](TSchemaDataSet &set) {
        found = found || (set.GetLocation() != unit && set.GetFieldValue(field).toInt() == location);
    });
    return found;
}

// Each record is posted before moving on, and all units of the body are affected.
void TPropDataSets::ClearUnitLocations(int body)
{
    TSchemaDataSet &units = UnitSet();
    units.SetRequest(QStringLiteral("Set"));
    units.OpenWithMaster(body);
    TCloser closer{units};
    const QString location = UnitLocationField();
    for (units.First(); !units.Eof(); units.Next()) {
        units.Edit();
        units.SetFieldValue(location, VarNull());
        units.Post();
    }
}

// A rule that used every location of a body type should also use one that is added. If 9 joins 7
// and 8, a rule with 7 and 8 gets it, a rule with only 7 does not, and one that already has 9 is
// skipped.
void TPropDataSets::NewDataSet(TEntity entity, int id, int master)
{
    if (entity != eLocation)
        return;
    std::set<int> others;
    for (const TIdLabel &location : Locations(master))
        if (location.ID != id)
            others.insert(location.ID);
    // Without this exit the subset test below would hold for every rule, since each set includes
    // the empty one.
    if (others.empty())
        return;
    TSchemaDataSet &all = AllUsedSet();
    all.SetRequest(QStringLiteral("for add absent"));
    const QString ruleField = TableField(eUsed, fcMaster);
    const QString linkField = TableField(eUsed, fcLink);
    // Collected completely before anything is written, as AppendUsed adds records to the same
    // table. The sorted sets are also what std::includes requires.
    std::map<int, std::set<int>> usedByRule;
    all.GetRecords([&](TSchemaDataSet &set) {
        usedByRule[set.GetFieldValue(ruleField).toInt()].insert(set.GetFieldValue(linkField).toInt());
    });
    for (const auto &[rule, used] : usedByRule) {
        if (used.contains(id) || !std::includes(used.begin(), used.end(), others.begin(), others.end()))
            continue;
        AppendUsed(rule, id);
        if (OnUsedChanged)
            OnUsedChanged(rule);
    }
}

// Does not report the change; NewDataSet calls OnUsedChanged itself.
void TPropDataSets::AppendUsed(int inspect, int location)
{
    TSchemaDataSet &used = UsedSet();
    used.SetRequest(QStringLiteral("Set"));
    used.OpenWithMaster(inspect);
    TCloser closer{used};
    used.Append();
    used.SetFieldValue(TableField(eUsed, fcMaster), inspect);
    used.SetFieldValue(TableField(eUsed, fcLink), location);
    used.Post();
}

TSchemaDataSet &TPropDataSets::AllUsedSet()
{
    // Built without a master condition, unlike UsedSet, because NewDataSet has to compare the
    // records of all rules.
    if (!FAllUsedSet)
        FAllUsedSet = CreateViewDataSet(eUsed, QStringLiteral("PropAll"), TFactory::Build(fsAll));
    return *FAllUsedSet;
}

// Falls back to 1 without a rule, without a record or when the view has no report type column.
int TPropDataSets::GetReportType(int inspect)
{
    if (inspect == 0)
        return 1;
    if (!FReportSet)
        FReportSet = CreateViewDataSet(eInspection, QStringLiteral("PropReport"),
                                       TFactory::Build(fsAll, lmNone, TFactory::Where(smSingle, asAll)));
    FReportSet->SetRequest(QStringLiteral("Get"));
    FReportSet->SetParameter(sfcPrimary, inspect);
    const TSchemaColumn *column = FindLookupColumn(FReportSet->View(), lutReportType);
    int reportType = 1;
    FReportSet->GetSingleRecord([&](TSchemaDataSet &set) {
        if (column)
            reportType = set.GetFieldValue(column->FieldName()).toInt();
    });
    return reportType;
}

QDateTime TPropDataSets::FreePassTime(int pass)
{
    if (!FPassTimeSet)
        FPassTimeSet =
            TDataSets::CreateViewDataSet<TSchemaDataSet>(ePass, QStringLiteral("AtTime"), PassTimeView());
    // The leading :: is needed: without it the name would find this member function and not the
    // free one.
    return ::FreePassTime(*FPassTimeSet, pass);
}

// One set for reading and writing, limited to the rule given as master. Since it is shared, each
// user sets the request again before opening it.
TSchemaDataSet &TPropDataSets::UsedSet()
{
    if (!FUsedSet)
        FUsedSet = CreateViewDataSet(eUsed, QStringLiteral("PropByRule"),
                                     TFactory::Build(fsAll, lmNone, TFactory::Where(smMaster, asAll)));
    return *FUsedSet;
}

TSchemaDataSet &TPropDataSets::UnitSet()
{
    if (!FUnitSet)
        FUnitSet = CreateViewDataSet(eUnit, QStringLiteral("PropByBody"),
                                     TFactory::Build(fsAll, lmNone, TFactory::Where(smMaster, asAll)));
    return *FUnitSet;
}

// The master is both the condition and a selected column, and BuildOrder fixes the sequence on
// which the location flags depend.
TSchemaDataSet &TPropDataSets::LocationSet()
{
    if (!FLocationSet)
        FLocationSet = CreateViewDataSet(
            eLocation, QStringLiteral("PropActive"),
            TFactory::Build(TFactory::Select({sfcPrimary, sfcLabel, sfcMaster, sfcActive, sfcOrder}), lmNone,
                            TFactory::Where(smMaster, asActive), TFactory::BuildOrder()));
    return *FLocationSet;
}

TSchemaDataSet &TPropDataSets::DeclaredSet(const char *name)
{
    return *ViewDataSet(GetViewId(DeclaredView(Schema(), name)));
}

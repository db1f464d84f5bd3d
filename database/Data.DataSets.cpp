/*
 * Gives schema data sets their captions, sort keys, parameters and record loops, and keeps one
 * process-wide table of data sets for declared views. Bind attaches view, entity and command text;
 * SetupLookup notes which columns GetCaption and Order can use. GetRecords and GetSingleRecord
 * open the data set, run a callback and close again unless NoCloseAtBrowse is set. ReadViewRecord
 * joins both halves: it takes a data set from the table, sets the id and only then opens it.
 */
#include "database/Data.DataSets.h"

#include "box/catalog/Sensor.Info.h"
#include "resultdb/Data.Types.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.Tables.h"
#include "schema/Schema.ViewItems.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace {

using TLogTypeDBStrings = TEnumStrings<TLogTypeDB, TEnumFilterPrefix>;

// The data sets of declared views, by view number; a slot empties when its data set closes. Never
// freed: data sets of the process's connection leave it while the program ends.
std::vector<TSchemaDataSet *> &DeclaredViewDataSets()
{
    static auto *dataSets = new std::vector<TSchemaDataSet *>;
    return *dataSets;
}

// The sensor names of device captions.
TSensorInfo &SensorNames()
{
    static TSensorInfo sensors;
    return sensors;
}

} // namespace

// TSchemaDataSet

TSchemaDataSet::TSchemaDataSet(TDataSets &dataSets, TAdoConnection &connection, const QString &name)
    : TSchemaAdoDataSet(connection, name), FDataSets(&dataSets)
{
    TAdoLogHandler::AddDataSet(*this);
}

TSchemaDataSet::~TSchemaDataSet()
{
    TAdoLogHandler::RemoveDataSet(*this);
    // Clears the slot here as well as in Close, since ViewDataSet would otherwise hand out a
    // dangling pointer.
    TDataSets::ForgetViewDataSet(this);
}

QDateTime TSchemaDataSet::OrderEpoch()
{
    // Zero point of the time keys in Order. Seconds counted from 2000 fit an int until early 2068.
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

void TSchemaDataSet::SetEntityOf(TSchemaView *view)
{
    FEntity = GetViewEntity(view);
    SetEntity(int(FEntity));
}

TSchemaSqlCommand &TSchemaDataSet::SqlCommand()
{
    return FDataSets->System().SqlCommand();
}

void TSchemaDataSet::SetupLookup(TSchemaColumn *column)
{
    const QString name = column->FieldName();
    const TEntity entity = GetColumnEntity(column);
    switch (GetColumnFieldClass(column)) {
    case fcType:
        switch (const TLookupType lookupType = GetColumnLookup(column)) {
        case lutIndexType:
        case lutValueType:
        case lutProfileType:
        case lutAttachType:
            FLookupField = BindField(name, ftInteger);
            // Set together with FLookupField: LookupCaption uses FTitleLookup without a check once
            // the field index is valid.
            FTitleLookup = GetSchemaLookup(&FDataSets->Schema(), lookupType);
            break;
        default:
            break;
        }
        break;
    case fcTime:
        FTimeField = BindField(name, ftDateTime);
        break;
    case fcDevice:
        // GetCaption needs both device and serial number, so the two cases must accept the same
        // entities.
        if (entity == eBox || entity == eSensor)
            FDeviceField = BindField(name, ftInteger);
        break;
    case fcSN:
        if (entity == eBox || entity == eSensor)
            FSerialField = BindField(name, ftInteger);
        break;
    default:
        break;
    }
}

void TSchemaDataSet::BindStdFields()
{
    // An index left from an earlier binding would send GetCaption into the wrong branch, as it
    // tests only for >= 0.
    FDeviceField = FSerialField = FLookupField = -1;
    FTitleLookup = nullptr;
    TSchemaAdoDataSet::BindStdFields();
}

bool TSchemaDataSet::CanCopyField(int field) const
{
    if (!TSchemaAdoDataSet::CanCopyField(field) || !View())
        return false;
    const TSchemaColumn *column = View()->Columns().Find(Fields()[std::size_t(field)].Name);
    switch (GetColumnFieldClass(column)) {
    case fcComment:
    case fcBarcode:
    case fcSN:
        return false;
    default:
        return true;
    }
}

QString TSchemaDataSet::LookupCaption()
{
    const QVariant value = Value(FLookupField);
    if (value.isNull())
        return {};
    if (const TSchemaEnum *entry = FTitleLookup->Enums().Find(value.toInt()))
        return entry->Caption();
    // A value the lookup does not know reads as none; the database holds it, so it is only logged.
    TDbLogger::LogMessage(
        FDataSets->LogType(),
        QStringLiteral("%1: %2 %3 outside %4")
            .arg(Name(), Fields()[std::size_t(FLookupField)].Name, value.toString(), FTitleLookup->Name()),
        0);
    return {};
}

// The first usable source wins: caption field, lookup, device with serial number, time, id. Device
// 5 with serial number 12 reads as the device's name followed by "(5.12)". A closed data set gives
// an empty text, an open one without a usable field "--".
QString TSchemaDataSet::GetCaption()
{
    if (!GetActive())
        return {};
    if (FCaptionField >= 0)
        return TSchemaAdoDataSet::GetCaption();
    if (FLookupField >= 0)
        return LookupCaption();
    if (FDeviceField >= 0 && FSerialField >= 0) {
        const int device = Value(FDeviceField).toInt();
        return QStringLiteral("%1 (%2.%3)")
            .arg(GetIdentName(FEntity, device, QString(), SensorNames()))
            .arg(device)
            .arg(Value(FSerialField).toInt());
    }
    if (FTimeField >= 0)
        return QLocale().toString(Value(FTimeField).toDate(), QLocale::ShortFormat);
    if (FIdentField >= 0)
        return QStringLiteral("[%1]").arg(GetLocation());
    return QStringLiteral("--");
}

// An explicit order field wins; a pass sorts by its location. Other times count negatively, so
// ascending order puts the newest first: one day after the epoch gives -86400, two days -172800.
// Invalid times and those before the epoch give 0 and thus come after all later ones.
qint64 TSchemaDataSet::Order()
{
    if (FOrderField >= 0)
        return Value(FOrderField).toLongLong();
    if (FTimeField < 0)
        return 0;
    if (FEntity == ePass)
        return GetLocation();
    const QDateTime time = Value(FTimeField).toDateTime();
    if (!time.isValid() || time < OrderEpoch())
        return 0;
    return -OrderEpoch().secsTo(time);
}

int TSchemaDataSet::GetOrder()
{
    // Clamped because a plain cast could flip the sign: 3000000000 becomes 2147483647. Keys beyond
    // the range tie.
    return int(std::clamp<qint64>(Order(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void TSchemaDataSet::SetViewCommand()
{
    const TDataBase dataBase = FDataSets->System().DataBase();
    CommandText = SqlCommand().Command(*View());
    // Recorded only after the text was built, so a failure in Command does not mark the old text
    // as matching the new database.
    FViewCommandBase = dataBase;
}

void TSchemaDataSet::Open()
{
    if (GetActive())
        return;
    // The SQL text depends on the kind of database; a data set reopened after a change of database
    // gets a new one. An empty FViewCommandBase leaves the command text alone.
    if (FViewCommandBase && *FViewCommandBase != FDataSets->System().DataBase())
        SetViewCommand();
    // Logged before the attempt, so an open that fails still shows in the log.
    TDbLogger::LogOpen(FDataSets->LogType(),
                       FRequest.isEmpty() ? Name() : QStringLiteral("\"%1\" %2").arg(FRequest, Name()));
    TSchemaAdoDataSet::Open();
}

void TSchemaDataSet::Close()
{
    // Read before the base closes, because afterwards the data set is inactive either way. A
    // second Close therefore logs nothing.
    const bool wasActive = GetActive();
    TSchemaAdoDataSet::Close();
    if (!wasActive)
        return;
    TDbLogger::LogClose(FDataSets->LogType(), Name());
    // Only the slot is emptied, the object is not deleted here. The next ViewDataSet call for this
    // number creates a new data set.
    if (View() && View()->Source() == vsNative)
        TDataSets::ForgetViewDataSet(this);
}

// Calls set at most once, with the parameter of the first match: a column for a table view,
// otherwise a where condition that has a field. Without a match nothing happens and no error is
// raised.
void TSchemaDataSet::ForClass(TFieldClass fieldClass, const std::function<void(const QString &)> &set)
{
    if (!View())
        return;
    if (View()->Source() == vsTable) {
        if (const TSchemaColumn *column = FindColumnByClass(View(), fieldClass))
            set(TSchemaViewSql::ParameterName(column));
        return;
    }
    for (TSchemaWhere *where : View()->Wheres()) {
        if (where->Field && GetFieldClass(where->Field) == fieldClass) {
            set(TSchemaViewSql::ParameterName(where->Parameter));
            return;
        }
    }
}

void TSchemaDataSet::SetParameter(TFieldClass fieldClass, const QVariant &value)
{
    ForClass(fieldClass, [&](const QString &parameter) { SetParameter(parameter, value); });
}

void TSchemaDataSet::SetParameter(const std::vector<TEntity> &entities, const QVariantList &values)
{
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const TSchemaView *view = GetEntityView(&FDataSets->Schema(), entities[i]);
        // The parameter is "p" plus the name of the entity's view. A list shorter than entities
        // yields invalid variants for the rest.
        SetParameter(QStringLiteral("p") + view->Name(), values.value(qsizetype(i)));
    }
}

void TSchemaDataSet::SetParameter(const std::vector<TEntity> &entities, const TSelectPath &selection)
{
    QVariantList values;
    for (TEntity entity : entities)
        values << selection.Items(entity);
    SetParameter(entities, values);
}

void TSchemaDataSet::CloseUnlessBrowsed()
{
    if (!NoCloseAtBrowse)
        Close();
}

void TSchemaDataSet::GetRecords(const TOnRecord &handleRecord)
{
    Open();
    try {
        for (First(); !Eof(); Next())
            handleRecord(*this);
    } catch (...) {
        // A data set left active would make the next Open return at once, without running its
        // command again.
        CloseUnlessBrowsed();
        throw;
    }
    CloseUnlessBrowsed();
}

bool TSchemaDataSet::GetSingleRecord(const TOnRecord &handleRecord)
{
    // Unlike GetRecords there is no First: on a data set that is already open the callback gets
    // the current record.
    Open();
    bool found = false;
    try {
        if (!Eof()) {
            found = true;
            handleRecord(*this);
        }
    } catch (...) {
        CloseUnlessBrowsed();
        throw;
    }
    CloseUnlessBrowsed();
    return found;
}

bool TSchemaDataSet::SetSingleRecord(const TOnRecord &handleRecord)
{
    // The callback only assigns fields. If it throws, AutoPost is skipped and GetSingleRecord
    // closes and passes the exception on; without a record nothing is edited and the result is
    // false.
    return GetSingleRecord([&](TSchemaDataSet &dataSet) {
        dataSet.Edit();
        handleRecord(dataSet);
        dataSet.AutoPost();
    });
}

bool TSchemaDataSet::LocateWithClass(TFieldClass fieldClass, const QVariant &value)
{
    const TSchemaColumn *column = FindColumnByClass(View(), fieldClass);
    return column && Locate({column->FieldName()}, {value});
}

QStringList TSchemaDataSet::LocateFields(const std::vector<TEntity> &entities) const
{
    QStringList fields;
    for (TEntity entity : entities) {
        const TSchemaColumn *column = FindForeignColumn(View(), entity);
        // An entity without a foreign column keeps its place as an empty name, since Locate pairs
        // fields and values by position.
        fields << (column ? column->FieldName() : QString());
    }
    return fields;
}

bool TSchemaDataSet::LocateWithType(const std::vector<TEntity> &entities, const QVariantList &values)
{
    return Locate(LocateFields(entities), values);
}

// TDataSets

TDataSets::TDataSets(TDataSystem &system, TLogTypeDB logType) : FLogType(logType), FSystem(&system)
{
    setObjectName(TLogTypeDBStrings::AsString(logType));
}

TDataSets::~TDataSets() = default;

void TDataSets::Bind(TSchemaDataSet &dataSet, TSchemaView *view, const QString &commandText)
{
    dataSet.SetView(view);
    dataSet.SetEntityOf(view);
    dataSet.CommandText = commandText;
}

TSchemaView *TDataSets::BuildView(TEntity entity, const QString &name,
                                  const TSchemaViewFactory::TViewSpec &spec)
{
    return FSystem->ViewFactory().BuildView(name, GetEntityView(&Schema(), entity), spec);
}

TSchemaDataSet *TDataSets::DeclaredViewDataSet(int number)
{
    return CreateDataSet<TSchemaDataSet>(GetSchemaView(&Schema(), number));
}

TSchemaDataSet *TDataSets::ViewDataSet(int number)
{
    std::vector<TSchemaDataSet *> &table = DeclaredViewDataSets();
    // The view number is the index and must not be negative; number 7 on an empty table grows it
    // to 8 slots, the new ones null.
    if (table.size() <= std::size_t(number))
        table.resize(std::size_t(number) + 1);
    // A reference into the vector: DeclaredViewDataSet must not come back here with a higher
    // number, as the resize would invalidate it.
    TSchemaDataSet *&slot = table[std::size_t(number)];
    if (!slot)
        slot = DeclaredViewDataSet(number);
    return slot;
}

void TDataSets::ForgetViewDataSet(TSchemaDataSet *dataSet)
{
    for (TSchemaDataSet *&slot : DeclaredViewDataSets()) {
        // Nulled, not erased, because erasing would shift the numbers of later views. A data set
        // outside the table changes nothing.
        if (slot == dataSet)
            slot = nullptr;
    }
}

bool TDataSets::ReadViewRecord(int number, int id, const TSchemaDataSet::TOnRecord &handleRecord)
{
    TSchemaDataSet *dataSet = ViewDataSet(number);
    dataSet->SetParameter(sfcPrimary, id);
    return dataSet->GetSingleRecord(handleRecord);
}

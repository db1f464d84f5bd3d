/*
 * Stores the measurements of a pass in the result database and reads them back. Storing walks the
 * points and the list of sync items side by side, so entry n of the list belongs to point n. A
 * result is posted before its details, because its id is the master key for the file path and the
 * measurements, whose ids in turn lead to values and profiles. Loading follows the same keys
 * downwards and ends with the properties and the file info. The data sets are reused from call to
 * call, and a store counter tells whether the buffered results of a pass are still current.
 */
#include "series/Series.Results.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/base/PathUtils.h"
#include "foundation/base/TextUtils.h"
#include "foundation/base/Versions.h"
#include "foundation/xml/SaxDates.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Points.h"
#include "measurement/Rule.Result.h"
#include "resultdb/Data.Schema.h"
#include "resultdb/Data.Types.h"

#include <QDateTime>
#include <QSqlError>

#include <optional>

namespace {

constexpr int AttachPath = int(atPath);
constexpr int ProfileForce = 0;
constexpr int ProfileTravel = 1;

TRule *RuleOf(const TSyncItem &item)
{
    ISyncFile *file = item.SyncFile();
    return file ? file->GetRule().get() : nullptr;
}

// A negative field index reads as a null value, which toInt and toString in the callers turn into
// 0 and an empty text.
QVariant ValueOf(const TADODataSet &dataSet, int field)
{
    return field < 0 ? QVariant() : dataSet.Value(field);
}

// The counterpart for writing: a negative index writes nothing, so callers can pass the field of
// an optional column without checking it.
void SetField(TADODataSet &dataSet, int field, const QVariant &value)
{
    if (field >= 0)
        dataSet.SetValue(field, value);
}

// 0.0 means that no time is known; it becomes null instead of the date that day 0 would convert
// to.
QVariant TimeOf(double days)
{
    return days == 0.0 ? QVariant() : QVariant(DaysToDateTime(days));
}

// A result key that is also a value type: the keys of the measured quantities share their ordinals.
bool IsValueKey(TResultKey key)
{
    // This depends on the order of TResultKey: a key inserted between rkPeakForce and rkSpeed
    // would be stored as a measured value too.
    return key >= rkPeakForce && key <= rkSpeed;
}

// Counts the storing of results by any results layer of the program, so that a buffer of a pass's
// results read before is known to be out of date (several series windows may work on one pass).
int StoreCount = 0;

// A transaction of the connection for the work of one call, unless the caller has one open already: the
// work then belongs to the caller's. What is not committed is rolled back at the end.
class TCallTransaction
{
public:
    // FOwn records whether transaction() began one. If it returned false, Commit and the
    // destructor leave the connection alone.
    explicit TCallTransaction(TAdoConnection &connection)
        : FDatabase(connection.Database()), FOwn(FDatabase.transaction())
    {}
    // FOwn is still set here when the work threw, when Commit was not called or when the commit
    // was refused.
    ~TCallTransaction()
    {
        if (FOwn)
            FDatabase.rollback();
    }
    // A copy would try to end the same transaction a second time.
    TCallTransaction(const TCallTransaction &) = delete;
    TCallTransaction &operator=(const TCallTransaction &) = delete;

    // False when the database refused the commit; the transaction is then rolled back at the end.
    bool Commit()
    {
        // A successful commit clears FOwn, which prevents the rollback and makes the result true.
        // Without a transaction of its own the call returns true as well, and the outcome is up to
        // the caller's commit.
        if (FOwn && FDatabase.commit())
            FOwn = false;
        return !FOwn;
    }
    QString LastError() const { return FDatabase.lastError().text(); }

private:
    // Must stay declared before FOwn, whose initialiser starts the transaction through it; members
    // are initialised in the order of declaration. Copies of a QSqlDatabase refer to the same
    // connection.
    QSqlDatabase FDatabase;
    bool FOwn;
};

} // namespace

// TSyncDataSets

TSchemaDataSet *TSyncDataSets::SyncDataSet(TEntity entity)
{
    // slot refers to the member itself, so the data set made below is kept for the next call. An
    // entity other than eInspection and eUnit gets the data set of the points.
    TSchemaDataSet *&slot = entity == eInspection ? FInspectDataSet
                            : entity == eUnit     ? FUnitDataSet
                                                  : FPointDataSet;
    if (!slot) {
        // A single column is selected, which is why the callers read it as Value(0).
        const TSchemaViewFactory::TSelection select = entity == eInspection ? Select(lutTestType)
                                                      : entity == eUnit     ? Select(fcSN)
                                                                            : Select(lutPointType);
        slot = CreateViewDataSet(
            entity, QStringLiteral("Sync"),
            TSchemaViewFactory::Build(select, lmNone, TSchemaViewFactory::Where(smSingle, asAll)));
    }
    return slot;
}

// Fills the rule's properties from the database. The rule is the one passed in, or the item's own
// if none is passed, as LoadResult does; with neither there is nothing to fill. results must stand
// on the record concerned, since its unit and point choose the captions and the queries.
void TSyncDataSets::SetProperties(TResultDataSet &results, TPassData &pass, TSyncItem &item,
                                  const TSelectPath &selection, const PRule &rule)
{
    TDbLogger::LogMessage(ltdCommon, QStringLiteral("Sync file"), 0);
    const int unitId = ValueOf(results, results.UnitField()).toInt();
    const int pointId = ValueOf(results, results.PointField()).toInt();
    TRule *target = rule ? rule.get() : RuleOf(item);
    if (!target)
        return;
    TPassDataSet &passSet = *pass.PassDataSet();
    // An open data set is used as it stands. StoreResults therefore reopens it before its loop,
    // while LoadResult leaves the opening to this line.
    if (!passSet.GetActive())
        passSet.OpenWithId(pass.PassId());
    const QDateTime passTime = ValueOf(passSet, passSet.FieldOfClass(fcTime)).toDateTime();
    TPropBas &bas = target->Prop.Bas;
    // 0.0 again stands for no time, as in TimeOf.
    bas.Zeitpunkt = passTime.isValid() ? DateTimeToDays(passTime) : 0.0;
    bas.Pruefer = Caption(eOperator, ValueOf(passSet, passSet.OperatorField()).toInt());
    bas.Kunde = Caption(eCustomer, selection.Items(eCustomer));
    bas.Objekt = Caption(eBody, selection.Items(eBody));
    bas.System = Caption(eUnit, unitId);
    bas.Messpunkt = Caption(ePoint, pointId);

    // The stored number is cast to TPointType only if it is not null and lies between 0 and
    // ptStair_Pro; otherwise the rule keeps the type it has.
    if (target->Point().PointsCanChange()) {
        TSchemaDataSet *point = SyncDataSet(ePoint);
        point->SetParameter(sfcPrimary, pointId);
        point->GetSingleRecord([&](TSchemaDataSet &record) {
            const int type = record.Value(0).toInt();
            if (!record.Value(0).isNull() && type >= 0 && type <= int(ptStair_Pro))
                target->SetPointType(TPointType(type));
        });
    }
    // Two classes of standard take one value more: rcKom the test type of the inspection, rcTut
    // the fcSN column of the unit.
    switch (StandardRuleClass(target->Richtlinie())) {
    case rcKom: {
        TSchemaDataSet *inspection = SyncDataSet(eInspection);
        inspection->SetParameter(sfcPrimary, selection.Items(eInspection));
        inspection->GetSingleRecord(
            [&](TSchemaDataSet &record) { target->Prop.Kom.Pruefart = record.Value(0).toInt(); });
        break;
    }
    case rcTut: {
        TSchemaDataSet *unit = SyncDataSet(eUnit);
        unit->SetParameter(sfcPrimary, unitId);
        unit->GetSingleRecord(
            [&](TSchemaDataSet &record) { target->Prop.Tut.Antrieb = record.Value(0).toString(); });
        break;
    }
    default:
        break;
    }
    TDbLogger::LogMessage(ltdCommon, QStringLiteral("End of sync"), 0);
}

void TSyncDataSets::Synchronisierung(TResultDataSet &results, TPassData &pass, TSyncItem &item,
                                     const TSelectPath &selection, const PRule &rule)
{
    // Comes first, so that the item meets a rule that is already filled in. It also runs when the
    // debug flag turns off the synchronisation with the file.
    SetProperties(results, pass, item, selection, rule);
    if (!HasDebugFlag(debugKeinDateiAbgleich))
        item.Synchronisierung(rule, smDataBase, false, results.GetLocation(), TSyncContext());
}

// Describes the file of a loaded item as if it lay in a folder tree of captions, from the customer
// down to the result. Nothing is done for an item without file.
void TSyncDataSets::SetFileInfo(TResultDataSet &results, TSyncItem &item, const TSelectPath &selection)
{
    ISyncFile *file = item.SyncFile();
    if (!file)
        return;
    const int resultId = results.GetLocation();
    TFileInfo &info = file->FileInfo();
    // The seven texts go into one arg call, which replaces all places in a single pass; a caption
    // that itself contains "%2" stays as it is.
    info.FileName =
        QStringLiteral("%1:\\%2\\%3\\%4\\%5\\%6\\%7.")
            .arg(QStringLiteral("MorvelData"), Caption(eCustomer, selection.Items(eCustomer)),
                 Caption(eProject, selection.Items(eProject)),
                 Caption(eInspection, selection.Items(eInspection)), Caption(eBody, selection.Items(eBody)),
                 Caption(ePass, selection.Items(ePass)), Caption(eResult, resultId));
    info.FileUser = GetWindowsUserName();
    info.FileVers = QStringLiteral("--");
    ReadModuleVersion(QString(), info.QzVers);
    // This is the pass time that SetProperties puts into the rule, so SetProperties has to run
    // before, as it does in LoadResult.
    if (TRule *rule = RuleOf(item))
        info.FileProp.CreationTime = rule->Prop.Bas.Zeitpunkt;
    const double now = DateTimeToDays(QDateTime::currentDateTime());
    info.FileProp.WriteTime = now;
    info.FileProp.LastAccessTime = now;
    // Ties the file to its record in the database; the id must be that of the record results
    // stands on.
    file->SetSyncInfo(smDataBase, resultId);
    file->SetFileState(fsOk);
}

// TResultsData

TResultsData::TResultsData(TDataSystem &system)
    : TDataSets(system, ltdResult), FResultData(std::make_unique<TResultData>(system, ltdResult)),
      FMeasData(std::make_unique<TMeasData>(system, ltdResult)),
      FValueData(std::make_unique<TValueData>(system, ltdResult)),
      FProfileData(std::make_unique<TProfileData>(system, ltdResult)),
      FResInfoData(std::make_unique<TResInfoData>(system, ltdResult)),
      FSyncDataSets(std::make_unique<TSyncDataSets>(system, ltdResult))
{}

// Releases the helpers in the reverse of the order in which the constructor makes them, while the
// base class is still intact.
TResultsData::~TResultsData()
{
    FSyncDataSets.reset();
    FResInfoData.reset();
    FProfileData.reset();
    FValueData.reset();
    FMeasData.reset();
    FResultData.reset();
}

// Made at the first call and then reused. It has all columns, since StoreFile appends and edits
// through it, and is opened by the id of the result as master.
TSchemaDataSet *TResultsData::AttSetDataSet()
{
    if (!FAttSetDataSet)
        FAttSetDataSet = CreateViewDataSet<TSchemaDataSet>(
            eAttachm, QStringLiteral("Set File"),
            TSchemaViewFactory::Build(fsAll, lmNone, TSchemaViewFactory::Where(smMaster, asAll)));
    return FAttSetDataSet;
}

// For reading one attachment by its own id; the path is its single column, hence Value(0) in
// StoredPath.
TSchemaDataSet *TResultsData::AttGetDataSet()
{
    if (!FAttGetDataSet)
        FAttGetDataSet = CreateViewDataSet<TSchemaDataSet>(
            eAttachm, QStringLiteral("Get File"),
            TSchemaViewFactory::Build(Select(fcData), lmNone, TSchemaViewFactory::Where(smSingle, asAll)));
    return FAttGetDataSet;
}

// Finds the barcode by the unit's id, again as the single column.
TSchemaDataSet *TResultsData::BarcodeDataSet()
{
    if (!FBarcodeDataSet)
        FBarcodeDataSet = CreateViewDataSet<TSchemaDataSet>(
            eUnit, QStringLiteral("Get Barcode"),
            TSchemaViewFactory::Build(Select(fcBarcode), lmNone, TSchemaViewFactory::Where(smSingle, asAll)));
    return FBarcodeDataSet;
}

void TResultsData::SetResults(TLocationPoint &locationPoint, TPassData &pass, const TSyncList &syncList,
                              const TSelectPath &selection, const PRule &rule, const TProgress &step)
{
    // A measurement that has no point would be dropped without a word: refuse before writing anything.
    TLocPointDataSet &points = *locationPoint.DataSet();
    // The rows behind the last point are checked. With 3 points and 5 entries these are the
    // indexes 3 and 4; a measurement at index 3 is reported as row 4, and empty entries pass.
    const int pointCount = points.GetRecordCount();
    for (int i = pointCount; i < syncList.Count(); ++i) {
        if (const PSyncItem &item = syncList[i])
            throw EMorvellant(
                QStringLiteral(
                    "Die Messung \"%1\" in Zeile %2 hat keinen Messpunkt und kann nicht gespeichert "
                    "werden.")
                    .arg(item->ShortName().isEmpty() ? item->WorkFileName() : item->ShortName())
                    .arg(i + 1));
    }
    // Raised before anything is written, so buffers count as out of date even if the storing fails
    // halfway.
    ++StoreCount;
    // All of it is stored, or nothing.
    TCallTransaction transaction(points.Connection());
    StoreResults(locationPoint, pass, syncList, selection, rule, step);
    if (!transaction.Commit())
        throw EMorvellant(QStringLiteral("Die Ergebnisse konnten nicht gespeichert werden: %1")
                              .arg(transaction.LastError()));
}

// Brings the stored results of the pass in line with the list. It relies on SetResults for the
// check of surplus rows and for the transaction: an exception leaves here after the data set is
// closed, and SetResults then rolls back what was written.
void TResultsData::StoreResults(TLocationPoint &locationPoint, TPassData &pass, const TSyncList &syncList,
                                const TSelectPath &selection, const PRule &rule, const TProgress &step)
{
    TResultDataSet &results = OpenResults(QStringLiteral("Set"), pass.PassId());
    TLocPointDataSet &points = *locationPoint.DataSet();
    points.First();
    const bool isNew = pass.IsNew(selection);
    // The pass's record as it stands now: the window's property list writes its tester and time
    // through a data set of its own, and the files take them from here.
    TPassDataSet &passSet = *pass.PassDataSet();
    passSet.Close();
    passSet.OpenWithId(pass.PassId());
    try {
        for (const PSyncItem &item : syncList) {
            // SetResults has made sure that entries behind the last point are empty, so skipping
            // them loses no measurement.
            if (points.Eof())
                continue;
            // Loaded before the fields are set, because they are taken from the item and its rule.
            if (item)
                item->LoadFile();
            bool write = false;
            // A pass that is not new has four cases. With stored results for the points A and B
            // and items for A and C, A is edited, B is deleted and C is appended; a point with
            // neither is left alone. For a new pass there is nothing to locate, so items are
            // simply appended.
            if (!isNew) {
                const bool found =
                    results.LocateWithType({eUnit, ePoint}, {points.UnitId(), points.PointId()});
                if (found && item) {
                    results.Edit();
                    write = true;
                } else if (found) {
                    results.Delete();
                } else if (item) {
                    results.Append();
                    write = true;
                }
            } else if (item) {
                results.Append();
                write = true;
            }
            if (write) {
                // Set for edited records as well, so that both ways end with the same master key.
                results.SetValue(results.MasterField(), pass.PassId());
                SetResultFields(results, points, *item);
                // Posted before the synchronisation, which passes the id of the record on to the
                // item.
                results.Post();
                FSyncDataSets->Synchronisierung(results, pass, *item, selection, rule);
                // The synchronisation may have calculated the item anew. Its rating and error text
                // then differ from those posted above and are written a second time.
                if (item->Calculated()) {
                    results.Edit();
                    SetValidity(results, *item);
                    results.Post();
                }
                // Taken after the last Post; the file path and the measurements are stored under
                // this id.
                const int resultId = results.GetLocation();
                StoreFile(resultId, *item);
                if (!HasDebugFlag(debugKeinErgebnisAbgleich))
                    SetMeasurements(resultId, *item);
            }
            // Also reached for a point without item, which keeps points and list in step.
            points.Next();
            if (step)
                step();
        }
    } catch (...) {
        results.Close();
        throw;
    }
    results.Close();
}

// Fills the record from the point and the item; the caller has put it into edit or append mode and
// posts it. Looking up box, sensor and app may add records to their own tables on the way.
void TResultsData::SetResultFields(TResultDataSet &results, TLocPointDataSet &point, TSyncItem &item)
{
    results.SetValue(results.UnitField(), point.UnitId());
    results.SetValue(results.PointField(), point.PointId());
    SetField(results, results.CaptionField(), item.ShortName());
    SetField(results, results.BlockField(), item.BlockNum());
    SetField(results, results.MeasField(), item.MessNum());
    // Without a number above 0 the field is not touched. The installation number and the comment
    // below are treated alike when they are 0 or empty.
    if (item.AutoSequence() > 0)
        SetField(results, results.AutoField(), item.AutoSequence());
    if (item.InstNum() != 0)
        SetField(results, results.InstField(), item.InstNum());
    const TRule *rule = RuleOf(item);
    if (rule && !rule->Bemerkung.isEmpty())
        SetField(results, results.CommentField(), rule->Bemerkung);
    SetField(results, results.BoxField(), BoxId(item));
    SetField(results, results.SensorField(), SensorId(item));
    SetField(results, results.AppField(), AppId(item));
    SetValidity(results, item);
}

// Separate from SetResultFields because StoreResults needs these two fields once more after a
// calculation. Without a rule the error text is empty.
void TResultsData::SetValidity(TResultDataSet &results, TSyncItem &item)
{
    SetField(results, results.ValidField(), ValidToVariant(item.Valid()));
    const TRule *rule = RuleOf(item);
    SetField(results, results.ErrorField(), rule ? rule->Fehlermeldung() : QString());
}

// Returns the id of the record that identify describes and adds one if there is none. fillNew must
// write the same values that identify searches by; otherwise the next call would not find the new
// record and would add another.
int TResultsData::InfoId(TInfoEntity entity, const TFill &identify, const TFill &fillNew)
{
    TRecordDataSet *ident = FResInfoData->GetDataSet(entity, stView);
    ident->SetRequest(QStringLiteral("Get ID from"));
    identify(*ident);
    int found = 0;
    if (ident->GetSingleRecord([&](TSchemaDataSet &record) { found = record.GetLocation(); }))
        return found;
    // Searching and adding use different data sets: the view takes the parameters, while stAll is
    // opened just for the append and closed again.
    TRecordDataSet &all = *FResInfoData->GetDataSet(entity, stAll);
    all.Open();
    all.Append();
    fillNew(all);
    all.Post();
    const int newId = all.GetLocation();
    all.Close();
    return newId;
}

// Box and sensor are recognised by device number and serial number alone. Both are written here
// for a new record, so fillNew has just the remaining fields to add. It does not run for a known
// device, whose record stays unchanged.
int TResultsData::DeviceId(TInfoEntity entity, const TId &id, const TFill &fillNew)
{
    return InfoId(
        entity,
        [&](TRecordDataSet &ident) {
            ident.SetParameter(fcDevice, id.IdNr);
            ident.SetParameter(fcSN, id.SNr);
        },
        [&](TRecordDataSet &record) {
            SetField(record, record.FieldOfClass(fcDevice), id.IdNr);
            SetField(record, record.FieldOfClass(fcSN), id.SNr);
            fillNew(record);
        });
}

int TResultsData::BoxId(TSyncItem &item)
{
    return DeviceId(ieBox, item.BoxID(), [&](TRecordDataSet &box) {
        SetField(box, box.FieldOfClass(fcVersion), item.BoxVersion());
    });
}

int TResultsData::SensorId(TSyncItem &item)
{
    const TId id = item.SensorID();
    return DeviceId(ieSensor, id, [&](TRecordDataSet &sensor) {
        const QVariant calDate = item.CalDate();
        // The date is stored as the start of its day, and GetResultFields takes the date part back
        // out. A missing date stays null in both directions.
        SetField(sensor, sensor.FieldOfClass(fcTime),
                 calDate.isNull() ? QVariant() : QVariant(calDate.toDate().startOfDay()));
        SetField(sensor, sensor.FieldOfClass(fcVersion), id.Revis);
        SetField(sensor, sensor.FieldOfClass(fcPreload), item.Preload());
        SetField(sensor, sensor.FieldOfClass(fcStiffness), item.Stiffness());
    });
}

int TResultsData::AppId(TSyncItem &item)
{
    ISyncFile *file = item.SyncFile();
    // Name and version are joined by a blank to form the key of the app record; GetResultFields
    // splits the label there again.
    const QString label =
        file ? file->FileInfo().FileApp + u' ' + VersionToStr(file->FileInfo().AppVers) : QString();
    return InfoId(
        ieApp, [&](TRecordDataSet &ident) { ident.SetParameter(fcLabel, label); },
        [&](TRecordDataSet &app) { app.SetValue(app.CaptionField(), label); });
}

// Stores the path of the work file, not its contents. The result keeps one attachment of the type
// AttachPath: an existing one is overwritten, otherwise one is added.
void TResultsData::StoreFile(int resultId, TSyncItem &item)
{
    if (item.State() == TState::sNoSync)
        return;
    TSchemaDataSet &attachments = *AttSetDataSet();
    attachments.SetRequest(QStringLiteral("Set File in"));
    attachments.OpenWithMaster(resultId);
    // The field indexes are looked up after the opening, since the fields are known from then on.
    const int typeField = attachments.FieldIndex(FindColumnByClass(attachments.View(), fcType)->FieldName());
    const int dataField = attachments.FieldIndex(FindColumnByClass(attachments.View(), fcData)->FieldName());
    if (attachments.LocateWithClass(fcType, AttachPath)) {
        attachments.Edit();
    } else {
        attachments.Append();
        attachments.SetValue(attachments.MasterField(), resultId);
        attachments.SetValue(typeField, AttachPath);
    }
    // UTF-8 bytes, which StoredPath decodes in the same way.
    attachments.SetValue(dataField, item.WorkFileName().toUtf8());
    attachments.Post();
    attachments.Close();
}

// Replaces the measurements of a result by the rows of its rule's result table. An item without
// rule is left out, so everything below can count on a file and a rule.
void TResultsData::SetMeasurements(int resultId, TSyncItem &item)
{
    const TRule *rule = RuleOf(item);
    if (!rule)
        return;
    TMeasDataSet &measurements = *FMeasData->GetDataSet();
    measurements.SetRequest(QStringLiteral("Set"));
    measurements.OpenWithMaster(resultId);
    measurements.DeleteRecords();
    const std::unique_ptr<TResults> table =
        TResults::CreateFromSync(item.Richtlinie(), item.Valid(), rule->Res);
    const int timeField = measurements.FieldOfClass(fcTime);
    for (int i = 0; i < table->RowCount(); ++i) {
        const bool final = i == table->FinalRow();
        measurements.Append();
        measurements.SetValue(measurements.MasterField(), resultId);
        // The final row gets index 0 and the others count from 1: rows 0, 1 and 2 with row 2 as
        // the final one are stored as 1, 2 and 0. GetMeasurements turns this round.
        measurements.SetValue(measurements.IndexField(), final ? 0 : i + 1);
        // Times are kept for the measurements 1 to 5, the same limit that GetMeasurements applies
        // when reading.
        if (!final && i < 5)
            SetField(measurements, timeField, TimeOf(item.MeasTime(i + 1)));
        measurements.Post();
        // Known once the record is posted; values and profiles hang on it.
        const int measId = measurements.GetLocation();
        SetValues(measId, *table, i);
        SetProfiles(measId, item, i);
    }
    measurements.Close();
}

// Stores one record per measured cell of the row. Whatever was stored for the measurement before
// is removed first.
void TResultsData::SetValues(int measId, const TResults &table, int row)
{
    TValueDataSet &values = *FValueData->GetDataSet();
    values.SetRequest(QStringLiteral("Set"));
    values.OpenWithMaster(measId);
    values.DeleteRecords();
    for (int col = 0; col < table.ColCount(); ++col) {
        const TGridCol &column = table.Col(col);
        const TGridValue &cell = table.Cell(col, row);
        // Columns that are not measured quantities and cells without a value leave no record; on
        // loading, such a cell simply stays as the new table has it.
        if (!IsValueKey(column.FKey) || !cell.Exist())
            continue;
        values.Append();
        values.SetValue(values.MasterField(), measId);
        values.SetValue(values.TypeField(), int(column.FKey));
        values.SetValue(values.ValueField(), cell.FValue);
        SetField(values, values.ValidField(), ValidToVariant(cell.FValid));
        values.Post();
    }
    values.Close();
}

// Stores the curves of one measurement, a force profile and, if the row has one, a travel profile.
// row counts from 0, while InRowChannel is given the number counted from 1.
void TResultsData::SetProfiles(int measId, TSyncItem &item, int row)
{
    TRows &rows = item.Rows();
    // The table can have more rows than the item has curves, for example a final row behind them;
    // such a row has no profiles.
    if (row >= rows.Count())
        return;
    // The file is certain to exist: SetMeasurements returns early without a rule, and RuleOf finds
    // none without a file.
    const bool compress = item.SyncFile()->FileInfo().Compress;
    TRow &channels = rows[row];
    // The profiles are made first: a value that no stored form holds refuses the row before the stored
    // profiles go.
    TRowItem force;
    InRowChannel(row + 1, false, [&] { channels.GetRow_F(force, compress); });
    // Stays empty for a row without travel channel, and then no travel record is written.
    std::optional<TRowItem> travel;
    if (channels.S())
        InRowChannel(row + 1, true, [&] { channels.GetRow_S(travel.emplace(), compress); });
    TProfileDataSet &profiles = *FProfileData->GetDataSet();
    profiles.SetRequest(QStringLiteral("Set"));
    profiles.OpenWithMaster(measId);
    profiles.DeleteRecords();
    const auto store = [&](int type, const TRowItem &profile) {
        profiles.Append();
        profiles.SetValue(profiles.MasterField(), measId);
        profiles.SetValue(profiles.TypeField(), type);
        profiles.SetValue(profiles.FormField(), int(profile.Format));
        profiles.SetValue(profiles.RateField(), profile.Rate);
        // Goes through SetField, unlike its neighbours, so a data set without an offset column is
        // accepted.
        SetField(profiles, profiles.OffsetField(), profile.Offset);
        profiles.SetValue(profiles.DataField(), profile.Data);
        profiles.Post();
    };
    store(ProfileForce, force);
    if (travel)
        store(ProfileTravel, *travel);
    profiles.Close();
}

// Opens the results of one pass for reading or writing, and is the common entry for storing,
// listing and loading. Resetting FBufferedPass makes the next LocatePassResult read anew, unless
// that method itself is the caller and marks the buffer afterwards.
TResultDataSet &TResultsData::OpenResults(const QString &request, int pass)
{
    TResultDataSet &results = *FResultData->GetDataSet();
    // A buffer of the pass that loading left open may be older than what is about to be read or written.
    results.Close();
    FBufferedPass = 0;
    results.SetRequest(request);
    results.OpenWithMaster(pass);
    return results;
}

// Places the results data set on one result and keeps the pass's records open for the next call.
// Loading the results 11, 12 and 13 of pass 5 one after another thus reads the pass once, as long
// as nothing is stored in between.
bool TResultsData::LocatePassResult(int pass, int resultId)
{
    TResultDataSet &results = *FResultData->GetDataSet();
    // The buffer counts if it belongs to this pass, if no results layer of the program has stored
    // since, and if the data set is still open. A store that raises StoreCount from 4 to 5 makes a
    // buffer marked 4 stale.
    const bool buffered = FBufferedPass == pass && FBufferedStore == StoreCount && results.GetActive();
    const auto read = [&] {
        OpenResults(QStringLiteral("Get"), pass);
        // Must follow OpenResults, which sets the mark to 0.
        FBufferedPass = pass;
        FBufferedStore = StoreCount;
    };
    if (!buffered)
        read();
    if (results.LocateWithClass(fcPrimary, resultId))
        return true;
    // The records were read just now, so reading them again would find nothing more.
    if (!buffered)
        return false;
    // Stored since the buffer was read by another program.
    read();
    return results.LocateWithClass(fcPrimary, resultId);
}

// Loads one stored result into the item: first the record's fields, then the measurements through
// a table into the rule, at last properties and file info. On success results stays open as the
// buffer for the next item.
void TResultsData::LoadResult(TPassData &pass, TSyncItem &item, const TSelectPath &selection)
{
    TResultDataSet &results = *FResultData->GetDataSet();
    // On SQLite the thirty queries of a result read one state of the database, and SQLite locks the
    // file and looks for a journal of an interrupted write once for them all instead of once per query.
    // Qt's SQLite driver refuses a transaction inside the caller's and leaves that one alone; MySQL and
    // ODBC drivers would commit the caller's by beginning one.
    std::optional<TCallTransaction> reading;
    if (results.Connection().Database().driverName() == QLatin1String("QSQLITE"))
        reading.emplace(results.Connection());
    try {
        if (!LocatePassResult(pass.PassId(), item.ResultID()))
            throw EMorvellant(QStringLiteral("Das Ergebnis %1 fehlt im Durchgang.").arg(item.ResultID()));
        GetResultFields(results, item);
        // Remembered before the table is written to the rule, which may change the item's rating.
        const TValid valid = item.Valid();
        if (TRule *rule = RuleOf(item)) {
            const std::unique_ptr<TResults> table = TResults::CreateFromRicht(item.Richtlinie());
            GetMeasurements(item.ResultID(), *table, &item);
            table->SetToRule(*rule);
            // The stored rating holds, also where the cells would rate the table otherwise.
            item.SetValid(valid);
        }
        // Without a rule argument the item's own rule is filled. SetFileInfo follows because it
        // takes the creation time from there.
        FSyncDataSets->SetProperties(results, pass, item, selection, nullptr);
        FSyncDataSets->SetFileInfo(results, item, selection);
    } catch (...) {
        // A half-finished load must not leave a buffer behind. The transaction is still open at
        // this point; it is rolled back when reading goes out of scope.
        results.Close();
        FBufferedPass = 0;
        throw;
    }
    // Committed rather than rolled back: the buffered results may still be read from their query.
    if (reading)
        reading->Commit();
}

// Copies the fields of the current record into the item, the reverse of SetResultFields, and
// fetches box, sensor and app by the ids stored there. Null columns arrive as 0 or empty text.
void TResultsData::GetResultFields(TResultDataSet &results, TSyncItem &item)
{
    item.SetShortName(results.GetCaption());
    item.SetBlockNum(ValueOf(results, results.BlockField()).toInt());
    item.SetMessNum(ValueOf(results, results.MeasField()).toInt());
    item.SetAutoSequence(ValueOf(results, results.AutoField()).toInt());
    // The barcode is not part of the result; it comes from the unit's record.
    item.SetScanCode(GetBarcode(ValueOf(results, results.UnitField()).toInt()));
    item.SetValid(VariantToValid(ValueOf(results, results.ValidField())));
    if (TRule *rule = RuleOf(item)) {
        rule->Bemerkung = ValueOf(results, results.CommentField()).toString();
        rule->SetFehlermeldung(ValueOf(results, results.ErrorField()).toString());
    }
    item.SetInstNum(ValueOf(results, results.InstField()).toInt());

    TRecordDataSet &box = *FResInfoData->GetDataSet(ieBox, stSingle);
    box.SetParameter(sfcPrimary, ValueOf(results, results.BoxField()).toInt());
    box.GetSingleRecord([&](TSchemaDataSet &) {
        // Starts from the item's present id, so members other than the two numbers keep their
        // values.
        TId id = item.BoxID();
        id.IdNr = quint16(ValueOf(box, box.FieldOfClass(fcDevice)).toUInt());
        id.SNr = quint16(ValueOf(box, box.FieldOfClass(fcSN)).toUInt());
        item.SetBoxID(id);
        item.SetBoxVersion(ValueOf(box, box.FieldOfClass(fcVersion)).toString());
    });
    TRecordDataSet &sensor = *FResInfoData->GetDataSet(ieSensor, stSingle);
    sensor.SetParameter(sfcPrimary, ValueOf(results, results.SensorField()).toInt());
    sensor.GetSingleRecord([&](TSchemaDataSet &) {
        TId id = item.SensorID();
        id.IdNr = quint16(ValueOf(sensor, sensor.FieldOfClass(fcDevice)).toUInt());
        id.SNr = quint16(ValueOf(sensor, sensor.FieldOfClass(fcSN)).toUInt());
        item.SetSensorID(id);
        item.SetSensorRevis(quint8(ValueOf(sensor, sensor.FieldOfClass(fcVersion)).toUInt()));
        const QVariant calDate = ValueOf(sensor, sensor.FieldOfClass(fcTime));
        item.SetCalDate(calDate.isNull() ? QVariant() : QVariant(calDate.toDateTime().date()));
        item.SetPreload(ValueOf(sensor, sensor.FieldOfClass(fcPreload)).toDouble());
        item.SetStiffness(ValueOf(sensor, sensor.FieldOfClass(fcStiffness)).toDouble());
    });
    TRecordDataSet &app = *FResInfoData->GetDataSet(ieApp, stSingle);
    app.SetParameter(sfcPrimary, ValueOf(results, results.AppField()).toInt());
    app.GetSingleRecord([&](TSchemaDataSet &record) {
        const QString label = record.GetCaption();
        // Splits at the first blank: a label "Abc 1.2" gives the name "Abc" and the version text
        // "1.2". A label without blank leaves the file info as it is.
        const qsizetype blank = label.indexOf(u' ');
        ISyncFile *file = item.SyncFile();
        if (blank < 0 || !file)
            return;
        file->FileInfo().FileApp = label.left(blank);
        StrToVersion(label.mid(blank + 1), file->FileInfo().AppVers);
    });
}

// Reads the stored cells of a result into table. With an item it also restores the times and the
// curves; GetResults may pass none, and then just the table is filled.
void TResultsData::GetMeasurements(int resultId, TResults &table, TSyncItem *item)
{
    // Set back to 0 because GetProfiles adds the size of each profile to it.
    if (item && item->SyncFile())
        item->SyncFile()->FileInfo().FileProp.FileSize = 0;
    TMeasDataSet &measurements = *FMeasData->GetDataSet();
    measurements.SetRequest(QStringLiteral("Get"));
    measurements.OpenWithMaster(resultId);
    // One row per stored measurement, the final one included, before any cell is addressed.
    table.AddRows(measurements.GetRecordCount());
    const int timeField = measurements.FieldOfClass(fcTime);
    TValueDataSet &values = *FValueData->GetDataSet();
    values.SetRequest(QStringLiteral("Get"));
    try {
        for (measurements.First(); !measurements.Eof(); measurements.Next()) {
            const int index = measurements.Value(measurements.IndexField()).toInt();
            const int measId = measurements.GetLocation();
            // Index 0 is the final row, which is no measurement of its own and so has neither time
            // nor curves.
            if (item && index > 0) {
                item->AddMeasure(index);
                const QDateTime time = ValueOf(measurements, timeField).toDateTime();
                if (index <= 5 && time.isValid())
                    item->SetMeasTime(index, DateTimeToDays(time));
            }
            // The reverse of the numbering in SetMeasurements: index 1 goes to row 0, index 3 to
            // row 2 and index 0 to the final row.
            const int row = index == 0 ? table.FinalRow() : index - 1;
            values.OpenWithMaster(measId);
            for (values.First(); !values.Eof(); values.Next()) {
                const auto key = TResultKey(values.Value(values.TypeField()).toInt());
                // Each column with the key receives the value. A key without column is dropped, as
                // is an index beyond the end of the table.
                for (int col = 0; col < table.ColCount(); ++col) {
                    if (table.Col(col).FKey != key || row >= table.RowCount())
                        continue;
                    TGridValue &cell = table.Cell(col, row);
                    cell.FValue = values.Value(values.ValueField()).toDouble();
                    cell.FValid = VariantToValid(ValueOf(values, values.ValidField()));
                }
            }
            values.Close();
            if (item && index > 0)
                GetProfiles(measId, *item);
        }
    } catch (...) {
        values.Close();
        measurements.Close();
        throw;
    }
    measurements.Close();
}

// Adds the curves of one measurement to the item as one row; without stored profiles no row is
// added.
void TResultsData::GetProfiles(int measId, TSyncItem &item)
{
    TProfileDataSet &profiles = *FProfileData->GetDataSet();
    profiles.SetRequest(QStringLiteral("Get"));
    profiles.OpenWithMaster(measId);
    // The force and the travel channel of one measurement are one row of the item, the force first.
    std::unique_ptr<TRow> row;
    const TRichtlinie standard = item.Richtlinie();
    ISyncFile *file = item.SyncFile();
    // Going through the records once per channel puts the force first, whatever order the database
    // returns them in.
    for (int wanted : {ProfileForce, ProfileTravel}) {
        for (profiles.First(); !profiles.Eof(); profiles.Next()) {
            if (profiles.Value(profiles.TypeField()).toInt() != wanted)
                continue;
            TRowItem profile;
            profile.SetForm(profiles.Value(profiles.FormField()).toInt());
            profile.Rate = profiles.Value(profiles.RateField()).toDouble();
            profile.Offset = ValueOf(profiles, profiles.OffsetField()).toDouble();
            profile.Data = profiles.Value(profiles.DataField()).toByteArray();
            // Made by the first profile found, so a second channel joins the same row.
            if (!row)
                row = std::make_unique<TRow>();
            if (wanted == ProfileForce) {
                row->SetRow_F(profile, standard);
                // Remembers that the curves were stored compressed; SetProfiles reads this flag
                // and stores them in that form again.
                if (file && profile.Format == pfCompressed)
                    file->FileInfo().Compress = true;
            } else {
                row->SetRow_S(profile, standard);
            }
            // The sum over all measurements serves as file size: a force profile of 800 bytes and
            // a travel profile of 400 add 1200.
            if (file)
                file->FileInfo().FileProp.FileSize += profile.Data.size();
        }
    }
    profiles.Close();
    if (row)
        item.Rows().Add(std::move(row));
}

// The code stays empty when the unit has no record.
QString TResultsData::GetBarcode(int unitId)
{
    TSchemaDataSet &barcode = *BarcodeDataSet();
    barcode.SetParameter(sfcPrimary, unitId);
    QString code;
    barcode.GetSingleRecord([&](TSchemaDataSet &record) { code = record.Value(0).toString(); });
    return code;
}

// Lists the attachments of a pass from the view "FileList". The list is complete before it is
// returned, so callers can run other queries while they go through it.
std::vector<TResultsData::TStoredFile> TResultsData::StoredFiles(int pass)
{
    TSchemaDataSet *fileList = ViewDataSet(GetViewId(Schema().Views().Find(QStringLiteral("FileList"))));
    fileList->SetRequest(QStringLiteral("List"));
    fileList->SetParameter(std::vector<TEntity>{ePass}, QVariantList{pass});
    std::vector<TStoredFile> files;
    const TSchemaView *view = fileList->View();
    fileList->GetRecords([&](TSchemaDataSet &record) {
        // The fields are known once the data set is open.
        const auto value = [&](const TSchemaColumn *column) {
            // A column that the view does not have gives null, and so an id of 0 or an empty
            // label.
            return column ? record.Value(record.FieldIndex(column->FieldName())) : QVariant();
        };
        TStoredFile file;
        file.Attachment = value(FindColumnByEntityClass(view, eAttachm, fcPrimary)).toInt();
        file.Result = value(FindColumnByEntityClass(view, eResult, fcPrimary)).toInt();
        file.Unit = value(FindForeignColumn(view, eUnit)).toInt();
        file.Point = value(FindForeignColumn(view, ePoint)).toInt();
        file.Label = value(FindColumnByClass(view, fcLabel)).toString();
        file.Valid = VariantToValid(value(FindColumnByClass(view, fcValid)));
        files.push_back(file);
    });
    return files;
}

// Returns the path that StoreFile wrote, or an empty text if the attachment is gone.
QString TResultsData::StoredPath(int attachment)
{
    TSchemaDataSet &stored = *AttGetDataSet();
    stored.SetParameter(sfcPrimary, attachment);
    QString path;
    stored.GetSingleRecord(
        [&](TSchemaDataSet &record) { path = QString::fromUtf8(record.Value(0).toByteArray()); });
    return path;
}

// Builds the result tables of a pass in the order of the points. A point without stored result
// still gets an entry with its name, so the set has one entry per point.
std::unique_ptr<TResultSet> TResultsData::GetResults(TLocationPoint &locationPoint, int pass, bool average,
                                                     const TSyncList &syncList, TRichtlinie standard)
{
    auto set = std::make_unique<TResultSet>(standard);
    TResultDataSet &results = OpenResults(QStringLiteral("Get"), pass);
    TLocPointDataSet &points = *locationPoint.DataSet();
    try {
        // Counts the points along with the loop, since the items in syncList are found by the same
        // position.
        int k = 0;
        for (points.First(); !points.Eof(); points.Next(), ++k) {
            const QString name = points.LocPointName();
            if (results.LocateWithType({eUnit, ePoint}, {points.UnitId(), points.PointId()})) {
                TResults &entry = set->Add(results.GetCaption(), points.PointIdent(), int(points.PointType()),
                                           VariantToValid(ValueOf(results, results.ValidField())), name);
                // The list may be shorter than the points; for the rest the values are read
                // without an item.
                TSyncItem *item = k < syncList.Count() ? syncList[k].get() : nullptr;
                GetMeasurements(results.GetLocation(), entry, item);
            } else {
                set->Add(points.PointIdent(), name);
            }
        }
        // Added last, when the entries of all points are in the set.
        if (average)
            set->AddSetResult();
    } catch (...) {
        results.Close();
        throw;
    }
    results.Close();
    return set;
}

// Appends one entry per point to the list. If A and C of the points A, B and C have files, the
// entries are an item, an empty one and an item; SetResults and GetResults depend on this matching
// of positions.
void TResultsData::GetFileList(TLocationPoint &locationPoint, int pass, TSyncList &syncList, bool inSync)
{
    const std::vector<TStoredFile> files = StoredFiles(pass);
    TLocPointDataSet &points = *locationPoint.DataSet();
    for (points.First(); !points.Eof(); points.Next()) {
        // The first file with the same unit and point is taken.
        const auto stored = std::find_if(files.begin(), files.end(), [&](const TStoredFile &file) {
            return file.Unit == points.UnitId() && file.Point == points.PointId();
        });
        if (stored == files.end()) {
            syncList.Add(nullptr);
            continue;
        }
        syncList.Add(TSyncItem::CreateFromDB(StoredPath(stored->Attachment), stored->Label,
                                             GetBarcode(stored->Unit), stored->Valid, stored->Result,
                                             inSync));
    }
}

// Releases the files of a pass from the database, for the points of locationPoint that have a
// stored file.
void TResultsData::UnsyncFiles(TLocationPoint &locationPoint, int pass)
{
    const std::vector<TStoredFile> files = StoredFiles(pass);
    TLocPointDataSet &points = *locationPoint.DataSet();
    for (points.First(); !points.Eof(); points.Next()) {
        const auto stored = std::find_if(files.begin(), files.end(), [&](const TStoredFile &file) {
            return file.Unit == points.UnitId() && file.Point == points.PointId();
        });
        if (stored == files.end())
            continue;
        try {
            // The file has to be loaded, as the withdrawal is made in the file and not in the
            // database record.
            PSyncItem item = TSyncItem::CreateAndLoad(StoredPath(stored->Attachment));
            // No rule and result id 0, since the file is to belong to no record afterwards. The
            // debug flag skips this step but not the removal of the item.
            if (!HasDebugFlag(debugKeinDateiAbgleich))
                item->Synchronisierung(nullptr, smUnSync, false, 0, TSyncContext());
            TSyncItem::Remove(item);
        } catch (const std::exception &) {
            // One file that cannot be withdrawn keeps none of the others synchronised.
        }
    }
}

/*
 * Assigns measurements to the measuring points of a body by means of barcodes. A code, either
 * scanned or stored in a measurement, is looked up in the unit table and becomes a relation to a
 * body and a location. Validate uses the relations to find the body a file list belongs to.
 * AssignMessungen then fills the points in two passes, first by matching type and then by unit
 * alone. The two relation lists are caches with valid flags, and scan relations point into the
 * reader's list, so they must be rebuilt once that list is emptied.
 */
#include "series/scan/Series.BarcodeSync.h"

#include "measurement/Rule.Classes.h"
#include "resultdb/Data.Schema.h"
#include "resultdb/Data.Types.h"
#include "schema/Schema.Tables.h"

namespace {

// A measurement belongs to a scan made at most this long (in days) before it.
constexpr double ScanWindow = 1.0 / 24;

// Measurements already stored in the database are never assigned again.
bool IsAssigned(const TSyncItem &item)
{
    ISyncFile *file = item.SyncFile();
    return file && file->FileInfo().SyncInfo.SyncMode == smDataBase;
}

bool IsFileMatch(const TSyncItem &item, const QString &code)
{
    return !IsAssigned(item) && item.ScanCode() == code;
}

// A measurement without file or rule counts as ptNone.
TPointType PointTypeOf(const TSyncItem &item)
{
    ISyncFile *file = item.SyncFile();
    return file && file->GetRule() ? file->GetRule()->GetPointType() : ptNone;
}

bool IsAt(const TRelation &relation, int body, int locId)
{
    return relation.BodyId == body && relation.LocId == locId;
}

} // namespace

TBarcodeSync::TBarcodeSync(TDataSystem &system, TScanPlaces places)
    : TDataSetsOf(system, ltdScanner), FReader(std::move(places))
{}

TBarcodeSync::~TBarcodeSync() = default;

// Relations -----------------------------------------------------------------------------------------

void TBarcodeSync::OpenUnits()
{
    // The data set is created once and kept; later calls just reopen it.
    if (!FUnitSet) {
        FUnitSet = CreateViewDataSet(
            eUnit, QStringLiteral("Code"),
            TSchemaViewFactory::Build(TSchemaViewFactory::Merge(
                TSchemaViewFactory::Select({sfcPrimary, sfcMaster, sfcType, sfcLabel}), Select(fcBarcode))));
        FUnitSet->SetName(QStringLiteral("Code"));
    }
    // Read anew for each build of relations: units and their codes are edited meanwhile.
    FUnitSet->Close();
    FUnitSet->Open();
    const TSchemaColumn *location = FindForeignColumn(FUnitSet->View(), eLocation);
    const TSchemaColumn *barcode = FindColumnByClass(FUnitSet->View(), fcBarcode);
    // A missing column gives -1, which makes LookupUnit find nothing instead of reading a wrong
    // field.
    FLocationField = location ? FUnitSet->FieldIndex(location->Name()) : -1;
    FBarcodeField = barcode ? FUnitSet->FieldIndex(barcode->Name()) : -1;
}

// Needs the unit set opened by OpenUnits, since it moves the cursor there and reads the located
// row.
std::optional<TRelation> TBarcodeSync::LookupUnit(const QString &code)
{
    if (code.isEmpty() || FBarcodeField < 0 || FLocationField < 0 || FUnitSet->MasterField() < 0 ||
        !FUnitSet->Locate({FUnitSet->Fields()[std::size_t(FBarcodeField)].Name}, {code}))
        return std::nullopt;
    TRelation relation;
    relation.Name = FUnitSet->GetCaption();
    relation.UnitId = FUnitSet->Value(FUnitSet->IdentField()).toInt();
    relation.LocId = FUnitSet->Value(FLocationField).toInt();
    relation.BodyId = FUnitSet->Value(FUnitSet->MasterField()).toInt();
    // An empty location or body converts to 0. Such a unit cannot lead to a measuring point and is
    // treated like an unknown code.
    if (relation.LocId == 0 || relation.BodyId == 0)
        return std::nullopt;
    return relation;
}

void TBarcodeSync::BuildScanRelations()
{
    // The version check matters because the relations hold pointers to scans: after the reader has
    // emptied its list, the old pointers are invalid even though the flag is still set.
    if (FScanRelationValid && FScanListVersion == FReader.ListVersion())
        return;
    FScanRelations.clear();
    OpenUnits();
    for (TScanItem &scan : FReader.List()) {
        // Codes without a usable unit are left out. The others keep the order of the scan list, on
        // which IsScanMatch depends, and a code scanned twice gives two relations.
        if (const std::optional<TRelation> unit = LookupUnit(scan.Code))
            FScanRelations.push_back({*unit, &scan});
    }
    FUnitSet->Close();
    FScanRelationValid = true;
    FScanListVersion = FReader.ListVersion();
}

void TBarcodeSync::BuildFileRelations(const TSyncList &list)
{
    if (FFileRelationValid)
        return;
    FFileRelations.clear();
    OpenUnits();
    QStringList codes;
    for (const PSyncItem &item : list) {
        const QString code = item ? item->ScanCode() : QString();
        // Several measurements can carry the same code; one relation per code is enough, as the
        // matching runs over the measurements again.
        if (code.isEmpty() || codes.contains(code))
            continue;
        codes.append(code);
        if (const std::optional<TRelation> unit = LookupUnit(code))
            FFileRelations.push_back({*unit, code});
    }
    FUnitSet->Close();
    FFileRelationValid = true;
}

bool TBarcodeSync::IsScanMatch(const TSyncItem &item, std::size_t k) const
{
    if (IsAssigned(item))
        return false;
    const double time = item.Zeitpunkt();
    const double scan = FScanRelations[k].Scan->Time;
    // Both limits are exclusive, and the next relation ends the window early. With scans at 10:00
    // and 10:20, a measurement at 10:15 belongs to the first and one at 10:40 to the second; with
    // the first scan alone, 10:40 would still be its own and 11:00 no longer. This presumes scans
    // in ascending time.
    return time > scan && time < scan + ScanWindow &&
           (k + 1 >= FScanRelations.size() || time < FScanRelations[k + 1].Scan->Time);
}

// Validation ----------------------------------------------------------------------------------------

TBarcodeSync::TValidation TBarcodeSync::Validate(const TSyncList &fileList)
{
    TValidation validation;
    const TScanResult read = FReader.ReadList();
    switch (read) {
    case srNoScanner:
        validation.Result = brNoScanner;
        break;
    case srEmpty:
        validation.Result = brEmpty;
        break;
    case srDefect:
        validation.Result = brDefect;
        break;
    case srReady:
        validation.Result = brValid;
        break;
    }
    if (fileList.Empty())
        return validation;
    // The codes stored in the measurements may have changed since the last assignment.
    FFileRelationValid = false;
    if (read == srReady) {
        // Replaces brValid, which so far just meant a readable list, by what the scans say about
        // the measurements.
        validation = ValidateScans(fileList);
        if (validation.Result == brValid)
            return validation;
    }
    // Stored codes may still name the body; when they do not, a defective list or scans that no
    // measurement follows in time say more than the codes' absence.
    const TValidation files = ValidateFiles(fileList);
    // A valid code wins in any case. Otherwise brDefect and brTimeOut are kept, while brNoScanner,
    // brEmpty and brUnknown give way to the result of the stored codes.
    if (files.Result == brValid || (validation.Result != brDefect && validation.Result != brTimeOut))
        return files;
    return validation;
}

TBarcodeSync::TValidation TBarcodeSync::ValidateScans(const TSyncList &list)
{
    BuildScanRelations();
    // Stays brUnknown when no scan names a unit; as soon as one scan has been compared with a
    // measurement in vain, the answer is brTimeOut.
    TBarSyncRes result = brUnknown;
    for (std::size_t k = 0; k < FScanRelations.size(); ++k) {
        for (const PSyncItem &item : list) {
            if (!item)
                continue;
            // The first match in scan order determines the body; later scans of other bodies are
            // not looked at.
            if (IsScanMatch(*item, k))
                return {brValid, FScanRelations[k].BodyId};
            result = brTimeOut;
        }
    }
    return {result, 0};
}

TBarcodeSync::TValidation TBarcodeSync::ValidateFiles(const TSyncList &list)
{
    BuildFileRelations(list);
    for (const TFileRelation &relation : FFileRelations) {
        for (const PSyncItem &item : list) {
            if (item && IsFileMatch(*item, relation.Code))
                return {brValid, relation.BodyId};
        }
    }
    // brUnknown says that no stored code names a unit, brEmpty that there are such codes but their
    // measurements are already in the database.
    return {FFileRelations.empty() ? brUnknown : brEmpty, 0};
}

// Assignment ----------------------------------------------------------------------------------------

TBarSyncRes TBarcodeSync::AssignMessungen(const std::vector<TScanPoint> &points, const TSyncList &source,
                                          TSyncList &destin, int body)
{
    // Leaves destin as it is when there is nothing to assign.
    if (source.Empty())
        return brValid;
    int stored = 0;
    int measurements = 0;
    for (const PSyncItem &item : source) {
        if (!item)
            continue;
        ++measurements;
        // Marks from an earlier assignment must go, since the passes skip assigned measurements
        // and the second pass looks for pending ones.
        item->SetBarState(bsNone);
        if (IsAssigned(*item))
            ++stored;
    }
    destin.Close();
    FAssigned = 0;
    FPendingCount = 0;

    // First pass: each point takes a measurement of its type by stored code or by scan.
    FFileRelationValid = false;
    BuildScanRelations();
    BuildFileRelations(source);
    // Done is worked out anew, so that the reader later deletes just the scans this assignment
    // used.
    for (TScanItem &scan : FReader.List())
        scan.Done = false;
    // A point without measurement adds an empty entry. This keeps the index in destin equal to the
    // index in points, which the second pass uses.
    for (const TScanPoint &point : points)
        destin.Add(AssignPoint(body, point, source));
    // Makes the next assignment or validation look up the units of the scans again.
    FScanRelationValid = false;

    // Second pass: the scans gave pending measurements their codes; a point still empty takes one of
    // its unit whatever its type.
    FFileRelationValid = false;
    BuildFileRelations(source);
    if (!FFileRelations.empty()) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Points served in the first pass keep their measurement.
            if (!destin[int(i)])
                destin[int(i)] = AssignPendingPoint(body, points[i].LocId, source);
        }
    }
    FFileRelationValid = false;

    destin.SetHasAssigned(FAssigned > 0);
    if (destin.Empty())
        return FReader.Scanner() ? brTimeOut : brNoScanner;
    if (destin.HasEmpty())
        return brMissing;
    // Stored measurements count as settled. With 5 measurements, 1 of them stored, 4 assigned ones
    // give brOk; with 3 assigned, one is left over, and the result is brPending if it is marked
    // pending, otherwise brTooMuch.
    if (stored + FAssigned == measurements)
        return brOk;
    return FPendingCount == 0 ? brTooMuch : brPending;
}

// Collects the points in the order of the data set and leaves its cursor at the end.
TBarSyncRes TBarcodeSync::AssignMessungen(TLocationPoint &locationPoint, const TSyncList &source,
                                          TSyncList &destin, int body)
{
    std::vector<TScanPoint> points;
    TLocPointDataSet &pointSet = *locationPoint.DataSet();
    for (pointSet.First(); !pointSet.Eof(); pointSet.Next())
        points.push_back({pointSet.LocId(), pointSet.PointType()});
    return AssignMessungen(points, source, destin, body);
}

// Stored codes take precedence over scans. Returns nullptr when neither yields a measurement of
// the point's type.
PSyncItem TBarcodeSync::AssignPoint(int body, const TScanPoint &point, const TSyncList &source)
{
    for (const TFileRelation &relation : FFileRelations) {
        if (!IsAt(relation, body, point.LocId))
            continue;
        if (PSyncItem item = AssignFileItem(relation, source, point.PointType))
            return item;
    }
    // Runs from the last scan to the first, so a repeated scan of a unit is tried before the
    // earlier one. The decrement inside the condition keeps the unsigned index from running below
    // 0.
    for (std::size_t k = FScanRelations.size(); k-- > 0;) {
        if (!IsAt(FScanRelations[k], body, point.LocId))
            continue;
        if (PSyncItem item = AssignScanItem(k, source, point.PointType))
            return item;
    }
    return nullptr;
}

PSyncItem TBarcodeSync::AssignFileItem(const TFileRelation &relation, const TSyncList &source,
                                       TPointType pointType)
{
    for (const PSyncItem &item : source) {
        if (!item || item->BarState() == bsAssinged || !IsFileMatch(*item, relation.Code))
            continue;
        if (PointTypeOf(*item) == pointType) {
            MarkAssigned(*item);
            return item;
        }
        // The code fits but the type does not: the measurement is noted as pending and stays
        // available to a later point or to the second pass.
        MarkPending(*item);
    }
    return nullptr;
}

// Measurements in the scan's window receive its code and become pending whatever their type; that
// is how the second pass can find them by code. Among those of the right type the nearest wins:
// for a scan at 10:00 and measurements at 10:05 and 10:12, the one at 10:05 is assigned and the
// other stays pending.
PSyncItem TBarcodeSync::AssignScanItem(std::size_t k, const TSyncList &source, TPointType pointType)
{
    TScanItem &scan = *FScanRelations[k].Scan;
    double best = ScanWindow;
    PSyncItem found;
    for (const PSyncItem &item : source) {
        if (!item || item->BarState() == bsAssinged || !IsScanMatch(*item, k))
            continue;
        // Set on the first match of any type, so a scan can count as used even if this point gets
        // nothing.
        scan.Done = true;
        MarkPending(*item);
        item->SetScanCode(scan.Code);
        const double distance = item->Zeitpunkt() - scan.Time;
        // The strict comparison lets the earlier entry in the list win when two distances are
        // equal.
        if (PointTypeOf(*item) == pointType && distance < best) {
            found = item;
            best = distance;
        }
    }
    // Only the nearest one is assigned; the others stay pending for points of their own type.
    if (found)
        MarkAssigned(*found);
    return found;
}

// Does not compare types; being pending and carrying a code of the same body and location is
// enough.
PSyncItem TBarcodeSync::AssignPendingPoint(int body, int locId, const TSyncList &source)
{
    for (const TFileRelation &relation : FFileRelations) {
        if (!IsAt(relation, body, locId))
            continue;
        for (const PSyncItem &item : source) {
            if (item && item->BarState() == bsPending && IsFileMatch(*item, relation.Code)) {
                MarkAssigned(*item);
                return item;
            }
        }
    }
    return nullptr;
}

void TBarcodeSync::MarkPending(TSyncItem &item)
{
    // A measurement can be met by several points and scans, so the check keeps it from being
    // counted twice. Callers skip assigned ones beforehand, as this would set them back to
    // pending.
    if (item.BarState() != bsPending) {
        ++FPendingCount;
        item.SetBarState(bsPending);
    }
}

void TBarcodeSync::MarkAssigned(TSyncItem &item)
{
    // Takes the measurement out of the pending count if it was there, so that FPendingCount ends
    // as the number left over. A direct match by code was never pending and changes just
    // FAssigned.
    if (item.BarState() == bsPending)
        --FPendingCount;
    item.SetBarState(bsAssinged);
    ++FAssigned;
}

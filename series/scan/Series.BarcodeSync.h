#pragma once

#include "database/Data.DataSets.h"
#include "measurement/Data.Enums.h"
#include "series/Series.LocationPoint.h"
#include "series/Series.Mess.h"
#include "series/scan/Series.BarcodeReader.h"

#include <optional>
#include <vector>

// The assignment of a database series' measurements to the measuring points of its body by barcode
// scans: the operator scans a unit's label before measuring at it, so a measurement belongs to the unit
// scanned last within the hour before it; a measurement that already carries a scanned code belongs to
// that code's unit. Main thread only.

// The outcome of validation and assignment.
MORV_ENUM(TBarSyncRes, brNoScanner, brEmpty, brDefect, brUnknown, brTimeOut, brValid, brMissing, brTooMuch,
          brPending, brOk);

// A measuring point of the selection as the assignment needs it: the location of its unit and its type.
struct TScanPoint
{
    int LocId = 0;
    TPointType PointType = ptNone;
};

// The unit that carries a code, its body and its location.
struct TRelation
{
    int UnitId = 0;
    int BodyId = 0;
    int LocId = 0;
    QString Name;
};

// A scan whose code names a unit; the scan is one of the reader's list.
struct TScanRelation : TRelation
{
    TScanItem *Scan = nullptr;
};

// A code stored in measurements that names a unit.
struct TFileRelation : TRelation
{
    QString Code;
};

class TBarcodeSync : public TDataSetsOf<TSchemaDataSet>
{
public:
    struct TValidation
    {
        TBarSyncRes Result = brNoScanner;
        // The body the scans or the stored codes point to; 0 for none.
        int Body = 0;
    };

    explicit TBarcodeSync(TDataSystem &system, TScanPlaces places = TScanPlaces::System());
    ~TBarcodeSync() override;

    TBarcodeReader &Reader() { return FReader; }

    // Reads the scan list and finds the body of the series' measurements: by the first scan that a
    // measurement follows within the hour, else by the first code stored in a measurement. Without
    // measurements the result is that of reading the list. When neither finds the body, a defective
    // list (brDefect) or scans that no measurement follows in time (brTimeOut) are the result, else
    // brEmpty for stored codes of other measurements or brUnknown for none.
    TValidation Validate(const TSyncList &fileList);
    // Fills destin with one entry per point (in the order given), each a measurement of source or
    // empty, and marks destin as holding assigned measurements when one was assigned. Each measurement
    // goes to at most one point. The measurements' barcode states tell the outcome per measurement.
    TBarSyncRes AssignMessungen(const std::vector<TScanPoint> &points, const TSyncList &source,
                                TSyncList &destin, int body);
    // The same for the points of the selection locationPoint was opened for, in the order of its view.
    TBarSyncRes AssignMessungen(TLocationPoint &locationPoint, const TSyncList &source, TSyncList &destin,
                                int body);
    // Deletes the used scans from the scanner's file.
    void Synchronisierung() { FReader.Synchronisierung(); }

private:
    // The unit that carries code, when it has a body and a location.
    std::optional<TRelation> LookupUnit(const QString &code);
    void OpenUnits();
    void BuildScanRelations();
    void BuildFileRelations(const TSyncList &list);
    bool IsScanMatch(const TSyncItem &item, std::size_t k) const;

    TValidation ValidateScans(const TSyncList &list);
    TValidation ValidateFiles(const TSyncList &list);

    PSyncItem AssignPoint(int body, const TScanPoint &point, const TSyncList &source);
    PSyncItem AssignFileItem(const TFileRelation &relation, const TSyncList &source, TPointType pointType);
    PSyncItem AssignScanItem(std::size_t k, const TSyncList &source, TPointType pointType);
    PSyncItem AssignPendingPoint(int body, int locId, const TSyncList &source);
    void MarkPending(TSyncItem &item);
    void MarkAssigned(TSyncItem &item);

    TBarcodeReader FReader;
    std::vector<TScanRelation> FScanRelations;
    std::vector<TFileRelation> FFileRelations;
    bool FScanRelationValid = false;
    // The reader's list version the scan relations point into.
    int FScanListVersion = -1;
    bool FFileRelationValid = false;
    TSchemaDataSet *FUnitSet = nullptr;
    int FLocationField = -1;
    int FBarcodeField = -1;
    int FAssigned = 0;
    int FPendingCount = 0;
};

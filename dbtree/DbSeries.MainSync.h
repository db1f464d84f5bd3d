#pragma once

#include "dbtree/DbSeries.Main.h"
#include "measurement/Data.Enums.h"
#include "series/Series.Mess.h"
#include "series/Series.PassRecords.h"
#include "series/Series.Types.h"
#include "series/scan/Series.BarcodeSync.h"

#include <functional>
#include <memory>

class IProgress;
class TMeasFile;
class TPropAgentSync;
class TResultSet;

// The series on the result database: measurement files handed to it find their pass, or by barcode
// scans their body, or the tree's own choice; they are assigned to the points of the selection and
// written as a new pass with its results. The tree refuses to switch while measurements are loaded or
// written. Main thread only.
class TSeriesMainSync : public TSeriesMain
{
public:
    // common must be a database series' (agents in tmDatabase); places is where scanners are looked for.
    explicit TSeriesMainSync(std::unique_ptr<TSerialCommon> common,
                             TScanPlaces places = TScanPlaces::System());
    ~TSeriesMainSync() override;

    TPropAgentSync &PropAgentSync() const { return *FPropAgentSync; }
    // The path of the series in the tree.
    const TNodePath &Selection() const { return *FSelection; }
    // The standard and routing document of the selected rule; empty without rule.
    const TInspectInfo &InspectInfo() const { return FInspectInfo; }
    TBarSyncRes ScanResult() const { return FScanResult; }
    // The pass the last Synchronisierung wrote; 0 before.
    int SyncPass() const { return FSyncPass; }
    const TROptions &Options() const { return FOptions; }
    // The measurements handed to the series, and those of the stored pass shown.
    const TSyncList &InputList() const { return FInputList; }
    const TSyncList &PassList() const { return FPassList; }
    TBarcodeSync &BarcodeSync() { return FBarcodeSync; }
    // Whether a change of scanners may load the measurements anew; unset: it may.
    std::function<bool()> OnCanMeasChange;

    // Opens the series, selects nothing and reads the options from the database.
    void OpenSeries() override;
    // Empties the lists, deletes a new pass not written and closes the series.
    void CloseSeries() override;
    void CloseEdit() override;
    void TreeSwitch(const TNodePath &selection) override;
    // The definition window changed the database: the tree is loaded anew on the series' path.
    void AfterDataDef();

    // Takes the measurements into the series: the pass they were stored in, or the body their scans
    // name with its one rule, or what the tree selects by itself; then they are assigned to its points.
    void LoadMeasures(const TSyncList &messungen);
    // Writes the measurements as a new pass of the selected body and selects the written pass. Answers
    // the measurement list.
    const TSyncList &Synchronisierung(IProgress &progress);
    // The report's entries of the selected pass.
    std::unique_ptr<TResultSet> ResultSet();
    // The stored result as a measurement document.
    std::unique_ptr<TMeasFile> FileFromResult(int resultId);
    TReportType ReportType();
    void SetReportPath(const QString &fileName);
    // The selected pass is the new one being prepared (or there is none).
    bool NewPass() const;
    // A scanner came or went: losing it is shown, finding one loads the measurements anew.
    void DeviceChange();
    // Handed to the validation and kept in the database when changed.
    void SetOptions(const TROptions &value);
    bool IsPropDirty() const;
    void ResetPropDirty();
    const TSyncList &GetDataList() const;

private:
    // Counts the runs that keep the tree from switching.
    class TSwitchLock;

    std::unique_ptr<TNodePath> CopyOfSelection() const;
    // Opens the series' path in the tree, which switches to the node reached.
    void SelectInTree(bool collapse);
    // The scans name a body with exactly one rule; the selection takes the body and its first rule.
    bool ScannerSelection();
    void AssignMeasures();
    void LoadPoints();
    // The standard of the first measurement, or of the selected rule; the series rule follows it.
    void FollowStandard();
    void UpdateReviews();
    void UpdateScannerReview();
    void UpdateSelectionReview();
    TPassDataSet &SelectedPass();

    TPropAgentSync *FPropAgentSync = nullptr;
    TInspectInfo FInspectInfo;
    int FSyncPass = 0;
    TPassData FPassData;
    std::unique_ptr<TNodePath> FSelection;
    TBarcodeSync FBarcodeSync;
    TBarSyncRes FScanResult = brValid;
    TSyncList FInputList;
    TSyncList FPassList;
    bool FInSync = false;
    int FSwitchLocks = 0;
    TROptions FOptions;
};

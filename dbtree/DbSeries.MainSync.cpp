/*
 * Runs the synchronisation of measurement files with the passes of the result database.
 * LoadMeasures takes in a list and looks for its place by the pass of its files, then by the
 * scanned barcodes, then by the tree's automatic selection. The tree answers through TreeSwitch,
 * which sets the rule, loads the points and fills the measurement list; Synchronisierung then
 * stores that list as a pass and selects it. FSelection is the path all of this works on, and
 * FScanResult carries the barcode outcome to the scanner review.
 */
#include "dbtree/DbSeries.MainSync.h"

#include "database/Data.Main.h"
#include "dbtree/Data.Properties.Agent.h"
#include "dbtree/DbTree.AgentSync.h"
#include "measurement/Files.Meas.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Result.h"
#include "resultdb/Data.Types.h"
#include "schema/Schema.Schema.h"
#include "series/Series.Common.h"
#include "series/Series.MessAgent.h"
#include "series/Series.Progress.h"
#include "series/Series.PunktAgent.h"
#include "series/Series.Validate.h"
#include "uicore/mvc/MVC.ListEntries.h"

namespace {

QString ScanMessage(TBarSyncRes result)
{
    switch (result) {
    case brNoScanner:
        return QStringLiteral("Barcode-Scanner fehlt");
    case brEmpty:
        return QStringLiteral("Keine Barcode Daten");
    case brDefect:
        return QStringLiteral("Barcode-Format ungültig");
    case brUnknown:
        return QStringLiteral("Barcodes fehlen");
    case brTimeOut:
        return QStringLiteral("Barcode nicht zuordbar");
    case brValid:
        return QString();
    case brMissing:
        return QStringLiteral("Fehlende Messungen");
    case brTooMuch:
        return QStringLiteral("Überzählige Messungen");
    case brPending:
        return QStringLiteral("Weiterer Durchgang vorhanden");
    case brOk:
        return QStringLiteral("Barcode-Zuordnung erfolgreich");
    }
    return QString();
}

bool IsScanError(TBarSyncRes result)
{
    // A missing scanner, surplus measurements and a further pass have a message too, but count as
    // hints and not as errors.
    return result == brEmpty || result == brDefect || result == brUnknown || result == brTimeOut ||
           result == brMissing;
}

// A body, or a pass below it, is what a series is written for.
bool BodySelected(const TSelectPath &selection)
{
    // Relies on the order of TEntity: ePass and whatever follows it, such as a single result,
    // counts as a pass or below.
    return selection.Entity == eBody || selection.Entity >= ePass;
}

} // namespace

// Holds the tree where it is while a list is loaded or stored: OnCanSwitch answers no as long as
// the count is above 0. It is a count and not a flag so that locks can nest, and the destructor
// releases it on an exception too.
class TSeriesMainSync::TSwitchLock
{
public:
    explicit TSwitchLock(int &locks) : FLocks(locks) { ++FLocks; }
    ~TSwitchLock() { --FLocks; }
    TSwitchLock(const TSwitchLock &) = delete;
    TSwitchLock &operator=(const TSwitchLock &) = delete;

private:
    int &FLocks;
};

TSeriesMainSync::TSeriesMainSync(std::unique_ptr<TSerialCommon> common, TScanPlaces places)
    : TSeriesMain(std::move(common),
                  [](TDataMain &dataMain) {
                      return TAgents{std::make_unique<TTreeAgentSync>(dataMain),
                                     std::make_unique<TPropAgentSync>(dataMain)};
                  }),
      FPassData(GetDataBaseSystem(), ltdPass), FSelection(std::make_unique<TNodePath>()),
      FBarcodeSync(GetDataBaseSystem(), std::move(places))
{
    CreateList();
    // The cast holds because the lambda above makes a TPropAgentSync.
    FPropAgentSync = static_cast<TPropAgentSync *>(&PropAgent());
    FSelection->OnDataNotEmpty = [this](int id) { return SeriesModel().InspectHasLocations(id); };
    auto findPass = [this](IInfoFile &file) { return SeriesModel().FindFilePass(file); };
    FInputList.OnFindPass = findPass;
    Common().Agents()->MessAgent().Messungen().OnFindPass = findPass;
    TreeAgent().OnCanSwitch = [this] { return FSwitchLocks == 0; };
}

// The lists let go of their measurements and points before the owner lists go.
TSeriesMainSync::~TSeriesMainSync()
{
    // In a destructor the call runs this class's CloseSeries, not that of a derived class.
    CloseSeries();
    DestroyList();
}

void TSeriesMainSync::OpenSeries()
{
    TSeriesMain::OpenSeries();
    FSelection->Clear();
    FOptions = SeriesModel().DataSets().GetOptions();
    Common().Validate()->SetOptions(FOptions);
}

void TSeriesMainSync::CloseSeries()
{
    // The pass list and the agents let go first, and the new pass is deleted while the data sets
    // are still open; the base closes them last.
    FPassList.Close();
    Common().Agents()->Close();
    FPassData.DeleteNewPass();
    TSeriesMain::CloseSeries();
}

void TSeriesMainSync::CloseEdit()
{
    TSeriesMain::CloseEdit();
    Common().Agents()->CloseEdit();
}

void TSeriesMainSync::AfterDataDef()
{
    // The selected rule is read anew when the tree switches back to it: its standard or its points may
    // have changed.
    SeriesModel().Forget();
    TreeAgent().LoadTree();
    SelectInTree(true);
}

std::unique_ptr<TNodePath> TSeriesMainSync::CopyOfSelection() const
{
    // The tree's switch rewrites the series' path while the tree still walks the one it was given.
    auto path = std::make_unique<TNodePath>();
    path->Assign(*FSelection);
    return path;
}

void TSeriesMainSync::SelectInTree(bool collapse)
{
    TreeAgent().Select(*CopyOfSelection(), collapse);
}

void TSeriesMainSync::LoadMeasures(const TSyncList &messungen)
{
    if (!GetDataBuild().Connected() || messungen.Empty())
        return;
    // A path that cannot be selected is cut at its own entity by setting the id there to 0.
    if (!FSelection->CanSelect())
        FSelection->SetItems(FSelection->Entity, 0);
    FSyncPass = 0;
    FScanResult = brValid;
    // Copied first: a scanner change loads the series' own input list again.
    const TSyncList input = messungen;
    FInputList.Assign(input);
    FInputList.CheckSyncMode();
    int pass = 0;
    // Only a list without unsynchronised files can point to a stored pass, and its first file
    // stands for all of them. Otherwise pass stays 0 and the place is searched below.
    if (!FInputList.HasUnsync())
        if (const PSyncItem first = FInputList.First(); first && first->SyncFile())
            pass = SeriesModel().PassFromFile(*first->SyncFile(), *FSelection);
    Common().Validate()->SetDurchgang(pass);
    {
        const TSwitchLock lock(FSwitchLocks);
        // The order matters, since the first success ends the search: a known pass leaves the
        // barcodes unread, and AutoSelection is tried only when the scanner gave no clear place.
        // If all three fail, SelectBak is given the path as it stands by then.
        if (pass != 0 || ScannerSelection() || TreeAgent().AutoSelection(*FSelection)) {
            SelectInTree(true);
        } else {
            TreeAgent().SelectBak(*CopyOfSelection(), ePass);
        }
        // Without an inspection rule in the path the measurements are assigned here, so that the
        // input is still shown.
        if (FSelection->Items(eInspection) == 0)
            AssignMeasures();
    }
    if (pass == 0)
        UpdateReviews();
}

bool TSeriesMainSync::ScannerSelection()
{
    const TBarcodeSync::TValidation validation = FBarcodeSync.Validate(FInputList);
    FScanResult = validation.Result;
    // Results below brValid name no usable body, so the selection stays as it was.
    if (FScanResult < brValid)
        return false;
    // The body is kept even if the answer is false. With two inspection rules, for example, the
    // size is 2 and the choice stays open, but the searches that follow start from the scanned
    // body.
    FSelection->SetItems(eBody, validation.Body);
    return SeriesModel().DataSets().InspectionsFromBody(*FSelection).size() == 1;
}

void TSeriesMainSync::AssignMeasures()
{
    FPassList.Close();
    // Clears the outcome of an earlier assignment, while a failed scan, which lies below brValid,
    // is kept for the review.
    if (FScanResult > brValid)
        FScanResult = brValid;
    Points().Open(*FSelection);
    TMessAgent &mess = Common().Agents()->MessAgent();
    // Above a pass the input is matched to the points by barcode; from a pass downwards its stored
    // files are shown. A dirty list is not assigned anew but asked for its backup, and SetBackup
    // is called before the stored files replace the list.
    if (FSelection->Entity < ePass) {
        if (mess.Dirty()) {
            mess.GetBackup();
        } else {
            TSyncList assigned;
            FScanResult =
                FBarcodeSync.AssignMessungen(Points(), FInputList, assigned, FSelection->Items(eBody));
            mess.SetMessungen(assigned);
        }
    } else {
        mess.SetBackup();
        Results().GetFileList(Points(), FSelection->Items(ePass), FPassList, FInSync);
        mess.SetMessungen(FPassList);
    }
    // If nothing was assigned or stored, the whole input is shown instead of an empty list.
    if (mess.Messungen().Empty())
        mess.SetMessungen(FInputList);
    mess.Open();
}

void TSeriesMainSync::FollowStandard()
{
    // Later sources override earlier ones: the present rule or the default, then the first input
    // file, then the selected inspection rule. If the window has standard A, the file B and the
    // inspection rule C, the result is C; with richtNil in the inspection rule it is B.
    TRichtlinie standard = Rule() ? Rule()->Richtlinie() : DefaultStandard();
    if (const PSyncItem first = FInputList.First())
        standard = first->Richtlinie();
    FInspectInfo = SeriesModel().GetInspectInfo(FSelection->Items(eInspection)).value_or(TInspectInfo());
    if (FInspectInfo.Richtl != richtNil)
        standard = FInspectInfo.Richtl;
    if (!Rule() || Rule()->Richtlinie() != standard)
        ChangeRule(standard);
}

void TSeriesMainSync::LoadPoints()
{
    TPunktAgent &points = Common().Agents()->PunktAgent();
    points.Close();
    TPunkteList list;
    // Rule() is used without a test, so FollowStandard has to run before this method.
    Points().LoadPoints(*FSelection, list, &Rule()->Point(), Rule()->Limit);
    points.SetPunkte(list);
    points.Open();
}

void TSeriesMainSync::TreeSwitch(const TNodePath &selection)
{
    // The path is taken over first because every step below reads FSelection. The rule comes
    // before the points, which are loaded with its limits, and the measurements come before the
    // selection of a single result among them.
    FSelection->Assign(selection);
    FollowStandard();
    Common().Validate()->SetDurchgang(FSelection->Items(ePass));
    LoadPoints();
    AssignMeasures();
    Common().Agents()->MessAgent().Select(FSelection->Items(eResult));
    // A body without a pass is where a new pass can be written, so one is prepared; NewPass then
    // lets the scanner review appear.
    if (FSelection->Entity == eBody)
        FPassData.SetNewPass(*FSelection);
    // The base comes after the lists are filled, so listeners of OnTreeSwitch find the points and
    // measurements of the new selection.
    TSeriesMain::TreeSwitch(*FSelection);
    UpdateReviews();
}

const TSyncList &TSeriesMainSync::Synchronisierung(IProgress &progress)
{
    TSeriesAgents &agents = *Common().Agents();
    // This is a reference to the agent's own list. Closing the agents and selecting the pass fills
    // it again, so the caller gets the list as it stands after the switch, not the one that was
    // stored.
    const TSyncList &list = agents.MessAgent().Messungen();
    {
        const TProgressRun run(progress, list.Count());
        // Ends with the block, so the tree is free to switch again when SelectInTree runs below.
        const TSwitchLock lock(FSwitchLocks);
        FPassData.SetNewPass(*FSelection);
        Points().Open(*FSelection);
        Results().SetResults(Points(), FPassData, list, *FSelection, Rule(),
                             [&] { progress.ProgressStep(); });
        FSyncPass = FSelection->Items(ePass);
        FBarcodeSync.Synchronisierung();
        FPassData.FinishNewPass();
    }
    agents.Close();
    ResetPropDirty();
    TreeAgent().SetNewSubNodes({eBody});
    // AssignMeasures passes the flag on to GetFileList, so it must be set for just this one
    // switch. The catch block resets it, or later selections would still be read as part of a
    // synchronisation.
    FInSync = true;
    try {
        SelectInTree(false);
    } catch (...) {
        FInSync = false;
        throw;
    }
    FInSync = false;
    return list;
}

std::unique_ptr<TResultSet> TSeriesMainSync::ResultSet()
{
    Points().Open(*FSelection);
    const TSyncList &list = GetDataList();
    // With roNoChart the measurement files are not appended to the items; empty items in the list
    // are skipped.
    if (!FOptions.contains(roNoChart))
        for (const PSyncItem &item : list)
            if (item)
                item->AppendMeasFile(Rule());
    return Results().GetResults(Points(), FSelection->Items(ePass), FOptions.contains(roAverage), list,
                                Rule()->Richtlinie());
}

std::unique_ptr<TMeasFile> TSeriesMainSync::FileFromResult(int resultId)
{
    const PSyncItem item = TSyncItem::CreateMeas(Rule(), resultId);
    FPassData.SetPass(*FSelection);
    Results().LoadResult(FPassData, *item, *FSelection);
    // The file is taken out of the item, which ends with this method, and belongs to the caller.
    return item->TakeMeasFile();
}

TPassDataSet &TSeriesMainSync::SelectedPass()
{
    // Each call sets the pass data to the current selection. The data set may be inactive or at
    // its end if no pass is selected, which callers test before they read.
    FPassData.SetPass(*FSelection);
    return *FPassData.PassDataSet();
}

TReportType TSeriesMainSync::ReportType()
{
    TPassDataSet &pass = SelectedPass();
    // A negative field index means that the table has no such field; repSingle is then the answer,
    // as it is without a pass.
    if (!pass.GetActive() || pass.Eof() || pass.ReportTypeField() < 0)
        return repSingle;
    return TReportType(pass.Value(pass.ReportTypeField()).toInt());
}

void TSeriesMainSync::SetReportPath(const QString &fileName)
{
    TPassDataSet &pass = SelectedPass();
    if (!pass.GetActive() || pass.Eof() || pass.ReportPathField() < 0)
        return;
    pass.Edit();
    pass.SetValue(pass.ReportPathField(), fileName);
    pass.Post();
    // The record was changed behind the property list, which has to read it again to show the
    // path.
    PropAgent().Refresh();
}

bool TSeriesMainSync::NewPass() const
{
    return FPassData.IsNew(*FSelection);
}

void TSeriesMainSync::DeviceChange()
{
    const TBarcodeReader::TDeviceChange change = FBarcodeSync.Reader().DeviceChange();
    if (!change.Changed || !GetDataBuild().Connected())
        return;
    // A lost scanner changes only the review and leaves the measurements alone. A new one loads
    // the input again to read its barcodes, unless OnCanMeasChange refuses; without that callback
    // nothing stands in the way.
    if (change.Lost) {
        FScanResult = brNoScanner;
        UpdateScannerReview();
    } else if (!OnCanMeasChange || OnCanMeasChange()) {
        LoadMeasures(FInputList);
    }
}

void TSeriesMainSync::SetOptions(const TROptions &value)
{
    // Equal options return early, which saves writing them to the database again.
    if (value == FOptions)
        return;
    FOptions = value;
    Common().Validate()->SetOptions(value);
    SeriesModel().DataSets().SetOptions(value);
}

bool TSeriesMainSync::IsPropDirty() const
{
    TEntries *entries = PropAgent().Entries();
    return entries && entries->Dirty();
}

void TSeriesMainSync::ResetPropDirty()
{
    if (TEntries *entries = PropAgent().Entries())
        entries->Reset();
}

const TSyncList &TSeriesMainSync::GetDataList() const
{
    return Common().Agents()->MessAgent().Messungen();
}

void TSeriesMainSync::UpdateReviews()
{
    UpdateScannerReview();
    UpdateSelectionReview();
}

void TSeriesMainSync::UpdateScannerReview()
{
    TReviews &reviews = Common().Reviews();
    // Barcodes matter only for a new pass whose list is not dirty; in other cases an old message
    // is removed. A result of brValid sets the review without error and with an empty text.
    if (!NewPass() || Common().Agents()->MessAgent().Dirty())
        reviews.DelReview(revScanner);
    else
        reviews.SetReview(revScanner, IsScanError(FScanResult), ScanMessage(FScanResult));
}

void TSeriesMainSync::UpdateSelectionReview()
{
    TReviews &reviews = Common().Reviews();
    if (BodySelected(*FSelection)) {
        reviews.DelReview(revSelection);
        return;
    }
    // Names what is still to be chosen: the body if an inspection rule is selected, otherwise the
    // inspection rule. The table's gender decides between "Keine" and "Kein" before its caption is
    // put in.
    const TSchemaTable *table =
        GetEntityTable(&GetSchema(), FSelection->Entity == eInspection ? eBody : eInspection);
    const QString text =
        table->Gender() == genFEM ? QStringLiteral("Keine %1 gewählt") : QStringLiteral("Kein %1 gewählt");
    reviews.SetReview(revSelection, true, text.arg(table->Caption()));
}

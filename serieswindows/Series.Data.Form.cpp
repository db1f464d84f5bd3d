/*
 * Builds the series window over the database and passes most of its work on to FSeriesMain. The
 * constructor lays out the widgets, ties the agents to their views, sets the callbacks and then
 * starts the common part; the series itself is opened in AfterShow, once the window is visible.
 * After that, control comes back through callbacks: a new tree selection arrives in TreeSwitch, a
 * changed review in ReviewsChanged and a device event in DeviceChange. Before the measurements are
 * replaced, CanMeasChange can refuse. The destructor undoes these ties before the members go.
 */
#include "serieswindows/Series.Data.Form.h"

#include "app/paint/Paint.Report.h"
#include "app/paint/Paint.Tz.h"
#include "database/Data.Main.h"
#include "database/Data.Redirect.h"
#include "dbtree/Data.Properties.Agent.h"
#include "dbtree/DbSeries.MainSync.h"
#include "dbtree/DbTree.Agent.h"
#include "foundation/base/PropList.h"
#include "measurement/Files.Meas.h"
#include "measurement/Rule.Result.h"
#include "series/Series.Common.h"
#include "series/Series.MessAgent.h"
#include "series/Series.PunktAgent.h"
#include "series/Series.Validate.h"
#include "series/scan/Series.ScanNotify.h"
#include "serieswindows/DbTree.Factory.h"
#include "serieswindows/Series.Frame.h"
#include "serieswindows/Series.FrameProperties.h"
#include "serieswindows/Series.ScannerPanel.h"
#include "ui/controls/FormManager.h"
#include "ui/mvc/MVC.ListFactory.Vcl.h"
#include "uicore/mvc/MVC.Tree.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
const QString BodyPropCaption = QStringLiteral("Eigenschaften für neuen Durchgang");
} // namespace

TFormSeriesData::TFormSeriesData(QWidget *owner, const TSeriesProgram &program, TScanPlaces places)
    : TFormSeries(owner, program), FTreeView(new QTreeView(PanelLeft())), FFrameProp(nullptr),
      FScannerPanel(new TScannerPanel(this))
{
    setObjectName(QStringLiteral("FormSeriesData"));
    // Bound while common is still held here. The later move hands over only the pointer, so the
    // bound agent stays the same object, but common is empty afterwards and the code goes on
    // through FSeriesMain->Common().
    auto common = std::make_unique<TSerialCommon>(tmDatabase, false, GetSchema());
    BindMessAgent(common->Agents()->MessAgent());

    // Tree over property list on the left, as the splitter lets the user share the height.
    auto *splitter = new QSplitter(Qt::Vertical, PanelLeft());
    splitter->setObjectName(QStringLiteral("Splitter_1"));
    auto *panel1 = new QWidget(splitter);
    panel1->setObjectName(QStringLiteral("Panel_1"));
    auto *layout1 = new QVBoxLayout(panel1);
    layout1->setContentsMargins(0, 0, 0, 0);
    auto *labelSelect = new QLabel(QStringLiteral("Selektion"), panel1);
    labelSelect->setObjectName(QStringLiteral("LabelSelect"));
    // The view was created in the initializer list under PanelLeft, as panel1 did not exist yet,
    // and moves to its real parent here.
    FTreeView->setParent(panel1);
    FTreeView->setObjectName(QStringLiteral("TreeView"));
    FTreeView->setToolTip(QStringLiteral("Selektion"));
    layout1->addWidget(labelSelect);
    // The stretch of 1 gives the tree all spare height, while the label keeps its own.
    layout1->addWidget(FTreeView, 1);
    auto *panel2 = new QWidget(splitter);
    panel2->setObjectName(QStringLiteral("Panel_2"));
    auto *layout2 = new QVBoxLayout(panel2);
    layout2->setContentsMargins(0, 0, 0, 0);
    FFrameProp = new TFrameProperties(panel2);
    FFrameProp->LabelProp()->setText(QStringLiteral("Eigenschaften für Durchgang"));
    layout2->addWidget(FFrameProp);
    splitter->addWidget(panel1);
    splitter->addWidget(panel2);
    PanelLeft()->layout()->addWidget(splitter);
    // The captions of the tree's records and of the property rows need more room than the base gives.
    PanelLeft()->setMinimumWidth(280);

    FSeriesMain = std::make_unique<TSeriesMainSync>(std::move(common), std::move(places));
    TTreeFactory::BuildTreeView(FSeriesMain->TreeAgent(), *FTreeView);
    TListFactory::BuildEntryList(&FSeriesMain->PropAgent(), FFrameProp->ListView());
    FFrameProp->FitColumns();
    TSerialCommon &serial = FSeriesMain->Common();
    TListFactory::BuildEntryTable(&serial.Agents()->PunktAgent(), FrameSeries().ListPunkt(),
                                  &FrameSeries().ImagesPunkt());
    TListFactory::BuildEntryTable(&serial.Agents()->MessAgent(), FrameSeries().ListMess(),
                                  &FrameSeries().ImagesMess());
    // The callbacks are in place before Start, so that whatever it reports already reaches the
    // window. ReviewsChanged uses FSeriesMain and FScannerPanel, so both have to exist by now.
    FSeriesMain->OnTreeSwitch = [this](const TNodePath &selection) { TreeSwitch(selection); };
    FSeriesMain->OnCanMeasChange = [this] { return CanMeasChange(); };
    serial.Reviews().OnUpdate = [this](TReviews &, TReview) { ReviewsChanged(); };
    serial.Start();

    FScannerPanel->setObjectName(QStringLiteral("StatusPanel3"));
    FScannerPanel->setMinimumWidth(160);
    statusBar()->addWidget(FScannerPanel, 1);
    // The third panel ends under the points list; the scanner's panel stands under the measurements.
    FrameSeries().FitPunktColumns();
    // Resizing the points list has to adjust a status panel too; eventFilter does that.
    FrameSeries().ListPunkt()->installEventFilter(this);

    setTabOrder(FTreeView, FFrameProp->ListView());
    setTabOrder(FFrameProp->ListView(), FrameSeries().ListPunkt());
    setTabOrder(FrameSeries().ListPunkt(), FrameSeries().ListMess());
    // With click focus only, the Tab key skips the points list and goes from the property list to
    // the measurements, although the list stands in the tab order.
    FrameSeries().ListPunkt()->setFocusPolicy(Qt::ClickFocus);
    SetReportType(repUser);

    QAction *define =
        AddAction("ActionDefine", QStringLiteral("Vorgaben"), QStringLiteral("Vorgaben für Prüfungen"));
    // Opened after the action's own work is done, as a posted request, so that the definition window
    // never starts inside the menu's event handling.
    connect(define, &QAction::triggered, this,
            [this] { QMetaObject::invokeMethod(this, &TFormSeriesData::ShowDefine, Qt::QueuedConnection); });
    QAction *inactive =
        AddAction("ActionShowInactive", QStringLiteral("Alle ausgeblendeten Knoten anzeigen"), QString());
    inactive->setCheckable(true);
    connect(inactive, &QAction::toggled, this, &TFormSeriesData::ShowInactiveExecute);
    QMenu *edit = Menu(QStringLiteral("MenuBearbeiten"));
    edit->addAction(define);
    Menu(QStringLiteral("MenuAnsicht"))->addAction(inactive);
    // Stays off until TreeSwitch meets a selection whose rule has a routing.
    Action(QStringLiteral("ActionRouteShow"))->setEnabled(false);

    // Scanners come as serial ports, as USB devices or as drives that hold a simulation's file; a
    // drive's file is readable once the drive is mounted.
    FScanNotify = std::make_unique<TScanNotify>([this] { DeviceChange(); });
}

// The device notifier goes first, so no device event can start a load while the window is being
// taken down. The callbacks capture this and are emptied because FSeriesMain is destroyed only
// after this body, when a late report would otherwise call into a half-destroyed window.
TFormSeriesData::~TFormSeriesData()
{
    FScanNotify.reset();
    FSeriesMain->Common().Reviews().OnUpdate = {};
    FSeriesMain->OnTreeSwitch = {};
    FSeriesMain->OnCanMeasChange = {};
}

// Keeps the status panel's edge in line with the points list. With a list 400 wide and panel 1 at
// 150 the width becomes 256; with a list of 100 the sum is -44 and is held at 0. The event still
// goes on to the base class, so the list handles its own resize.
bool TFormSeriesData::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FrameSeries().ListPunkt() && event->type() == QEvent::Resize)
        SetStatusWidth(std::max(0, FrameSeries().ListPunkt()->width() - StatusPanel(1)->width() + 6));
    return TFormSeries::eventFilter(watched, event);
}

void TFormSeriesData::SetOptions(TROptions options)
{
    FSeriesMain->SetOptions(options);
}

TROptions TFormSeriesData::GetOptions() const
{
    return FSeriesMain->Options();
}

void TFormSeriesData::AfterShow()
{
    FSeriesMain->OpenSeries();
    TFormSeries::AfterShow();
    // Shown once more at the end, so that actions and scanner text fit the state after the series
    // was opened.
    ReviewsChanged();
}

// Kind 0 asks for the measurements, 1 for the properties and 2 for either; any other value gives
// false. With roNoConfProp set, edited properties do not count as changes, so kind 1 is then
// false.
bool TFormSeriesData::HasChanges(int kind) const
{
    if (kind < 0 || kind > 2)
        return false;
    const bool props = (kind == 1 || kind == 2) && !FSeriesMain->Options().contains(roNoConfProp) &&
                       FSeriesMain->IsPropDirty();
    const bool measurements = (kind == 0 || kind == 2) && FSeriesMain->Common().Agents()->MessAgent().Dirty();
    return props || measurements;
}

const TSyncList &TFormSeriesData::Synchronize()
{
    return FSeriesMain->Synchronisierung(*this);
}

std::unique_ptr<TPainter> TFormSeriesData::CreatePainter()
{
    const TReportType type = FSeriesMain->ReportType();
    // CreateTzReport is asked only for repUser and may give no painter. Then the standard report
    // takes over, as it does for the other types; its last argument is false for repSingle alone.
    std::unique_ptr<TPainter> painter;
    if (type == repUser)
        painter = CreateTzReport(FSeriesMain->ResultSet());
    if (!painter)
        painter = std::make_unique<TPaintReport>(FSeriesMain->ResultSet(),
                                                 BuildCharts(FSeriesMain->GetDataList()), type != repSingle);
    // Filled in for whichever painter was chosen, so both kinds of report get the same properties.
    FSeriesMain->GetReportPropList(painter->PropList());
    return painter;
}

void TFormSeriesData::FilesLoaded()
{
    FSeriesMain->LoadMeasures(Messungen());
    FTreeView->setFocus();
}

void TFormSeriesData::CloseEdit()
{
    FSeriesMain->CloseEdit();
}

void TFormSeriesData::AfterExport(const QString &fileName)
{
    FSeriesMain->SetReportPath(fileName);
}

const PRule &TFormSeriesData::SeriesRule() const
{
    return FSeriesMain->Rule();
}

int TFormSeriesData::SeriesBlockNr() const
{
    return FSeriesMain->Common().Validate()->BlockNr();
}

// Only a file already in the series' data list is read again; false tells the caller that the name
// is not part of it and nothing was done.
bool TFormSeriesData::ReloadFile(const QString &fileName)
{
    if (FSeriesMain->GetDataList().Find(fileName).Item == nullptr)
        return false;
    FSeriesMain->Common().Agents()->MessAgent().Update(fileName);
    return true;
}

void TFormSeriesData::CloseSeries()
{
    FSeriesMain->CloseSeries();
}

void TFormSeriesData::FillRoutingForm(IRoutingForm &form)
{
    // The base class fills the form first, and the template is read from the form after that.
    TFormSeries::FillRoutingForm(form);
    FSeriesMain->GetRoutePropList(form.PropList(), form.Template());
}

void TFormSeriesData::AfterDataDef()
{
    FSeriesMain->AfterDataDef();
}

void TFormSeriesData::DeviceChange()
{
    FSeriesMain->DeviceChange();
}

// The base class handles a null item, a window without a main form and an item whose result id is
// 0 or less. Otherwise the main form gets the id and a function that makes the file from it; the
// function captures this.
void TFormSeriesData::ShowFile(TSyncItem *item)
{
    // A measurement of a stored pass is built from its result in the database, not read from its file.
    if (item && MainForm() && item->ResultID() > 0)
        MainForm()->AssignMeasFile(item->ResultID(),
                                   [this](int id) { return FSeriesMain->FileFromResult(id); });
    else
        TFormSeries::ShowFile(item);
}

void TFormSeriesData::TreeSwitch(const TNodePath &selection)
{
    // A selected body stands for a pass still to be made, so it gets the fixed caption; other
    // records take theirs from the database's hints.
    FFrameProp->LabelProp()->setText(
        selection.Entity == eBody ? BodyPropCaption : FSeriesMain->DataMain().Redirect().PropHint(selection));
    // The series has read the selected rule before it tells of the switch.
    const QString &routing = FSeriesMain->InspectInfo().Routing;
    SetRouting(routing);
    Action(QStringLiteral("ActionRouteShow"))->setEnabled(!routing.isEmpty());
}

// Returning false keeps the present measurements. Kind 0 limits the question to unsaved
// measurements, so edited properties do not matter here.
bool TFormSeriesData::CanMeasChange()
{
    if (!QuerySave(0))
        return false;
    TMessAgent &mess = FSeriesMain->Common().Agents()->MessAgent();
    // If the answer allowed the change but the agent is still dirty, the mark is dropped;
    // HasChanges would otherwise go on reporting measurements that are about to be replaced.
    if (mess.Dirty())
        mess.SetDirty(false);
    return true;
}

void TFormSeriesData::ReviewsChanged()
{
    ShowReviews(FSeriesMain->Common());
    ShowScannerReview();
}

// An error leaves only opening. Unsaved measurements or a new pass add synchronizing, and a report
// is offered only when neither applies, so the two are never enabled together by this method.
void TFormSeriesData::ShowReview(const TReviewItem &item)
{
    if (item.Error)
        UpdateActions(sfOpen);
    else if (HasChanges(0) || FSeriesMain->NewPass())
        UpdateActions(sfOpen | sfSync);
    else
        UpdateActions(sfOpen | sfReport);
}

void TFormSeriesData::ShowScannerReview()
{
    const TReviewItem &scanner = FSeriesMain->Common().Reviews().GetItem(revScanner);
    FScannerPanel->setText(scanner.Msg);
    // Starts from the application's palette each time, so the red of an earlier error disappears
    // as soon as the scanner is fine again.
    QPalette palette = QApplication::palette(FScannerPanel);
    if (scanner.Error)
        palette.setColor(QPalette::WindowText, Qt::red);
    FScannerPanel->setPalette(palette);
}

void TFormSeriesData::ShowDefine()
{
    TFormManager::Instance()->ShowForm(QStringLiteral("Series.Define"), this, QString());
}

void TFormSeriesData::ShowInactiveExecute(bool checked)
{
    // Without nodes in the agent the toggle has no effect on the tree.
    if (TNodes *nodes = FSeriesMain->TreeAgent().Nodes())
        nodes->SetShowInactive(checked);
}

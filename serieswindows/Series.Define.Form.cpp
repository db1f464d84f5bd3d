/*
 * Builds the window for editing the definitions: the schema tree on the left, the selected
 * record's properties on the right with hints below, and a status bar. The constructor creates the
 * widgets, then FSeriesMain, then the callbacks between them. The series is opened only after the
 * first showEvent, through the event loop. From then on a selection runs TreeSwitch, a changed
 * review runs ReviewsChanged, and a property that needs a file runs SelectPath. Closing deletes
 * the window, and its destructor closes the series and asks an open series window to load its tree
 * again.
 */
#include "serieswindows/Series.Define.Form.h"

#include "database/Data.Main.h"
#include "database/Data.Redirect.h"
#include "dbtree/Data.Properties.Agent.h"
#include "dbtree/DbSeries.MainDef.h"
#include "dbtree/DbTree.Agent.h"
#include "foundation/base/Global.h"
#include "foundation/logging/Data.Logger.h"
#include "series/Series.Common.h"
#include "serieswindows/DbTree.Factory.h"
#include "serieswindows/Series.Data.Form.h"
#include "serieswindows/Series.FrameProperties.h"
#include "ui/controls/FormLook.h"
#include "ui/controls/FormManager.h"
#include "ui/mvc/MVC.ListFactory.Vcl.h"
#include "uicore/mvc/MVC.ListEntries.h"
#include "uicore/mvc/MVC.Tree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

TFormSeriesDefine::TFormSeriesDefine(QWidget *owner)
    : QMainWindow(owner), FPanelTree(new QWidget(this)), FPanelButtom(nullptr), FTreeView(nullptr),
      FCheckBoxInaktive(nullptr), FFrameProp(nullptr), FLabelNodeHint(nullptr), FLabelPropHint(nullptr)
{
    setObjectName(QStringLiteral("FormSeriesDefine"));
    setWindowTitle(QStringLiteral("Vorgaben für Reihenmessung"));
    // Closing deletes the object, so the window must be created with new, and the destructor is
    // where the work on closing is done.
    setAttribute(Qt::WA_DeleteOnClose);
    TDbLogger::LogMessage(ltdCommon, QStringLiteral("  -- Definition --"), 0);

    auto *splitterV = new QSplitter(Qt::Horizontal, this);
    splitterV->setObjectName(QStringLiteral("SplitterV"));
    FPanelTree->setObjectName(QStringLiteral("PanelTree"));
    auto *treeLayout = new QVBoxLayout(FPanelTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    auto *labelTree = new QLabel(QStringLiteral("Schema"), FPanelTree);
    labelTree->setObjectName(QStringLiteral("LabelTree"));
    FTreeView = new QTreeView(FPanelTree);
    FTreeView->setObjectName(QStringLiteral("TreeView"));
    FTreeView->setToolTip(QStringLiteral("Schema Definition"));
    FCheckBoxInaktive = new QCheckBox(QStringLiteral("Alle anzeigen"), FPanelTree);
    FCheckBoxInaktive->setObjectName(QStringLiteral("CheckBoxInaktive"));
    treeLayout->addWidget(labelTree);
    treeLayout->addWidget(FTreeView, 1);
    treeLayout->addWidget(FCheckBoxInaktive);

    auto *panelRight = new QWidget(splitterV);
    panelRight->setObjectName(QStringLiteral("PanelRight"));
    auto *rightLayout = new QVBoxLayout(panelRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *splitterH = new QSplitter(Qt::Vertical, panelRight);
    splitterH->setObjectName(QStringLiteral("SplitterH"));
    auto *panelProperty = new QWidget(splitterH);
    panelProperty->setObjectName(QStringLiteral("PanelProperty"));
    auto *propLayout = new QVBoxLayout(panelProperty);
    propLayout->setContentsMargins(0, 0, 0, 0);
    FFrameProp = new TFrameProperties(panelProperty);
    propLayout->addWidget(FFrameProp);
    // The hints of the node and of the row share the bottom panel in halves.
    FPanelButtom = new QWidget(splitterH);
    FPanelButtom->setObjectName(QStringLiteral("PanelButtom"));
    auto *hintLayout = new QVBoxLayout(FPanelButtom);
    hintLayout->setContentsMargins(2, 2, 2, 2);
    FLabelNodeHint = new QLabel(FPanelButtom);
    FLabelNodeHint->setObjectName(QStringLiteral("LabelNodeHint"));
    FLabelPropHint = new QLabel(FPanelButtom);
    FLabelPropHint->setObjectName(QStringLiteral("LabelPropHint"));
    for (QLabel *label : {FLabelNodeHint, FLabelPropHint}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        hintLayout->addWidget(label, 1);
    }
    splitterH->addWidget(panelProperty);
    splitterH->addWidget(FPanelButtom);
    // Only the property list has a stretch factor, so it takes the height gained on resizing while
    // the hints keep theirs.
    splitterH->setStretchFactor(0, 1);
    rightLayout->addWidget(splitterH);
    splitterV->addWidget(FPanelTree);
    splitterV->addWidget(panelRight);
    // In the same way the right side takes the added width and the tree keeps its own.
    splitterV->setStretchFactor(1, 1);
    setCentralWidget(splitterV);
    // The first status panel is as wide as the tree, so it has to follow when the user drags the
    // splitter.
    connect(splitterV, &QSplitter::splitterMoved, this, &TFormSeriesDefine::FitStatus);

    for (int i = 0; i < 2; ++i) {
        FStatus[i] = new QLabel(this);
        FStatus[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    }
    statusBar()->addWidget(FStatus[0]);
    statusBar()->addWidget(FStatus[1], 1);

    FActionShowInactive = new QAction(QStringLiteral("Alle ausgeblendeten Knoten anzeigen"), this);
    FActionShowInactive->setObjectName(QStringLiteral("ActionShowInactive"));
    FActionShowInactive->setCheckable(true);
    addAction(FActionShowInactive);
    // Check box and action set each other. This does not run in circles, because toggled is sent
    // only when the state really changes: a click on the box checks the action, which sets the box
    // to the value it already has, and there it ends.
    connect(FCheckBoxInaktive, &QCheckBox::toggled, FActionShowInactive, &QAction::setChecked);
    connect(FActionShowInactive, &QAction::toggled, FCheckBoxInaktive, &QCheckBox::setChecked);
    // FSeriesMain is created further down, so the action must not be toggled before that point.
    // The lambda looks it up only when it runs.
    connect(FActionShowInactive, &QAction::toggled, this, [this](bool checked) {
        if (TNodes *nodes = FSeriesMain->TreeAgent().Nodes())
            nodes->SetShowInactive(checked);
    });
    // The property list of the selected record into a file, as the list itself saves it.
    auto *saveList = new QAction(QStringLiteral("Liste speichern"), this);
    saveList->setObjectName(QStringLiteral("ActionSaveList"));
    saveList->setShortcut(QKeySequence::Save);
    addAction(saveList);
    connect(saveList, &QAction::triggered, this, [this] {
        // The list's adapter may be null, in which case the shortcut does nothing.
        if (IListAdapter *adapter = FSeriesMain->PropAgent().Adapter())
            adapter->SaveAs();
    });

    auto common = std::make_unique<TSerialCommon>(tmDatabase, true, GetSchema());
    common->Reviews().OnUpdate = [this](TReviews &, TReview) { ReviewsChanged(); };
    FSeriesMain = std::make_unique<TSeriesMainDef>(std::move(common));
    // The views are tied to their agents here, although the series is opened only after the window
    // is shown, so its data finds them ready.
    TTreeFactory::BuildTreeView(FSeriesMain->TreeAgent(), *FTreeView);
    TListFactory::BuildEntryList(&FSeriesMain->PropAgent(), FFrameProp->ListView());
    FFrameProp->FitColumns();
    FSeriesMain->OnTreeSwitch = [this](const TNodePath &selection) { TreeSwitch(selection); };
    // The help text of the current property row goes to the lower hint label; TreeSwitch fills the
    // upper one and clears this one.
    FSeriesMain->PropAgent().OnSwitch = [this](const QString &help) { FLabelPropHint->setText(help); };
    FSeriesMain->PropAgent().OnSelectPath = [this](QString &fileName) { return SelectPath(fileName); };
    resize(820, 560);
}

// The callbacks are emptied first, since closing the series could otherwise report into labels of
// a window that is going away. FSeriesMain is then freed here and not with the members, so the
// series is gone before the reload is queued, and the tree and list views still exist while it is
// destroyed.
TFormSeriesDefine::~TFormSeriesDefine()
{
    FSeriesMain->Common().Reviews().OnUpdate = {};
    FSeriesMain->OnTreeSwitch = {};
    FSeriesMain->PropAgent().OnSwitch = {};
    FSeriesMain->PropAgent().OnSelectPath = {};
    FSeriesMain->CloseSeries();
    FSeriesMain.reset();
    // The series window's tree shows the definitions: whatever was edited, it loads them anew, after
    // this window is gone.
    if (const TFormLook *look = TFormManager::Instance()
                                    ? TFormManager::Instance()->TryFindLook(QStringLiteral("Series.Data"))
                                    : nullptr)
        if (auto *series = qobject_cast<TFormSeriesData *>(look->Form()))
            QMetaObject::invokeMethod(series, &TFormSeriesData::AfterDataDef, Qt::QueuedConnection);
    // Logged after the series is closed, as the counterpart of the constructor's entry, so
    // everything logged in between belongs to this window's lifetime.
    TDbLogger::LogMessage(ltdCommon, QStringLiteral("  -- End Of Definition --"), 0);
}

QFileDialog &TFormSeriesDefine::OpenDialog()
{
    // Made on the first request and then kept, as a child of this window, so later calls find the
    // same dialog and Qt deletes it along with the window.
    if (!FOpenDialog) {
        FOpenDialog = new QFileDialog(this, QStringLiteral("Vorlage öffnen"));
        FOpenDialog->setObjectName(QStringLiteral("OpenDialog"));
        FOpenDialog->setOption(QFileDialog::DontUseNativeDialog);
        FOpenDialog->setNameFilter(QStringLiteral("HTML-Dateien (*.htm *.html)"));
        // Limits the choice to one file that exists, which is why SelectPath needs just the first
        // name.
        FOpenDialog->setFileMode(QFileDialog::ExistingFile);
    }
    return *FOpenDialog;
}

void TFormSeriesDefine::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window can be shown more than once, for example after being hidden. The flag keeps the
    // sizes the user has set and stops the series from being opened a second time.
    if (!FOpened) {
        FOpened = true;
        // The splitters share out the room the window has only once it is shown.
        findChild<QSplitter *>(QStringLiteral("SplitterV"))->setSizes({260, width() - 260});
        // At a height of 560 the properties get 420 and the hints 140. Both splitters are found by
        // the object names given in the constructor, so a name changed there has to be changed
        // here too.
        findChild<QSplitter *>(QStringLiteral("SplitterH"))->setSizes({height() * 3 / 4, height() / 4});
        // Opened once the window is on the screen: the connection and the tree may take a while.
        QTimer::singleShot(0, this, [this] {
            // Starts with the inactive nodes hidden; toggled is sent only if the action was
            // checked before. As the timer has this window as its context, the call is dropped if
            // the window is deleted first.
            FActionShowInactive->setChecked(false);
            FSeriesMain->OpenSeries();
        });
    }
    // Comes after the splitter sizes, because the status panel copies the tree panel's width.
    FitStatus();
}

void TFormSeriesDefine::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FitStatus();
}

// Called on showing, on resizing and on each move of the vertical divider, the three cases that
// can change the tree panel's width.
void TFormSeriesDefine::FitStatus()
{
    FStatus[0]->setFixedWidth(FPanelTree->width());
}

void TFormSeriesDefine::TreeSwitch(const TNodePath &selection)
{
    TRedirect &redirect = FSeriesMain->DataMain().Redirect();
    FFrameProp->LabelProp()->setText(redirect.PropHint(selection));
    FLabelNodeHint->setText(redirect.NodeHint(selection));
    // The last help text belonged to a row of the former record, so it goes until OnSwitch brings
    // a new one.
    FLabelPropHint->clear();
}

// The name is changed only when the dialog is accepted with a file; on false the caller's value
// stays as it was.
bool TFormSeriesDefine::SelectPath(QString &fileName)
{
    // Routing documents lie beside the examples' accompanying note.
    QFileDialog &dialog = OpenDialog();
    // Set before each run, so the dialog opens in the examples folder again even if the user went
    // elsewhere last time.
    dialog.setDirectory(QDir(InstallFolder).filePath(QStringLiteral("Examples")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    return true;
}

void TFormSeriesDefine::ReviewsChanged()
{
    // The four kinds of review are asked for together and come back as one item, since the panel
    // has room for a single message.
    const TReviewItem item =
        FSeriesMain->Common().Reviews().GetReview({revTreeNode, revProperty, revSelection, revDataset});
    FStatus[1]->setText(item.Msg);
    // Taken fresh from the application, so the red text of an error does not stay on the next
    // message without one.
    QPalette palette = QApplication::palette(FStatus[1]);
    if (item.Error)
        palette.setColor(QPalette::WindowText, Qt::red);
    FStatus[1]->setPalette(palette);
}

/*
 * Provides the shell shared by the series windows: menus, tool bar, status bar, file input,
 * confirmation and report output. Files arrive by dialog, by drop or from the main window, are
 * collected in FMessungen and handed to the derived class through FilesLoaded. Reports run through
 * RunPainter with a painter from the derived class's CreatePainter. Reviews of the series decide
 * which actions are enabled and what the status bar says. The series itself starts in AfterShow,
 * queued by showEvent, and ends in CloseSeries once CloseQuery has agreed.
 */
#include "serieswindows/Series.Form.h"

#include "app/charts/Chart.Series.h"
#include "app/options/Unit_Options.h"
#include "app/paint/Paint.Charts.h"
#include "app/paint/Paint.Form.h"
#include "app/paint/Paint.h"
#include "foundation/base/DebugFlags.h"
#include "measurement/Files.Naming.h"
#include "measurement/Measure.Main.h"
#include "measurement/Rows.h"
#include "series/Series.Common.h"
#include "series/Series.MessAgent.h"
#include "serieswindows/Series.Frame.h"
#include "serieswindows/Series.StatusPanel.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/FormTypes.h"
#include "ui/controls/FormUtils.h"
#include "ui/controls/PrintersX.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "uicore/dialogs/Messaging.Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString Subject = QStringLiteral("Messreihe");
} // namespace

TFormSeries::TFormSeries(QWidget *owner, const TSeriesProgram &program)
    : QMainWindow(owner), FMain(program.Main), FMainBoxKeepsMeasurements(program.MainBoxKeepsMeasurements),
      FOptions(program.Options), FPanelLeft(new QWidget(this)),
      FSplitter(new QSplitter(Qt::Horizontal, this)), FFrameSeries(nullptr),
      FToolBar(addToolBar(QStringLiteral("ToolBar"))), FProgressBar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("FormSeries"));
    setWindowTitle(Subject);
    // The window deletes itself after an accepted close, so a pointer to it must not be used
    // beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    FToolBar->setObjectName(QStringLiteral("ToolBar"));
    FToolBar->setMovable(false);
    FPanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    FPanelLeft->setMinimumWidth(200);
    // The left panel gets an empty layout here, which the derived class fills.
    new QVBoxLayout(FPanelLeft);
    FSplitter->setObjectName(QStringLiteral("Splitter"));
    FSplitter->addWidget(FPanelLeft);
    auto *lists = new QWidget(FSplitter);
    new QVBoxLayout(lists);
    lists->layout()->setContentsMargins(0, 0, 0, 0);
    FFrameSeries = new TFrameSeries(lists);
    FSplitter->addWidget(lists);
    // Extra width goes to the lists when the window grows.
    FSplitter->setStretchFactor(1, 1);
    setCentralWidget(FSplitter);

    FReviewPanel = new TStatusPanel(this);
    FStatus[0] = new QLabel(this);
    FStatus[1] = new QLabel(this);
    FStatus[2] = FReviewPanel;
    for (int i = 0; i < 3; ++i)
        FStatus[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    statusBar()->addWidget(FStatus[0]);
    // The bar follows the first panel directly. Both are sized after the left panel in
    // eventFilter.
    statusBar()->addWidget(FProgressBar);
    statusBar()->addWidget(FStatus[1]);
    // Without a stretch of its own: the bar gives it what its text asks before it shares out the rest.
    statusBar()->addWidget(FStatus[2]);
    FStatus[1]->setFixedWidth(80);
    FReviewPanel->SetWidth(300);
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->hide();

    // Menus are looked up by object name through Menu(), so the visible titles can change without
    // breaking derived classes.
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Datei"));
    file->setObjectName(QStringLiteral("MenuDatei"));
    menuBar()->addMenu(QStringLiteral("&Bearbeiten"))->setObjectName(QStringLiteral("MenuBearbeiten"));
    menuBar()->addMenu(QStringLiteral("&Ansicht"))->setObjectName(QStringLiteral("MenuAnsicht"));
    QMenu *options = menuBar()->addMenu(QStringLiteral("&Optionen"));
    options->setObjectName(QStringLiteral("MenuOptionen"));

    const auto add = [this](const char *name, const QString &caption, const QString &hint,
                            void (TFormSeries::*handler)()) {
        QAction *action = AddAction(name, caption, hint);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    QAction *open = add("ActionOpen", QStringLiteral("Ö&ffnen"),
                        QStringLiteral("Datei einer Messreihe öffnen"), &TFormSeries::OpenExecute);
    QAction *upload = add("ActionUpload", QStringLiteral("Hochladen"),
                          QStringLiteral("Messdaten vom Sensor laden"), &TFormSeries::UploadExecute);
    QAction *sync =
        add("ActionSync", QStringLiteral("Abgleich"),
            QStringLiteral("Aktuelle Einstellungen mit allen Dateien abgleichen"), &TFormSeries::SyncExecute);
    QAction *preview = add("ActionPreview", QStringLiteral("Vorschau"),
                           QStringLiteral("Druckvorschau des Reports"), &TFormSeries::PreviewExecute);
    QAction *print = add("ActionPrint", QStringLiteral("Drucken"), QStringLiteral("Report drucken"),
                         &TFormSeries::PrintExecute);
    QAction *exportReport = add("ActionExport", QStringLiteral("Exportieren"),
                                QStringLiteral("Report exportieren"), &TFormSeries::ExportExecute);
    QAction *setup = add("ActionSetup", QStringLiteral("&Druckereinstellungen..."),
                         QStringLiteral("Druckereinstellungen"), &TFormSeries::SetupExecute);
    QAction *fourLines = AddAction("Action4Lines", QStringLiteral("4-Zeilig"),
                                   QStringLiteral("Report mit 4-Zeilen je Messpunkt"));
    fourLines->setCheckable(true);
    // Connected to toggled, so a change of the check mark from code would count as well;
    // SetReportType blocks the signal for that reason.
    connect(fourLines, &QAction::toggled, this, &TFormSeries::Set4Lines);
    QAction *settings = AddAction("ActionSettings", QStringLiteral("Einstellungen"), QString());
    connect(settings, &QAction::triggered, this,
            [] { TFormManager::Instance()->ShowForm(QStringLiteral("Series.Option"), QString()); });
    QAction *route = add("ActionRouteShow", QStringLiteral("Begleitzettel"),
                         QStringLiteral("Begleitzettel anzeigen"), &TFormSeries::RouteShowExecute);
    for (QAction *action : {open, upload, sync, preview, print, exportReport, fourLines})
        FToolBar->addAction(action);
    file->addActions({open, upload, preview, print, exportReport, setup});
    options->addActions({fourLines, settings, route});
    // A greyed report button says in the status bar why it is greyed while the mouse is over it.
    for (const auto &[action, word] :
         {std::pair{preview, QStringLiteral("Vorschau")}, std::pair{print, QStringLiteral("Drucken")},
          std::pair{exportReport, QStringLiteral("Export")}}) {
        // A button for an action exists only once the action is in the tool bar, so this has to
        // follow the addAction calls above.
        QWidget *button = FToolBar->widgetForAction(action);
        FReportTools.insert(button, word);
        button->installEventFilter(this);
    }

    // The resize events of the panel drive the widths in the status bar.
    FPanelLeft->installEventFilter(this);
    resize(900, 560);
}

TFormSeries::~TFormSeries() = default;

// Slots run in the order in which they were connected. CloseEdit is connected here, so a handler
// that the caller connects to triggered afterwards finds the entry already closed. Without a hint
// the caption serves as tool tip and the status tip stays empty.
QAction *TFormSeries::AddAction(const char *name, const QString &caption, const QString &hint)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setStatusTip(hint);
    addAction(action);
    // An open cell editor takes its entry first; a disabled action does nothing.
    connect(
        action, &QAction::triggered, this, [this] { CloseEdit(); }, Qt::DirectConnection);
    return action;
}

// Finds the actions made by AddAction, which are direct children of the window. An unknown name
// gives null, and the callers here use the result untested, so the names must match exactly.
QAction *TFormSeries::Action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

// The argument is compared with the object name, such as "MenuDatei", and not with the visible
// text.
QMenu *TFormSeries::Menu(const QString &title) const
{
    for (QAction *action : menuBar()->actions())
        if (action->menu() && action->menu()->objectName() == title)
            return action->menu();
    return nullptr;
}

void TFormSeries::SetReportType(TReportType value)
{
    if (value == FReportType)
        return;
    FReportType = value;
    QAction *fourLines = Action(QStringLiteral("Action4Lines"));
    // The four-line choice has no meaning for the user's own report and is hidden with it.
    fourLines->setVisible(value != repUser);
    // Without the blocker setChecked would emit toggled and lead back here through Set4Lines.
    const QSignalBlocker quiet(fourLines);
    fourLines->setChecked(value == repAll);
}

void TFormSeries::Set4Lines(bool value)
{
    if (FReportType == repUser)
        return;
    SetReportType(value ? repAll : repSingle);
}

void TFormSeries::UpdateActions(int flags)
{
    // With this debug flag a series that can be synchronised can also be reported, even if the
    // caller did not allow it.
    if (HasDebugFlag(debugImmerReport) && (flags & sfSync))
        flags |= sfReport;
    Action(QStringLiteral("ActionOpen"))->setEnabled(flags & sfOpen);
    QAction *upload = Action(QStringLiteral("ActionUpload"));
    upload->setEnabled(flags & sfOpen);
    // Asked anew at each update; without the callback the action stays hidden.
    upload->setVisible(FMainBoxKeepsMeasurements && FMainBoxKeepsMeasurements());
    Action(QStringLiteral("ActionSync"))->setEnabled(flags & sfSync);
    for (const char *name : {"ActionPreview", "ActionPrint", "ActionExport"})
        Action(QString::fromLatin1(name))->setEnabled(flags & sfReport);
}

// True means that the caller may go on and drop the changes; nothing is saved here. Without
// changes, or with roNoConfirm set, there is no question. A tick at "no more" is stored whichever
// answer was given, so later calls return true at once.
bool TFormSeries::QuerySave(int kind)
{
    if (!HasChanges(kind))
        return true;
    TROptions options = GetOptions();
    if (options.contains(roNoConfirm))
        return true;
    bool noMore = false;
    const bool discard = TMessageDlg::Confirm(Subject, noMore);
    if (noMore) {
        options.include(roNoConfirm);
        SetOptions(options);
    }
    return discard;
}

// Both callbacks capture the window, so the agent must not call them once the window is gone.
void TFormSeries::BindMessAgent(TMessAgent &mess)
{
    mess.ShowFile = [this](TSyncItem *item) { ShowFile(item); };
    mess.OnOpenFiles = [this](TSyncList &importList) { AskFilesInto(importList); };
}

void TFormSeries::ShowFile(TSyncItem *item)
{
    if (item && FMain)
        FMain->LoadMeasFile(item->WorkFileName());
}

void TFormSeries::AskFilesInto(TSyncList &importList)
{
    QStringList files;
    QFileDialog &dialog = OpenDialog();
    const QString start = FMain ? FMain->Meas().MeasFile().WorkFileName() : QString();
    // Cancelling leaves the import list as it was.
    if (!ExecOpenDialogFiles(dialog, ftQzdx, start, files) || files.isEmpty())
        return;
    // The box decides between the whole block and just the chosen files. It is taken as last set,
    // whereas OpenExecute ticks it before each use.
    if (dialog.findChild<QCheckBox *>(QStringLiteral("CheckBoxBlock"))->isChecked())
        importList.Load(files);
    else
        importList.LoadFiles(files);
}

// The window is disabled during the run so that no action can start in between. Each start needs
// its ProgressDone, or the window stays disabled.
void TFormSeries::ProgressStart(int max)
{
    FProgressBar->setMaximum(max);
    FProgressBar->setValue(0);
    FProgressBar->show();
    setEnabled(false);
}

void TFormSeries::ProgressStep()
{
    FProgressBar->setValue(FProgressBar->value() + 1);
}

void TFormSeries::ProgressDone()
{
    setEnabled(true);
    FProgressBar->hide();
}

void TFormSeries::NotifyMoved(const TSyncList &list)
{
    if (!FMain)
        return;
    // An empty LastFile means that the item was not moved. The directory list is refreshed once
    // after the loop, not per file.
    for (const PSyncItem &item : list)
        if (item && !item->LastFile().isEmpty())
            FMain->FileMoved(item->LastFile(), item->WorkFileName());
    FMain->UpdateDirList();
}

// Takes the object's name if wanted and usable as a file name, else the block number with at least
// three digits: block 7 gives "007", block 1234 stays "1234". A blank and the date follow in both
// cases.
QString TFormSeries::ExportName(bool byObject, const QString &object, int blockNr, const QDate &date)
{
    QString name = object;
    if (!byObject || !MakeValidFileName(name))
        name = QString::asprintf("%.3u", unsigned(blockNr));
    return name + QLatin1Char(' ') + date.toString(QStringLiteral("yyyy-MM-dd"));
}

void TFormSeries::ClearMessungen()
{
    FMessungen.Close();
    // Set again after each Close and before anything is loaded, so the context refers to the main
    // window's measurement or, without a main window, to none.
    FMessungen.Context.OpenMeas = FMain ? &FMain->Meas() : nullptr;
}

// Watches two kinds of widgets: the left panel for its width, and the three report buttons for
// mouse and state. Apart from the suppressed status tip, events go on to the base class.
bool TFormSeries::eventFilter(QObject *watched, QEvent *event)
{
    // The first status panel and the progress bar stand under the left panel.
    if (watched == FPanelLeft && event->type() == QEvent::Resize) {
        FStatus[0]->setFixedWidth(FPanelLeft->width() + 2);
        // The max keeps the width from going below zero when the panel is folded to less than 4
        // pixels.
        FProgressBar->setFixedWidth(std::max(0, FPanelLeft->width() - 4));
    }
    if (FReportTools.contains(watched)) {
        // A disabled widget gets no mouse moves, but still its entering and leaving.
        const auto *button = static_cast<const QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Enter:
            FToolUnderMouse = button;
            ShowStatusText();
            break;
        case QEvent::Leave:
            // If the next button is entered before this one reports its leaving, the pointer
            // already names the new button and must stay.
            if (FToolUnderMouse == button)
                FToolUnderMouse = nullptr;
            ShowStatusText();
            break;
        // The mouse may rest on a button while a review enables or disables it, so the text
        // changes without a mouse event.
        case QEvent::EnabledChange:
            ShowStatusText();
            break;
        case QEvent::StatusTip:
            // The greyed button's own tip would cover the panel that says why it is greyed.
            if (!button->isEnabled() && !static_cast<QStatusTipEvent *>(event)->tip().isEmpty())
                return true;
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormSeries::LoadDropped(const QStringList &files)
{
    // A drop without local files leaves the present series as it is.
    if (files.isEmpty())
        return;
    // The last file's folder becomes the default folder for the export.
    FExportFileName = files.last();
    ClearMessungen();
    FMessungen.Load(files);
    FilesLoaded();
}

void TFormSeries::OpenFromMain()
{
    if (!FMain)
        return;
    TMeas &meas = FMain->Meas();
    const QString fileName = meas.MeasFile().WorkFileName();
    // A measurement without a file name cannot be taken into the series; the present list then
    // stays.
    if (fileName.isEmpty())
        return;
    FExportFileName = fileName;
    ClearMessungen();
    FMessungen.Load(meas.MeasFile());
    FilesLoaded();
}

// Called at each review update. GetReview picks one item out of the listed kinds, and that item
// drives both the actions and the text.
void TFormSeries::ShowReviews(TSerialCommon &common)
{
    const TReviewItem item =
        common.Reviews().GetReview({revTreeNode, revProperty, revSelection, revDataset, revSync});
    // Switching the actions can already call ShowStatusText through EnabledChange, still with the
    // former text; the call at the end shows the new one.
    ShowReview(item);
    FStatus[1]->setText(common.Validate()->AllGoodHint());
    // A refusal says itself that synchronising is not possible; a flagged reason is introduced with it.
    FReviewText = item.Error && !item.Refusal
                      ? QCoreApplication::translate("Series.Form", "Abgleich nicht möglich:") +
                            QLatin1Char(' ') + item.Msg
                      : item.Msg;
    ShowStatusText();
}

// FReviewText keeps the review while the reason for a greyed button covers it, so it comes back
// when the mouse leaves. Over the print button the panel reads "Drucken nicht möglich wegen
// fehlendem Abgleich".
void TFormSeries::ShowStatusText()
{
    if (!FToolUnderMouse || FToolUnderMouse->isEnabled()) {
        FStatus[2]->setText(FReviewText);
    } else {
        // A tip shown while the button was still enabled goes with its enabling.
        statusBar()->clearMessage();
        FStatus[2]->setText(QStringLiteral("%1 nicht möglich wegen fehlendem Abgleich")
                                .arg(FReportTools.value(FToolUnderMouse)));
    }
}

void TFormSeries::SetStatusWidth(int width)
{
    FReviewPanel->SetWidth(width);
}

// A file present on disk is only refreshed within the series. Without one, the main window's
// measurement is loaded anew, unless it is a data file; in that case nothing changes.
void TFormSeries::FileStateChanged()
{
    if (!FMain)
        return;
    const IMeasFile &file = FMain->Meas().MeasFile();
    const QString fileName = file.WorkFileName();
    if (!fileName.isEmpty() && QFileInfo::exists(fileName))
        ReloadFile(fileName);
    else if (!file.IsDataFile())
        MeasUpdated(FMain->Meas());
}

void TFormSeries::MeasUpdated(TMeas &)
{
    // Only the measurement list is replaced, so only kind 0 is asked about.
    if (QuerySave(0))
        OpenFromMain();
}

QFileDialog &TFormSeries::OpenDialog()
{
    if (!FOpenDialog) {
        FOpenDialog = new QFileDialog(this, QStringLiteral("Datei einer Messreihe"));
        FOpenDialog->setObjectName(QStringLiteral("OpenDialog"));
        // The check box needs the dialog's own widgets, which a platform dialog does not have.
        FOpenDialog->setOption(QFileDialog::DontUseNativeDialog);
        auto *check =
            new QCheckBox(QStringLiteral("Alle Messungen vom gleichen Block hinzufügen"), FOpenDialog);
        check->setObjectName(QStringLiteral("CheckBoxBlock"));
        // The box gets a row of its own below the dialog's widgets; the column span of -1
        // stretches it to the right edge.
        if (auto *grid = qobject_cast<QGridLayout *>(FOpenDialog->layout()))
            grid->addWidget(check, grid->rowCount(), 0, 1, -1);
    }
    return *FOpenDialog;
}

QFileDialog &TFormSeries::ExportDialog()
{
    if (!FExportDialog) {
        FExportDialog = new QFileDialog(this, QStringLiteral("Report exportieren"));
        FExportDialog->setObjectName(QStringLiteral("ExportDialog"));
        FExportDialog->setOption(QFileDialog::DontUseNativeDialog);
    }
    return *FExportDialog;
}

void TFormSeries::OpenExecute()
{
    FOpenAllWithBlock = true;
    ClearMessungen();
    QFileDialog &dialog = OpenDialog();
    auto *check = dialog.findChild<QCheckBox *>(QStringLiteral("CheckBoxBlock"));
    // Each opening starts with the whole block chosen, whatever the box was set to last time.
    check->setChecked(FOpenAllWithBlock);
    const QString start = FMain ? FMain->Meas().MeasFile().WorkFileName() : QString();
    QStringList files;
    if (ExecOpenDialogFiles(dialog, ftQzdx, start, files) && !files.isEmpty()) {
        FOpenAllWithBlock = check->isChecked();
        if (FOpenAllWithBlock)
            FMessungen.Load(files);
        else
            FMessungen.LoadFiles(files);
        // Here the first file sets the export folder, unlike a drop, where the last one does.
        FExportFileName = files.first();
    }
    FilesLoaded();
}

void TFormSeries::UploadExecute()
{
    // The upload brings new measurements, so changes in the present list are asked about first.
    if (QuerySave(0))
        TFormManager::Instance()->ShowForm(QStringLiteral("Upload"), QString());
}

void TFormSeries::SyncExecute()
{
    // Synchronising can rename files; the returned list lets the main window follow them.
    NotifyMoved(Synchronize());
}

// All report output passes through here. The painter lives only for this call, and the charts are
// released after the output has used them. FFormPaint is still null if no chart was ever built.
void TFormSeries::RunPainter(const std::function<void(TPainter &painter)> &output)
{
    const std::unique_ptr<TPainter> painter = CreatePainter();
    output(*painter);
    if (FFormPaint)
        FFormPaint->DoneChart();
}

// Works in two passes: the first counts the rows, since InitChart needs the total, and the second
// fills one line per row. Files with 1 and 3 rows give a total of 4 and the indexes 0 to 3.
// Returns null if charts are switched off or there are no rows. The chart belongs to FFormPaint,
// so the caller must not delete it.
TChart *TFormSeries::BuildCharts(const TSyncList &list)
{
    if (GetOptions().contains(roNoChart))
        return nullptr;
    // Both passes skip items without a file or rule through this test, so the index cannot run
    // past the counted total.
    const auto ruleOf = [](const TSyncItem &item) -> PRule {
        ISyncFile *file = item.SyncFile();
        return file ? file->GetRule() : PRule();
    };
    int total = 0;
    for (const PSyncItem &item : list)
        if (item && ruleOf(*item))
            total += item->Rows().Count();
    if (total == 0)
        return nullptr;
    if (!FFormPaint)
        FFormPaint = std::make_unique<TFormPaint>();
    FFormPaint->InitChart(total);
    TChart &chart = *FFormPaint->Chart();
    const TRule &series = *SeriesRule();
    int index = 0;
    for (const PSyncItem &item : list) {
        const PRule rule = item ? ruleOf(*item) : PRule();
        if (!rule)
            continue;
        TRows &rows = item->Rows();
        for (int row = 0; row < rows.Count(); ++row, ++index) {
            // Captions are set once for the whole chart; the first usable file supplies the rule
            // of the form.
            if (index == 0) {
                FFormPaint->SetRule(rule);
                TChartCaptions::Execute(series, cs1IsAll, chart);
            }
            // The scale is set with the first row and, as long as the series has the default
            // maximum, again with each further row.
            if (index == 0 || series.IsDefaultMax())
                TChartScalings::Execute(series, chart);
            TLineSeries *line = FFormPaint->GetLine(index);
            // Only files with several rows get a number: the second of three rows of "A" is named
            // "A [2]".
            line->setName(rows.Count() == 1
                              ? item->ShortName()
                              : QString::asprintf("%s [%d]", qUtf8Printable(item->ShortName()), row + 1));
            TChartFillRow::Execute(*rule, rows[row], *line);
        }
    }
    return &chart;
}

void TFormSeries::PreviewExecute()
{
    RunPainter([](TPainter &painter) { painter.Preview(); });
}

void TFormSeries::PrintExecute()
{
    RunPainter([](TPainter &painter) { painter.Print(); });
}

void TFormSeries::SetupExecute()
{
    QPageSetupDialog dialog(&ExtPrinter(), this);
    // Accepting the printer setup prints at once; cancelling does nothing more.
    if (dialog.exec() == QDialog::Accepted)
        PrintExecute();
}

void TFormSeries::ExportExecute()
{
    const bool byObject = GetOptions().contains(roMoveObjDir);
    QString fileName =
        ExportName(byObject, SeriesRule()->Prop.Bas.Objekt.ToString(), SeriesBlockNr(), QDate::currentDate());
    // The suggested folder is that of the files loaded last.
    const QString defaultFolder = QFileInfo(FExportFileName).absolutePath();
    QString lastFolder = FOptions ? FOptions->ExportPath : QString();
    const TFileFormat format =
        ExecSaveDialogRemember(ExportDialog(), {ftPdf, ftPng, ftJpg, ftEmf, ftBmp, ftCsv}, defaultFolder,
                               fileName, lastFolder, fileName);
    if (format == ftNone)
        return;
    if (FOptions) {
        // The folder is saved before the output runs, so it is remembered even if the export
        // fails.
        FOptions->ExportPath = lastFolder;
        FOptions->Save();
    }
    RunPainter([&](TPainter &painter) {
        switch (format) {
        case ftPdf:
            painter.ExportPdf(fileName);
            break;
        case ftPng:
            painter.ExportPng(fileName);
            break;
        case ftJpg:
            painter.ExportJpg(fileName);
            break;
        case ftEmf:
            painter.ExportEmf(fileName);
            break;
        case ftBmp:
            painter.ExportBmp(fileName);
            break;
        // Covers ftCsv, the one offered format without a case of its own.
        default:
            painter.ExportCsv(fileName);
            break;
        }
    });
    AfterExport(fileName);
}

void TFormSeries::FillRoutingForm(IRoutingForm &form)
{
    form.SetSubject(QStringLiteral("Angewendete Richtlinie: ") + SeriesRule()->Law);
    // An empty routing leaves the form with its own template.
    if (!FRouting.isEmpty())
        form.SetTemplate(FRouting);
}

void TFormSeries::RouteShowExecute()
{
    TFormLook &look = TFormManager::Instance()->FormLook(QStringLiteral("Routing"));
    auto *dialog = qobject_cast<QDialog *>(look.CreateForm(this));
    auto *form = dynamic_cast<IRoutingForm *>(dialog);
    if (!form)
        return;
    FillRoutingForm(*form);
    dialog->exec();
    // Template and Dirty are read before DestroyForm, since the form is gone after it. The
    // template is taken over however the dialog was closed.
    FRouting = form->Template();
    // The flag is only raised here, so a second visit without changes does not hide those of the
    // first; the derived class resets it on loading and saving.
    if (form->Dirty())
        FRoutDirty = true;
    look.DestroyForm();
}

// Derived classes call this first and then open their series.
void TFormSeries::AfterShow()
{
    setAcceptDrops(true);
    FProgressBar->hide();
    // Goes through the virtual SetOptions, so the derived class applies the options it has stored.
    SetOptions(GetOptions());
    // A kind of series that puts nothing into a menu does not offer it empty.
    for (QAction *action : menuBar()->actions())
        if (const QMenu *menu = action->menu())
            action->setVisible(!menu->isEmpty());
}

void TFormSeries::StartCommand(const QString &)
{}

bool TFormSeries::event(QEvent *event)
{
    if (event->type() == TStartNotice::EventType) {
        // The command comes before the main window's block. An invisible window only gets the
        // command and loads nothing yet; its later AfterShow can take it up.
        StartCommand(static_cast<TStartNotice *>(event)->Command);
        if (isVisible() && QuerySave(0))
            OpenFromMain();
        return true;
    }
    return QMainWindow::event(event);
}

// Only widens the panel and keeps the sum: with 200 and 700 and a wanted width of 260 the parts
// become 260 and 640.
void TFormSeries::FitLeftPanel()
{
    const QList<int> sizes = FSplitter->sizes();
    const int wanted = FPanelLeft->sizeHint().width();
    if (sizes.size() != 2 || sizes[0] >= wanted)
        return;
    FSplitter->setSizes({wanted, std::max(0, sizes[0] + sizes[1] - wanted)});
}

void TFormSeries::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Restored from minimised by the window system, the window goes on with its series as it stands.
    if (event->spontaneous() || FAfterShowPending)
        return;
    // Several shows before the timer fires lead to one AfterShow.
    FAfterShowPending = true;
    // Queued so that showing is finished before the series loads. With the window as context the
    // call is dropped if the window goes first.
    QTimer::singleShot(0, this, [this] {
        FAfterShowPending = false;
        AfterShow();
    });
}

bool TFormSeries::CloseQuery()
{
    // An entry still being typed has to be closed first, or it would not count as a change.
    CloseEdit();
    return QuerySave(2);
}

void TFormSeries::closeEvent(QCloseEvent *event)
{
    // If closing was already agreed elsewhere, the user is not asked a second time.
    if (!TakeCloseAgreed(this) && !CloseQuery()) {
        event->ignore();
        return;
    }
    // Reached only when closing is certain, since the series cannot go on after it.
    CloseSeries();
    event->accept();
}

void TFormSeries::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormSeries::dropEvent(QDropEvent *event)
{
    QStringList files;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    event->acceptProposedAction();
    LoadDropped(files);
}

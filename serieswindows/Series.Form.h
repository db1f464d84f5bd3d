#pragma once

#include "app/main/Main.Messages.h"
#include "foundation/base/Global.h"
#include "measurement/Data.Enums.h"
#include "series/Series.Mess.h"
#include "serieswindows/Series.OptionLink.h"
#include "ui/controls/FormTypes.h"

#include <QDate>
#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QFileDialog;
class QLabel;
class QProgressBar;
class QSplitter;
class QToolBar;
class TChart;
class TFormPaint;
class TFrameSeries;
class TOptions;
class TPainter;
class TMessAgent;
class TSerialCommon;
class TStatusPanel;
class TSyncItem;
struct TReviewItem;

// What the tool bar may do, by the state of the series (UpdateActions).
inline constexpr int sfOpen = 1;
inline constexpr int sfSync = 2;
inline constexpr int sfReport = 4;

// What a series window takes from the program: the main window it reads (nullptr without one), whether the
// main box keeps measurements to upload, asked whenever the actions are updated (empty: no box, so no
// upload is offered), and the options that keep the folder of the last export (nullptr: it is not kept).
// All outlive the window.
struct TSeriesProgram
{
    IMainForm *Main = nullptr;
    std::function<bool()> MainBoxKeepsMeasurements;
    TOptions *Options = nullptr;
};

// The window of a test series ("Messreihe"): the lists of points and measurements, the opening and
// dropping of measurement files, synchronising, the series report (preview, print, export), the
// accompanying note and the options. It reads the main window it is given (nullptr without one) and
// follows its measurement through FileStateChanged and MeasUpdated, which the program connects to the
// main window's signals; its options dialog reaches it as IOptionLink. The kind of series fills in the
// abstract operations. Frees itself when closed. Main thread only.
class TFormSeries : public QMainWindow, public IOptionLink, public IProgress, public ICloseQuery
{
    Q_OBJECT

public:
    TFormSeries(QWidget *owner, const TSeriesProgram &program);
    ~TFormSeries() override;

    QAction *Action(const QString &name) const;
    TFrameSeries &FrameSeries() const { return *FFrameSeries; }
    QWidget *PanelLeft() const { return FPanelLeft; }
    QProgressBar *ProgressBar() const { return FProgressBar; }
    QLabel *StatusPanel(int index) const { return FStatus[index]; }
    // The measurements the window loaded; not owning them beyond the series' lists.
    TSyncList &Messungen() { return FMessungen; }
    const QString &ExportFileName() const { return FExportFileName; }
    bool OpenAllWithBlock() const { return FOpenAllWithBlock; }
    const QString &Routing() const { return FRouting; }
    bool RoutDirty() const { return FRoutDirty; }

    TReportType ReportType() const { return FReportType; }
    void SetReportType(TReportType value);
    // The four-line report for true; a user report keeps its layout.
    void Set4Lines(bool value);

    // Bits sfOpen, sfSync and sfReport enable the actions of each. Uploading is offered only for the
    // older box model, which keeps its measurements for a series.
    void UpdateActions(int flags);
    // True when there are no unsaved changes of kind (0 measurements, 1 template, 2 any), when they are
    // not to be asked about, or when the user agrees to discard them.
    bool QuerySave(int kind);
    // Closes an open cell editor and asks about any unsaved change, as closing does.
    bool CloseQuery() override;

    // The window's progress: a bar under the lists, the window disabled while it runs.
    void ProgressStart(int max) override;
    void ProgressStep() override;
    void ProgressDone() override;

    // Tells the main window of every measurement of list whose file moved.
    void NotifyMoved(const TSyncList &list);

    // The proposed name of an exported report: the object made a file name (when objects name the
    // files and it leaves one), else the block number as three digits, then a blank and the date.
    static QString ExportName(bool byObject, const QString &object, int blockNr, const QDate &date);

    // Loads the blocks of the files as a drop does.
    void LoadDropped(const QStringList &files);

    // The main window's measurement: its file state changed (saved, loaded, edited), or it was newly
    // uploaded or filed and has a file.
    void FileStateChanged();
    void MeasUpdated(TMeas &meas);

    // The dialog that opens measurement files; the export dialog.
    QFileDialog &OpenDialog();
    QFileDialog &ExportDialog();

protected:
    // Keeps the first status panel and the progress bar under the left panel.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Runs once after every show by the program (not after a restore from minimised), in the next idle
    // time.
    virtual void AfterShow();
    virtual bool HasChanges(int kind) const = 0;
    // Synchronises the series, answering the measurements whose files may have moved.
    virtual const TSyncList &Synchronize() = 0;
    virtual std::unique_ptr<TPainter> CreatePainter() = 0;
    virtual void FilesLoaded() = 0;
    virtual void CloseEdit() = 0;
    virtual void AfterExport(const QString &fileName) = 0;
    // The series rule: its object names the export, its standard the accompanying note and the charts.
    virtual const PRule &SeriesRule() const = 0;
    // The block number of the series' valid measurements, for the export name.
    virtual int SeriesBlockNr() const = 0;
    // Reloads the measurement of that file from disk; false when the series has none of that name.
    virtual bool ReloadFile(const QString &fileName) = 0;
    virtual void CloseSeries() = 0;
    // The start command: the kind of series may take a file from it.
    virtual void StartCommand(const QString &command);
    // The review the status bar shows: the kind of series enables its actions by it.
    virtual void ShowReview(const TReviewItem &item) = 0;
    // Fills the accompanying note before it is shown: its subject and template; the kind of series adds
    // its properties.
    virtual void FillRoutingForm(IRoutingForm &form);

    // Shows the measurement of a double-clicked row in the main window: its file is opened there.
    virtual void ShowFile(TSyncItem *item);

    // The main window the series reads; nullptr without one.
    IMainForm *MainForm() const { return FMain; }
    // Binds the measurement list to the window: a double-clicked row is shown (ShowFile), an import asks
    // for files with the open dialog, their whole blocks when its check box says so.
    void BindMessAgent(TMessAgent &mess);
    // Loads the block of the main window's measurement into the series.
    void OpenFromMain();
    // The reviews of the series changed: the first of the window's own (the scanner's aside) goes to
    // ShowReview and to the third status panel, where a flagged one says that it refuses the
    // synchronisation; the second panel shows the overall rating.
    void ShowReviews(TSerialCommon &common);
    void SetRouting(const QString &value) { FRouting = value; }
    void SetRoutDirty(bool value) { FRoutDirty = value; }
    // The chart of every row of the measurements for the report, in list and row order; none when the
    // options leave it out or there are no rows. It stays valid until the report was output.
    TChart *BuildCharts(const TSyncList &list);
    // Widens the left panel to the width its contents ask for where it is narrower; never narrows it.
    void FitLeftPanel();
    // The third status panel takes that width, or more where its text needs more and the status bar has
    // room; a text still wider is cut there and shown whole as the panel's tip.
    void SetStatusWidth(int width);
    QAction *AddAction(const char *name, const QString &caption, const QString &hint);
    QMenu *Menu(const QString &title) const;
    QToolBar *ToolBar() const { return FToolBar; }

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void AskFilesInto(TSyncList &importList);
    void OpenExecute();
    void UploadExecute();
    void SyncExecute();
    void PreviewExecute();
    void PrintExecute();
    void SetupExecute();
    void ExportExecute();
    void RouteShowExecute();
    void RunPainter(const std::function<void(TPainter &painter)> &output);
    // Empties the measurements before a load; a file changed unsaved in the main window stays out.
    void ClearMessungen();
    // The third status panel: why the greyed report button under the mouse cannot be used, else the
    // review.
    void ShowStatusText();

    IMainForm *FMain;
    std::function<bool()> FMainBoxKeepsMeasurements;
    TOptions *FOptions;
    TReportType FReportType = repSingle;
    QString FExportFileName;
    bool FOpenAllWithBlock = true;
    bool FAfterShowPending = false;
    TSyncList FMessungen;
    QString FRouting;
    bool FRoutDirty = false;
    QWidget *FPanelLeft;
    QSplitter *FSplitter;
    TFrameSeries *FFrameSeries;
    QToolBar *FToolBar;
    QProgressBar *FProgressBar;
    QLabel *FStatus[3];
    // The third of them.
    TStatusPanel *FReviewPanel;
    QString FReviewText;
    // The report's tool buttons with the word that names each in the third panel; the one under the
    // mouse.
    QHash<const QObject *, QString> FReportTools;
    const QWidget *FToolUnderMouse = nullptr;
    QFileDialog *FOpenDialog = nullptr;
    QFileDialog *FExportDialog = nullptr;
    std::unique_ptr<TFormPaint> FFormPaint;
};

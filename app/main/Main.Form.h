#pragma once

#include "app/main/Main.Messages.h"
#include "foundation/base/ClassesX.EnumSetOf.h"
#include "foundation/base/ClassesX.Enums.h"
#include "foundation/startup/Files.Format.h"
#include "measurement/Result.Export.h"

#include <QMainWindow>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QTableWidget;
class QToolBar;
class TActnFileHist;
class TChartManager;
class TActionManager;
class TCustomizeDlg;
class TDdeMgr;
class TFormDDE;
struct TLayoutBar;
class IPlugInMenuHost;
class IPlugInSwitches;
class IPlugInData;
class TDialogHandlerVcl;
class TDirList;
class TFormManager;
class TManual;
class TMeas;
class TMeasUpload;
class TOptions;
class TPaintProtokoll;
class TUploadSettings;
class TMeasDialogs;
class TMeasNaming;
class TResultGrid;
using TFileFormats = TEnumSetOf<TFileFormat>;

// What UpdateView brings up to date; the ordinal of each flag is its bit in the program's masks.
MORV_ENUM(TUpdateFlag, uvStatus, uvCharts, uvChartsUpload, uvAxis, uvRows, uvCalc, uvResults, uvCaption,
          uvFileState, uvModified, uvDetails);
using TUpdateFlags = TEnumSetOf<TUpdateFlag>;

// What the commands refresh, named after the moment they run.
// The window was made: the empty measurement evaluated and in the charts.
inline constexpr TUpdateFlags uvsCreated{uvRows, uvCalc};
// A measurement was loaded, assigned or reloaded after a move, or the main look restored: all it
// shows, without evaluating (a file keeps its results).
inline constexpr TUpdateFlags uvsLoaded{uvStatus,  uvCharts,  uvAxis,      uvRows,
                                        uvResults, uvCaption, uvFileState, uvDetails};
// A new, empty measurement: as after loading, and evaluated.
inline constexpr TUpdateFlags uvsNew = uvsLoaded + TUpdateFlags{uvCalc};
// A box's upload was filed into the measurement: as after loading, the charts told that their rows
// were just uploaded.
inline constexpr TUpdateFlags uvsUploaded{uvStatus,  uvChartsUpload, uvAxis,      uvRows,
                                          uvResults, uvCaption,      uvFileState, uvDetails};
// The measurement filed last was withdrawn: its rows, results, file state and the caption, which named
// the file that may be gone.
inline constexpr TUpdateFlags uvsWithdrawn{uvRows, uvResults, uvCaption, uvFileState, uvDetails};
// The properties changed (perhaps the standard): evaluated anew and marked changed.
inline constexpr TUpdateFlags uvsPropsEdited{uvStatus, uvCharts,  uvAxis,     uvRows,
                                             uvCalc,   uvResults, uvModified, uvDetails};
// The limits changed: evaluated anew, rescaled and marked changed.
inline constexpr TUpdateFlags uvsLimitsEdited{uvStatus, uvAxis, uvRows, uvCalc, uvResults, uvModified};
// Evaluated anew on request, and marked changed.
inline constexpr TUpdateFlags uvsRecalc{uvCalc, uvResults, uvModified};
// Saved, or only the file's name or state changed: caption and file state.
inline constexpr TUpdateFlags uvsSaved{uvCaption, uvFileState};
// The texts of the program were localised anew: what shows texts of the measurement.
inline constexpr TUpdateFlags uvsLocalized{uvCharts, uvResults, uvFileState};

// The main window of the measuring program: it shows the one open measurement (the global measurement
// object) in six charts, the result grid with its rating and the reason for a downgrade, and the file
// name, standard and file state in its status bar; it opens, saves and evaluates the measurement, keeps
// the file history and the folder list and the manuals menu, creates the form manager and registers
// every named window. Work that must wait for the event loop (the set-up after the window is shown,
// the command line) runs through RunWhenIdle, one request per idle turn in the order asked. The first
// time it is shown it brings up the start window "Logo" unless the display options or a safe start
// say otherwise; the result export asks its file through the dialog bus and this window. What changed of
// its measurement it tells through signals, which the program connects to the open series window.
//
// The options (the program's, owned by the start-up) outlive the window. Main thread only.
class TFormMain : public QMainWindow, public IMainForm, public IRemoteProcess, public IResExportHost
{
    Q_OBJECT

public:
    // arguments: the command line, the program first.
    TFormMain(TOptions &options, QStringList arguments);
    ~TFormMain() override;

    void UpdateView(TUpdateFlags flags);
    // Queues action for an idle turn of the event loop.
    void RunWhenIdle(std::function<void()> action);
    int PendingIdleActions() const { return int(FIdleActions.size()); }

    // The program's title: "Morvellant", "Morvellant-<number>" from the second instance on, or
    // "Morvellant  <name>" for a named instance.
    static QString Title();

    // Ends the program when it is asked to from outside (a termination signal), whatever window is open:
    // the history is kept, every event loop ends (a modal window's with it) and no question is asked,
    // since nobody may be there to answer; the form manager keeps the windows' looks as at every end.
    // Asked before the command line was handled, it waits for it.
    void RequestClose();
    // A message of another instance (see InstanceMessage.h): 2 another instance started, 3 it set a new
    // upload number, 4 bring the instance whose name hashes to value (0: every instance) to the front.
    // 0 for these codes, -1 for codes the window does not handle.
    int HandleAppMessage(int code, int value);
    // The menu and tool-bar layout: the file in the user's data folder, read when the user interface is
    // built and written after every customisation. A file of another program version is not used.
    static QString GetActnManFileName();
    void LoadActionLayout();
    void SaveActionLayout();
    TActionManager &ActionManager() const { return *FActionManager; }
    // Opens the customisation of the bars (not modal); closing it saves the layout.
    void AnpassenExecute();
    TCustomizeDlg *CustomizeDlg() const { return FCustomizeDlg; }
    // The plug-in host whose entries the menus show; nullptr for none. The host outlives the window.
    void SetPlugInHost(IPlugInMenuHost *host);
    // The plug-ins that the options dialog switches and the plug-in list shows; none by default.
    void SetPlugInSwitches(IPlugInSwitches *plugIns) { FPlugInSwitches = plugIns; }
    // The plug-ins whose data items name the measurement's uploads; nullptr for none. They outlive
    // the window.
    void SetPlugInData(IPlugInData *plugIns);
    // Brings the plug-in actions and their menu items up to date with the host.
    void UpdatePlugInMenus();
    // The program's DDE service, from the set-up after the window is shown on; nullptr before.
    TDdeMgr *DdeServer() const { return FDdeServer.get(); }
    // Its topic "System" with the items, made with the service.
    TFormDDE *FormDDE() const { return FFormDDE.get(); }
    // What the switch "Local" starts: the live link to the localisation tool, which lies above this
    // layer; it gets whether "Debug" was given and the refresh of the whole view. Set before the
    // command line is handled; without it the switch does nothing.
    using TLocalizer = std::function<void(bool debug, std::function<void()> onResUpdate)>;
    void SetLocalizer(TLocalizer localizer) { FLocalizer = std::move(localizer); }
    // Told the new locale after the user-interface language was switched, for the texts kept by the
    // layers above this one (the result database's schema).
    using TLanguageSwitched = std::function<void(quint32 locale)>;
    void SetOnLanguageSwitched(TLanguageSwitched handler) { FOnLanguageSwitched = std::move(handler); }
    // The developer's test of the dialog answering, which lies above this layer: the action "TestAction"
    // runs it and stays disabled until it ends, so that the test's dialogs cannot start it again. Without
    // it the action does nothing.
    void SetDialogTest(std::function<void()> test) { FDialogTest = std::move(test); }
    void TestActionExecute();

    // The file commands.
    void OpenFile(const QString &fileName) override;
    QFileDialog *RemoteFileDialog(const QString &name) override;
    bool OpenMeasFile(const QString &fileName, QObject *source);
    void SaveMeasFile(const QString &fileName);
    void NewFile();
    void FileOpenExecute();
    void FileSaveExecute();
    void FileSaveAsExecute();
    // The save dialog of the exports over formats, starting in the export folder the options remember;
    // ftNone when cancelled.
    TFileFormat ExecExportDialog(TFileFormats formats, QString &fileName);
    // Mode 0 writes fileName in format (a text file is the measurement's text export, PDF, pictures
    // and EMF its protocol), mode 1 shows the protocol's print preview, mode 2 prints it.
    void OutputProtocol(int mode, TFileFormat format, const QString &fileName);
    // The protocol of the open measurement with the charts it prints.
    std::unique_ptr<TPaintProtokoll> CreateProtocol();
    void ExportTextExecute();
    void ExportPdfExecute();
    void ExportGrafikExecute();
    void DruckvorschauExecute();
    void DruckenDlgExecute();
    void DruckenExecute();
    void ExportChartExecute();
    // The printer set-up (paper and orientation) of the program's one printer, which every later print
    // and preview uses.
    void FilePrintSetupExecute();
    // The result export of the open measurement: with the file asked first, or into the file the
    // options keep for it (asked only while there is none).
    void ExportResultDlgExecute();
    void ExportResultFileExecute();
    // The export into the kept file is offered only while there is one, named in caption and hint.
    void UpdateResultExportAction();
    // The measurement's properties and limits dialogs; what they change is shown and evaluated anew.
    void FilePropsExecute();
    void EinstellExecute();
    // The options dialog; what it changed of the looks is applied, and the history takes its maximum.
    void OptionenExecute();
    // Switches the user interface to locale (a language action's tag) and keeps it in the options; a
    // language whose texts are not installed is refused with a message, and the language in use stays.
    void SetLanguage(quint32 locale);

    // IMainForm.
    void RefreshView() override;
    void RenameFile(const QString &oldName, const QString &newName) override;
    void UpdateDirList() override;
    bool LoadMeasFile(const QString &fileName) override;
    bool QuerySaveChanges() override;
    void ForwardToSeries(TMeas &meas) override;
    void FileMoved(const QString &oldName, const QString &newName) override;
    bool AssignMeasFile(int id, const std::function<std::unique_ptr<TMeasFile>(int id)> &creator) override;
    // IResExportHost.
    bool SaveAs(const QString &title, QString &fileName, TFileFormat format) override;
    void SaveOptions() override;
    void ResultExportChanged() override;
    // Shows or hides the action that loads measurements from the box.
    void SetLoadVisible(bool visible);
    // The window's measurement was refilled from a box: an upload ended, or (withdrawn) the measurement
    // filed last went again because the box did not keep it. Shows what it holds now and keeps the
    // history and the folder list in step. Another measurement object is ignored.
    void MeasChanged(TMeasUpload &meas, bool withdrawn);

    TMeas &Meas() const override { return *FMeas; }
    TChartManager &ChartManager() const { return *FChartManager; }
    TActnFileHist *FileHistory() const { return FActnFileHist.get(); }
    TDirList *DirList() const { return FDirList.get(); }
    QTableWidget *StringGrid() const { return FStringGrid; }
    // The status panels 0 to 3.
    QString StatusText(int panel) const;
    QString RatingText() const;
    QString ErrorText() const;
    QAction *Action(const QString &name) const;
    // The dialogs of the file commands, for a caller that answers them itself.
    QFileDialog &OpenDialog() const;
    QFileDialog &SaveDialog() const;
    QFileDialog &ExportDialog() const;

signals:
    // The file state of the measurement changed (saved, loaded, edited).
    void FileStateChanged();
    // A measurement was newly uploaded or filed into the window and has a file.
    void MeasUpdated(TMeas &meas);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // The product picture: its eye closes while a mouse button is held on it, a double click shows
    // "Info"; the eye keeps its place on the picture when the picture's label changes size.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateBody();
    void CreateStatusBar();
    void InitialSetup();
    void ProcessCommandLine();
    void RebuildUserInterface();
    void UpdateLanguageActions();
    // The language menu's caption of the locale, without its accelerator.
    QString LanguageName(quint32 locale) const;
    // Whether the measurement holds a box slot, which "Details" lists.
    bool HasBoxData() const;
    void ApplyStyle();
    void SizeStatusPanel();
    void UpdateCaption();
    void RunIdleAction();
    void ConnectHistory();
    void CustomizeClosed();
    // Closes every other visible window once the windows that ask before closing (ICloseQuery) and the
    // measurement's save question agreed; false, with every window still open, at the first refusal.
    bool CloseOtherWindows();
    void PlaceHeaderImages();
    static void LocalizeLayout(QList<TLayoutBar> &bars);
    QAction *AddAction(const QString &name, const QString &caption, const QKeySequence &shortcut,
                       void (TFormMain::*handler)());
    bool HasSwitch(const QString &name) const;
    QList<QWidget *> Bars() const;
    QFileDialog &FileDialog(QFileDialog *&dialog, const char *name, const QString &title) const;

    TOptions &FOptions;
    QStringList FArguments;
    TLocalizer FLocalizer;
    TLanguageSwitched FOnLanguageSwitched;
    std::function<void()> FDialogTest;
    std::unique_ptr<TUploadSettings> FUploadSettings;
    std::unique_ptr<TDialogHandlerVcl> FDialogHandler;
    std::unique_ptr<TMeasDialogs> FMeasDialogs;
    std::unique_ptr<TMeasNaming> FMeasNaming;
    TFormManager *FFormMan = nullptr;
    std::unique_ptr<TMeas> FMeas;
    std::unique_ptr<TChartManager> FChartManager;
    std::unique_ptr<TResultGrid> FResultGrid;
    std::unique_ptr<TActnFileHist> FActnFileHist;
    std::unique_ptr<TDirList> FDirList;
    std::unique_ptr<TManual> FManuals;
    std::unique_ptr<TDdeMgr> FDdeServer;
    std::unique_ptr<TFormDDE> FFormDDE;
    IPlugInMenuHost *FPlugInHost = nullptr;
    IPlugInSwitches *FPlugInSwitches = nullptr;
    TActionManager *FActionManager = nullptr;
    TCustomizeDlg *FCustomizeDlg = nullptr;
    std::deque<std::function<void()>> FIdleActions;
    bool FIdleScheduled = false;
    bool FStarted = false;
    bool FCloseRequested = false;
    bool FShown = false;
    // "Details" was to reopen at the start and waits for box data to show.
    bool FDetailsWaiting = false;

    QToolBar *FToolBar = nullptr;
    QMenu *FFileMenu = nullptr;
    QWidget *FPanelCharts = nullptr;
    QWidget *FPanelResult = nullptr;
    QTableWidget *FStringGrid = nullptr;
    QLabel *FImage = nullptr;
    QLabel *FImageAuge = nullptr;
    QLabel *FResPanel = nullptr;
    QLabel *FErrorText = nullptr;
    QLabel *FStatus[4] = {};
    mutable QFileDialog *FOpenDialog = nullptr;
    mutable QFileDialog *FSaveDialog = nullptr;
    mutable QFileDialog *FExportDialog = nullptr;
};

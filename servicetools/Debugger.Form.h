#pragma once

#include "boxwindows/Sensor.Form.h"
#include "servicetools/Debugger.Model.h"
#include "servicetools/Debugger.Symbols.h"

#include <cstdint>
#include <memory>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QTableWidget;
class QTreeView;
class QTreeWidget;
class QWidget;
class THexDump;
class THexEdit;
class TNumEdit;
class TOptions;
class TOTR2Spline2;

// The firmware debugger of the main box ("Debug"): pages that read box memory, run the firmware's
// commands and processes, show its event and cycle times, set its service flags, send a curve into the
// box and read it back, compare its calibration spline with the program's own, watch its battery, check
// its multiplication routines, and list its stored results and its table of contents. Every box access
// is a task of the debugger model; what it reads is shown on the main thread.
//
// Controls and actions carry object names (DumpAddr, ActionDump, ...) by which they can be found.
class TFormDebug : public TFormSensor
{
    Q_OBJECT

public:
    // The steps of the curve-transfer test, each started when the one before is done.
    enum TTestStep
    {
        tsNone,
        tsBegin,
        tsInit,
        tsTransDown,
        tsTransUp,
        tsTransComp,
        tsIntern,
        tsRead,
        tsReadComp,
        tsReadDel,
        tsStore,
        tsLoad,
        tsCompare,
        tsDelete,
        tsEnd
    };

    // options: the program's, whose standard the measuring kinds are offered for; symbols: the table box
    // memory is named by.
    TFormDebug(QWidget *owner, const TOptions &options, TSymbols &symbols = TSymbols::Instance());
    ~TFormDebug() override;

    TDebugModel &DebugModel() const { return static_cast<TDebugModel &>(Model()); }
    TTestStep TestStep() const { return FTestStep; }
    // The tare of the force the box last reported, in 1/16 N.
    int Tara() const { return FTara; }

    // The texts the event-time list shows for one time: time in ms, event, recipient, information.
    static QStringList EventTimeTexts(const TEventTime &time);
    // Whether every coefficient of the program's spline lies within 2 of the box's.
    static bool SameCoefficients(const TIntCoeffs &box, const TIntCoeffs &own);

    void SetSensor(ISensor &sender) override;
    void SensorConnected(ISensor &sender, bool online) override;
    void SensorEvent(ISensor *sender, TModus mode, TModus lastMode) override;
    void ProgressBegin(int volume) override;
    void ProgressEnd() override;
    void Progress(int position) override;
    void Done() override;
    void ShowStatus(const ESensor &error) override;
    void ShowError(const std::exception_ptr &error) override;

protected:
    std::shared_ptr<TSensorModel> CreateModel() override;

private:
    // An action whose errors go to the error dialog.
    QAction *NewAction(const char *name, const QString &caption, const QString &hint,
                       std::function<void()> handler);
    // The button or check box shows the action's caption and state and triggers it.
    void Bind(QAbstractButton *button, QAction *action);
    // Runs work; an error it raises goes to the error dialog.
    void Guarded(const std::function<void()> &work);

    QWidget *BuildDumpPage();
    QWidget *BuildTimesPage();
    QWidget *BuildCyclePage();
    QWidget *BuildDownloadPage();
    QWidget *BuildSplinePage();
    QWidget *BuildBatteryPage();
    QWidget *BuildServicePage();
    QWidget *BuildProcPage();
    QWidget *BuildMultPage();
    QWidget *BuildBelegPage();
    QWidget *BuildTocPage();

    void SetBoxActions(bool usable);
    void ReadTara();

    void DumpExecute();
    void TimesEnExecute();
    void TimesReadExecute();
    void TimesResExecute();
    void CycleEnExecute();
    void CycleExecute();
    void CycleResExecute();
    void ServiceClick(QCheckBox *box);

    // The process or command of the page "Aktionen" named after the action that started it.
    using TOperation = std::function<void(const TSensorModel::TUpdate &update)>;
    void StartProcess(const QString &name, const TOperation &operation, bool askTime = true);
    void ProcExecute();

    void DnldOpenExecute();
    // Loads the curve named by DnldFile, asking for one when none is named; false when none was chosen.
    bool LoadCurve();
    void DnldNowExecute();
    void DnldTestExecute();
    void RunTestStep();
    void Report(const QString &prefix, TCompareResult result);

    void SplineReadExecute();
    void ShowSpline(const TDataPoints &points, const TIntCoeffs &coeffs);
    void SetSplineResult(const QString &text, bool error);
    void ShowLiveValue(int messwert, int rohwert);

    void PollBattery();
    void BatEnableExecute();

    void MultChanged();
    void AskMult();

    void BelegExecute();
    void TocLoadExecute();
    void TocSaveExecute();
    void TocRecoverExecute();

    void ReadRegistry();
    void StoreDownloadFile();

    const TOptions &FOptions;
    TSymbols &FSymbols;
    QString FProcName;
    TTestStep FTestStep = tsNone;
    std::unique_ptr<TOTR2Spline2> FSpline;
    int FTara = 0;
    std::uint32_t FBatTime = 0;
    // Set while the hex twins of the factors are brought in step with their decimal edits.
    bool FMultSync = false;
    // A multiplication is being asked of the box; the factors changed meanwhile.
    bool FMultAsking = false;
    bool FMultAgain = false;

    QTabWidget *FPages = nullptr;
    QProgressBar *FProgressBar = nullptr;
    // Memory dump.
    QComboBox *FDumpDevice = nullptr;
    THexEdit *FDumpAddr = nullptr;
    TNumEdit *FDumpLen = nullptr;
    THexDump *FHexDump = nullptr;
    // Times and cycle.
    QCheckBox *FTimesEn = nullptr;
    QComboBox *FTimesMode = nullptr;
    QTreeWidget *FTimesLog = nullptr;
    QCheckBox *FCycleEnable = nullptr;
    QLineEdit *FCycleMin = nullptr;
    QLineEdit *FCycleMax = nullptr;
    QLineEdit *FCycleMid = nullptr;
    QLineEdit *FCycleCount = nullptr;
    QLineEdit *FCycleStab = nullptr;
    // Download.
    QLineEdit *FDnldFile = nullptr;
    QPlainTextEdit *FDnldMemo = nullptr;
    // Spline.
    QTableWidget *FSplineGrid = nullptr;
    QLineEdit *FSplineResult = nullptr;
    QLineEdit *FSplineSoll = nullptr;
    QLineEdit *FSplineIst = nullptr;
    QLineEdit *FSplineTara = nullptr;
    QLineEdit *FSplineDiff = nullptr;
    // Battery.
    QLineEdit *FBatLoad = nullptr;
    QLineEdit *FBatLoad0 = nullptr;
    QLineEdit *FBatLoadC = nullptr;
    QComboBox *FBatState = nullptr;
    QCheckBox *FBatDrain = nullptr;
    QCheckBox *FBatCharge = nullptr;
    QCheckBox *FBatEnable = nullptr;
    QWidget *FBatteryPage = nullptr;
    // Service flags: the box's flags with their values; ServStatus is the program's own.
    QCheckBox *FServStatus = nullptr;
    std::vector<std::pair<QCheckBox *, int>> FServFlags;
    // Processes.
    QLineEdit *FProcResult = nullptr;
    QLineEdit *FProcTime = nullptr;
    QComboBox *FProcDevice = nullptr;
    QComboBox *FProcProccess = nullptr;
    TNumEdit *FProcByte = nullptr;
    QWidget *FProcPage = nullptr;
    // Multiplication.
    TNumEdit *FMultEdit1 = nullptr;
    THexEdit *FMultEdit1Hex = nullptr;
    TNumEdit *FMultEdit2 = nullptr;
    THexEdit *FMultEdit2Hex = nullptr;
    QComboBox *FMultFunct = nullptr;
    QLineEdit *FMultResult = nullptr;
    QLineEdit *FMultResHex = nullptr;
    QLineEdit *FMultOutput = nullptr;
    QLineEdit *FMultOutHex = nullptr;
    QLineEdit *FMultError = nullptr;
    QLineEdit *FMultErrHex = nullptr;
    // Lists.
    QTreeView *FListViewBeleg = nullptr;
    QTreeView *FListViewToc = nullptr;
    QCheckBox *FTocAlle = nullptr;
    QLineEdit *FTocCount = nullptr;
    QComboBox *FTocMode = nullptr;
    QWidget *FDumpPage = nullptr;

    QAction *FActionDump = nullptr;
    QAction *FActionTimesEn = nullptr;
    QAction *FActionTimesRead = nullptr;
    QAction *FActionTimesRes = nullptr;
    QAction *FActionCycleEn = nullptr;
    QAction *FActionCycle = nullptr;
    QAction *FActionCycleRes = nullptr;
    QAction *FActionDnldOpen = nullptr;
    QAction *FActionDnldNow = nullptr;
    QAction *FActionDnldTest = nullptr;
    QAction *FActionSplineRead = nullptr;
    QAction *FActionBatEnable = nullptr;
    QAction *FActionBatChargeOff = nullptr;
    QAction *FActionBatDrainOn = nullptr;
    QAction *FActionBattery = nullptr;
    std::vector<QAction *> FProcActions;
    QAction *FActionProc = nullptr;
    QAction *FActionBeleg = nullptr;
    QAction *FActionTocLoad = nullptr;
    QAction *FActionTocSave = nullptr;
    QAction *FActionTocRecover = nullptr;
};

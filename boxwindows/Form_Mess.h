#pragma once

#include "boxwindows/BoxWindows.h"
#include "boxwindows/Measure.Model.h"
#include "boxwindows/Sensor.Form.h"
#include "foundation/base/ClassesX.EnumSetOf.h"
#include "foundation/base/ClassesX.Enums.h"
#include "measurement/Measure.BoxRows.h"
#include "measurement/Rule.Types.h"

#include <QElapsedTimer>
#include <QHash>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class IBoxPlugIns;
class TMeas;

// The buttons of the measuring windows.
MORV_ENUM(TCtrlBtn, cbNone, cbStart, cbStopp, cbDauer, cbSpeich, cbAbbruch, cbKalib, cbTara, cbTrigger,
          cbMessart, cbReihe, cbClear, cbClose, cbAus);
using TCtrlBtns = TEnumSetOf<TCtrlBtn>;

// The buttons a box mode allows.
TCtrlBtns ButtonsForMode(TModus mode);

// The last run of a box that keeps it itself (the streaming box, the simulated box): its record and
// its force samples, read from the main box; nothing else changes.
TBoxMeasurement ReadStraightRun(TSensorModel &model);

// The live measuring window "Messen": start, stop, save or discard measurements of the main box, the
// force, travel and duration live and the peak values and rating after each run, the measuring kind and
// sequence, and what happens with a finished measurement, which is read out of the box and filed at
// once. It answers the measuring commands of a plug-in (start, save) and, while it is open, those of DDE
// clients: it takes the command item "Measuring" of the program's DDE form and writes its "MeasState",
// "Force", "Saved" and "Error" (see app/main/DDE.Form.h). Main thread only.
class TFormMess : public TFormSensorRule
{
    Q_OBJECT

public:
    // The event a finished measurement posts to the window: it is to be filed.
    static const QEvent::Type FileEvent;

    TFormMess(QWidget *owner, TBoxWindows &windows);
    ~TFormMess() override;

    TMeasureModel &MeasModel() const { return static_cast<TMeasureModel &>(Model()); }
    TCtrlBtns Enabled() const { return FBtnEnable; }

    // A DDE client's command, the first line poked into "Measuring": a button word in any case; the
    // answer goes to "Error".
    void PokeMeasuring(const QString &text);
    // A plug-in's command: 1 start (with the travel offset), 2 save; 1 when carried out, else 0. One
    // command per mode change.
    int HostCommand(int command, int offset);

    // The travel offset's menu: the display as offset, the travel as offset, clear, edit in "Offset".
    void OffsetFromDisplay();
    void OffsetFromTravel();
    void ClearOffset();
    void EditOffset();

    QString DisplayKraft() const;
    QString DisplayWeg() const;
    QString DisplayDauer() const;
    QString Speicherplatz() const;
    // The colour of the rating shape.
    QColor ResultColor() const;

protected:
    std::shared_ptr<TSensorModel> CreateModel() override;
    void Init() override;
    void UpdateActions() override;
    virtual void DoButton(TCtrlBtn button);
    virtual void ShowValues(TModus mode);
    virtual void EnableButtons(TCtrlBtns buttons);

    void SetSensor(ISensor &sender) override;
    void SensorConnected(ISensor &sender, bool online) override;
    void SensorEvent(ISensor *sender, TModus mode, TModus lastMode) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // The window's own layouts for the diagnosis window's additions: the row of displays and side
    // controls, and the column of side controls in it.
    QHBoxLayout &TopBox() const { return *FTopBox; }
    QVBoxLayout &SideBox() const { return *FSideBox; }

    TBoxWindows &FWindows;
    QPushButton *BitBtnStart;
    QPushButton *BitBtnStopp;
    QPushButton *BitBtnDauer;
    QPushButton *BitBtnSpeichern;
    QPushButton *BitBtnAbbruch;
    QPushButton *ButtonReset;
    QPushButton *ButtonShutdown;
    QPushButton *ButtonClose;
    QComboBox *ComboBoxKind;
    QComboBox *ComboBoxReihe;
    QCheckBox *CheckBoxAutoSequ;
    QCheckBox *CheckBoxMittel;
    QCheckBox *CheckBoxAutoUpload;
    QGroupBox *RadioGroupResultat;
    QRadioButton *RadioManuell;
    QRadioButton *RadioSpeichern;
    QRadioButton *RadioVerwerfen;
    QLabel *LabelKraft;
    QLabel *LabelWeg;
    QLabel *LabelImpuls;
    QLabel *FDisplayKraft;
    QLabel *FDisplayWeg;
    QLabel *FDisplayDauer;
    QLabel *UnitLabelKraft;
    QLabel *UnitLabelWeg;
    QLabel *UnitLabel3;
    QFrame *ShapeResult;
    QLabel *FSpeicherplatz;
    QLabel *PanelDirectory;

private:
    void BuildControls();
    // Plug-ins 1 and 2 with mode 0, after the first show; a failure is shown.
    void ConnectPlugIns();
    void DisconnectPlugIns();
    void SetShape(const QColor &color);
    void StartMeasurement();
    void ComboBoxReiheChange();
    void ShowIndex(TMessIndex index);
    void ShowKind(int messart);
    // Reads and files a finished measurement; the window leaves the filing whatever happens, and a
    // failure is shown after that.
    void FileMeasurement();
    // The peak force and pulse duration the program's evaluation gave the run just filed, shown as the
    // run's result: a box that keeps its run evaluates none of its own.
    void ShowFiledFigures(const TMeas &meas);
    QString Travel(double value) const;
    // nullptr while the program has no DDE form.
    TFormDDE *FormDDE() const;

    QHBoxLayout *FTopBox = nullptr;
    QVBoxLayout *FSideBox = nullptr;
    QElapsedTimer FDisplTime;
    int FDisplRate = 400;
    bool FExtEnable = false;
    // The program's plug-ins, nullptr without a host; they outlive the window.
    IBoxPlugIns *FPlugIns = nullptr;
    bool FPlugInsConnected = false;
    // The program's DDE form, looked up at each use: the main window may free it before this window.
    TBoxWindows::TFormDDELookup FFormDDE;
    TCtrlBtns FBtnEnable;
    QHash<QString, TCtrlBtn> FCmdList;
    QColor FResultColor;
};

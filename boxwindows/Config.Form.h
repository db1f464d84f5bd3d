#pragma once

#include "box/drivers/Sensor.Capabilities.h"
#include "boxwindows/Config.Model.h"
#include "boxwindows/Sensor.Form.h"
#include "plugins/interface/PlugIn.Types.h"

#include <map>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class QTableWidget;
class TBoxWindows;
class TIniFileX;

// The window in which a service technician reads the configuration of the main box, edits it, writes it
// back, keeps it as a configuration file, clears the box's error memory and sets its clock and
// calibration date ("Sensor / OTR2 - Konfiguration"). Values are shown in the units of the window's
// standard. The edits live in the controls until a write takes them into the model's Params. With the
// production-database plug-in on, its page adds or updates the box and its sensor in that database.
//
// Made by New<TFormConfigBox> (or New<TFormConfigBox2>, the Bluetooth window; NewConfigForm chooses by what
// the main box can do).
// Main thread only.
class TFormConfigBox : public TFormSensorRule
{
    Q_OBJECT

public:
    TFormConfigBox(QWidget *owner, TBoxWindows &windows);

    TConfigModel &ConfigModel() const;
    // A control by its name ("EditRaw1", "EditRule", "StaticTextEBox", ...); raises when there is none.
    QWidget &Control(const QString &name) const;
    QTabWidget &PageControl() const { return *FPages; }
    QProgressBar &ProgressBar() const { return *FProgressBar; }
    QAction &Action(const QString &name) const;

    // Reads the box and shows what it holds.
    void GetConfiguration();
    // Takes the controls and writes what changed into the box, after the sensor-data check.
    void SetConfiguration();
    // The controls as a configuration file; the file's old content goes.
    void SaveFile(const QString &fileName);
    // The controls as the text of a configuration file.
    QString ConfigText() const;
    // Asks the production-database plug-in, when it connects, whether it knows the box and the sensor
    // of the configuration: the database actions follow the answers.
    void QueryDatabase();
    // A configuration file into the controls; nothing is written to the box or to the file. A value out of
    // range raises and leaves the controls as they were.
    void LoadFile(const QString &fileName);

    // The question before a write, by the state of the box's sensor data; empty when no question is
    // asked. write is false when nothing may be written at all.
    static QString SensorDataQuestion(TRomStatus status, bool &write);

    // The controls of the record and back, and the pages that fit the box.
    // ControlsToParams raises ERangeError or EConvertError (German, naming the control) for a value out
    // of its control's range and then leaves params as it was.
    virtual void ParamsToControls(const TParams &params);
    virtual void ControlsToParams(TParams &params) const;
    virtual void EnablePages();

    void SetSensor(ISensor &sender) override;
    void SensorConnected(ISensor &sender, bool online) override;
    void ProgressBegin(int volume) override;
    void ProgressEnd() override;
    void Progress(int position) override;

protected:
    friend class TFormSensor;
    void closeEvent(QCloseEvent *event) override;
    std::shared_ptr<TSensorModel> CreateModel() override;
    void Init() override;
    // Action states: by the box's online state, a running transfer and the sensor data.
    void UpdateActionStates();
    // Makes this the Bluetooth window, which hides what its box does not have.
    void SetBluetooth();
    QWidget &AddPage(const QString &name, const QString &caption);

private:
    void BuildStandardPage();
    void BuildLimitsPage();
    void BuildIdsPage();
    void BuildExtendedPage();
    void BuildSensorPage();
    void BuildErrorPage();
    void BuildFilePage();
    void BuildDatabasePage();
    // Hands the configuration to the production-database plug-in, then asks it again.
    void SendToDatabase(TWhatAction action, TWhatObject what);
    void NewBox();
    void UpdBox();
    void NewSensor();
    void UpdSensor();
    bool DatabasePageActive() const;
    void AddAction(const QString &name, const QString &caption, const QString &hint,
                   void (TFormConfigBox::*slot)());
    // A control in the page's form layout, with its caption and, for a value with a unit, a unit label
    // named "Unit" and the control's name.
    template <class W>
    W *Add(const QString &name, QWidget &page, const QString &caption, bool unit = false);
    QLineEdit &Edit(const QString &name) const;
    QComboBox &Combo(const QString &name) const;
    QCheckBox &Check(const QString &name) const;
    QLabel &Static(const QString &name) const;

    void RuleControls();
    void StandardChanged();
    void ShowCalib(const TCalib &calib, TRichtlinie standard);
    TCalib ReadCalib(TRichtlinie standard) const;
    double Real(const QString &name, double lo, double hi, double empty) const;
    int Integer(const QString &name, int lo, int hi) const;
    void SetReal(const QString &name, double value, int decimals);
    void FillCodes();
    void ShowIdentity();
    void ShowErrors();
    void EpromLayoutChanged();
    void StiffnessFromTravel();
    void TravelFromStiffness();
    // The question before a write or a calibration date; false when the operation must not go on.
    bool SensorDataChecked();
    void SetClockNow();
    void SetCalibDate();
    void ClearErrors();
    void SaveToFile();
    void LoadFromFile();
    void WriteConfig(TIniFileX &ini) const;

    TBoxWindows &FWindows;
    QTabWidget *FPages = nullptr;
    QWidget *FDatabasePage = nullptr;
    QProgressBar *FProgressBar = nullptr;
    QTableWidget *FErrors = nullptr;
    std::map<QString, QWidget *> FControls;
    std::map<QString, QAction *> FActions;
    bool FHold = false;
    TConfigWindow FKind = cwClockAndEncoder;
    // The codes that the lists of gain, sample rate and encoder offer: the main box's when the window was
    // made.
    std::shared_ptr<const TSensorParam> FCodes;
    // The production database's answers about the box and the sensor, and whether its plug-in is
    // connected (to be disconnected when the window closes).
    bool FCanNewBox = false;
    bool FCanUpdBox = false;
    bool FCanNewSen = false;
    bool FCanUpdSen = false;
    bool FDatabaseConnected = false;
};

// The configuration window with the Bluetooth page ("Sensor / OT3 - Konfiguration").
class TFormConfigBox2 : public TFormConfigBox
{
    Q_OBJECT

public:
    TFormConfigBox2(QWidget *owner, TBoxWindows &windows);

    void ParamsToControls(const TParams &params) override;
    void ControlsToParams(TParams &params) const override;

private:
    QLabel *FBlueAddress = nullptr;
    QLineEdit *FBlueName = nullptr;
};

// The configuration window that fits the main box.
TFormSensor *NewConfigForm(QWidget *owner, TBoxWindows &windows);

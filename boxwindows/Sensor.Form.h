#pragma once

#include "boxwindows/Sensor.Model.h"
#include "measurement/Rule.Classes.h"

#include <QDialog>

#include <array>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QVBoxLayout;

// The base of every box window: it makes and owns the window's model and is the model's ISensorForm.
// What all box windows share: a status bar with the box status (panel 0; panel 1 the reference box or a
// window's own text where the name panel is 2), the sensor name (at most 10 characters) and the battery
// gauge; a wait notice during long box operations; the actions "Abschalten" and "Schließen"; and the
// status bar's pop-up menu of the connected devices, which moves the main box to another device.
//
// Made by New<F>, which builds the model once the window's class is complete; the window is freed on
// close and closes its model first. Main thread only.
class TFormSensor : public QDialog, public ISensorForm
{
    Q_OBJECT

public:
    // The battery gauges: i black squares, then 4 - i white ones.
    static const std::array<QString, 5> BatteryGauge;

    template <class F, class... A>
    static F *New(QWidget *owner, A &&...args)
    {
        auto *form = new F(owner, std::forward<A>(args)...);
        static_cast<TFormSensor *>(form)->Init();
        return form;
    }
    ~TFormSensor() override;

    TSensorModel &Model() const { return *FModel; }

    QStatusBar *StatusBar() const { return FStatusBar; }
    QString PanelText(int index) const;
    // Whether the panel draws its text itself (the gauge) instead of the bar's plain centred text.
    bool PanelOwnerDrawn(int index) const;
    int NamePanel() const { return FNamePanel; }
    bool HasBattery() const { return FHasBattery; }
    uint8_t Battery() const { return FBattery; }
    const QString &DeviceIdent() const { return FDeviceIdent; }
    bool WaitShown() const;
    QAction *ActionOff() const { return FActionOff; }
    QAction *ActionClose() const { return FActionClose; }
    // The hint of a status panel.
    virtual QString PanelHint(int index) const;
    // The device menu as the status bar shows it: the active devices, the main box's one checked.
    QMenu &DeviceMenu();

    // ISensorForm
    void SetSensor(ISensor &sender) override;
    void SensorConnected(ISensor &sender, bool online) override;
    void SensorEvent(ISensor *sender, TModus mode, TModus lastMode) override;
    void ProgressBegin(int volume) override;
    void ProgressEnd() override;
    void Progress(int position) override;
    void Done() override;
    void SetPanelText(TSensorNum sn, const QString &text) override;
    void ShowBattery(bool lowBat, uint8_t level) override;
    void ShowStatus(const ESensor &error) override;
    void ShowError(const std::exception_ptr &error) override;
    void ProcessMessages() override;
    void Shutdown() override;
    void Restart() override;

protected:
    explicit TFormSensor(QWidget *owner);
    // The second half of the construction: the model and the status bar.
    virtual void Init();
    virtual std::shared_ptr<TSensorModel> CreateModel() = 0;
    // Shows or hides actions by what the main box can do.
    virtual void UpdateActions();

    // The window's action of that name with its caption and hint: the inherited one where the base has
    // one of the name ("ActionGet", "ActionSet", ...), else a new one of the window. A name then reaches
    // one action, the one the window's buttons trigger, also when the automation server looks it up.
    QAction *WindowAction(const QString &name, const QString &caption, const QString &hint);
    // Where the window's own controls go, above the status bar.
    QVBoxLayout &Body() const { return *FBody; }
    // The name panel (1, or 2 with an extra panel before it); set before Init.
    void SetNamePanel(int index) { FNamePanel = index; }
    void ShowWait();
    void HideWait();
    // Sets a progress bar at once, without its animation, and lets the event loop run.
    void SetProgress(class QProgressBar &bar, int value);
    int Scale(int pixels) const;

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // The window closes: its model stops first, while the whole window is still there to take its
    // last calls.
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::shared_ptr<TSensorModel> FModel;

private:
    void BuildStatusBar();
    void SizePanels();
    int PanelAt(int x) const;
    void ChooseDevice(const QString &ident);

    QVBoxLayout *FBody = nullptr;
    QStatusBar *FStatusBar = nullptr;
    std::vector<QLabel *> FPanels;
    QLabel *FWaitForm = nullptr;
    QMenu *FPopupMenu = nullptr;
    QAction *FActionGet = nullptr;
    QAction *FActionSet = nullptr;
    QAction *FActionOff = nullptr;
    QAction *FActionClose = nullptr;
    QString FDeviceIdent;
    bool FActivated = false;
    bool FHasBattery = false;
    uint8_t FBattery = 0;
    int FNamePanel = 1;
};

// A box window with a rule of the current standard, for the windows that need limits.
class TFormSensorRule : public TFormSensor
{
    Q_OBJECT

public:
    // richtNil without a rule.
    TRichtlinie GetRichtlinie() const;
    // A different standard gets a new rule with its default limits.
    void SetRichtlinie(TRichtlinie standard);
    TRule &Rule() const { return *FRule; }

protected:
    using TFormSensor::TFormSensor;
    void Init() override;

    PRule FRule;
};

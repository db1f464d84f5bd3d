#pragma once

#include "boxwindows/Adjust.Display.h"
#include "boxwindows/Sensor.Form.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QTimer>

#include <array>
#include <memory>

class IBoxPlugIns;
class TBoxWindows;
class QAction;
class QLabel;
class QPushButton;

// The state of a measurement series, as the status panel shows it.
enum TCalState
{
    csNull,
    csOffline,
    csError,
    csMissing,
    csNext,
    csInstabil,
    csStabil,
    csDone,
    csReady,
    csFinish,
    csAbort
};

// The common base of the windows that compare the box under test (main slot) with a reference box
// (reference slot): it owns the adjustment model and the three displayed values (box under test,
// reference, an auxiliary value), runs the state machine of a measurement series and decides when the
// current values may be taken as the next point. The subclass builds the values in its constructor
// (MakeValues) and says when its series is complete. Main thread only.
class TFormCalAdj : public TFormSensor
{
    Q_OBJECT

public:
    TAdjustModel &AdjustModel() const;
    TCalState State() const { return FState; }
    QLabel &StatusPanel() const { return *FStatus; }
    QAction &ActionNew() const { return *FActionNew; }
    TMesswert &MesswertDUT() const { return *FMesswertDUT; }
    TMesswert &MesswertRef() const { return *FMesswertRef; }
    TMesswert &MesswertAux() const { return *FMesswertAux; }
    // The text and colours the status panel shows for a state.
    static QString StateText(TCalState state, const QString &nextText, const QString &readyText);

    void SetSensor(ISensor &sender) override;
    void SensorConnected(ISensor &sender, bool online) override;
    void SensorEvent(ISensor *sender, TModus mode, TModus lastMode) override;

protected:
    TFormCalAdj(QWidget *owner, TBoxWindows &windows);
    ~TFormCalAdj() override;
    void Init() override;
    std::shared_ptr<TSensorModel> CreateModel() override;

    // The series is complete and may be sent.
    virtual bool IsSeriesValid() = 0;
    virtual void StabilChanged(bool stabil, bool wasStabil) = 0;
    virtual void ValidChanged(bool valid, bool wasValid) = 0;
    // Enables the window's box actions: online is the box under test, canSend whether its sensor data
    // are valid and the series is complete.
    virtual void EnableActions(bool online, bool canSend) = 0;
    virtual void NewSeries();
    // Sends the series' result to the box under test; the series is finished.
    virtual void Transmit();
    virtual void ApplyRichtlinie(TRichtlinie value);
    // The values just taken stay the last ones taken; the state shows "Übernommen" for a moment.
    void PointTaken();
    // Evaluates the series and shows its state; runs on the window's update clock and after changes.
    void UpdateState();
    bool Stabil() const;
    void MakeValues(std::unique_ptr<TMesswert> dut, std::unique_ptr<TMesswert> ref,
                    std::unique_ptr<TMesswert> aux);
    TStability Stability() const;
    // Connects the production-database plug-in for the rest of the window's life when it is on; the
    // plug-ins while it is connected, else nullptr. Its failure raises.
    IBoxPlugIns *ConnectProduction();
    IBoxPlugIns *Production() const { return FProduction; }
    // A button of the window that runs the action and follows its enabled and visible state.
    QPushButton *ButtonFor(QAction &action, const QString &name);

    // One live value as the window shows it: its caption, its panel and, where the value may be typed
    // while its box is offline, an edit over the panel.
    struct TDisplaySpec
    {
        const char *Name, *Caption, *Hint, *Edit;
    };
    struct TDisplayWidgets
    {
        QLabel *Caption;
        QLabel *Panel;
        QLineEdit *Edit;
    };
    // Lays caption and panel (width pixels wide at 96 dpi) into the layout.
    TDisplayWidgets AddDisplay(QBoxLayout &layout, const TDisplaySpec &spec, int width);

    // The box under test measures raw values; set by the subclass's constructor.
    bool FInAdjust = false;
    QString FNextText;
    QString FReadyText;

private:
    void ShowState(TCalState state);
    void FocusManualEntry();
    TMesswert &Display(TSensorNum sn) const { return sn == snMain ? *FMesswertDUT : *FMesswertRef; }

    TBoxWindows &FWindows;
    QLabel *FStatus = nullptr;
    QAction *FActionNew = nullptr;
    IBoxPlugIns *FProduction = nullptr;
    QTimer FUpdate;
    std::unique_ptr<TMesswert> FMesswertDUT;
    std::unique_ptr<TMesswert> FMesswertRef;
    std::unique_ptr<TMesswert> FMesswertAux;
    TCalState FState = csNull;
    bool FDone = false;
    qint64 FDoneTimer = 0;
    bool FWasStabil = false;
    bool FWasValid = false;
};

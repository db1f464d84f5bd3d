#pragma once

#include "boxwindows/Form_Mess.h"

class QGroupBox;
class TMeasAdcModel;
class TNumEdit;

// The measuring window with the service functions of the box ("Diagnose - Messungen"): raw values of
// force and travel, taring, triggering, erasing every measurement in the box, the calibration of the
// box's ADC and its full-scale coefficient, the box's own averaging, raw values in continuous
// measurement, automatic triggering and series of measurements that start each other. Main thread only.
class TFormMessDiag : public TFormMess
{
    Q_OBJECT

public:
    TFormMessDiag(QWidget *owner, TBoxWindows &windows);
    ~TFormMessDiag() override;

    TMeasAdcModel &AdcModel() const;
    // The adjustment area is shown.
    bool AdjustShown() const { return FAdjust; }

protected:
    std::shared_ptr<TSensorModel> CreateModel() override;
    void Init() override;
    void UpdateActions() override;
    void DoButton(TCtrlBtn button) override;
    void ShowValues(TModus mode) override;
    void EnableButtons(TCtrlBtns buttons) override;
    void SensorConnected(ISensor &sender, bool online) override;
    void SensorEvent(ISensor *sender, TModus mode, TModus lastMode) override;

private:
    void BuildControls();
    void ResetAdcEdits();
    void ShowAdjust(bool shown);
    void Calibrate();
    void StoreAdjustment();

    QLabel *LabelRohKraft;
    QLabel *RohDispKraft;
    QLabel *LabelRohWeg;
    QLabel *RohDispWeg;
    QPushButton *BitBtnTara;
    QPushButton *BitBtnKalib;
    QGroupBox *RadioCal;
    QRadioButton *RadioSelf;
    QRadioButton *RadioZero;
    QRadioButton *RadioFull;
    QPushButton *BitBtnTrigger;
    QCheckBox *CheckBoxAutoTrigg;
    QPushButton *ButtonClear;
    QCheckBox *CheckBoxBoxMitt;
    QCheckBox *CheckBoxLongRaw;
    QCheckBox *CheckBoxSerial;
    QPushButton *ButtonJust;
    QGroupBox *GroupBoxADC;
    TNumEdit *NumEditZS;
    TNumEdit *NumEditFS;
    QPushButton *ButtonSetFS;
    TNumEdit *NumEditSoll;
    QPushButton *ButtonSetSoll;
    TNumEdit *NumEditIst;
    TNumEdit *NumEditAdjust;
    TNumEdit *NumEditBisher;
    QPushButton *ButtonAdjust;
    QPushButton *ButtonErase;
    bool FAdjust = false;
};

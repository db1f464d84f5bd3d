#pragma once

#include "box/drivers/Sensor.General.h"

// A small driver of the older model's family for the tests of the base driver: its settings are
// limits, times and stiffness over jobKonfig (as words, where the real model keeps them) and the
// calibration over the common block; any other setting raises the driver fault of a missing one. Its
// tracking step polls the box's status for the mode.
class TTestModelDriver : public TSensorGen
{
public:
    TTestModelDriver(TSensorComm &box, TSensorNum sn, TBoxType type = btOTR2);

    bool Spline = false;    // answers featureSpline
    bool PollStatus = true; // the tracking step asks the box for its mode
    int Commands = 0;       // commands sent

    TModus GetMode() const override { return FMode; }
    bool GetOnline() const override;
    bool HasFeature(TFeature value) const override { return value == featureSpline && Spline; }
    void HandleOffline() override { FMode = smOff; }
    void Command(TAnweisung anweisung) override;
    // Lets a test put the driver into a mode without a box.
    void SetMode(TModus mode) { FMode = mode; }
    void LiveValue(int messwert, int rohwert) { DoOnMeasure(messwert, rohwert); }

    void ShowResult(TValid) override {}
    TMessung Measure(TMessAnf) override { return {}; }
    void Download(const TSamples &, const TSamples &, const TOnLongStep &) override {}

protected:
    void OnlineTicker() override;
    void WriteSetting(TSetting setting, const TSettingValue &value) override;
    TSettingValue ReadSetting(TSetting setting) override;
    void WriteConfig(uint8_t par, uint8_t comp, TKonfTyp typ, const TKonfWert &value) override;
    TKonfWert ReadConfig(uint8_t par, uint8_t comp, TKonfTyp typ) override;

private:
    TModus FMode = smOff;
};

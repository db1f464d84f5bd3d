#pragma once

#include "box/drivers/Sensor.General.h"

// A small driver of the older model's family for the tests of the base driver: its
// configuration goes over jobKonfig (limits and times as words, as the real model keeps them), its
// tracking step polls the box's status for the mode, and everything else it only stores.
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

    bool Has5Points() override { return true; }
    int GetPointCount() override { return FCalib.Count; }
    void SetCalDate(const TDatum &value) override { FCalDate = value; }
    TDatum GetCalDate() override { return FCalDate; }
    void SetCalTime(uint8_t value) override { FCalTime = value; }
    uint8_t GetCalTime() override { return FCalTime; }
    void SetMessart(int value) override { FMessart = value; }
    int GetMessart() override { return FMessart; }
    void SetReihung(TReihung value) override { FReihung = value; }
    TReihung GetReihung() override { return FReihung; }
    void ShowResult(TValid) override {}
    TMessung Measure(TMessAnf) override { return {}; }
    bool MemoryFull() override { return false; }
    TMessIndex MeasIndex() override { return {}; }
    void Download(const TSamples &, const TSamples &, const TOnLongStep &) override {}
    void SetLimits(const TLimits &limits) override;
    TLimits GetLimits() override;
    void SetTimings(const TTimes &times) override;
    TTimes GetTimings() override;
    void SetBoxID(const TId &) override {}
    void SetSensorID(const TId &value) override { FSensorID = value; }
    TId GetSensorID() override { return FSensorID; }
    void SetMessKonfig(const TMessKonfig &value) override { FMessKonfig = value; }
    TMessKonfig GetMessKonfig() override { return FMessKonfig; }
    void SetStiffness(int16_t value) override { FStiffness = value; }
    int16_t GetStiffness() override { return FStiffness; }
    int16_t GetPreload() override { return FCalib.Vorlast; }

protected:
    void OnlineTicker() override;
    void WriteConfig(uint8_t par, uint8_t comp, TKonfTyp typ, const TKonfWert &value) override;
    TKonfWert ReadConfig(uint8_t par, uint8_t comp, TKonfTyp typ) override;

private:
    TModus FMode = smOff;
    TCalib FCalib;
    TDatum FCalDate;
    uint8_t FCalTime = 0;
    int FMessart = 0;
    TReihung FReihung = rSingle;
    TId FSensorID;
    TMessKonfig FMessKonfig;
    int16_t FStiffness = 0;
};

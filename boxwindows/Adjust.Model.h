#pragma once

#include "boxwindows/Measure.Model.h"

#include <QElapsedTimer>

#include <array>
#include <functional>
#include <mutex>

class TPropList;

// The smoothed live value of one box: force in the standard's unit and raw value.
struct TMeasValue
{
    double Messwert = 0.0;
    double Rohwert = 0.0;
};

// The display of one box's live value. Called on the main thread; the window owns it.
class IHandleMeasure
{
public:
    virtual void Enter(const TMeasValue &messung) = 0;
    // The box's value is gone; with all the last value taken into a series is forgotten too.
    virtual void Reset(bool all) = 0;

protected:
    ~IHandleMeasure() = default;
};

// The model of the adjustment and calibration windows: the box under test in the main slot and the
// reference box in the reference slot, both kept in continuous measurement. Each slot's ticker thread
// smooths its own box's values with factors of its own (the two tickers share nothing) and hands them
// every 400 ms to the slot's display on the main thread. Box work started by the window (adjustment
// data, stiffness) runs as tasks on the box under test.
class TAdjustModel : public TAverageModel
{
public:
    using TUpdateCalib = std::function<void(const TCalib &calib)>;

    // inAdjust: the box under test measures raw values (adjustment) from its first connection on.
    TAdjustModel(ISensorForm &form, const TOptions &options, bool inAdjust = false);

    // The display of a slot's value; nullptr clears it. Main thread.
    void SetHandler(TSensorNum sn, IHandleMeasure *handler);
    TRichtlinie Richtlinie() const { return FRichtlinie; }
    TId SensorID(TSensorNum sn) const;
    bool Has5Points() const { return FHas5Points; }
    TRomStatus RomStatus() const { return FRomStatus; }
    double Stiffness() const { return FStiffness; }
    // The sensor data of the box under test are valid.
    bool CanSet() const { return FRomStatus == rsValid; }
    bool RefOnline() const;
    bool Finished() const { return FFinished; }
    // True takes the box under test out of continuous measurement; false brings it back.
    void SetFinished(bool value);

    // Tasks on the box under test. SetCalib keeps the box's preload and taring flag; update runs on the
    // main thread with what the box holds, not after a failure.
    void SetCalib(const TCalib &calib);
    void GetCalib(TUpdateCalib update);
    void SetStiffness(double value);

    // The two boxes sit in each other's slots: a calibration sensor in the main slot, another in the
    // reference slot.
    bool Exchanged() const;
    bool ExchangePorts();
    // Test identities for a box without them (debugging the certificate).
    void FillTestIDs();
    // The identity part of the certificate's data.
    void FillPropList(TPropList &list) const;
    void FillIniFile(TIniFileX &iniFile) override;

    void HandleTicker(ISensor &sender) override;
    void UpdateSensorInfo(ISensor &sender, bool online) override;
    void SensorEvent(ISensor &sender, TModus mode, TModus lastMode) override;
    QString GetModelName() const override;

protected:
    void OpenSensor() override;
    void CloseSensor() override;

private:
    // What one slot's ticker thread works with; no other thread writes it.
    struct TSlot
    {
        TMeasValue Value;
        QElapsedTimer LastMeas;
        QElapsedTimer Display;
        IHandleMeasure *Handler = nullptr;
    };

    TSlot &Slot(TSensorNum sn) { return FSlots[std::size_t(sn)]; }
    void HandOver(TSensorNum sn, const std::function<void(IHandleMeasure &handler)> &call);

    std::atomic<TRichtlinie> FRichtlinie;
    std::array<TSlot, 2> FSlots;
    mutable std::mutex FIdLock;
    std::array<TId, 2> FSensorIDs{};
    std::atomic<bool> FHas5Points{false};
    std::atomic<TRomStatus> FRomStatus{rsInval};
    std::atomic<double> FStiffness{0.0};
    const bool FInAdjust;
    std::atomic<bool> FFinished{false};
};

#pragma once

#include "boxwindows/Config.Params.h"
#include "boxwindows/Sensor.Model.h"

#include <atomic>
#include <mutex>

class ISetup;

// The model of the configuration windows: reads the whole configuration of the main box, keeps what the
// box holds (BoxParams) beside the copy the window edits (Params), and writes back only the items that
// differ. Serves both box models; the older model's settings (IConfig) and the newer one's (IConfOT3)
// are used only when the box's features announce them.
//
// Every transfer is one task and one transaction under the slot lock, from its counting pass to its
// end: the box driver counts the items first (on scratch copies, so that the counting pass's empty
// answers never reach a record), then the items go, each one a step of the window's progress bar.
//
// Params belongs to the window on the main thread; while a transfer runs the window leaves it alone
// (IsInConfig). The clock text comes from the ticker thread and is read through ClockText.
class TConfigModel : public TSensorModel
{
public:
    explicit TConfigModel(ISensorForm &form);

    TParams Params;

    const TParams &BoxParams() const { return FBoxParams; }
    // BoxParams reflects the box: after a completed read or write.
    bool BoxParValid() const { return FBoxParValid; }
    TRomStatus EpromStat() const { return FEpromStat; }
    // The box clock as display text, from the last tick.
    QString ClockText() const;
    // A transfer is under way (asked of the box without a login).
    bool IsInConfig() const;

    // Tasks. update runs on the main thread after the transfer, also after a failure (not when the
    // window has gone).
    void SetConfig(TUpdate update);
    void GetConfig(TUpdate update);
    // Tasks for a box with the older model's settings; nothing otherwise.
    void InitializeSensor();
    void SetClock();
    void ClearBoxErrors();

    void HandleTicker(ISensor &sender) override;
    void UpdateSensorInfo(ISensor &sender, bool online) override;
    QString GetModelName() const override;

private:
    void Transfer(bool write, const TUpdate &update);
    // One pass over every item; in the counting pass the driver counts instead of transferring.
    void WritePass(TParams &params, const TParams &box, bool valid, bool counting);
    void ReadPass(TParams &target, TRomStatus &romStatus, TDatum &calibDate);
    static double SampleRate(ISensor &sensor, uint8_t rate);

    TParams FBoxParams;
    std::atomic<bool> FBoxParValid{false};
    std::atomic<TRomStatus> FEpromStat{rsInval};
    mutable std::mutex FClockLock;
    QString FClockText;
};

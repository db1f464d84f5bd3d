#pragma once

#include "boxwindows/Sensor.Model.h"
#include "foundation/base/Global.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class IStore;
class TOptions;

// The live values a measuring window shows, in the units of the box's standard. Written by the ticker
// thread, read by the window on the main thread after the tick (the ticker waits for that part).
struct TMeasures
{
    double KraftWert = 0.0; // live force, smoothed
    double WegWert = 0.0;   // live travel, smoothed or computed from the force
    double Rohwert = 0.0;   // raw force value, smoothed
    double RohWeg = 0.0;    // raw travel value, smoothed
    double Spitzenkraft = 0.0;
    double Spitzenweg = 0.0; // travel at the peak
    double Pulsdauer = 0.0;  // seconds
    double RohMittel = 0.0;  // raw force value, smoothed with the long factor
    int Messzeit = 0;        // milliseconds in the measuring mode
    TValid Bewertung = fUndef;
};

// Whether a box gives travel values, and whether they are computed from the force over the sensor's
// stiffness instead of measured: travel is measured when the box interleaves it (interl not 0); it is
// computed when it does not and the stiffness is a positive number. A stiffness that is no number gives
// no travel: dividing by it would make every travel value NaN.
struct TTravelKind
{
    bool HasWeg = false;
    bool SimWeg = false;
};
TTravelKind TravelKind(uint8_t interl, double stiffness);

// The smoothing factors of one stream of live values.
struct TAverageFactors
{
    double Grundmittel = 1.0;
    double Mittelung = 1.0;
};

// Whether a new measurement was stored since the index was read before: the upload number moved on, or
// under the same number the box's index now comes after the one before (Ident first, then Messung).
bool IndexAdvanced(int uploadNr, int blockNr, TMessIndex before, TMessIndex now);

// Time-weighted smoothing of live values: the base factor follows the box's own averaging period (80 ms
// for a box that averages, else 350 ms), the long factor the options' averaging time.
class TAverageModel : public TSensorModel
{
public:
    TAverageModel(ISensorForm &form, const TOptions &options);

    bool ExtraAverage() const { return FExtraAverage; }
    void SetExtraAverage(bool value) { FExtraAverage = value; }
    double Grundmittel() const { return FGrundmittel; }
    double Mittelung() const { return FMittelung; }
    // The factors for a gap of t ms since the last update.
    void CalcFactors(double t, bool boxAverages);
    // value moves towards x by the factor in force.
    void Smooth(double &value, double x) const;
    // The same for a stream with factors of its own (a model that smooths several boxes' values).
    TAverageFactors Factors(double t, bool boxAverages) const;
    void Smooth(double &value, double x, const TAverageFactors &factors) const;

protected:
    const TOptions &FOptions;
    std::atomic<bool> FExtraAverage{false};
    double FMittelung = 1.0;
    double FGrundmittel = 1.0;
};

// The model of the measuring window: live values on every tick, the box's standard, measuring kind and
// sequence kept in step with the window, the window's commands sent on a thread of its own ("Command"),
// the box's memory index, and the start of the filing of a finished measurement.
class TMeasureModel : public TAverageModel
{
public:
    using TOnUpload = std::function<void()>;
    using TOnNewIndex = std::function<void(TMessIndex index)>;
    using TOnNewType = std::function<void(int messart)>;

    TMeasureModel(ISensorForm &form, TOptions &options);
    ~TMeasureModel() override;

    TRichtlinie Richtlinie() const { return FRichtlinie; }
    TReihung Reihung() const { return FReihung; }
    // Sends the sequence to the box unless it is the one asked for last.
    void SetReihung(TReihung value);
    int Messart() const { return FMessart; }
    // Sends the measuring kind to the box unless it is the one asked for last.
    void SetMessart(int value);
    const TMeasures &Measures() const { return FMeasures; }
    double WegWert() const { return FWegWert; }
    double WegOffset() const { return FWegOffset; }
    void SetWegOffset(double value) { FWegOffset = value; }
    bool NoBoxAverage() const { return FNoBoxAverage; }
    void SetNoBoxAverage(bool value) { FNoBoxAverage = value; }
    double SampleRate() const { return FSampleRate; }
    double Stiffness() const { return FStiffness; }
    // The box's raw mode; writing stores the wish for continuous measurement.
    bool LongRawMode() const;
    void SetLongRawMode(bool value) { FLongRawMode = value; }
    bool HasWeg() const { return FHasWeg; }
    bool SimWeg() const { return FSimWeg; }
    bool MemoryFull() const { return FMemoryFull; }
    TMessIndex MessIndex() const { return FMessIndex; }
    // The mode at which an automatic filing started; smOff when none is pending.
    TModus UpldMode() const { return FUpldMode; }
    void SetOnUpload(TOnUpload handler) { FOnUpload = std::move(handler); }
    void SetOnNewIndex(TOnNewIndex handler) { FOnNewIndex = std::move(handler); }
    void SetOnNewType(TOnNewType handler) { FOnNewType = std::move(handler); }

    // Sends a command to the box on the command thread. Commands are not queued: one set while another
    // waits replaces it.
    virtual void Command(TAnweisung value);
    // Tasks: limits and times; the rating shown on the box.
    void SetMeasParam(const TLimits &limits, const TTimes &times);
    void SetResult(TValid valid);
    // The window filed the measurement: the box shows its rating, the window sees the result again.
    void AfterUpload(IStore *uploader);
    // The peak force and pulse duration (seconds) the program's evaluation gave a run it filed, which the
    // window shows in place of the box's own (a box that keeps its run has no pulse duration); NaN keeps
    // the box's figure.
    void SetRunFigures(double spitzenkraft, double pulsdauer);
    // The upload number moved on, or the box's index advanced (compared as Ident, then Messung).
    bool IndexChanged() const;

    void HandleTicker(ISensor &sender) override;
    void UpdateSensorInfo(ISensor &sender, bool online) override;
    void SensorEvent(ISensor &sender, TModus mode, TModus lastMode) override;
    void SensorMessage(ISensor &sender, TModus mode, TModus lastMode) override;
    QString GetModelName() const override;

protected:
    void OpenSensor() override;
    void CloseSensor() override;
    // Reads one channel of live values; ticker thread.
    void ReadChannel(TMessAnf channel);
    // Reads the memory index; ticker thread or task.
    void UpdateIndex();

    TOptions &FProgramOptions;

private:
    class TCommand;

    void UpdateValues(TModus mode, TModus lastMode);
    void UpdateMeasKind();
    bool CheckAutoUpload(TModus mode);
    void CheckStoreDone();
    double Force(int16_t raw) const;

    std::atomic<TRichtlinie> FRichtlinie;
    std::atomic<TReihung> FReihung{rSingle};
    std::atomic<int> FMessart{0};
    // The values asked for last (-1: none since the box reported its own): a request compares with
    // these, not with what the box has confirmed, so A, B, A in quick succession leaves the box at A.
    std::atomic<int> FReqReihung{-1};
    std::atomic<int> FReqMessart{-1};
    TMeasures FMeasures;
    double FWegWert = 0.0;
    std::atomic<double> FWegOffset{0.0};
    std::atomic<bool> FNoBoxAverage{false};
    double FIncrScalar = 0.0;
    double FSampleRate = 0.0;
    double FStiffness = 0.0;
    double FPreload = 0.0;
    std::atomic<bool> FLongRawMode{false};
    std::atomic<bool> FHasWeg{true};
    std::atomic<bool> FSimWeg{true};
    IStore *FUploader = nullptr;
    std::atomic<TModus> FUpldMode{smOff};
    TOnUpload FOnUpload;
    TOnNewIndex FOnNewIndex;
    TOnNewType FOnNewType;
    std::atomic<bool> FMemoryFull{false};
    int FBlockNr = 0;
    TMessIndex FMessIndex;
    TMessIndex FLastIndex;
    TMessIndex FResultIndex;
    QElapsedTimer FLastMeasTime;
    QElapsedTimer FDisplayTimer;
    std::unique_ptr<TCommand> FCommand;
};

// The thread that sends the measuring window's commands, one login per command. The pending command
// is handed over under a lock; cmNothing ends the thread.
class TMeasureModel::TCommand : public QThread
{
public:
    explicit TCommand(TMeasureModel &model);
    ~TCommand() override;
    void SetCmd(TAnweisung value);

protected:
    void run() override;

private:
    TMeasureModel &FModel;
    std::mutex FLock;
    std::condition_variable FEvent;
    bool FSet = false;
    TAnweisung FValue = cmNothing;
};

#pragma once

#include "box/drivers/Sensor.OT3.Run.h"
#include "box/drivers/Sensor.Setup.h"
#include "box/protocol/Sensor.Intern.h"
#include "box/protocol/Sensor.Types.h"
#include "foundation/base/Global.h"

#include <functional>
#include <memory>

class ESensor;
class IBoxOptions;
class TAutoSim;
class TSensorComm;
class TSensorParam;

// The download test data: force samples that every stream of the program feeds into its runs instead
// of the box's, until cmErase empties them. Shared by both slots; safe from any thread.
void SetOt3DownloadData(TSamples data);
// nullptr when no test runs.
std::shared_ptr<const TSamples> Ot3DownloadData();

// The live measurement of the newer box. Once started the box streams tared force samples; the program
// decides when a run begins and ends (TOt3Run), recovers samples lost on the way, stops the box and
// builds the result. The driver (TSensorOT3) owns one stream per slot and forwards its online, offline,
// ticker and command events.
//
// In every ticker cycle the stream either polls the box's status (idle) or, while streaming, reads
// stream frames and asks for lost blocks for at most 25 ms, with at most one request outstanding.
//
// Threads: the slot's ticker thread runs OnlineTicker, the measuring window's command thread runs
// Command; the sensor service's slot login keeps them apart. The stream has no lock of its own.
class TOt3Stream
{
public:
    // Takes the conversation (borrowed), the slot, the options that keep the sequence numbering and the
    // service's way to raise the slot's ticker while streaming (none: the priority stays).
    TOt3Stream(TSensorComm &box, TSensorNum sn, IBoxOptions &options, TTickerPriorityHook tickerPriority);
    // Writes the sequence's measurement index and kind back into the options (not saved here).
    ~TOt3Stream();
    TOt3Stream(const TOt3Stream &) = delete;
    TOt3Stream &operator=(const TOt3Stream &) = delete;

    // Taring on, rate code 7, threshold 50 N, and the run's times at that rate: 5 s duration, 0.5 s
    // pre-run, 1 s idle time; the sequence from the options.
    void InitDefaults(const TSensorParam &param);
    void HandleOnline();
    void HandleOffline();
    // One ticker cycle.
    void OnlineTicker();
    // cmNewMeas, cmLong start a stream; cmEndMeas stops it (the run becomes the result), cmReady
    // cancels it; cmTara tares, cmTrigger triggers the run, cmOk accepts the result, cmErase clears
    // the sequence and the download test data. Every other command is ignored.
    void Command(TAnweisung anweisung);
    // The next cycle streams.
    bool InStream() const;

    const TStatusOT3 &Status() const { return FStatus; }
    TModus Modus() const { return FModus; }
    // Average of the last block, tared.
    int16_t CurForce() const { return FRun.CurForce(); }
    // Peak of the current run.
    int16_t MaxForce() const { return FRun.MaxForce(); }
    // Peak of the last finished run.
    int16_t ResMaxForce() const { return FResMaxForce; }
    // Samples of the last finished run, in time order.
    const TSamples &OutData() const { return FOutData; }
    // Result record of the last finished run: index, sample count, time, rate and sequence kind.
    const TErgebnis &Ergebnis() const { return FErgebnis; }
    TAutoSim &AutoSequ() { return *FAutoSequ; }

    uint8_t SampleRate() const { return FSampleRate; }
    void SetSampleRate(uint8_t code) { FSampleRate = code; }
    void SetTaring(bool value) { FTaring = value; }
    bool RawMode() const { return FRawMode; }
    void SetRawMode(bool value) { FRawMode = value; }
    TValid Valid() const { return FValid; }
    void SetValid(TValid value) { FValid = value; }
    // Only the threshold is used here: the program runs the trigger, the box only streams.
    const TLimits &Limits() const { return FLimits; }
    void SetLimits(const TLimits &value) { FLimits = value; }
    const TTimes &Times() const { return FTimes; }
    void SetTimes(const TTimes &value) { FTimes = value; }
    // Called before every start, under a configuration login (the driver refreshes its parameters).
    void SetOnBeforeMeasure(std::function<void()> handler) { FOnBeforeMeasure = std::move(handler); }

private:
    enum TStopState : uint8_t
    {
        ssIdle, // no stop wanted
        ssRequ, // the stop is to be sent
        ssAckn  // the box acknowledged the stop; it still streams until it reports connected
    };

    // 1 short press of the box's button, 2 long press, 0 none.
    int KeyEvent();
    void HandleKeys();
    void StartFromKey();
    // Nothing is sent when the box has no sensor, the rate is too small or the times give no run.
    void StartStream(TAnweisung anweisung, bool raw, int level);
    void ResetStatistics();
    void ResetRun();
    void StopStream(bool cancel);
    // The stream lost data: it is cancelled, and the next idle cycle reports it (errNoise).
    void Abort();
    void RunStream();
    // One request of a stream cycle and its reply. Box errors of the exchange are passed over while
    // the box is online, unless three requests in a row failed; no-responses while the box tares are
    // ignored. An error of the reply's content ends the stream.
    void Request(TJob job, bool noPending = false);
    // One outstanding request at a time: may turn the job into a plain read.
    TJob TrackPending(TJob job);
    void HandleReply(const TSegment &segment);
    void HandleStatus(const TStatusOT3 &status);
    void HandleData(TSamples samples, uint16_t number, bool fetched);
    void SetAvailable(int count);
    void FinishRun();
    void BuildRun();
    void ContinueAuto();
    void Accept();
    void Clear();
    void LogStatistics();
    void SetPriority(TTickerPriority priority);

    TSensorComm &FBox;
    IBoxOptions &FOptions;
    QString FName;
    TSensorNum FSn;
    TTickerPriorityHook FTickerPriority;
    TModus FLastModus = smOff;
    TModus FModus = smOff;
    TModus FNextModus = smOff;
    TModus FStopModus = smReady;
    TStopState FStopState = ssIdle;
    int FStopCount = 0;
    bool FTaraEnd = false;
    uint32_t FTareTime = 0;
    bool FAbort = false;
    uint32_t FStreamTime = 0;
    uint32_t FMeasureTime = 0;
    TJob FPendingJob = jobNull;
    uint32_t FPendingTime = 0;
    TJob FDisplaceJob = jobNull;
    uint32_t FContinueTimer = 0;
    int FAvailable = 0;
    TOt3Run FRun;
    bool FRunBuilt = false;
    int FTryNumb = 0;
    int FMaxAvailable = 0;
    uint32_t FMaxPendingTime = 0;
    TStatusOT3 FStatus;
    std::unique_ptr<TAutoSim> FAutoSequ;
    uint8_t FSampleRate = 0;
    bool FTaring = false;
    bool FRawMode = false;
    TLimits FLimits;
    TTimes FTimes;
    int16_t FResMaxForce = 0;
    TValid FValid = fUndef;
    TSamples FOutData;
    TErgebnis FErgebnis;
    std::function<void()> FOnBeforeMeasure;
};

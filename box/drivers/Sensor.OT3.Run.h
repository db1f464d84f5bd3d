#pragma once

#include "box/protocol/Sensor.Intern.h"
#include "box/protocol/Sensor.Types.h"

#include <deque>
#include <map>

// One block of the newer box's stream: the number of its first sample (modulo 2^15) and the samples.
// A placeholder (not Valid) stands for samples that went missing on the way; it holds zeros until the
// box sends them again.
struct TStreamBlock
{
    uint16_t Number = 0;
    TSamples Values;
    bool Valid = true;
};

// What a stream received and missed, for the traffic log.
struct TStreamStatistics
{
    int ReadingValues = 0;
    int ReadingBlocks = 0;
    int MissingValues = 0;
    int MaxMissingBlocks = 0;
    int MaxOrderCount = 0;
};

// The run of a newer box's stream, without any I/O. The box numbers its samples modulo 2^15 and sends
// them in blocks; blocks get lost on the way and are asked for again. TOt3Run takes the blocks as they
// arrive, keeps them in stream order with placeholders for the missing samples, tells which block to
// ask for next, and cuts the run out of the samples in stream order: up to Vorlauf samples before the
// force reaches the threshold (Schwellwert), then up to Dauer samples, ended early by Leerlauf
// consecutive samples under the threshold. Forces are tared box units (1/16 N); times count samples.
//
// Used by one stream on the thread that runs it.
class TOt3Run
{
public:
    // Forgets the run and the blocks waiting for earlier ones, and takes the threshold and times for
    // the next run; the ring holds Dauer + Vorlauf samples (at least one, see CheckRing). With
    // keepNumber the stream goes on (the next run of a sequence), else its numbering starts at 0.
    // Raises ERangeError for a threshold outside 16 bits or times that CheckRing refuses.
    void Reset(const TLimits &limits, const TTimes &times, bool keepNumber);
    // A new stream: statistics and the bookkeeping of block requests start afresh.
    void ResetStatistics();
    // Refuses times whose ring would be empty or longer than a result can count (ERangeError).
    static void CheckRing(const TTimes &times);

    // A block that arrived: from the stream, or (fetched) the box's answer to a block request.
    // keepRun false (a long measurement) only tracks the force. With download samples the block's
    // samples are replaced by them (firmware test) and taken into the run in arrival order.
    // A block from before the samples received so far fills its placeholder. Raises ESensor errData for
    // one that stands for no missing samples, unless it is a second answer to a block asked for again,
    // which is dropped; errLen for one of another size than its placeholder; ERangeError for a tared
    // sample outside 16 bits.
    void HandleData(TSamples samples, uint16_t number, bool fetched, bool keepRun, const TSamples *download);
    // The box could not send a block asked for again. True when those samples are lost; false when
    // they have arrived meanwhile (the answer to a request that was repeated).
    bool BlockLost(uint16_t number);

    // A placeholder waits for its samples.
    bool HasWaiting() const { return !FOrderList.empty(); }
    // The request for the first waiting block; noted as asked for until its answer arrives.
    TMessBlock NextRequest();

    // The box was tared by the program: later samples are taken minus the current force as well.
    void AddTara();
    void SetTrigger() { FTrigger = true; }
    // The stream stops: no further samples are taken into the run.
    void EndRun() { FRunEnd = true; }

    bool Trigger() const { return FTrigger; }
    bool RunEnd() const { return FRunEnd; }
    int16_t CurForce() const { return FCurForce; }
    int16_t MaxForce() const { return FMaxForce; }
    int MissingBlocks() const { return FMissingBlocks; }
    int OrderCount() const { return static_cast<int>(FOrderList.size()); }
    const TStreamStatistics &Statistics() const { return FStatistics; }
    // Samples before the trigger plus samples since.
    int RunLength() const { return FRunPrevius + FRunCount; }
    // The run's samples, oldest first.
    TSamples Output() const;

private:
    void InjectDownload(TSamples &samples, const TSamples &download);
    void TrackForce(const TSamples &samples);
    void AddMissing(TStreamBlock block, int missing);
    void FillMissing(TStreamBlock block, bool fetched);
    void ProcessOrdered();
    void ProcessRun(const TStreamBlock &block);
    // Answers whether a block request for number was sent and not yet answered, and counts the
    // answer.
    bool TakeAnswer(uint16_t number);

    int16_t FSchwellwert = 0;
    TTimes FTimes;
    uint16_t FNumber = 0;
    std::deque<TStreamBlock> FOrderList;
    int FMissingBlocks = 0;
    // Block requests sent and not yet answered, by block number. A request that got no answer in time
    // is sent again, so two answers can come for one block; the second one is no fault.
    std::map<uint16_t, int> FAsked;
    TSamples FRunData;
    int FRunCursor = 0;
    int FRunPrevius = 0;
    int FRunCount = 0;
    int FRunEmpty = 0;
    bool FTrigger = false;
    bool FRunEnd = false;
    int16_t FCurForce = 0;
    int16_t FMaxForce = 0;
    int16_t FTara = 0;
    int FDownloadPos = 0;
    TStreamStatistics FStatistics;
};

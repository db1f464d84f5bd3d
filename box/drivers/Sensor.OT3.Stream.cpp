/*
 * Advances a streaming measurement by one step per ticker cycle: commands, box buttons and replies
 * write the wanted mode to FNextModus, and OnlineTicker takes it over into FModus. A start orders
 * the box to stream and then resets the run. While streaming, Request sends, TrackPending keeps
 * requests apart, and HandleReply sorts the answers by their letter and feeds samples to FRun. A
 * stop runs through FStopState: it is sent, acknowledged, and complete when a status shows the box
 * connected, which moves the mode to FStopModus. The result is copied out of FRun, so it outlasts
 * the reset for the next run.
 */
#include "box/drivers/Sensor.OT3.Stream.h"

#include "box/conversation/Sensor.Comm.h"
#include "box/drivers/Sensor.AutoSim.h"
#include "box/drivers/Sensor.BoxOptions.h"
#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Logger.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Numerics.h"
#include "foundation/base/TimeLogging.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <mutex>

namespace {
constexpr uint32_t CycleMs = 25;         // a streaming cycle issues requests this long
constexpr uint32_t ContinueMs = 500;     // the box is told to go on this often
constexpr uint32_t PendingLimitMs = 200; // an outstanding request is given up after this
constexpr uint32_t TaringMs = 750;       // the box may stay silent this long while it tares
constexpr int LowAvailable = 20;         // lost blocks are fetched while the box holds fewer samples
constexpr int MaxMissingBlocks = 10;     // more placeholders waiting abandon the stream
constexpr int MaxOrderCount = 100;       // more blocks waiting abandon the stream
constexpr int MaxStopCount = 5;          // more stops without the box stopping end the waiting
constexpr int MaxTries = 3;              // requests that may fail in a row
constexpr uint8_t MinSampleRate = 3;     // 15.6 Hz
// Bytes before the first sample of a jobStream reply. A jobMessblock reply has one fewer, so each
// caller of SamplesAt passes its own size.
constexpr int StreamHeadSize = 4;
constexpr int MissHeadSize = 3;

bool IsStreaming(TModus modus)
{
    return modus == smThreshold || modus == smMeasure || modus == smLong || modus == smAuto;
}

// The little-endian samples behind a head of offset bytes.
TSamples SamplesAt(const TSegment &segment, int offset)
{
    // A segment of 24 bytes with a head of 4 gives (24 - 4) / 2 = 10 samples. A trailing odd byte
    // is ignored, and a segment shorter than its head gives none.
    const int count = std::max(0, (segment.Len - offset) / 2);
    TSamples samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(offset + 2 * i);
        // The cast restores the sign: the bytes 0x20, 0x03 give 800, and 0xFF, 0xFF give -1.
        samples[static_cast<std::size_t>(i)] =
            static_cast<int16_t>(segment.Dat[at] | (segment.Dat[at + 1] << 8));
    }
    return samples;
}

// Clears the conversation's stream flag on every way out of a streaming cycle.
class TInStream
{
public:
    // Copying is disabled because the end of a copy would clear the flag while the cycle is still
    // running.
    explicit TInStream(TSensorComm &box) : m_box(box) { m_box.SetInStream(true); }
    ~TInStream() { m_box.SetInStream(false); }
    TInStream(const TInStream &) = delete;
    TInStream &operator=(const TInStream &) = delete;

private:
    TSensorComm &m_box;
};

// Guards only the pointer. The samples behind it are const, so a reader that has copied the
// pointer goes on without the lock.
std::mutex downloadLock;
std::shared_ptr<const TSamples> downloadData;

QString Tr(const char *text)
{
    return QCoreApplication::translate("Sensor.OT3.Stream", text);
}
} // namespace

void SetOt3DownloadData(TSamples data)
{
    // Empty data leaves the pointer null, which is how HandleData learns that no test runs. The
    // copy is built before the lock is taken to keep the locked part short.
    std::shared_ptr<const TSamples> value;
    if (!data.empty())
        value = std::make_shared<const TSamples>(std::move(data));
    const std::lock_guard lock(downloadLock);
    downloadData = std::move(value);
}

std::shared_ptr<const TSamples> Ot3DownloadData()
{
    const std::lock_guard lock(downloadLock);
    return downloadData;
}

TOt3Stream::TOt3Stream(TSensorComm &box, TSensorNum sn, IBoxOptions &options,
                       TTickerPriorityHook tickerPriority)
    : FBox(box), FOptions(options), FName(QString::fromLatin1(BoxModel(btOT3).Name)), FSn(sn),
      FTickerPriority(std::move(tickerPriority)), FAutoSequ(std::make_unique<TAutoSim>())
{}

TOt3Stream::~TOt3Stream()
{
    // The options are borrowed and must outlive the stream. InitDefaults has to have loaded the
    // sequence before, or this overwrites the stored values with those of a fresh TAutoSim.
    FOptions.SetSequence(FAutoSequ->MessIndex(), FAutoSequ->Reihung());
}

void TOt3Stream::InitDefaults(const TSensorParam &param)
{
    FTaring = true;
    FSampleRate = 7;
    FLimits.Schwellwert = 800;
    // The times count samples, so they hold only for this rate: at 100 Hz they would be 500, 50
    // and 100. SetSampleRate does not convert them; whoever changes the rate must set the times
    // too.
    const double hz = param.Rate2Val(FSampleRate);
    FTimes.Dauer = Round<int32_t>(5 * hz);
    FTimes.Vorlauf = Round<int32_t>(0.5 * hz);
    FTimes.Leerlauf = Round<int32_t>(hz);
    FAutoSequ->SetReihung(FOptions.SequenceKind());
    FAutoSequ->SetMessIndex(FOptions.SequenceIndex());
}

void TOt3Stream::HandleOnline()
{
    FModus = smOff;
    FNextModus = smReady;
}

void TOt3Stream::HandleOffline()
{
    FStatus = TStatusOT3();
    FModus = smOff;
    FNextModus = smOff;
}

bool TOt3Stream::InStream() const
{
    return IsStreaming(FNextModus);
}

void TOt3Stream::OnlineTicker()
{
    // FLastModus lets one cycle see the change of mode: the statistics are logged once on leaving
    // a stream, and ContinueAuto recognises a second cycle in smAuto.
    FLastModus = FModus;
    FModus = FNextModus;
    TLogger::Mode(FModus, FSn);
    if ((FModus == smReady || FModus == smResult) && IsStreaming(FLastModus))
        LogStatistics();
    if (InStream()) {
        RunStream();
        return;
    }

    TSegment segment;
    FBox.Conversation(segment, jobStatus2, -1);
    FStatus = segment.Get<TStatusOT3>();
    switch (FStatus.Mode) {
    case m3Connected:
        if (FModus == smOff)
            FNextModus = smReady;
        break;
    case m3Measuring:
        // No stream is wanted here, so a box that still measures is an error, for instance after
        // StopStream gave up waiting for it.
        throw ESensor(errMode, FSn);
    case m3Error:
        FNextModus = smError;
        break;
    default: // switched off, starting or advertising: the box is gone for now
        FBox.GoOffline();
        break;
    }
    // smClear lasts one ticker cycle, just long enough to be seen through Modus.
    if (FModus == smClear)
        FNextModus = smReady;
    // Set by Abort during the stream and reported only now, when the box has been told to stop.
    // Clearing it before the throw makes the error appear once.
    if (FAbort) {
        FAbort = false;
        throw ESensor(errNoise, FSn);
    }
    HandleKeys();
}

int TOt3Stream::KeyEvent()
{
    // The long press is tested first, so it wins when both flags are set.
    if (FStatus.Zustand.Has(zButtonLong)) {
        TLogger::Message(QStringLiteral("| Taste lang"));
        return 2;
    }
    if (FStatus.Zustand.Has(zButton)) {
        TLogger::Message(QStringLiteral("| Taste kurz"));
        return 1;
    }
    return 0;
}

void TOt3Stream::HandleKeys()
{
    // Asked once per cycle, because KeyEvent writes a log line for each press it finds.
    const int key = KeyEvent();
    if (FModus == smReady) {
        if (key == 1)
            StartFromKey();
        else if (key == 2)
            Clear();
    } else if (FModus == smResult) {
        // A short press moves the sequence on through Accept. A long press only returns to ready,
        // so the measurement index stays as it was.
        if (key == 1)
            Accept();
        else if (key == 2)
            FNextModus = smReady;
    }
}

void TOt3Stream::StartFromKey()
{
    const TLoginEntry login(FName, ltNormal, 1);
    StartStream(cmNewMeas, false, 2);
}

void TOt3Stream::Command(TAnweisung anweisung)
{
    switch (anweisung) {
    case cmNewMeas:
    case cmLong:
        StartStream(anweisung, FRawMode, 0);
        break;
    case cmTara:
        FRun.AddTara();
        break;
    case cmEndMeas:
        StopStream(false);
        break;
    case cmReady:
        StopStream(true);
        break;
    case cmOk:
        Accept();
        break;
    case cmErase:
        Clear();
        break;
    case cmTrigger:
        // A long measurement keeps no run, and a trigger would make HandleStatus switch it from
        // smLong to smMeasure.
        if (FModus != smLong)
            FRun.SetTrigger();
        break;
    default:
        break;
    }
}

void TOt3Stream::StartStream(TAnweisung anweisung, bool raw, int level)
{
    if (FStatus.Zustand.Has(zNoSensor))
        throw ESensor(errNoSens, FSn);
    // Runs before the rate and times are checked, since the handler may change them.
    if (FOnBeforeMeasure) {
        const TLoginEntry login(FName, ltConfig, level);
        FOnBeforeMeasure();
    }
    if (FSampleRate < MinSampleRate)
        throw Exception(Tr("Zu kleine Samplerate (min. 10 Hz)"));
    // A run that cannot be held must fail here, before the box starts streaming.
    TOt3Run::CheckRing(FTimes);

    // The rate code sits in the low bits and the options are added above it: rate 7 gives 23 with
    // taring, 263 raw and 519 for the test ramp. Raw and ramp leave the taring bit out. Values
    // above 255 do not fit one byte and go out with length 3.
    uint16_t parameter = 0;
    if (HasDebugFlag(debugTestdatenRampe))
        parameter = static_cast<uint16_t>(FSampleRate + 512);
    else if (raw)
        parameter = static_cast<uint16_t>(FSampleRate + 256);
    else
        parameter = static_cast<uint16_t>((FTaring ? 16 : 0) + FSampleRate);
    TSegment segment;
    segment.Set(TAuftrag{cmNewMeas, parameter});
    FBox.Conversation(segment, jobAuftrag, parameter > 0xFF ? 3 : 2);

    // Set only after the exchange succeeded, so a start that throws leaves the mode alone. It must
    // precede ResetRun, which reads it to decide whether the sample numbering goes on.
    FNextModus = anweisung == cmLong ? smLong : smThreshold;
    ResetStatistics();
    ResetRun();
    SetPriority(tpHigher);
}

void TOt3Stream::ResetStatistics()
{
    FRun.ResetStatistics();
    FMaxAvailable = 0;
    FMaxPendingTime = 0;
}

void TOt3Stream::ResetRun()
{
    // Only a sequence resets in smAuto. The box streams on without a new start there, so the block
    // numbers must continue; after a fresh start they begin at 0.
    FRun.Reset(FLimits, FTimes, FNextModus == smAuto);
    FRunBuilt = false;
    FPendingJob = jobNull;
    FAbort = false;
    FStopModus = smReady;
    FStopState = ssIdle;
    FStopCount = 0;
    FTryNumb = 0;
    FMeasureTime = 0;
    // Both timers begin together: one paces jobContinue, the other limits how long silence is
    // excused while the box tares.
    GetTickStamp(FContinueTimer);
    FTareTime = FContinueTimer;
    FTaraEnd = false;
}

void TOt3Stream::StopStream(bool cancel)
{
    if (InStream()) {
        // Only the first stop may choose the result. After a cancel FStopCount is above 0, so a
        // later normal stop leaves FStopModus at smReady, while a cancel after a normal stop still
        // discards the result.
        SetPriority(tpNormal);
        if (cancel || FModus == smLong)
            FStopModus = smReady;
        else if (FStopCount == 0)
            FStopModus = smResult;
        // A stop by the operator ends the run where it stands: the result is this run, never the
        // one before it.
        if (!cancel && FStopModus == smResult && !FRunBuilt)
            BuildRun();
        FRun.EndRun();
        if (FStopState == ssIdle)
            FStopState = ssRequ;
        // The sixth stop gives up waiting for the box and returns to ready.
        if (++FStopCount > MaxStopCount)
            FNextModus = smReady;
    } else if (cancel) {
        FAutoSequ->Cancel();
        FNextModus = smReady;
        FStopModus = smReady;
    }
    // Raw mode therefore holds for one measurement and has to be set again for the next.
    FRawMode = false;
}

void TOt3Stream::Abort()
{
    // One cancel per abort: cancelling again in every cycle would count as further stops and give up
    // waiting while the box still streams.
    if (FAbort)
        return;
    FAbort = true;
    StopStream(true);
}

void TOt3Stream::RunStream()
{
    const TInStream inStream(FBox);
    const TLoginEntry login(FName, ltMeasure, 1);
    try {
        uint32_t start = 0;
        GetTickStamp(start);
        // Once a stop is wanted the box is no longer told to go on.
        if (FStopState == ssIdle) {
            if (TickIntervalElapsed(FContinueTimer, ContinueMs))
                Request(jobContinue);
            else
                Request(jobStatus2);
        }
        while (InStream() && TicksSince(start) < CycleMs) {
            // Once the run has ended no sample is taken any more, so lost ones are not asked for:
            // asking on would keep the stream from noticing that the box has stopped.
            if (!FRun.RunEnd() && FRun.HasWaiting() && FAvailable < LowAvailable)
                Request(jobMessblock);
            else if (FStopState == ssAckn)
                Request(jobStatus2);
            else
                Request(jobStream);
        }
        if (FRun.MissingBlocks() > MaxMissingBlocks || FRun.OrderCount() > MaxOrderCount)
            Abort();
        // Abort ends the run as well, so FAbort is tested to keep a run with gaps from becoming a
        // result.
        if (!FAbort && FRun.RunEnd() && FStopState == ssIdle)
            FinishRun();
        // FStopState stays ssRequ until the acknowledgement arrives, so the stop is tried again in
        // each cycle. A FinishRun just above gets its stop sent in this same cycle.
        if (FStopState == ssRequ)
            Request(jobAuftrag);
    } catch (...) {
        StopStream(true);
        if (FStopState == ssIdle) {
            // The box must stop streaming even though this cycle failed; the first error is the one
            // to report.
            try {
                Request(jobAuftrag, true);
            } catch (const std::exception &error) {
                TLogger::Error(error);
            }
        }
        throw;
    }
}

void TOt3Stream::Request(TJob job, bool noPending)
{
    TJob sent = job;
    TSegment segment;
    try {
        // Reading the stream needs no bookkeeping and stays possible while another request is
        // outstanding.
        if (job != jobStream && !noPending)
            sent = TrackPending(job);
        if (sent == jobAuftrag)
            segment.Set(TAuftrag{cmEndMeas, 0});
        else if (sent == jobMessblock)
            segment.Set(FRun.NextRequest());
        FBox.Conversation(segment, sent, -1);
    } catch (const ESensor &error) {
        // Frees the slot at once; otherwise the next request would have to wait out PendingLimitMs
        // for an answer that is not coming.
        if (sent == FPendingJob)
            FPendingJob = jobNull;
        // Not counted as a failed try. The first samples set FTaraEnd and end this allowance
        // early.
        if (FTaring && !FTaraEnd && TicksSince(FTareTime) < TaringMs && error.NoResponse())
            return;
        // With MaxTries 3 the first and second failure in a row are logged and passed over, and
        // the third is thrown on to RunStream, which cancels.
        if (++FTryNumb < MaxTries && (error.CanRetry() || error.NoResponse()) &&
            FBox.Connected() == cOnline) {
            TLogger::Error(error);
            return;
        }
        throw;
    }
    // Reset before the reply is handled: the exchange itself worked, and errors in the content
    // leave this method directly.
    FTryNumb = 0;
    HandleReply(segment);
}

TJob TOt3Stream::TrackPending(TJob job)
{
    if (FPendingJob == jobNull) {
        // A request put aside earlier goes first: it takes the place of a status poll, or is sent
        // when the same job is asked for again.
        if ((job == jobStatus2 && FDisplaceJob != jobNull) || job == FDisplaceJob) {
            job = FDisplaceJob;
            FDisplaceJob = jobNull;
        }
        FPendingJob = job;
        GetTickStamp(FPendingTime);
        return job;
    }
    if (TicksSince(FPendingTime) >= PendingLimitMs) {
        const TJob missed = FPendingJob;
        FPendingJob = jobNull;
        throw ESensor(errMiss, ReplyLetter(missed));
    }
    // Only the stop and the go-on order are remembered. Status polls and block requests can be
    // dropped, as later cycles ask again while they are needed. The caller gets jobNull and just
    // reads.
    if (job == jobAuftrag || job == jobContinue)
        FDisplaceJob = job;
    return jobNull;
}

void TOt3Stream::HandleReply(const TSegment &segment)
{
    const TJob job = JobOfLetter(segment.Job, false);
    // The answer may belong to an earlier request than the one just sent, so it is matched by its
    // letter. Stream frames arriving in between leave the pending request open.
    if (job == FPendingJob) {
        FMaxPendingTime = std::max(FMaxPendingTime, TicksSince(FPendingTime));
        FPendingJob = jobNull;
    }
    switch (job) {
    case jobAuftrag:
        // From here RunStream polls the status instead of the stream, to notice when the box has
        // stopped.
        FStopState = ssAckn;
        break;
    case jobStatus2:
        HandleStatus(segment.Get<TStatusOT3>());
        break;
    case jobStream: {
        const TStreamHead head = segment.Get<TStreamHead>();
        HandleData(SamplesAt(segment, StreamHeadSize), head.Number, false);
        SetAvailable(head.Available);
        break;
    }
    case jobMessblock: {
        const TMissHead head = segment.Get<TMissHead>();
        if (head.Valid == 1) {
            HandleData(SamplesAt(segment, MissHeadSize), head.Number, true);
        } else if (FRun.BlockLost(head.Number)) {
            Abort();
            TLogger::Message(QStringLiteral("| Messdaten an Stelle %1 verloren").arg(head.Number));
        }
        break;
    }
    case jobContinue:
        SetAvailable(segment.Get<TStreamHead>().Available);
        break;
    default:
        break;
    }
}

void TOt3Stream::HandleStatus(const TStatusOT3 &status)
{
    FStatus = status;
    // Handled before the mode, so that a box already connected ends in ready through the
    // FStopModus set here.
    if (KeyEvent() != 0)
        StopStream(true);
    switch (FStatus.Mode) {
    case m3Measuring:
        if (FRun.Trigger())
            FNextModus = smMeasure;
        else if (FModus != smLong && FModus != smAuto)
            FNextModus = smThreshold;
        break;
    case m3Connected: // the box has stopped
        // FStopModus is smReady unless a normal stop set smResult, so a box that stops by itself
        // yields no result.
        FNextModus = FStopModus;
        break;
    default:
        // Ends streaming; the next idle cycle polls the status and returns to ready or goes
        // offline.
        FNextModus = smOff;
        break;
    }
}

void TOt3Stream::HandleData(TSamples samples, uint16_t number, bool fetched)
{
    if (samples.empty())
        return;
    // The statistics survive the reset between the runs of a sequence, so the time counts from the
    // first block of the whole stream.
    if (FRun.Statistics().ReadingBlocks == 0)
        GetTickStamp(FStreamTime);
    FTaraEnd = true;
    // The local pointer keeps the test samples alive through the call even if another thread
    // replaces them meanwhile.
    const std::shared_ptr<const TSamples> download = Ot3DownloadData();
    FRun.HandleData(std::move(samples), number, fetched, FModus != smLong, download.get());
    FMeasureTime = TicksSince(FStreamTime);
}

void TOt3Stream::SetAvailable(int count)
{
    FAvailable = count;
    FMaxAvailable = std::max(FMaxAvailable, count);
}

void TOt3Stream::FinishRun()
{
    // During a sequence this is reached in each cycle until the next run begins; FRunBuilt keeps
    // the result from being built again.
    if (!FRunBuilt)
        BuildRun();
    if (FAutoSequ->More())
        ContinueAuto();
    else
        StopStream(false);
}

void TOt3Stream::BuildRun()
{
    FOutData = FRun.Output();
    FErgebnis = TErgebnis();
    // Read before the sequence steps on, so the result carries the index of its own run.
    FErgebnis.ID = FAutoSequ->MessIndex();
    FErgebnis.Vol = CheckedNarrow<uint16_t>(FOutData.size());
    DateTimeToZeit(QDateTime::currentDateTime(), FErgebnis.Zeitpunkt);
    FErgebnis.Rate = FSampleRate;
    FErgebnis.Auto = FAutoSequ->Auto();
    FResMaxForce = FRun.MaxForce();
    // Set last, so a run whose building threw does not count as built.
    FRunBuilt = true;
}

void TOt3Stream::ContinueAuto()
{
    // The next run must not start on the force of the last one, so the sequence waits until the
    // force is under the threshold.
    if (FNextModus == smMeasure && FRun.CurForce() < FLimits.Schwellwert)
        FNextModus = smAuto;
    // Needs smAuto in two successive cycles. If cycle 1 sees the force drop, cycle 2 still has
    // smMeasure as FLastModus, and cycle 3 at the earliest starts the next run. If the force rises
    // again in between, the wait starts over.
    if (FNextModus == smAuto && FLastModus == smAuto) {
        FAutoSequ->Next();
        ResetRun();
    }
}

void TOt3Stream::Accept()
{
    if (FAutoSequ->Reihung() == rMultiAuto) {
        // With no stream running this cancels the sequence; otherwise it cancels the stream.
        StopStream(true);
    } else {
        FAutoSequ->Next();
        FNextModus = smReady;
    }
}

void TOt3Stream::Clear()
{
    FAutoSequ->Clear();
    SetOt3DownloadData({});
    FNextModus = smClear;
}

void TOt3Stream::LogStatistics()
{
    const TStreamStatistics &statistics = FRun.Statistics();
    TLogger::Statistics(QStringLiteral("insgesamt %1 erhaltene Blöcke").arg(statistics.ReadingBlocks));
    TLogger::Statistics(QStringLiteral("insgesamt %1 erhaltene Werte").arg(statistics.ReadingValues));
    if (statistics.MissingValues > 0) {
        TLogger::Statistics(QStringLiteral("insgesamt %1 vermisste Werte").arg(statistics.MissingValues));
        TLogger::Statistics(
            QStringLiteral("maximal %1 gleichzeitig vermisste Blöcke").arg(statistics.MaxMissingBlocks));
        TLogger::Statistics(QStringLiteral("maximal %1 vorgehaltene Blöcke").arg(statistics.MaxOrderCount));
    }
    TLogger::Statistics(QStringLiteral("maximal %1 in OT3 verfügbare Messwerte").arg(FMaxAvailable));
    TLogger::Statistics(QStringLiteral("maximale Antwortzeit auf Anforderung = %1ms").arg(FMaxPendingTime));
    // Avoids dividing by zero when no block arrived. 1000 values in 50 blocks are logged as 20.00.
    if (statistics.ReadingBlocks > 0)
        TLogger::Statistics(QStringLiteral("durchschnittliche Blockgröße = %1")
                                .arg(double(statistics.ReadingValues) / statistics.ReadingBlocks, 0, 'f', 2));
    TLogger::Statistics(QStringLiteral("Messzeit = %1 Sek.").arg(FMeasureTime / 1000.0, 0, 'f', 2));
}

void TOt3Stream::SetPriority(TTickerPriority priority)
{
    if (FTickerPriority)
        FTickerPriority(FSn, priority);
}

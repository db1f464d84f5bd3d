/*
 * Carries out request and reply exchanges with the device in one slot and moves the slot through
 * its connection states. An exchange loops over sending, reading through the unpacker and checking
 * the reply; an ESensor goes to ErrorStep, which cleans up the line and decides whether the loop
 * runs again. Open makes an offline slot ready, after which Ticker connects it, brings it online
 * and keeps tracking it. The try counter, the saved request and the sequence numbers are shared by
 * these steps, so exchanges must not overlap.
 */
#include "box/conversation/Sensor.Comm.h"

#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Logger.h"
#include "box/transport/Sensor.Device.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

namespace {
constexpr std::chrono::milliseconds LockLimit(10000);
constexpr int MaxSends = 3;
constexpr int DrainMs = 500;
constexpr int DrainWaitMs = 50;
constexpr int BaudSwitchMs = 100;
constexpr uint8_t MaxRequestLength = kMaxRequestData;

bool IsStreamJob(TJob job)
{
    return job == jobAuftrag || job == jobStatus2 || job == jobMessblock || job == jobStream ||
           job == jobContinue;
}

// The number of transferred bytes after which Disturb spoils one; a smaller value disturbs more
// often. The combined case must be tested first, or one of the single flags would answer for both.
int DisturbInterval()
{
    const bool often = HasDebugFlag(debugHäufigGestörteVerbindung);
    const bool massive = HasDebugFlag(debugMassivGestörteVerbindung);
    if (often && massive)
        return 100;
    if (often)
        return 500;
    if (massive)
        return 200;
    return 1000;
}
} // namespace

// Packer and unpacker hold lambdas that capture this, so the object must stay at its address as
// long as they live.
TSensorComm::TSensorComm(TSensorNum sn, bool noThreadError, ISymbolLookup *symbols)
    : FSn(sn), FNoThreadError(noThreadError),
      FPacker(std::make_unique<TPacker>([this](const TPage &page, int size) { Write(page, size); }, symbols)),
      FUnpacker(std::make_unique<TUnpacker>([this](TPage &page) { return Read(page); },
                                            [this] { return Clean(); }, symbols))
{}

TSensorComm::~TSensorComm() = default;

TDevice *TSensorComm::Device() const
{
    return SlotDevice[FSn];
}

QString TSensorComm::DeviceIdent() const
{
    const TDevice *device = Device();
    return device ? device->Identifier() : QString();
}

bool TSensorComm::IsOpen() const
{
    TDevice *device = Device();
    return device && device->IsOpen();
}

bool TSensorComm::DeviceHasFeature(TDeviceFeature value) const
{
    const TDevice *device = Device();
    return device && device->HasFeature(value);
}

void TSensorComm::Write(const TPage &page, int size)
{
    TDevice *device = Device();
    if (!device)
        throw ESensor(errNoPort, QString());
    if (HasDebugFlag(debugGestörteVerbindungSenden)) {
        // Only a copy is spoiled, so the caller's page stays intact; the log shows the bytes that
        // really went out.
        TPage disturbed = page;
        Disturb(disturbed, size);
        device->Write(disturbed, size);
        TLogger::Write(disturbed, size);
        return;
    }
    device->Write(page, size);
    TLogger::Write(page, size);
}

int TSensorComm::Read(TPage &page)
{
    TDevice *device = Device();
    if (!device)
        return 0;
    const int count = device->Read(page);
    if (HasDebugFlag(debugGestörteVerbindungEmpfang))
        Disturb(page, count);
    if (HasDebugFlag(debugLowLevelInEchtzeit))
        TLogger::Read(page, count);
    return count;
}

int TSensorComm::Clean()
{
    TDevice *device = Device();
    if (!device || !device->IsOpen())
        return 0;
    TPage scratch{};
    const int count = device->Read(scratch);
    if (HasDebugFlag(debugLowLevelInEchtzeit))
        TLogger::Cancel(scratch, count);
    return count;
}

void TSensorComm::Disturb(TPage &page, int count)
{
    // The count runs on over calls and, with both flags set, over both directions. With an
    // interval of 200 and pages of 50 bytes, four pages pass untouched (200 is not above 200); the
    // fifth makes 250, loses one byte to a random value and restarts the count at 0.
    FSimDirtyCount += count;
    if (FSimDirtyCount <= DisturbInterval() || count <= 0)
        return;
    // bounded needs a positive limit, which a single byte would not give.
    const int position = count == 1 ? 0 : QRandomGenerator::global()->bounded(count - 1);
    page[position] = static_cast<uint8_t>(QRandomGenerator::global()->bounded(255));
    FSimDirtyCount = 0;
}

void TSensorComm::ThreadCheck() const
{
    // This only logs and lets the operation go on. Without an application object there is no main
    // thread to compare with.
    if (!FNoThreadError && QCoreApplication::instance() &&
        QThread::currentThread() == QCoreApplication::instance()->thread())
        TLogger::Error(QStringLiteral("Main-Thread führt Operation an Box aus"));
}

void TSensorComm::Send(TSegment &segment, TJob job, int len)
{
    if (OnValidate)
        OnValidate();
    // Counted before the request is built and written, so a failing write also uses up one of the
    // MaxSends tries.
    ++FTryNumb;
    if (FTryNumb == 1) {
        segment.Job = RequestLetter(job);
        int length = len;
        if (len == -1) {
            length = RequestLength(job, segment.Dat.data());
            if (job == jobDirekt) {
                const uint8_t op = segment.Dat[0];
                const TAdresse address = segment.Get<TAdresse>(kOpDataOffset);
                // The default length does not cover the value that follows the address: an address
                // with Laenge 4 makes the request 4 bytes longer. Filling and testing carry one
                // extra byte instead.
                if ((op == opSetzen || op == opSchreiben) && address.Device < dvTimes)
                    length += address.Laenge;
                if (op == opFuellen || op == opTesten)
                    length += 1;
            }
        }
        // Checked while still an int; the narrowing below would turn a negative length into a
        // large one.
        if (length < 0 || length > MaxRequestLength)
            throw EMorvellant(QCoreApplication::translate("Sensor.Comm", "ungültige Sende-Datensatzlänge"));
        segment.Len = static_cast<uint16_t>(length);
        // The reply is read into the same segment, so after a failed try the request may be
        // overwritten. This copy is what repetitions are restored from.
        FTrySegm = TRequSegm::From(segment);
    } else {
        // A repetition sends exactly the first request again, under a new number.
        FTrySegm.RestoreInto(segment);
    }
    segment.Num = FTransNr++;
    if (HasDebugFlag(debugSendeFehler) && job == jobAuftrag && segment.Dat[0] == cmNewMeas)
        throw ESensor(errBusy, uint8_t{0});
    FPacker->WriteSegm(segment);
}

uint32_t TSensorComm::ReplyTime(TJob job, const TSegment &segment) const
{
    TDevice *device = Device();
    if (!device)
        return 0;
    // Until the slot is online, the device's initial wait is added to the job's standard time and
    // the special times below do not apply.
    if (FConnected != cOnline)
        return static_cast<uint32_t>(device->InitWaitTime() + device->StdWaitTime(job));
    int wait = device->StdWaitTime(FInStream ? jobStream : job);
    const uint8_t first = segment.Dat[0];
    // These fixed times replace the device's standard time. They depend on the first data byte of
    // the request, so the time must be worked out before the reply overwrites the segment.
    if (job == jobKomprim)
        wait = 200;
    else if (job == jobDirekt && first >= opStandard)
        wait = 4000;
    else if (job == jobInit)
        wait = 500;
    else if (job == JobMessdaten && first == dnEnd)
        wait = 2000;
    return static_cast<uint32_t>(wait);
}

int TSensorComm::CheckReply(TSegment &segment, TJob expected, bool isLong)
{
    const TJob replyJob = JobOfLetter(segment.Job, false);
    if (HasDebugFlag(debugEmpfangFehler) && FInStream && replyJob == jobStream && ++FSimErrCount % 11 == 0)
        segment.Len = 0;
    if (HasDebugFlag(debugVerzögerterEmpfang) && expected != jobStream && (FRecvNr & 3) == 3)
        QThread::msleep(50);

    // The number is checked only when online, and not for the first reply after a reset. The cast
    // lets 0 follow 255.
    const bool numberChecked = FConnected == cOnline && !FIgnRecvNr;
    const bool numberFollows = segment.Num == static_cast<uint8_t>(FRecvNr + 1);
    // Taken over before the check can throw, so one lost reply causes one error and not a series:
    // after 7, a 9 fails against the expected 8, but the 10 after it is accepted.
    FRecvNr = segment.Num;
    FIgnRecvNr = false;
    if (numberChecked && !numberFollows)
        throw ESensor(errNumb, segment.Num);

    if (replyJob == jobUnbekannt)
        throw ESensor(errJob, segment.Job);
    // An error reported in a status reply comes before the comparison of jobs, so the caller gets
    // the box's own error and not errWrong.
    if (replyJob == jobStatus) {
        const TStatusOTR2 status = segment.Get<TStatusOTR2>();
        if (status.Zustand.Has(zError))
            throw ESensor(status.Info);
    } else if (replyJob == jobStatus2) {
        const TStatusOT3 status = segment.Get<TStatusOT3>();
        if (status.Zustand.Has(zError))
            throw ESensor(status.Error);
    }
    // jobNull accepts every known reply. A status with the busy flag in place of the expected
    // reply becomes errBusy, and in stream mode the stream jobs may stand in for each other.
    if (replyJob != expected && expected != jobNull) {
        if ((replyJob == jobStatus || replyJob == jobStatus2) && TZustand{segment.Dat[0]}.Has(zBusy))
            throw ESensor(errBusy, uint8_t{0});
        if (!(FInStream && IsStreamJob(replyJob) && IsStreamJob(expected)))
            throw ESensor(errWrong, segment.Job);
    }
    if (!isLong && segment.Len > kDatensatzSize)
        segment.Len = kDatensatzSize;
    // A minimum of 0 or less means that no length is checked. Callers read typed records out of
    // Dat afterwards and rely on this check.
    const int minLength = ReplyMinLength(replyJob, segment.Dat.data());
    if (minLength > 0 && minLength > segment.Len)
        throw ESensor(errLen, uint8_t{0});
    // A refused init carries its error record after the first byte; with that one byte alone there
    // is no record, and errImplem is reported.
    if (replyJob == jobInit && segment.Dat[0] == initNone) {
        if (segment.Len == 1)
            throw ESensor(errImplem, uint8_t{0});
        throw ESensor(segment.Get<TFehler>(1));
    }
    return segment.Len;
}

// A good reply repeats the operation in its first byte. A 0 there is a refusal, with the error
// record behind it if the reply is longer than one byte.
void TSensorComm::CheckEcho(const TSegment &segment, TJob job, TOp op) const
{
    const uint8_t echoed = segment.Dat[0];
    if (echoed == 0) {
        if (segment.Len == 1)
            throw ESensor(errImplem, uint8_t{0});
        throw ESensor(segment.Get<TFehler>(1));
    }
    if (echoed != op)
        throw ESensor(errOp, echoed);
    // With 3 bytes or fewer, a read reply carries no value.
    if (op == opLesen && segment.Len <= 3)
        throw ESensor(errNoValue, uint8_t{0});
    if (job == jobDirekt && op == opPruefen && segment.Dat[1] == 0)
        throw ESensor(errNotOk, uint8_t{0});
}

void TSensorComm::Conversation(TSegment &segment, TJob job, TOp op, int len)
{
    // Written once before the loop; repetitions get it back with the saved request.
    if (op != opKeine)
        segment.Dat[0] = op;
    ThreadCheck();
    {
        const TMonitorLock lock(FLock, LockLimit);
        FTryNumb = 0;
        for (;;) {
            try {
                if (job == jobNull || job == jobStream) {
                    // Listening only; each listen counts as a send, so that listening is bounded too.
                    segment.Job = RequestLetter(job);
                    ++FTryNumb;
                } else {
                    Send(segment, job, len);
                }
                FUnpacker->ReadSegm(ReplyTime(job, segment), segment);
                // Raised as soon as a reply could be read and before it is checked, so that even
                // an invalid first reply allows a repetition, which ErrorStep refuses below
                // cRespond.
                if (FConnected < cRespond)
                    FConnected = cRespond;
                CheckReply(segment, job, false);
                if (op != opKeine)
                    CheckEcho(segment, job, op);
                break;
            } catch (ESensor &error) {
                if (!error.IsBoxError())
                    error.SetJob(JobOfLetter(segment.Job, !FInStream));
                // ErrorStep and SetJob change the caught object itself, so the rethrown error
                // carries the slot number and the job.
                if (!ErrorStep(error))
                    throw;
            }
        }
        ++FConvCount;
    }
    // Runs after the monitor is released, and only for an exchange that succeeded.
    if (OnConversation)
        OnConversation();
}

void TSensorComm::Conversation(TSegment &segment, TJob job, int len)
{
    Conversation(segment, job, opKeine, len);
}

void TSensorComm::LongInputConv(TSegment &segment, TJob job, QByteArray &data, const TOnSegment &onSegment,
                                const TOnLongStep &onStep, int len)
{
    FTryNumb = 0;
    data.clear();
    ThreadCheck();
    const TMonitorLock lock(FLock, LockLimit);
    for (;;) {
        try {
            Send(segment, job, len);
            FUnpacker->ReadLong(ReplyTime(job, segment), job, segment);
            if (FConnected < cRespond)
                FConnected = cRespond;
            CheckReply(segment, job, true);
            if (onSegment)
                onSegment();
            const TDevice *device = Device();
            if (!device)
                throw ESensor(errNoPort, QString());
            // Each page after the head gets the standard time of jobVerlauf, whichever job asked
            // for the data.
            const uint32_t wait = static_cast<uint32_t>(device->StdWaitTime(jobVerlauf));
            for (int step = 0; !FUnpacker->ReadData(wait, data); ++step)
                if (onStep)
                    onStep(step, FUnpacker->Stored());
            break;
        } catch (ESensor &error) {
            if (!error.IsBoxError())
                error.SetJob(JobOfLetter(segment.Job, !FInStream));
            // A repetition starts again at the head: the bytes gathered so far are dropped,
            // onSegment may run once more and the steps count from 0 again.
            data.clear();
            if (!ErrorStep(error))
                throw;
        }
    }
    ++FConvCount;
}

bool TSensorComm::ErrorStep(ESensor &error)
{
    error.SetSensorNum(FSn);
    // Decided before the cleanup below, which may change FConnected. Failures at tries 1 and 2 can
    // be repeated, the one at try 3 cannot. An error that is not repeated is not logged here but
    // reaches the caller.
    const bool repeat = FTryNumb < MaxSends && error.CanRetry() &&
                        (FConnected == cRespond || FConnected == cOnline) && !FInStream;
    if (repeat)
        TLogger::Error(error);
    if (error.ComLost()) {
        // The port is gone: drop it, whatever else fails on the way.
        try {
            TDevice *device = Device();
            if (device)
                TLogger::ClosePort(device->Name());
            FTryOpen = 0;
            GoOffline();
            if (device)
                device->Close();
        } catch (...) {
        }
    } else if (error.CanRetry()) {
        // A late reply may still be on its way and would be taken for the answer to the
        // repetition, so the line is read until it falls silent.
        Drain();
    } else {
        Flush();
    }
    return repeat;
}

void TSensorComm::Drain()
{
    FPacker->Cancel();
    QElapsedTimer timer;
    timer.start();
    // Ends at the first wait of DrainWaitMs without a reply, or once DrainMs have passed on a line
    // that keeps sending.
    while (timer.elapsed() < DrainMs) {
        TSegment stale;
        try {
            FUnpacker->ReadSegm(DrainWaitMs, stale);
            // No reply matches jobUnbekannt, so each stale one ends in an ESensor that is logged
            // below. The call still takes over its number: if a late 8 is drained here, the
            // repetition's reply is expected to be 9.
            CheckReply(stale, jobUnbekannt, false);
        } catch (const ESensor &error) {
            if (error.NoResponse() || error.ComLost())
                break;
            TLogger::Error(error);
        } catch (...) {
            break;
        }
    }
    Flush();
}

void TSensorComm::Flush()
{
    try {
        FUnpacker->Cancel(FInStream);
    } catch (...) {
        // This runs while another error is being handled, so nothing may escape. Being offline
        // makes the next Open reset the line and start afresh.
        FConnected = cOffline;
    }
}

void TSensorComm::Reset(bool ignoreNumber)
{
    if (ignoreNumber)
        FIgnRecvNr = true;
    FPacker->Cancel();
    FUnpacker->Cancel(FInStream);
}

void TSensorComm::Open()
{
    TDevice *device = Device();
    if (!device)
        return;
    if (device->IsOpen()) {
        FTryOpen = 0;
    } else if (!device->IsNull()) {
        device->Open();
        // Logged at the first attempt only, so repeated attempts on a port that stays closed do
        // not fill the log. The counter returns to 0 once the port is seen open or is closed.
        if (FTryOpen == 0 || HasDebugFlag(debugLogBLEdetails_OT3))
            TLogger::OpenPort(device->Name());
        ++FTryOpen;
        device->WakeUp();
        GoOffline();
    }
    // Also reached when the port was already open but the slot had gone offline. If the device is
    // not open yet, the slot stays offline until a later call.
    if (device->IsOpen() && FConnected == cOffline) {
        Reset(true);
        FConnected = cReady;
    }
}

void TSensorComm::Close()
{
    TDevice *device = Device();
    if (device) {
        device->Close();
        TLogger::ClosePort(device->Name());
    }
    FTryOpen = 0;
    GoOffline();
}

void TSensorComm::GoOffline()
{
    FTransNr = 0;
    FConnected = cOffline;
    FIgnRecvNr = true;
    // Called last, when numbers and state are already reset, and on every call, even if the slot
    // was offline before.
    if (OnOffline)
        OnOffline();
}

void TSensorComm::RequestVersion()
{
    TSegment segment;
    Conversation(segment, jobVersion, -1);
    Version = segment.Get<TBoxVersion>();
    if (TDevice *device = Device())
        device->SetVersBoxType(IdNrToBoxType(Version.BoxID.IdNr));
}

void TSensorComm::Ticker()
{
    ++FTickerCount;
    if (IsOpen()) {
        if (FConnected == cReady) {
            // The logout is logged on every way out, so that the log does not keep the login open.
            const QString name = QStringLiteral("Comm");
            TLogger::Login(name, ltNormal, 0);
            try {
                Connect();
            } catch (...) {
                TLogger::Logout(name, 0);
                throw;
            }
            TLogger::Logout(name, 0);
        }
        Track();
        return;
    }
    if (!HasDebugFlag(debugSensorSimulation))
        return;
    // Without an open port, a simulated box goes online at the third tick, as the counter is
    // raised first, or at once if real-time simulation is switched off.
    if ((FConnected == cOffline || FConnected == cReady) &&
        (HasDebugFlag(debugKeineEchtzeitSimulation) || FTickerCount > 2))
        GoOnline();
    Track();
}

void TSensorComm::Connect()
{
    ++FTryConnect;
    try {
        // Attempts alternate: the odd ones ask for the version, the even ones leave it to
        // OnConnect if it is set. Either way Version is judged below.
        if (OnConnect && FTryConnect % 2 == 0)
            OnConnect();
        else
            RequestVersion();
    } catch (const ESensor &error) {
        if (error.NoResponse())
            if (TDevice *device = Device())
                device->WakeUp();
        throw;
    }
    if (Version.TelMajor != 2 && Version.TelMajor != 3)
        throw ESensor(errVers, Version.TelMajor);
    GoOnline();
}

bool TSensorComm::FamilyMatches() const
{
    // The protocol version names the model (and the simulation switch the simulated box, which has no
    // version reply at all); the identity number may be any box of the family.
    return SameBoxFamily(FSensorType, VersionBoxType(Version));
}

void TSensorComm::GoOnline()
{
    // Runs before the state changes, so exchanges made by the callback still get the longer wait
    // and no number check; if it throws, the slot is not marked online. A box of another family
    // goes online without the callback.
    if (OnOnline && FamilyMatches())
        OnOnline();
    FConnected = cOnline;
    if (TDevice *device = Device())
        device->SetWasOnline(true);
}

void TSensorComm::Track()
{
    if (HasDebugFlag(debugTickerFehler) && FTickerCount % 20 == 0)
        throw ESensor(errNotOk, uint8_t{0});
    try {
        if (OnTracking && FamilyMatches())
            OnTracking();
    } catch (const ESensor &error) {
        // Only a silent or missing device takes the slot offline; other errors leave the state
        // alone. All of them are passed on.
        if (error.NoResponse() || error.NoDevice()) {
            GoOffline();
            if (error.NoResponse())
                if (TDevice *device = Device())
                    device->WakeUp();
        }
        throw;
    }
}

void TSensorComm::SwitchBaudrate(bool high)
{
    TDevice *device = Device();
    if (high == FHighBaud || !device || !device->IsOpen() || !device->HasFeature(dfHasBaudrate) ||
        device->IsNull())
        return;
    QElapsedTimer timer;
    timer.start();
    // Drops what was gathered at the old rate before the device changes over. The sequence goes
    // on, so the next reply's number is still checked.
    Reset(false);
    device->SwitchBaudrate(high);
    FHighBaud = high;
    // The switch takes at least BaudSwitchMs in all: if resetting and switching took 30 ms, 70
    // remain to sleep.
    const qint64 rest = BaudSwitchMs - timer.elapsed();
    if (rest > 0)
        QThread::msleep(static_cast<unsigned long>(rest));
}

void TSensorComm::FillTestIDs()
{
    // A zero stands for a missing value. Identity and software version are filled independently,
    // so whichever the box did report is kept.
    if (Version.BoxID.IdNr == 0) {
        Version.BoxID.IdNr = 272;
        Version.BoxID.Vers = 'C';
        Version.BoxID.Revis = 19;
        Version.BoxID.SNr = 354;
    }
    if (Version.SoftBuild == 0) {
        Version.SoftMajor = 2;
        Version.SoftMinor = 3;
        Version.SoftRev = 0;
        Version.SoftBuild = 58;
    }
}

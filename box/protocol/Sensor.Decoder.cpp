/*
 * Splits a byte stream into frames one byte at a time, so a frame may arrive in pieces of any
 * size. Decode feeds Take, which passes each byte by state to the header, record or rest step;
 * these get their values through Unstuff, which undoes the escapes and keeps the checksum. A short
 * frame ends with a Segment event, while a long one gives Segment for its head and Rest for what
 * follows. Finish notes the outcome in FFault and returns to Idle. RestartLong has to be called
 * before the frame whose head is to be split off.
 */
#include "box/protocol/Sensor.Decoder.h"

#include <algorithm>

int UnstuffedByte(uint8_t code)
{
    switch (code) {
    case 0x01:
        return kFrameStart;
    case 0x02:
        return kFrameEnd;
    case 0x03:
        return kFrameEscape;
    default:
        return -1;
    }
}

void TFrameFault::Raise() const
{
    switch (Error) {
    case errNone:
        return;
    case errFrame:
        // errFrame is only the outer code and Prot holds the cause; the job letter goes along for
        // an unknown job alone.
        if (Prot == errUndefJob)
            throw ESensor(Prot, Job);
        throw ESensor(Prot);
    default:
        throw ESensor(Error, uint8_t{0});
    }
}

void TFrameDecoder::Restart()
{
    FState = TState::Idle;
    FLong = false;
    FLimit = static_cast<int>(kDatensatzSize);
}

void TFrameDecoder::RestartLong(int headLength)
{
    FState = TState::Idle;
    FLong = true;
    // FLimit is where TakeRecord stops storing into FSegment.Dat, hence the upper bound.
    FLimit = std::clamp(headLength, 0, static_cast<int>(kDatensatzSize));
}

// Returns at the first event with the number of bytes used; the caller passes the remaining bytes
// in again. State, including a pending escape, carries over between calls.
TFrameDecoder::TStep TFrameDecoder::Decode(const uint8_t *bytes, int size)
{
    for (int used = 0; used < size;) {
        const TEvent event = Take(bytes[used++]);
        if (event != TEvent::NeedMore)
            return {used, event};
    }
    return {std::max(size, 0), TEvent::NeedMore};
}

TFrameDecoder::TEvent TFrameDecoder::Take(uint8_t raw)
{
    switch (FState) {
    case TState::Idle:
        if (raw == kFrameStart)
            return Start();
        // Break leaves the state at Idle, so Hunt must be set after it. A stretch of stray bytes
        // then gives one Broken event and the rest of it is skipped silently.
        Break(errFrameData);
        FState = TState::Hunt;
        return TEvent::Broken;
    case TState::Hunt:
        return raw == kFrameStart ? Start() : TEvent::NeedMore;
    case TState::Header:
        return TakeHeader(raw);
    case TState::Record:
        return TakeRecord(raw);
    case TState::RestData:
        return TakeRest(raw);
    }
    return TEvent::NeedMore;
}

// FSegment keeps its old contents; FHeaderTaken and FStored tell how much of it belongs to the new
// frame. FSubstitutes is not reset here and counts on across frames.
TFrameDecoder::TEvent TFrameDecoder::Start()
{
    FState = TState::Header;
    FFault = {};
    FHeaderTaken = 0;
    FStored = 0;
    FRest.resize(0);
    FRestLimit = 0;
    FEnded = false;
    FEscape = false;
    FCheckSum = 0;
    FPrev1 = 0;
    FPrev2 = 0;
    return TEvent::Started;
}

int TFrameDecoder::Unstuff(uint8_t raw)
{
    int value = raw;
    if (FEscape) {
        FEscape = false;
        value = UnstuffedByte(raw);
        if (value < 0) {
            Break(errSubstit);
            return kBroke;
        }
        ++FSubstitutes;
    } else if (raw == kFrameEnd) {
        return kEndMarker;
    } else if (raw == kFrameEscape) {
        FEscape = true;
        return kPending;
    } else if (raw == kFrameStart) {
        Break(errHeader);
        return kBroke;
    }
    // The sum lags two values behind, so at the end marker it leaves out the last two, the
    // checksum itself. After A, B, C, D it holds A + B.
    FCheckSum = static_cast<uint16_t>(FCheckSum + FPrev2);
    FPrev2 = FPrev1;
    FPrev1 = static_cast<uint8_t>(value);
    return value;
}

TFrameDecoder::TEvent TFrameDecoder::TakeHeader(uint8_t raw)
{
    const int value = Unstuff(raw);
    if (value == kEndMarker)
        return Break(errTrailer);
    if (value == kBroke)
        return TEvent::Broken;
    if (value == kPending)
        return TEvent::NeedMore;
    switch (FHeaderTaken++) {
    case 0:
        FSegment.Num = static_cast<uint8_t>(value);
        return TEvent::NeedMore;
    case 1:
        FSegment.Job = static_cast<char>(value);
        return TEvent::NeedMore;
    case 2:
        FAnnounced = static_cast<uint16_t>(value);
        return TEvent::NeedMore;
    default:
        break;
    }
    // The length comes low byte first: 0x34, 0x12 gives 0x1234.
    FAnnounced = static_cast<uint16_t>(FAnnounced | (value << 8));
    FSegment.Len = FAnnounced;
    // The letter is judged only once the header is complete, so that a broken length wins.
    if (JobOfLetter(FSegment.Job, false) == jobUnbekannt)
        return Break(errUndefJob, FSegment.Job);
    FState = TState::Record;
    // A head of 0 bytes (the old curve job) takes nothing here, so that the whole rest of the reply
    // goes to the rest and its announced size stays exact.
    return FLimit == 0 ? EndRecord() : TEvent::Header;
}

TFrameDecoder::TEvent TFrameDecoder::TakeRecord(uint8_t raw)
{
    const int value = Unstuff(raw);
    if (value == kBroke)
        return TEvent::Broken;
    if (value == kPending)
        return TEvent::NeedMore;
    FEnded = value == kEndMarker;
    // The end marker is stored and counted too, so FStored is data plus 3: two checksum bytes and
    // the marker.
    FSegment.Dat[FStored++] = FEnded ? kFrameEnd : static_cast<uint8_t>(value);
    return FEnded || FStored == FLimit ? EndRecord() : TEvent::NeedMore;
}

TFrameDecoder::TEvent TFrameDecoder::EndRecord()
{
    const bool open = FAnnounced == kOpenLength;
    // Bytes still due after the head, with checksum and end marker: 100 announced and a head of 20
    // leave 83.
    FRestLimit = FAnnounced - FLimit + 3;
    if (FEnded && open) {
        // An open-length frame without room for its checksum has no length at all.
        if (FStored < 3)
            return Finish(TEvent::Segment, {errSize});
        FSegment.Len = static_cast<uint16_t>(FStored - 3);
    } else if (!FEnded) {
        FSegment.Len = static_cast<uint16_t>(FLimit);
    }

    if (FLong) {
        // A rest shorter than checksum and end marker means the frame announced less than its head.
        if (FEnded || FRestLimit < 3)
            return Finish(TEvent::Segment, {errFrame, errCommLen});
        FState = TState::RestData;
        return TEvent::Segment;
    }
    if (!FEnded)
        return Finish(TEvent::Segment, {errFrame, errCommLen});
    // Length is judged before checksum here, whereas EndRest does it the other way round.
    if (LengthMismatch())
        return Finish(TEvent::Segment, {errSize});
    if (FCheckSum != ReceivedChecksum())
        return Finish(TEvent::Segment, {errCRC});
    return Finish(TEvent::Segment, {});
}

TFrameDecoder::TEvent TFrameDecoder::TakeRest(uint8_t raw)
{
    const int value = Unstuff(raw);
    if (value == kBroke)
        return TEvent::Broken;
    if (value == kPending)
        return TEvent::NeedMore;
    FEnded = value == kEndMarker;
    FRest.append(static_cast<char>(FEnded ? kFrameEnd : value));
    if (FEnded)
        return EndRest();
    // Everything announced has arrived and still no end marker: the reply is longer than it said.
    if (FRest.size() >= FRestLimit)
        return Finish(TEvent::Rest, {errFrame, errCommLen});
    return TEvent::NeedMore;
}

TFrameDecoder::TEvent TFrameDecoder::EndRest()
{
    const int taken = static_cast<int>(FRest.size());
    if (FCheckSum != ReceivedChecksum())
        return Finish(TEvent::Rest, {errCRC});
    // The minimum of 3 matters for open-length frames, which have no announced size to compare
    // with.
    if (taken < 3 || (FAnnounced != kOpenLength && FRestLimit != taken))
        return Finish(TEvent::Rest, {errSize});
    return Finish(TEvent::Rest, {});
}

TFrameDecoder::TEvent TFrameDecoder::Finish(TEvent event, TFrameFault fault)
{
    // Long mode holds for one frame: each outcome that passes through here, a break included,
    // restores the short-frame limit.
    FFault = fault;
    FState = TState::Idle;
    FLong = false;
    FLimit = static_cast<int>(kDatensatzSize);
    return event;
}

TFrameDecoder::TEvent TFrameDecoder::Break(TProtError prot, char job)
{
    return Finish(TEvent::Broken, {errFrame, prot, job});
}

void TFrameDecoder::CopyTaken(TSegment &target) const
{
    // Fields that have not arrived leave the target's values untouched.
    if (FHeaderTaken > 0)
        target.Num = FSegment.Num;
    if (FHeaderTaken > 1)
        target.Job = FSegment.Job;
    if (FHeaderTaken > 3)
        target.Len = FSegment.Len;
    std::copy_n(FSegment.Dat.begin(), FStored, target.Dat.begin());
}

bool TFrameDecoder::LengthMismatch() const
{
    return FEnded && FAnnounced != kOpenLength && FStored != FAnnounced + 3;
}

int TFrameDecoder::RestStored() const
{
    const int taken = static_cast<int>(FRest.size());
    if (FEnded)
        return std::max(taken - 3, 0);
    // Before the end marker, checksum bytes can only be told from data by the announced length.
    // With an open length they are counted at first, so the result drops by two once the marker
    // arrives.
    return FAnnounced == kOpenLength ? taken : std::min(taken, std::max(FRestLimit - 3, 0));
}

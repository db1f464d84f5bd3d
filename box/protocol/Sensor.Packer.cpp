/*
 * Turns segments into byte-stuffed frames and device bytes back into segments. On the way out,
 * StuffFrame feeds bytes through WriteByte into a page, which goes to the writer when it is full
 * or the frame ends. On the way in, ReadRecord and ReadData load pages, pass them to the decoder
 * through Feed and log what was consumed. The page and its cursors outlive a call, so bytes behind
 * one frame serve the next read. A long reply takes ReadLong first, then ReadData until it returns
 * true.
 */
#include "box/protocol/Sensor.Packer.h"

#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Logger.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/TimeLogging.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

uint32_t NowMs()
{
    uint32_t stamp = 0;
    GetTickStamp(stamp);
    return stamp;
}

// Stuffs one frame through put(byte); returns the checksum that was written.
template <class Put>
uint16_t StuffFrame(Put &&put, uint8_t num, char job, uint16_t lenField, const uint8_t *data, int size)
{
    uint16_t sum = 0;
    const auto stuffed = [&](uint8_t b) {
        switch (b) {
        case kFrameStart:
            put(kFrameEscape);
            put(0x01);
            break;
        case kFrameEnd:
            put(kFrameEscape);
            put(0x02);
            break;
        case kFrameEscape:
            put(kFrameEscape);
            put(0x03);
            break;
        default:
            put(b);
        }
    };
    // The sum counts the plain byte, before stuffing; markers and escapes stay out of it. Num 1,
    // job 0x41, length 2 and data 0x10 0x20 give 0x74. It wraps at 16 bits.
    const auto summed = [&](uint8_t b) {
        sum = static_cast<uint16_t>(sum + b);
        stuffed(b);
    };
    put(kFrameStart);
    summed(num);
    summed(static_cast<uint8_t>(job));
    summed(static_cast<uint8_t>(lenField));
    summed(static_cast<uint8_t>(lenField >> 8));
    for (int i = 0; i < size; ++i)
        summed(data[i]);
    const uint16_t checksum = sum;
    stuffed(static_cast<uint8_t>(checksum));
    stuffed(static_cast<uint8_t>(checksum >> 8));
    put(kFrameEnd);
    return checksum;
}

// A complete frame that fits the data area carries at most this many data bytes: the checksum is
// stored behind them.
constexpr int kMaxFrameData = static_cast<int>(kDatensatzSize) - 2;

} // namespace

QByteArray PackFrame(uint8_t num, char job, uint16_t lenField, const uint8_t *data, int size)
{
    QByteArray bytes;
    // Worst case: every data byte doubles, as do the six bytes of num, job, length and checksum,
    // plus two markers. For size 10 that is 20 + 12 + 2 = 34 of the 36 reserved.
    bytes.reserve(2 * size + 16);
    StuffFrame([&bytes](uint8_t b) { bytes.append(static_cast<char>(b)); }, num, job, lenField, data, size);
    return bytes;
}

// ---- TPacker ---------------------------------------------------------------------------------------

TPacker::TPacker(TWriter writer, ISymbolLookup *symbols) : FWrite(std::move(writer)), FSymbols(symbols)
{}

// Flushes before storing, not after, so a full page waits for the next byte or for the end of
// WriteSegm. A frame of 100 wire bytes is thus handed over once, one of 101 as 100 and 1.
void TPacker::WriteByte(uint8_t value)
{
    if (FPageCursor == kPageSize) {
        FWrite(FPage, FPageCursor);
        FPageCursor = 0;
    }
    FPage[FPageCursor++] = value;
}

void TPacker::WriteSegm(TSegment &segment)
{
    // Checked before the first byte is put, so an overlong segment throws with nothing sent.
    const int n = segment.Len;
    if (n > kMaxFrameData)
        throw ESensor(errCommLen);
    FCheckSum = StuffFrame([this](uint8_t b) { WriteByte(b); }, segment.Num, segment.Job, segment.Len,
                           segment.Dat.data(), n);
    segment.Dat[n] = static_cast<uint8_t>(FCheckSum);
    segment.Dat[n + 1] = static_cast<uint8_t>(FCheckSum >> 8);
    TLogger::Output(segment, FSymbols);
    if (FPageCursor > 0)
        FWrite(FPage, FPageCursor);
    FPageCursor = 0;
}

// Needed after a writer has thrown: the cursor is reset only once FWrite returns, so the old bytes
// would otherwise lead the next frame.
void TPacker::Cancel()
{
    FPageCursor = 0;
}

// ---- TUnpacker -------------------------------------------------------------------------------------

TUnpacker::TUnpacker(TReader reader, TCleaner cleaner, ISymbolLookup *symbols)
    : FRead(std::move(reader)), FCleaner(std::move(cleaner)), FSymbols(symbols)
{}

TUnpacker::~TUnpacker()
{
    // Guards the division. FVolume grows in LoadPage only, so bytes drained by Cancel do not
    // count. 5 substitutes in 2000 bytes give 0.25 %.
    if (FVolume > 0) {
        const double share = 100.0 * FDecoder.Substitutes() / FVolume;
        TLogger::Statistics(QCoreApplication::translate(
                                "Sensor.Packer", "Gelesen = %1 Bytes, Substituiert = %2 Bytes, Anteil = %3 %")
                                .arg(FVolume)
                                .arg(FDecoder.Substitutes())
                                .arg(share, 0, 'f', 2));
    }
}

void TUnpacker::LogPagePart(bool cancelled)
{
    // With debugLowLevelInEchtzeit the conversation's reader logs every read as it happens.
    if (FPageCursor > FLogCursor && !HasDebugFlag(debugLowLevelInEchtzeit)) {
        if (cancelled)
            TLogger::Cancel(FPage, FLogCursor, FPageCursor - FLogCursor);
        else
            TLogger::Read(FPage, FLogCursor, FPageCursor - FLogCursor);
    }
    // Moves on even when nothing was written, so that no byte is logged twice.
    FLogCursor = FPageCursor;
}

// Starts one time budget for a whole read; a page that arrives does not renew it.
void TUnpacker::StartWait(uint32_t wait)
{
    FStartTime = NowMs();
    FWaitTime = wait;
}

// Overwrites the page, so callers come here only when it is used up, and its unlogged tail is
// logged first. The time-out is tested after an empty read, so even a wait of 0 tries the device
// once.
void TUnpacker::LoadPage()
{
    LogPagePart(false);
    int count = 0;
    while ((count = FRead(FPage)) <= 0) {
        if (TicksSince(FStartTime) > FWaitTime)
            throw ESensor(FInHead ? errShort : errNoResp, uint8_t{0});
        // The device answers at once; give the line a moment instead of spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FPageSize = std::min(count, kPageSize);
    FVolume += FPageSize;
    FPageCursor = 0;
    FLogCursor = 0;
}

// The decoder may take fewer bytes than offered; the cursor advances by what it used and the rest
// stays in the page for the next call.
TFrameDecoder::TEvent TUnpacker::Feed(int count)
{
    const TFrameDecoder::TStep step = FDecoder.Decode(FPage.data() + FPageCursor, count);
    FPageCursor += step.Used;
    switch (step.Event) {
    case TFrameDecoder::TEvent::Started:
        FLogCursor = FPageCursor - 1; // the frame's log starts with its marker
        FInHead = true;
        break;
    case TFrameDecoder::TEvent::Header:
    case TFrameDecoder::TEvent::Segment:
    case TFrameDecoder::TEvent::Rest:
        FInHead = false;
        break;
    case TFrameDecoder::TEvent::NeedMore:
    case TFrameDecoder::TEvent::Broken:
        break;
    }
    return step.Event;
}

// True leaves the cursor on the start marker, not behind it, so that the next decode still sees
// it. The skipped bytes are logged as cancelled.
bool TUnpacker::SkipToStart()
{
    while (FPageCursor < FPageSize && FPage[FPageCursor] != kFrameStart)
        ++FPageCursor;
    LogPagePart(true);
    return FPageCursor < FPageSize;
}

void TUnpacker::ResetPage()
{
    FPageSize = 0;
    FPageCursor = 0;
    FLogCursor = 0;
    FInHead = false;
}

void TUnpacker::ReadRecord(uint32_t wait, TSegment &segment)
{
    StartWait(wait);
    // Stays false if anything below throws, which tells a later stream cancel that there is
    // something to skip.
    FFrameDone = false;
    for (;;) {
        if (FPageCursor >= FPageSize)
            LoadPage();
        const TFrameDecoder::TEvent event = Feed(FPageSize - FPageCursor);
        // The caller's record follows the frame as it arrives, so that it holds what came also when the
        // read fails.
        FDecoder.CopyTaken(segment);
        if (event == TFrameDecoder::TEvent::Segment)
            break;
        if (event == TFrameDecoder::TEvent::Broken) {
            // Bytes outside a frame are skipped up to the next start marker in this page.
            if (FDecoder.Fault().Prot == errFrameData)
                SkipToStart();
            FDecoder.Fault().Raise();
        }
    }

    FRespTime = TicksSince(FStartTime);
    // A frame without any length (open, and no room for its checksum) is logged as cancelled bytes.
    if (segment.Len == kOpenLength) {
        LogPagePart(true);
        FDecoder.Fault().Raise();
    }
    // A copy, because the log wants the count of data bytes received while the caller keeps the
    // frame's own Len. After the end, three stored bytes are not data: 13 stored are logged as 10.
    TSegment logged = segment;
    logged.Len =
        static_cast<uint16_t>(FDecoder.Ended() ? std::max(FDecoder.Stored() - 3, 0) : FDecoder.Stored());
    TLogger::Input(logged, FLogCursor, FRespTime, FSymbols);
    LogPagePart(FDecoder.LengthMismatch());
    // Raised last, so that a frame with a mismatch is already in the log and in the caller's
    // record.
    FDecoder.Fault().Raise();
}

void TUnpacker::ReadSegm(uint32_t wait, TSegment &segment)
{
    FDecoder.Restart();
    ReadRecord(wait, segment);
    FFrameDone = true;
}

void TUnpacker::ReadLong(uint32_t wait, TJob job, TSegment &segment)
{
    // Must precede ReadRecord, which overwrites the request in segment. FFrameDone stays false
    // afterwards because the rest is still to come.
    FDecoder.RestartLong(ReplyMinLength(job, segment.Dat.data()));
    ReadRecord(wait, segment);
}

bool TUnpacker::ReadData(uint32_t wait, QByteArray &raw)
{
    StartWait(wait);
    if (FPageCursor >= FPageSize)
        FPageCursor = FPageSize = 0;
    FLogCursor = FPageCursor;
    // Sized to the limit so that the copies below stay in bounds. Each call copies only the bytes
    // that are new, so the caller has to pass the same raw for all calls of one reply.
    raw.resize(FDecoder.RestLimit());

    const QByteArray &rest = FDecoder.Rest();
    const int start = static_cast<int>(rest.size());
    bool loaded = false;
    TFrameDecoder::TEvent event = TFrameDecoder::TEvent::NeedMore;
    for (;;) {
        if (FPageCursor >= FPageSize) {
            LoadPage();
            loaded = true;
        }
        // rest refers to the decoder's own buffer, so its size grows during Feed.
        const int before = static_cast<int>(rest.size());
        // Once a page had to be loaded, the call ends with the next byte of the rest, so that the
        // caller hears of the progress page by page.
        event = Feed(loaded ? 1 : FPageSize - FPageCursor);
        std::copy(rest.begin() + before, rest.end(), raw.begin() + before);
        if (event == TFrameDecoder::TEvent::Broken)
            FDecoder.Fault().Raise();
        if (event == TFrameDecoder::TEvent::Rest || (loaded && rest.size() > before))
            break;
    }
    FRespTime = TicksSince(FStartTime);

    const int stored = static_cast<int>(rest.size()) - start;
    // The three closing bytes may be spread over calls: a call that adds only the last one gives 1
    // - 3, held at 0.
    const int shown = FDecoder.Ended() ? std::max(stored - 3, 0) : stored;
    LogPagePart(false);
    TLogger::Input(raw, start, shown, FRespTime);

    if (event != TFrameDecoder::TEvent::Rest)
        return false;
    // A fault leaves here before raw is trimmed and before the frame counts as done.
    FDecoder.Fault().Raise();
    raw.resize(rest.size() - 3);
    FFrameDone = true;
    return true;
}

void TUnpacker::Cancel(bool skipStream)
{
    if (skipStream) {
        // A running stream: skip to the next start byte, for at most 50 ms and 7000 bytes.
        if (FFrameDone)
            return;
        StartWait(50);
        const int volumeAtStart = FVolume;
        try {
            while (!SkipToStart() && FVolume - volumeAtStart <= 7000)
                LoadPage();
        } catch (const ESensor &) {
            // A time-out here is no error: no start byte came, so the next read begins with an
            // empty page.
            ResetPage();
            FRespTime = 0;
        }
        return;
    }

    // Otherwise drop the page and drain the device until it is quiet.
    FPageCursor = FPageSize;
    LogPagePart(true);
    ResetPage();
    int total = 0;
    for (;;) {
        const int count = FCleaner();
        if (count <= 0)
            break;
        total += count;
        // Bounds the loop against a device that never falls silent.
        if (total > 3500)
            throw ESensor(errWaste, uint8_t{0});
        // After a short page more may be on its way, so wait before asking again. With pages of 50
        // bytes it pauses at 50, 100 and 150 but no longer at 200.
        if (count < kPageSize && total < 200)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    FRespTime = 0;
    FFrameDone = true;
}

#include "box/protocol/Sensor.Packer.h"

#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Logger.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/TimeLogging.h"

#include <QCoreApplication>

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
// Bytes of data, checksum and end marker that ReadSegm can store.
constexpr int kMaxStored = static_cast<int>(kDatensatzSize);

} // namespace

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

QByteArray PackFrame(uint8_t num, char job, uint16_t lenField, const uint8_t *data, int size)
{
    QByteArray bytes;
    bytes.reserve(2 * size + 16);
    StuffFrame([&bytes](uint8_t b) { bytes.append(static_cast<char>(b)); }, num, job, lenField, data, size);
    return bytes;
}

// ---- TPacker ---------------------------------------------------------------------------------------

TPacker::TPacker(TWriter writer) : FWrite(std::move(writer))
{}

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
    const int n = segment.Len;
    if (n > kMaxFrameData)
        throw ESensor(errCommLen);
    FCheckSum = StuffFrame([this](uint8_t b) { WriteByte(b); }, segment.Num, segment.Job, segment.Len,
                           segment.Dat.data(), n);
    segment.Dat[n] = static_cast<uint8_t>(FCheckSum);
    segment.Dat[n + 1] = static_cast<uint8_t>(FCheckSum >> 8);
    TLogger::Output(segment);
    if (FPageCursor > 0)
        FWrite(FPage, FPageCursor);
    FPageCursor = 0;
}

void TPacker::Cancel()
{
    FPageCursor = 0;
}

// ---- TUnpacker -------------------------------------------------------------------------------------

TUnpacker::TUnpacker(TReader reader, TCleaner cleaner)
    : FRead(std::move(reader)), FCleaner(std::move(cleaner))
{}

TUnpacker::~TUnpacker()
{
    if (FVolume > 0) {
        const double share = 100.0 * FSubstitute / FVolume;
        TLogger::Statistics(QCoreApplication::translate(
                                "Sensor.Packer", "Gelesen = %1 Bytes, Substituiert = %2 Bytes, Anteil = %3 %")
                                .arg(FVolume)
                                .arg(FSubstitute)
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
    FLogCursor = FPageCursor;
}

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
    FPageLoad = true;
}

uint8_t TUnpacker::GetRawByte()
{
    if (FPageCursor >= FPageSize)
        LoadPage();
    return FPage[FPageCursor++];
}

uint8_t TUnpacker::GetByte()
{
    uint8_t b = GetRawByte();
    if (b == kFrameEnd) {
        if (FInHead)
            throw ESensor(errTrailer);
        FEndOfData = true;
        return b;
    }
    if (b == kFrameEscape) {
        const int unstuffed = UnstuffedByte(GetRawByte());
        if (unstuffed < 0)
            throw ESensor(errSubstit);
        ++FSubstitute;
        b = static_cast<uint8_t>(unstuffed);
    } else if (b == kFrameStart) {
        throw ESensor(errHeader);
    }
    FCheckSum = static_cast<uint16_t>(FCheckSum + FPrev2);
    FPrev2 = FPrev1;
    FPrev1 = b;
    return b;
}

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

void TUnpacker::ReadHeadAndBody(uint32_t wait, int maxLen, TSegment &segment)
{
    FStartTime = NowMs();
    FWaitTime = wait;
    FCheckSum = 0;
    FPrev1 = 0;
    FPrev2 = 0;
    FEndOfData = false;
    FFrameDone = false;

    if (GetRawByte() != kFrameStart) {
        --FPageCursor;
        SkipToStart();
        throw ESensor(errFrameData);
    }
    FLogCursor = FPageCursor - 1;

    FInHead = true;
    segment.Num = GetByte();
    segment.Job = static_cast<char>(GetByte());
    const uint8_t lenLow = GetByte();
    segment.Len = static_cast<uint16_t>(lenLow | (GetByte() << 8));
    if (JobOfLetter(segment.Job, false) == jobUnbekannt)
        throw ESensor(errUndefJob, segment.Job);
    FInHead = false;
    FSegmCursor = 0;

    // A head of 0 bytes (the old curve job) stores nothing here, so that the whole rest of the reply
    // goes to ReadData and its announced size stays exact.
    while (FSegmCursor < maxLen) {
        segment.Dat[FSegmCursor++] = GetByte();
        if (FEndOfData)
            break;
    }

    FRespTime = TicksSince(FStartTime);
    FDynLen = segment.Len == kOpenLength;
    FRestLen = segment.Len - maxLen + 3;
    const bool announcedOther = FEndOfData && !FDynLen && FSegmCursor != segment.Len + 3;
    if (FEndOfData && FDynLen) {
        // An open-length frame without room for its checksum has no length at all.
        if (FSegmCursor < 3) {
            LogPagePart(true);
            throw ESensor(errSize, uint8_t{0});
        }
        segment.Len = static_cast<uint16_t>(FSegmCursor - 3);
    } else if (!FEndOfData) {
        segment.Len = static_cast<uint16_t>(maxLen);
    }

    TSegment logged = segment;
    logged.Len = static_cast<uint16_t>(FEndOfData ? std::max(FSegmCursor - 3, 0) : FSegmCursor);
    TLogger::Input(logged, FLogCursor, FRespTime);
    LogPagePart(announcedOther);
}

void TUnpacker::ReadSegm(uint32_t wait, TSegment &segment)
{
    ReadHeadAndBody(wait, kMaxStored, segment);
    if (!FEndOfData)
        throw ESensor(errCommLen);
    if (FSegmCursor != segment.Len + 3)
        throw ESensor(errSize, uint8_t{0});
    if (FCheckSum != ReceivedChecksum())
        throw ESensor(errCRC, uint8_t{0});
    FFrameDone = true;
}

void TUnpacker::ReadLong(uint32_t wait, TJob job, TSegment &segment)
{
    const int head = ReplyMinLength(job, segment.Dat.data());
    ReadHeadAndBody(wait, head, segment);
    // A rest shorter than checksum and end marker means the frame announced less than its head.
    if (FEndOfData || FRestLen < 3)
        throw ESensor(errCommLen);
    FRawCursor = 0;
}

bool TUnpacker::ReadData(uint32_t wait, QByteArray &raw)
{
    FStartTime = NowMs();
    FWaitTime = wait;
    if (FPageCursor >= FPageSize)
        FPageCursor = FPageSize = 0;
    FLogCursor = FPageCursor;
    raw.resize(FRestLen);
    FPageLoad = false;

    const int start = FRawCursor;
    while (!FEndOfData && FRawCursor < FRestLen) {
        raw[FRawCursor++] = static_cast<char>(GetByte());
        if (FPageLoad)
            break;
    }
    FRespTime = TicksSince(FStartTime);

    const int stored = FRawCursor - start;
    const int shown = FEndOfData ? std::max(stored - 3, 0) : stored;
    LogPagePart(false);
    TLogger::Input(raw, start, shown, FRespTime);

    if (!FEndOfData) {
        // Everything announced has arrived and still no end marker: the reply is longer than it said.
        if (FRawCursor >= FRestLen)
            throw ESensor(errCommLen);
        return false;
    }
    if (FRawCursor < 3)
        throw ESensor(errSize, uint8_t{0});
    if (FCheckSum != ReceivedChecksum())
        throw ESensor(errCRC, uint8_t{0});
    FRawCursor -= 3;
    if (FDynLen)
        raw.resize(FRawCursor);
    else if (FRestLen != FRawCursor + 3)
        throw ESensor(errSize, uint8_t{0});
    else
        raw.resize(FRawCursor);
    FFrameDone = true;
    return true;
}

int TUnpacker::Stored() const
{
    return FDynLen ? FRawCursor : std::min(FRawCursor, std::max(FRestLen - 3, 0));
}

void TUnpacker::Cancel(bool skipStream)
{
    if (skipStream) {
        // A running stream: skip to the next start byte, for at most 50 ms and 7000 bytes.
        if (FFrameDone)
            return;
        FStartTime = NowMs();
        FWaitTime = 50;
        const int volumeAtStart = FVolume;
        try {
            while (!SkipToStart() && FVolume - volumeAtStart <= 7000)
                LoadPage();
        } catch (const ESensor &) {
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
        if (total > 3500)
            throw ESensor(errWaste, uint8_t{0});
        if (count < kPageSize && total < 200)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    FRespTime = 0;
    FFrameDone = true;
}

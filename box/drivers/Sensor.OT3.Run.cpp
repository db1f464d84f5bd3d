/*
 * Rebuilds a measuring run from numbered sample blocks, some of which may be missing or come late.
 * Reset sizes the ring and has to precede the first block that is kept. HandleData compares each
 * block's number with the expected one: blocks in order go straight into the ring, while a gap
 * puts placeholders into the order list and holds back what follows. NextRequest names the block
 * to fetch for the first gap, and its answer comes back through HandleData or is given up through
 * BlockLost. Output then cuts the run out of the ring.
 */
#include "box/drivers/Sensor.OT3.Run.h"

#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Logger.h"
#include "foundation/base/Numerics.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>

namespace {
constexpr int NumberMask = 0x7FFF; // sample numbers count modulo 2^15
constexpr int HalfRange = 0x4000;
// A placeholder asks for at most this many samples, so that a request stays short.
constexpr int PlaceholderSamples = 20;
// A result counts the run's samples in a 16-bit word.
constexpr int MaxRing = 0xFFFF;

// Masking also brings negative numbers into range: 32768 becomes 0 and -5 becomes 32763.
uint16_t Wrapped(int number)
{
    return static_cast<uint16_t>(number & NumberMask);
}
} // namespace

void TOt3Run::CheckRing(const TTimes &times)
{
    // Summed in 64 bits, since two large int values would overflow. A ring of 0 has to be refused
    // because ProcessRun writes to the cursor's place before it tests for the end.
    const int64_t ring = int64_t{times.Dauer} + times.Vorlauf;
    if (times.Dauer < 0 || times.Vorlauf < 0 || ring < 1 || ring > MaxRing)
        throw ERangeError(QCoreApplication::translate("Sensor.OT3.Run",
                                                      "Dauer (%1) und Vorlauf (%2) ergeben keinen Messpuffer "
                                                      "von 1 bis 65535 Messwerten")
                              .arg(times.Dauer)
                              .arg(times.Vorlauf));
}

// The times and the threshold are checked before anything is stored, so refused values leave the
// previous run as it was. FAsked is kept, so that late answers to the previous run's requests are
// still recognised.
void TOt3Run::Reset(const TLimits &limits, const TTimes &times, bool keepNumber)
{
    CheckRing(times);
    FSchwellwert = CheckedNarrow<int16_t>(limits.Schwellwert);
    FTimes = times;
    FRunData.assign(static_cast<std::size_t>(times.Dauer) + static_cast<std::size_t>(times.Vorlauf), 0);
    FRunCursor = 0;
    FRunPrevius = 0;
    FRunCount = 0;
    FRunEmpty = 0;
    FTrigger = false;
    FRunEnd = false;
    FCurForce = 0;
    FMaxForce = 0;
    FTara = 0;
    FDownloadPos = 0;
    if (!keepNumber)
        FNumber = 0;
    FOrderList.clear();
    FMissingBlocks = 0;
}

void TOt3Run::ResetStatistics()
{
    FStatistics = TStreamStatistics();
    FAsked.clear();
}

void TOt3Run::HandleData(TSamples samples, uint16_t number, bool fetched, bool keepRun,
                         const TSamples *download)
{
    // TrackForce divides by the number of samples, so an empty block must not get that far.
    if (samples.empty())
        return;
    const bool injected = download && !download->empty();
    if (injected)
        InjectDownload(samples, *download);
    FStatistics.ReadingValues += static_cast<int>(samples.size());
    ++FStatistics.ReadingBlocks;
    TrackForce(samples);

    number = Wrapped(number);
    // The distance is taken modulo 2^15 and its upper half read as negative. With 32760 expected,
    // block 5 gives 13, a gap of 13 samples; with 5 expected, block 32760 gives -13, a late block.
    int distance = (number - FNumber) & NumberMask;
    if (distance >= HalfRange)
        distance -= NumberMask + 1;
    // A late block must not set the expected number back. The number advances even while no run is
    // kept, so that blocks passed over do not count as a gap later.
    if (distance >= 0)
        FNumber = Wrapped(number + static_cast<int>(samples.size()));
    if (!keepRun || FRunEnd)
        return;

    TStreamBlock block{number, std::move(samples), true};
    // Downloaded samples are placed by their own running position, so gaps in the block numbers do
    // not matter to them.
    if (injected) {
        ProcessRun(block);
        return;
    }
    if (distance < 0) {
        FillMissing(std::move(block), fetched);
    } else if (distance > 0) {
        AddMissing(std::move(block), distance);
    } else if (FOrderList.empty()) {
        ProcessRun(block);
    } else {
        // Something earlier is still missing, so this block has to wait behind it.
        FOrderList.push_back(std::move(block));
    }
    ProcessOrdered();
    FStatistics.MaxOrderCount = std::max(FStatistics.MaxOrderCount, OrderCount());
}

bool TOt3Run::BlockLost(uint16_t number)
{
    number = Wrapped(number);
    const bool waiting =
        std::any_of(FOrderList.begin(), FOrderList.end(),
                    [number](const TStreamBlock &block) { return !block.Valid && block.Number == number; });
    // TakeAnswer stands first because it must settle the request even when a placeholder waits.
    // False means that the block was asked for but its gap has been filled meanwhile.
    return !TakeAnswer(number) || waiting;
}

TMessBlock TOt3Run::NextRequest()
{
    // Needs a non-empty order list. ProcessOrdered removes the valid blocks at the front, so what
    // stands there after it is a placeholder.
    const TStreamBlock &first = FOrderList.front();
    ++FAsked[first.Number];
    return TMessBlock{first.Number, CheckedNarrow<uint8_t>(first.Values.size())};
}

void TOt3Run::AddTara()
{
    // FCurForce already has the old tare taken off, hence the sum: with a tare of 100 and a raw
    // force of 130 it is 30, and the new tare becomes 130.
    FTara = CheckedNarrow<int16_t>(FTara + FCurForce);
}

TSamples TOt3Run::Output() const
{
    // Samples before the trigger never exceed the pre-run nor those since it the duration, so the run
    // fits the ring.
    const int length = RunLength();
    TSamples out;
    out.reserve(static_cast<std::size_t>(length));
    // A run that wraps is joined from two pieces: with the cursor at 4 and a length of 6, the last
    // 2 values of the ring come first, then its first 4.
    if (length <= FRunCursor) {
        out.insert(out.end(), FRunData.begin() + (FRunCursor - length), FRunData.begin() + FRunCursor);
    } else {
        out.insert(out.end(), FRunData.end() - (length - FRunCursor), FRunData.end());
        out.insert(out.end(), FRunData.begin(), FRunData.begin() + FRunCursor);
    }
    return out;
}

void TOt3Run::InjectDownload(TSamples &samples, const TSamples &download)
{
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::size_t position = static_cast<std::size_t>(FDownloadPos) + i;
        // Beyond the end of the download the block is filled with zeros but keeps its length.
        samples[i] = position < download.size() ? download[position] : int16_t{0};
    }
    FDownloadPos += static_cast<int>(samples.size());
}

void TOt3Run::TrackForce(const TSamples &samples)
{
    int64_t sum = 0;
    for (const int16_t sample : samples) {
        const int tared = sample - FTara;
        sum += tared;
        // The maximum stands still once the run has ended, while the current force goes on
        // following the box.
        if (!FRunEnd)
            FMaxForce = std::max(FMaxForce, CheckedNarrow<int16_t>(tared));
    }
    FCurForce = CheckedNarrow<int16_t>(sum / static_cast<int64_t>(samples.size()));
}

void TOt3Run::AddMissing(TStreamBlock block, int missing)
{
    // For 45 samples missing before block 100 the placeholders start at 55, 75 and 95 with 20, 20
    // and 5 samples; the block itself then follows them, which keeps the list in order.
    uint16_t position = Wrapped(block.Number - missing);
    FStatistics.MissingValues += missing;
    TLogger::Message(QStringLiteral("| %1 Werte an der Stelle %2 vermisst (%3 Blöcke)")
                         .arg(missing)
                         .arg(position)
                         .arg(FMissingBlocks));
    while (missing > 0) {
        const int size = std::min(missing, PlaceholderSamples);
        FOrderList.push_back(TStreamBlock{position, TSamples(static_cast<std::size_t>(size), 0), false});
        ++FMissingBlocks;
        position = Wrapped(position + size);
        missing -= size;
    }
    FStatistics.MaxMissingBlocks = std::max(FStatistics.MaxMissingBlocks, FMissingBlocks);
    FOrderList.push_back(std::move(block));
}

void TOt3Run::FillMissing(TStreamBlock block, bool fetched)
{
    const auto placeholder =
        std::find_if(FOrderList.begin(), FOrderList.end(), [&block](const TStreamBlock &waiting) {
            return !waiting.Valid && waiting.Number == block.Number;
        });
    if (placeholder != FOrderList.end()) {
        // The placeholder's length was what NextRequest asked for; another length would shift the
        // samples behind it.
        if (placeholder->Values.size() != block.Values.size())
            throw ESensor(errLen, uint8_t{0});
        if (fetched)
            TakeAnswer(block.Number);
        *placeholder = std::move(block);
        --FMissingBlocks;
        return;
    }
    // The gap was filled before this answer came, for instance by an earlier answer to a repeated
    // request, so the block is dropped. A late block that was not asked for ends in the error
    // below.
    if (fetched && TakeAnswer(block.Number)) {
        TLogger::Message(QStringLiteral("| Block an der Stelle %1 bereits erhalten").arg(block.Number));
        return;
    }
    throw ESensor(errData, uint8_t{0});
}

void TOt3Run::ProcessOrdered()
{
    // Stops at the first placeholder, so samples enter the ring in the order of their numbers.
    while (!FOrderList.empty() && FOrderList.front().Valid) {
        ProcessRun(FOrderList.front());
        FOrderList.pop_front();
    }
}

void TOt3Run::ProcessRun(const TStreamBlock &block)
{
    const int ring = static_cast<int>(FRunData.size());
    for (const int16_t sample : block.Values) {
        if (FRunEnd)
            return;
        const int16_t value = CheckedNarrow<int16_t>(sample - FTara);
        FRunData[static_cast<std::size_t>(FRunCursor)] = value;
        if (++FRunCursor == ring)
            FRunCursor = 0;
        // FRunEmpty counts samples below the threshold in a row. With threshold 10 and Leerlauf 2,
        // the values 12, 4, 11, 2, 1 end the run at the 1, because the 11 starts the count again.
        if (value >= FSchwellwert) {
            FTrigger = true;
            FRunEmpty = 0;
        } else if (FTrigger) {
            ++FRunEmpty;
        }
        // The triggering sample already counts towards the duration. Before it, the count stops at
        // Vorlauf while the ring goes on overwriting older samples.
        if (FTrigger)
            ++FRunCount;
        else if (FRunPrevius < FTimes.Vorlauf)
            ++FRunPrevius;
        FRunEnd = FRunCount >= FTimes.Dauer || FRunEmpty >= FTimes.Leerlauf;
    }
}

bool TOt3Run::TakeAnswer(uint16_t number)
{
    const auto asked = FAsked.find(number);
    if (asked == FAsked.end())
        return false;
    // Counted, not just marked, because the same block may be asked for several times and each
    // answer settles one request.
    if (--asked->second == 0)
        FAsked.erase(asked);
    return true;
}

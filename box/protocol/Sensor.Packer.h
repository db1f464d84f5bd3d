#pragma once

#include "box/protocol/Sensor.Decoder.h"
#include "box/protocol/Sensor.Intern.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>

class ISymbolLookup;

// The two objects that write and read frames (the frame itself: Sensor.Decoder.h) over a device.
//
// Bytes pass between these objects and the transport in pages of 100 bytes through callbacks that the
// owning conversation supplies. Neither object locks anything; the owner calls them under its lock.

constexpr int kPageSize = 100;

using TPage = std::array<uint8_t, kPageSize>;

// One complete frame as stuffed wire bytes; lenField is the announced length (the open length may be
// announced for any data). Used where whole frames are built at once (a peer that answers requests).
QByteArray PackFrame(uint8_t num, char job, uint16_t lenField, const uint8_t *data, int size);

class TPacker
{
public:
    using TWriter = std::function<void(const TPage &page, int size)>;

    // symbols: the firmware symbols that name configuration parameters in the traffic log; none: by
    // number.
    explicit TPacker(TWriter writer, ISymbolLookup *symbols = nullptr);

    // Writes one frame of segment.Len data bytes (at most 1030, so that the checksum fits behind the
    // data, where it is stored after writing), logs it and hands the rest of the page to the writer.
    void WriteSegm(TSegment &segment);
    // Drops the bytes not yet written.
    void Cancel();

private:
    void WriteByte(uint8_t value);

    TWriter FWrite;
    ISymbolLookup *FSymbols;
    TPage FPage{};
    int FPageCursor = 0;
    uint16_t FCheckSum = 0;
};

// The pump between a device and the frame decoder: it loads pages through the reader, hands them to
// the decoder, waits for the device within the time allowed, writes the traffic log and throws the
// decoder's faults as box exceptions.
class TUnpacker
{
public:
    // Fills the page with what has arrived (at most 100 bytes) and returns the count, 0 when nothing.
    using TReader = std::function<int(TPage &page)>;
    // Reads and discards what has arrived; returns the count, 0 when nothing was there.
    using TCleaner = std::function<int()>;

    // symbols as for TPacker.
    TUnpacker(TReader reader, TCleaner cleaner, ISymbolLookup *symbols = nullptr);
    // Writes the reader statistics to the traffic log.
    ~TUnpacker();

    // Reads one complete reply frame within wait milliseconds. Raises ESensor: errNoResp / errShort on
    // time-out, errFrame with errFrameData, errHeader, errTrailer, errSubstit, errUndefJob or
    // errCommLen for a broken or overlong frame, errSize and errCRC for length and checksum mismatches.
    void ReadSegm(uint32_t wait, TSegment &segment);
    // Reads the head of a long reply (the job's minimum reply length, judged by the request still held
    // in the record) into the record; the rest follows with ReadData.
    void ReadLong(uint32_t wait, TJob job, TSegment &segment);
    // Continues a long reply into raw; true when its end marker was read (raw then holds exactly the
    // data). A reply that runs past its announced length fails with errCommLen; one whose checksum
    // and length are both wrong fails with errCRC.
    bool ReadData(uint32_t wait, QByteArray &raw);
    // Throws away what is left of a broken exchange (see the source for the two ways).
    void Cancel(bool skipStream);

    // The data bytes of a long reply that ReadData has stored so far (with an announced length, its
    // checksum never counts).
    int Stored() const { return FDecoder.RestStored(); }
    uint32_t RespTime() const { return FRespTime; }
    int Volume() const { return FVolume; }
    int Substitutes() const { return FDecoder.Substitutes(); }

private:
    void LoadPage();
    TFrameDecoder::TEvent Feed(int count);
    bool SkipToStart();
    void ResetPage();
    void StartWait(uint32_t wait);
    void ReadRecord(uint32_t wait, TSegment &segment);
    void LogPagePart(bool cancelled);

    TReader FRead;
    TCleaner FCleaner;
    ISymbolLookup *FSymbols;
    TFrameDecoder FDecoder;
    TPage FPage{};
    int FVolume = 0;
    int FLogCursor = 0;
    int FPageCursor = 0;
    int FPageSize = 0;
    // A time-out reports an incomplete frame while this is set: from a start marker until its header
    // is complete. A broken header leaves it set until a cancel resets the page.
    bool FInHead = false;
    uint32_t FWaitTime = 0;
    uint32_t FStartTime = 0;
    uint32_t FRespTime = 0;
    // The last read ended with a complete, checked frame; a stream cancel then has nothing to skip.
    bool FFrameDone = true;
};

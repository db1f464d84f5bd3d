#pragma once

#include "box/protocol/Sensor.Intern.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>

// The frame on the wire and the two objects that write and read it.
//
//   AA  Num  Job  LenLo LenHi  data...  SumLo SumHi  55
//
// Every byte between the markers is stuffed: AA -> 88 01, 55 -> 88 02, 88 -> 88 03. The checksum is
// the 16-bit sum of the unstuffed bytes from Num to the last data byte. A reply may announce the open
// length FFFF and then ends at its end marker.
//
// Bytes pass between these objects and the transport in pages of 100 bytes through callbacks that the
// owning conversation supplies. Neither object locks anything; the owner calls them under its lock.

constexpr uint8_t kFrameStart = 0xAA;
constexpr uint8_t kFrameEnd = 0x55;
constexpr uint8_t kFrameEscape = 0x88;
constexpr uint16_t kOpenLength = 0xFFFF;
constexpr int kPageSize = 100;

using TPage = std::array<uint8_t, kPageSize>;

// The byte that a stuffed pair 88 <code> stands for, or -1 for a code that stands for none.
int UnstuffedByte(uint8_t code);

// One complete frame as stuffed wire bytes; lenField is the announced length (the open length may be
// announced for any data). Used where whole frames are built at once (a peer that answers requests).
QByteArray PackFrame(uint8_t num, char job, uint16_t lenField, const uint8_t *data, int size);

class TPacker
{
public:
    using TWriter = std::function<void(const TPage &page, int size)>;

    explicit TPacker(TWriter writer);

    // Writes one frame of segment.Len data bytes (at most 1030, so that the checksum fits behind the
    // data, where it is stored after writing), logs it and hands the rest of the page to the writer.
    void WriteSegm(TSegment &segment);
    // Drops the bytes not yet written.
    void Cancel();

private:
    void WriteByte(uint8_t value);

    TWriter FWrite;
    TPage FPage{};
    int FPageCursor = 0;
    uint16_t FCheckSum = 0;
};

class TUnpacker
{
public:
    // Fills the page with what has arrived (at most 100 bytes) and returns the count, 0 when nothing.
    using TReader = std::function<int(TPage &page)>;
    // Reads and discards what has arrived; returns the count, 0 when nothing was there.
    using TCleaner = std::function<int()>;

    TUnpacker(TReader reader, TCleaner cleaner);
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
    // data). A reply that runs past its announced length fails with errCommLen.
    bool ReadData(uint32_t wait, QByteArray &raw);
    // Throws away what is left of a broken exchange (see the source for the two ways).
    void Cancel(bool skipStream);

    // The data bytes of a long reply that ReadData has stored so far (with an announced length, its
    // checksum never counts).
    int Stored() const;
    uint32_t RespTime() const { return FRespTime; }
    int Volume() const { return FVolume; }
    int Substitutes() const { return FSubstitute; }

private:
    uint8_t GetRawByte();
    uint8_t GetByte();
    void LoadPage();
    bool SkipToStart();
    void ResetPage();
    void ReadHeadAndBody(uint32_t wait, int maxLen, TSegment &segment);
    void LogPagePart(bool cancelled);
    uint16_t ReceivedChecksum() const { return static_cast<uint16_t>(FPrev2 + 256 * FPrev1); }

    TReader FRead;
    TCleaner FCleaner;
    TPage FPage{};
    int FVolume = 0;
    int FSubstitute = 0;
    int FLogCursor = 0;
    int FPageCursor = 0;
    int FSegmCursor = 0;
    int FRawCursor = 0;
    int FPageSize = 0;
    bool FPageLoad = false;
    bool FInHead = false;
    bool FEndOfData = false;
    uint32_t FWaitTime = 0;
    uint32_t FStartTime = 0;
    uint32_t FRespTime = 0;
    uint16_t FCheckSum = 0;
    uint8_t FPrev1 = 0;
    uint8_t FPrev2 = 0;
    int FRestLen = 0;
    bool FDynLen = false;
    // The last read ended with a complete, checked frame; a stream cancel then has nothing to skip.
    bool FFrameDone = true;
};

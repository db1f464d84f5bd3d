#pragma once

#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Intern.h"

#include <QByteArray>

#include <cstdint>

// The frame on the wire and the decoder that reads the frames of a box's replies.
//
//   AA  Num  Job  LenLo LenHi  data...  SumLo SumHi  55
//
// Every byte between the markers is stuffed: AA -> 88 01, 55 -> 88 02, 88 -> 88 03. The checksum is
// the 16-bit sum of the unstuffed bytes from Num to the last data byte. A reply may announce the open
// length FFFF and then ends at its end marker.

constexpr uint8_t kFrameStart = 0xAA;
constexpr uint8_t kFrameEnd = 0x55;
constexpr uint8_t kFrameEscape = 0x88;
constexpr uint16_t kOpenLength = 0xFFFF;

// The byte that a stuffed pair 88 <code> stands for, or -1 for a code that stands for none.
int UnstuffedByte(uint8_t code);

// Why a frame was refused. Error is errNone for a sound frame; errFrame with Prot for a frame error
// (errUndefJob also with the received letter in Job); errSize for a length and errCRC for a checksum
// that does not match.
struct TFrameFault
{
    TError Error = errNone;
    TProtError Prot = errNothing;
    char Job = 0;

    explicit operator bool() const { return Error != errNone; }
    bool operator==(const TFrameFault &) const = default;
    // Throws the box exception for the fault; does nothing for a sound frame.
    void Raise() const;
};

// Turns the bytes of a box's reply stream into frames: bytes in, filled records or the protocol's
// errors out. It waits for nothing, reads no clock, logs nothing and touches no device, so a stream
// gives the same events, records and faults however it is cut into pieces. The unpacker
// (Sensor.Packer.h) pumps device pages through it and keeps the time-outs and the traffic log.
//
// Decode takes bytes until something happens (TEvent) and says how many it took; the caller hands the
// remaining bytes again. What a frame brings goes into the decoder's record (Segment) as it arrives:
// Num after the first header byte, Job after the second, Len after both length bytes, then the record
// bytes. A plain frame stores its data, both checksum bytes and the end marker there, at most
// kDatensatzSize bytes in all (so at most 1029 data bytes). A long reply stores its head there and its
// rest, again with checksum and end marker, in Rest. When the record is done, Len is the announced
// length, for the open length the data length found, and for a record that filled up before the end
// marker the bytes stored.
//
// The checks, in the protocol's order:
//   - where a start marker is due, any other byte is errFrameData, and the decoder skips everything up
//     to the next start marker;
//   - inside a frame a start marker is errHeader, an end marker in the header errTrailer, a stuffed
//     pair with another code errSubstit, and a letter other than a reply's (0x61 to 0x77) errUndefJob
//     once the header is complete;
//   - an open-length frame that ends without room for its checksum is errSize (Len stays kOpenLength);
//   - a plain frame without its end marker in kDatensatzSize bytes is errCommLen; one that ends
//     elsewhere than its announced length is errSize, else a wrong checksum is errCRC;
//   - a long reply whose end marker comes within its head, or that announces less than its head, is
//     errCommLen; its rest is errCommLen when it runs past the announced length without an end
//     marker, else a wrong checksum is errCRC before a wrong length is errSize.
// After a frame is done, sound or not, the next byte must be a start marker again; the next frame is
// a plain one unless RestartLong says otherwise.
//
// Not thread-safe; its owner serialises the calls.
class TFrameDecoder
{
public:
    enum class TEvent : uint8_t
    {
        NeedMore, // every byte given was taken; nothing is done yet
        Started,  // the last byte taken was the start marker of a frame
        Header,   // the header is complete and carries a reply's letter
        Segment,  // the record is done: a whole plain frame, or the head of a long reply (see Fault);
                  // comes in place of Header for a head of 0 bytes
        Rest,     // the rest of a long reply is done (see Fault)
        Broken,   // the last byte taken broke the frame (see Fault)
    };
    struct TStep
    {
        int Used = 0;
        TEvent Event = TEvent::NeedMore;
    };

    // Drops any frame begun; the next byte must be the start marker of a plain frame.
    void Restart();
    // As Restart, for a long reply whose first headLength data bytes (cut to the record) are its head.
    void RestartLong(int headLength);

    TStep Decode(const uint8_t *bytes, int size);

    // The fault of the last Segment, Rest or Broken event; none after a sound one.
    const TFrameFault &Fault() const { return FFault; }
    const TSegment &Segment() const { return FSegment; }
    // Copies what the frame being read has brought so far (the header fields read, the stored record
    // bytes) into target; every other byte of target stays as it was.
    void CopyTaken(TSegment &target) const;
    // Bytes stored in the record, end marker included.
    int Stored() const { return FStored; }
    // The end marker of the frame being read was taken.
    bool Ended() const { return FEnded; }
    // After a Segment event: the record took the end marker elsewhere than the announced length puts it.
    bool LengthMismatch() const;

    // A long reply's rest as taken: its data, once ended followed by both checksum bytes and the end
    // marker. RestLimit is what the announced length leaves for it, checksum and end marker included.
    const QByteArray &Rest() const { return FRest; }
    int RestLimit() const { return FRestLimit; }
    // The data bytes of the rest so far; with an announced length the checksum never counts.
    int RestStored() const;

    // Stuffed pairs met since construction.
    int Substitutes() const { return FSubstitutes; }

private:
    enum class TState : uint8_t
    {
        Idle,     // a start marker is due
        Hunt,     // skipping up to the next start marker
        Header,   // Num, Job and the length
        Record,   // record bytes
        RestData, // the rest of a long reply
    };
    // What Unstuff makes of a raw byte besides a value 0 to 255.
    static constexpr int kPending = -1;   // the first byte of a stuffed pair
    static constexpr int kEndMarker = -2; // the end marker
    static constexpr int kBroke = -3;     // the frame broke (Break was called)

    TEvent Take(uint8_t raw);
    TEvent Start();
    TEvent TakeHeader(uint8_t raw);
    TEvent TakeRecord(uint8_t raw);
    TEvent TakeRest(uint8_t raw);
    TEvent EndRecord();
    TEvent EndRest();
    TEvent Finish(TEvent event, TFrameFault fault);
    TEvent Break(TProtError prot, char job = 0);
    int Unstuff(uint8_t raw);
    uint16_t ReceivedChecksum() const { return static_cast<uint16_t>(FPrev2 + 256 * FPrev1); }

    TState FState = TState::Idle;
    // Bytes the record takes before it is done: kDatensatzSize for a plain frame, else the head.
    int FLimit = static_cast<int>(kDatensatzSize);
    bool FLong = false;
    TSegment FSegment;
    QByteArray FRest;
    TFrameFault FFault;
    int FHeaderTaken = 0;
    int FStored = 0;
    int FRestLimit = 0;
    uint16_t FAnnounced = 0;
    bool FEnded = false;
    bool FEscape = false;
    // The checksum runs two bytes behind, so that the checksum bytes themselves are never summed.
    uint16_t FCheckSum = 0;
    uint8_t FPrev1 = 0;
    uint8_t FPrev2 = 0;
    int FSubstitutes = 0;
};

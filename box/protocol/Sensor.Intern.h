#pragma once

#include "foundation/base/ClassesX.Enums.h"

#include "box/protocol/Sensor.Types.h"

#include <QByteArray>
#include <QtEndian>

#include <array>
#include <cstdint>

// What a frame can carry: the jobs and their wire letters, the operations of the read/write jobs,
// the in-memory frame record with its payload, the request and reply length tables, and the payload
// records of the box-internal jobs.

// Request letter = 0x40 + job number, reply letter = 0x60 + job number.
enum TJob : uint8_t
{
    jobNull,
    jobStatus,
    jobVersion,
    jobBelegung,
    jobErgebnis,
    jobResultat,
    jobVerlauf,
    jobKomprim,
    jobLoeschen,
    jobAuftrag,
    jobMessung,
    jobKonfig,
    jobUhr,
    jobKalib,
    jobDirekt,
    jobInit,
    JobMessdaten,
    jobReserviert1,
    jobReserviert2,
    jobStatus2,
    jobKonfig2,
    jobMessblock,
    jobStream,
    jobContinue,
    jobUnbekannt
};

constexpr char RequestLetter(TJob job)
{
    return static_cast<char>(0x40 + job);
}

constexpr char ReplyLetter(TJob job)
{
    return static_cast<char>(0x60 + job);
}

enum TOp : uint8_t
{
    opKeine,
    opLesen,
    opSetzen,
    opSchreiben,
    opStandard,
    opLoeschen,
    opFuellen,
    opPruefen,
    opTesten
};

// True for the read/write jobs, whose data starts with the operation byte.
bool IsOpJob(TJob job);

// ---- Frame record ----------------------------------------------------------------------------------

// The payload area of a frame record. Every payload record starts at offset 0, except the curve data
// behind the head of a compressed curve (offset 1) and the members of an operation block (offset 1,
// behind the operation byte).
constexpr std::size_t kDatensatzSize = 1032;
constexpr std::size_t kDatenOffset = 1;
constexpr std::size_t kOpDataOffset = 1;

struct TSegment
{
    uint8_t Num = 0;
    char Job = 0;     // job letter
    uint16_t Len = 0; // data length
    std::array<uint8_t, kDatensatzSize> Dat{};

    // Reads or writes one payload record at a data offset; the record must fit into the data area.
    template <LaidOutRecord R>
    R Get(std::size_t offset = 0) const
    {
        static_assert(R::Size <= kDatensatzSize);
        CheckRoom(offset, R::Size);
        return DecodeRecord<R>(std::span(Dat).subspan(offset, R::Size));
    }
    template <LaidOutRecord R>
    void Set(const R &record, std::size_t offset = 0)
    {
        CheckRoom(offset, R::Size);
        EncodeRecord(record, std::span(Dat).subspan(offset, R::Size));
    }

private:
    static void CheckRoom(std::size_t offset, std::size_t size);
};

// The part of a request that the conversation keeps for a repetition: the header and at most 24 data
// bytes (28 bytes in the original layout).
constexpr int kMaxRequestData = 24;

struct TRequSegm
{
    uint8_t Num = 0;
    char Job = 0;
    uint16_t Len = 0;
    std::array<uint8_t, kMaxRequestData> Dat{};

    static TRequSegm From(const TSegment &segment);
    void RestoreInto(TSegment &segment) const;
};

// ---- Status records of the two models ---------------------------------------------------------------

// The box's error code with four bytes of information, read as byte, word, long or two bytes.
struct TStatusInfo
{
    static constexpr std::size_t Size = 5;
    uint8_t Fehler = 0;
    std::array<uint8_t, 4> Info{};

    uint8_t IByte() const { return Info[0]; }
    uint16_t IWord() const { return qFromLittleEndian<uint16_t>(Info.data()); }
    uint32_t ILong() const { return qFromLittleEndian<uint32_t>(Info.data()); }
    uint8_t IByte1() const { return Info[0]; }
    uint8_t IByte2() const { return Info[1]; }

    template <class Io, class Self>
    static void Layout(Io &io, Self &info)
    {
        io.Num(0, info.Fehler);
        io.Arr(1, info.Info);
    }
    bool operator==(const TStatusInfo &) const = default;
};

struct TStatusOTR2
{
    static constexpr std::size_t Size = 7;
    TZustand Zustand;
    TModus Modus = smOff;
    TStatusInfo Info;

    template <class Io, class Self>
    static void Layout(Io &io, Self &status)
    {
        io.Num(0, status.Zustand.Bits);
        io.Ordinal(1, status.Modus);
        io.Rec(2, status.Info);
    }
    bool operator==(const TStatusOTR2 &) const = default;
};

MORV_ENUM(TModeOT3, m3Off, m3Init, m3Advertise, m3Connected, m3Measuring, m3Error);

struct TStatusOT3
{
    static constexpr std::size_t Size = 6;
    TZustand Zustand;
    TModeOT3 Mode = m3Off;
    uint8_t Battery = 0;
    uint16_t Config = 0;
    uint8_t Error = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &status)
    {
        io.Num(0, status.Zustand.Bits);
        io.Ordinal(1, status.Mode);
        io.Num(2, status.Battery);
        io.Num(3, status.Config);
        io.Num(5, status.Error);
    }
    bool operator==(const TStatusOT3 &) const = default;
};

// ---- Read/write payloads (behind the operation byte) ----------------------------------------------

// A configuration parameter; the value is read as byte, word or long by the parameter's width.
struct TKonfig
{
    static constexpr std::size_t Size = 6;
    uint8_t Param = 0;
    uint8_t Index = 0;
    uint32_t Wert = 0;

    uint8_t ByteWert() const { return static_cast<uint8_t>(Wert); }
    uint16_t WordWert() const { return static_cast<uint16_t>(Wert); }
    uint32_t LongWert() const { return Wert; }

    template <class Io, class Self>
    static void Layout(Io &io, Self &konfig)
    {
        io.Num(0, konfig.Param);
        io.Num(1, konfig.Index);
        io.Num(2, konfig.Wert);
    }
    bool operator==(const TKonfig &) const = default;
};

enum TSeDevice : uint8_t
{
    dvMCU,
    dvRAM,
    dvROM,
    dvLCD,
    dvLED,
    dvDMS,
    dvADC,
    dvINC,
    dvRTC,
    dvTimes,
    dvMul0,
    dvMul1,
    dvMul2,
    dvMul3,
    dvMul4,
    dvMul5,
    dvMul6,
    dvMul7,
    dvMul8,
    dvMul9,
    dvMul10,
    dvMul11,
    dvMul12,
    dvSpline,
    dvPorts,
    dvMul13
};

struct TAdresse
{
    static constexpr std::size_t Size = 7;
    TSeDevice Device = dvMCU;
    uint32_t Stelle = 0; // address
    uint16_t Laenge = 0; // byte count

    template <class Io, class Self>
    static void Layout(Io &io, Self &adresse)
    {
        io.Ordinal(0, adresse.Device);
        io.Num(1, adresse.Stelle);
        io.Num(5, adresse.Laenge);
    }
    bool operator==(const TAdresse &) const = default;
};

constexpr std::size_t kDirectDataSize = 1024;

// Direct memory access: an address and up to 1024 data bytes. The byte operations raise ESensor
// (without error code) for a length above 1024 or an array too short for offset plus length; they do
// nothing for length 0.
struct TDirekt
{
    static constexpr std::size_t Size = TAdresse::Size + kDirectDataSize;
    TAdresse Adresse;
    std::array<uint8_t, kDirectDataSize> Data{};

    QByteArray GetBytes() const;
    void GetBytes(QByteArray &bytes, int offset) const;
    void SetBytes(const QByteArray &bytes, int offset);
    void AssignData(const TDirekt &source);

    template <class Io, class Self>
    static void Layout(Io &io, Self &direkt)
    {
        io.Rec(0, direkt.Adresse);
        io.Arr(TAdresse::Size, direkt.Data);
    }
    bool operator==(const TDirekt &) const = default;
};

enum TWhat : uint8_t
{
    evNothing,
    evMeasure,
    evTimerTick,
    evKeyboard,
    evSerial,
    evBroadcast,
    evCommand,
    evNotification,
    evError,
    evTest
};

enum TRecipient : uint8_t
{
    ehAll,
    ehPost,
    ehApp,
    ehApp2,
    ehMemory,
    ehSysPar,
    ehMeasure,
    ehSerial
};

struct TBoxEvent
{
    static constexpr std::size_t Size = 4;
    TWhat What = evNothing;
    uint8_t Msg = 0;
    uint8_t InfoHi = 0;
    uint8_t InfoLo = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &event)
    {
        io.Ordinal(0, event.What);
        io.Num(1, event.Msg);
        io.Num(2, event.InfoHi);
        io.Num(3, event.InfoLo);
    }
    bool operator==(const TBoxEvent &) const = default;
};

struct TEventTime
{
    static constexpr std::size_t Size = 8;
    uint32_t Time = 0;
    TBoxEvent Event;

    template <class Io, class Self>
    static void Layout(Io &io, Self &time)
    {
        io.Num(0, time.Time);
        io.Rec(4, time.Event);
    }
    bool operator==(const TEventTime &) const = default;
};

// Event timing of a direct access: behind the device either mode and index or one event time.
struct TEventTiming
{
    static constexpr std::size_t Size = 9;
    TSeDevice Device = dvTimes;
    std::array<uint8_t, TEventTime::Size> Raw{};

    uint8_t Mode() const { return Raw[0]; }
    uint8_t Index() const { return Raw[1]; }
    TEventTime Time() const { return DecodeRecord<TEventTime>(Raw); }

    template <class Io, class Self>
    static void Layout(Io &io, Self &timing)
    {
        io.Ordinal(0, timing.Device);
        io.Arr(1, timing.Raw);
    }
    bool operator==(const TEventTiming &) const = default;
};

struct TPorts
{
    static constexpr std::size_t Size = 3;
    TSeDevice Device = dvPorts;
    uint8_t Port = 0;
    uint8_t Value = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &ports)
    {
        io.Ordinal(0, ports.Device);
        io.Num(1, ports.Port);
        io.Num(2, ports.Value);
    }
    bool operator==(const TPorts &) const = default;
};

// ---- Measurement data payloads ------------------------------------------------------------------------

MORV_ENUM(TDownload, dnAbort, dnBegin, dnKraft, dnWeg, dnEnd);

using TMeasData = std::array<int16_t, 11>;

struct TMessdaten
{
    static constexpr std::size_t Size = 24;
    TDownload Download = dnAbort;
    uint8_t Len = 0;
    TMeasData Data{};

    template <class Io, class Self>
    static void Layout(Io &io, Self &daten)
    {
        io.Ordinal(0, daten.Download);
        io.Num(1, daten.Len);
        io.Arr(2, daten.Data);
    }
    bool operator==(const TMessdaten &) const = default;
};

using TMeasBlock = std::array<int16_t, 256>;

struct TStreamHead
{
    static constexpr std::size_t Size = 4;
    uint16_t Number = 0;
    uint16_t Available = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &head)
    {
        io.Num(0, head.Number);
        io.Num(2, head.Available);
    }
    bool operator==(const TStreamHead &) const = default;
};

struct TMeasStream
{
    static constexpr std::size_t Size = TStreamHead::Size + 512;
    TStreamHead Head;
    TMeasBlock Data{};

    template <class Io, class Self>
    static void Layout(Io &io, Self &stream)
    {
        io.Rec(0, stream.Head);
        io.Arr(TStreamHead::Size, stream.Data);
    }
    bool operator==(const TMeasStream &) const = default;
};

struct TMissHead
{
    static constexpr std::size_t Size = 3;
    uint16_t Number = 0;
    uint8_t Valid = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &head)
    {
        io.Num(0, head.Number);
        io.Num(2, head.Valid);
    }
    bool operator==(const TMissHead &) const = default;
};

struct TMissBlock
{
    static constexpr std::size_t Size = TMissHead::Size + 512;
    TMissHead Head;
    TMeasBlock Data{};

    template <class Io, class Self>
    static void Layout(Io &io, Self &block)
    {
        io.Rec(0, block.Head);
        io.Arr(TMissHead::Size, block.Data);
    }
    bool operator==(const TMissBlock &) const = default;
};

struct TMessBlock
{
    static constexpr std::size_t Size = 3;
    uint16_t Number = 0;
    uint8_t Len = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &block)
    {
        io.Num(0, block.Number);
        io.Num(2, block.Len);
    }
    bool operator==(const TMessBlock &) const = default;
};

// Cycle times reported by the older model's firmware-debugging interface.
struct TCycleTimes
{
    bool Enabled = false;
    double Min = 0;
    double Max = 0;
    double Sum = 0;
    double Stab = 0;
    int32_t Count = 0;
};

// ---- Operations -------------------------------------------------------------------------------------

// 'a'..'w' give jobs 1 to 23; with acceptRequest also 'A'..'W'; every other letter jobUnbekannt.
TJob JobOfLetter(char letter, bool acceptRequest);
// The job's name, or the letter itself when it names no job.
QString JobLetterName(char letter, bool acceptRequest);
QString JobName(TJob job);
QString OpToStr(TOp op);

// Default data length of a request; `data` is the request data held in the record (operation byte
// and, for jobDirekt, the addressed device behind it).
int RequestLength(TJob job, const uint8_t *data);
// Least data length of a reply (0: no minimum); also the size of the head of a long reply.
int ReplyMinLength(TJob job, const uint8_t *data);

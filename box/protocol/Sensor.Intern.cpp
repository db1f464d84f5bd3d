#include "box/protocol/Sensor.Intern.h"

#include "box/protocol/Sensor.Bytes.h"
#include "box/protocol/Sensor.Errors.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Sensor.Intern", text);
}

bool IsWriting(uint8_t op)
{
    return op == opSetzen || op == opSchreiben || op == opFuellen || op == opTesten;
}

void CheckDirectLength(std::size_t length)
{
    if (length > kDirectDataSize)
        throw ESensor(tr("Ein Datensatz von \"Direkt\" kann nur 1024 Bytes groß sein"));
}

void CheckDirectRoom(const QByteArray &bytes, int offset, std::size_t length)
{
    CheckDirectLength(length);
    if (offset < 0 || static_cast<std::size_t>(bytes.size()) < offset + length)
        throw ESensor(tr("Datensatz für \"Direkt\" zu kurz oder Länge zu lang"));
}

} // namespace

bool IsOpJob(TJob job)
{
    return job == jobKonfig || job == jobUhr || job == jobKalib || job == jobDirekt || job == jobKonfig2;
}

// ---- Frame record ----------------------------------------------------------------------------------

void TSegment::CheckRoom(std::size_t offset, std::size_t size)
{
    if (offset + size > kDatensatzSize)
        throw ERangeError();
}

TRequSegm TRequSegm::From(const TSegment &segment)
{
    TRequSegm r;
    r.Num = segment.Num;
    r.Job = segment.Job;
    r.Len = segment.Len;
    std::copy_n(segment.Dat.begin(), r.Dat.size(), r.Dat.begin());
    return r;
}

void TRequSegm::RestoreInto(TSegment &segment) const
{
    segment.Num = Num;
    segment.Job = Job;
    segment.Len = Len;
    std::copy(Dat.begin(), Dat.end(), segment.Dat.begin());
}

// ---- Status records --------------------------------------------------------------------------------

uint32_t TStatusInfo::ILong() const
{
    return TWireReader(Info.data()).U32();
}

TStatusInfo TStatusInfo::Decode(const uint8_t *p)
{
    TStatusInfo v;
    v.Fehler = p[0];
    std::copy_n(p + 1, v.Info.size(), v.Info.begin());
    return v;
}

void TStatusInfo::Encode(uint8_t *p) const
{
    p[0] = Fehler;
    std::copy(Info.begin(), Info.end(), p + 1);
}

TStatusOTR2 TStatusOTR2::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TStatusOTR2 v;
    v.Zustand.Bits = r.U8();
    v.Modus = static_cast<TModus>(r.U8());
    v.Info = r.Record<TStatusInfo>();
    return v;
}

void TStatusOTR2::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.U8(Zustand.Bits);
    w.U8(Modus);
    w.Record(Info);
}

TStatusOT3 TStatusOT3::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TStatusOT3 v;
    v.Zustand.Bits = r.U8();
    v.Mode = static_cast<TModeOT3>(r.U8());
    v.Battery = r.U8();
    v.Config = r.U16();
    v.Error = r.U8();
    return v;
}

void TStatusOT3::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.U8(Zustand.Bits);
    w.U8(Mode);
    w.U8(Battery);
    w.U16(Config);
    w.U8(Error);
}

// ---- Read/write payloads ---------------------------------------------------------------------------

TKonfig TKonfig::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TKonfig v;
    v.Param = r.U8();
    v.Index = r.U8();
    v.Wert = r.U32();
    return v;
}

void TKonfig::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.U8(Param);
    w.U8(Index);
    w.U32(Wert);
}

TAdresse TAdresse::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TAdresse v;
    v.Device = static_cast<TSeDevice>(r.U8());
    v.Stelle = r.U32();
    v.Laenge = r.U16();
    return v;
}

void TAdresse::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.U8(Device);
    w.U32(Stelle);
    w.U16(Laenge);
}

QByteArray TDirekt::GetBytes() const
{
    if (Adresse.Laenge == 0)
        return {};
    CheckDirectLength(Adresse.Laenge);
    return QByteArray(reinterpret_cast<const char *>(Data.data()), Adresse.Laenge);
}

void TDirekt::GetBytes(QByteArray &bytes, int offset) const
{
    if (Adresse.Laenge == 0)
        return;
    CheckDirectRoom(bytes, offset, Adresse.Laenge);
    std::copy_n(Data.begin(), Adresse.Laenge, bytes.begin() + offset);
}

void TDirekt::SetBytes(const QByteArray &bytes, int offset)
{
    if (Adresse.Laenge == 0)
        return;
    CheckDirectRoom(bytes, offset, Adresse.Laenge);
    std::copy_n(bytes.begin() + offset, Adresse.Laenge, Data.begin());
}

void TDirekt::AssignData(const TDirekt &source)
{
    if (source.Adresse.Laenge == 0)
        return;
    CheckDirectLength(source.Adresse.Laenge);
    Adresse.Laenge = source.Adresse.Laenge;
    std::copy_n(source.Data.begin(), source.Adresse.Laenge, Data.begin());
}

TDirekt TDirekt::Decode(const uint8_t *p)
{
    TDirekt v;
    v.Adresse = TAdresse::Decode(p);
    std::copy_n(p + TAdresse::Size, v.Data.size(), v.Data.begin());
    return v;
}

void TDirekt::Encode(uint8_t *p) const
{
    Adresse.Encode(p);
    std::copy(Data.begin(), Data.end(), p + TAdresse::Size);
}

TBoxEvent TBoxEvent::Decode(const uint8_t *p)
{
    return {static_cast<TWhat>(p[0]), p[1], p[2], p[3]};
}

void TBoxEvent::Encode(uint8_t *p) const
{
    p[0] = What;
    p[1] = Msg;
    p[2] = InfoHi;
    p[3] = InfoLo;
}

TEventTime TEventTime::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TEventTime v;
    v.Time = r.U32();
    v.Event = r.Record<TBoxEvent>();
    return v;
}

void TEventTime::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.U32(Time);
    w.Record(Event);
}

TEventTiming TEventTiming::Decode(const uint8_t *p)
{
    TEventTiming v;
    v.Device = static_cast<TSeDevice>(p[0]);
    std::copy_n(p + 1, v.Raw.size(), v.Raw.begin());
    return v;
}

void TEventTiming::Encode(uint8_t *p) const
{
    p[0] = Device;
    std::copy(Raw.begin(), Raw.end(), p + 1);
}

TPorts TPorts::Decode(const uint8_t *p)
{
    return {static_cast<TSeDevice>(p[0]), p[1], p[2]};
}

void TPorts::Encode(uint8_t *p) const
{
    p[0] = Device;
    p[1] = Port;
    p[2] = Value;
}

// ---- Measurement data payloads ---------------------------------------------------------------------

namespace {

template <std::size_t N>
void ReadSamples(TWireReader &r, std::array<int16_t, N> &samples)
{
    for (auto &sample : samples)
        sample = r.I16();
}

template <std::size_t N>
void WriteSamples(TWireWriter &w, const std::array<int16_t, N> &samples)
{
    for (const int16_t sample : samples)
        w.I16(sample);
}

} // namespace

TMessdaten TMessdaten::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TMessdaten v;
    v.Download = static_cast<TDownload>(r.U8());
    v.Len = r.U8();
    ReadSamples(r, v.Data);
    return v;
}

void TMessdaten::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.U8(Download);
    w.U8(Len);
    WriteSamples(w, Data);
}

TStreamHead TStreamHead::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TStreamHead v;
    v.Number = r.U16();
    v.Available = r.U16();
    return v;
}

void TStreamHead::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.U16(Number);
    w.U16(Available);
}

TMeasStream TMeasStream::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TMeasStream v;
    v.Head = r.Record<TStreamHead>();
    ReadSamples(r, v.Data);
    return v;
}

void TMeasStream::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.Record(Head);
    WriteSamples(w, Data);
}

TMissHead TMissHead::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TMissHead v;
    v.Number = r.U16();
    v.Valid = r.U8();
    return v;
}

void TMissHead::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.U16(Number);
    w.U8(Valid);
}

TMissBlock TMissBlock::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TMissBlock v;
    v.Head = r.Record<TMissHead>();
    ReadSamples(r, v.Data);
    return v;
}

void TMissBlock::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.Record(Head);
    WriteSamples(w, Data);
}

TMessBlock TMessBlock::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TMessBlock v;
    v.Number = r.U16();
    v.Len = r.U8();
    return v;
}

void TMessBlock::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.U16(Number);
    w.U8(Len);
}

// ---- Operations ------------------------------------------------------------------------------------

TJob JobOfLetter(char letter, bool acceptRequest)
{
    const auto c = static_cast<uint8_t>(letter);
    if (c >= 0x61 && c <= 0x77)
        return static_cast<TJob>(c - 0x60);
    if (acceptRequest && c >= 0x41 && c <= 0x57)
        return static_cast<TJob>(c - 0x40);
    return jobUnbekannt;
}

QString JobLetterName(char letter, bool acceptRequest)
{
    const TJob job = JobOfLetter(letter, acceptRequest);
    if (job == jobUnbekannt)
        return QString(QChar::fromLatin1(letter));
    return JobName(job);
}

QString JobName(TJob job)
{
    static const char *const names[] = {"Null",    "Status",  "Version", "Belegung", "Ergebnis", "Resultat",
                                        "Verlauf", "Verlauf", "Löschen", "Auftrag",  "Messung",  "Konfig",
                                        "Uhr",     "Kalib",   "Direkt",  "Init",     "Messdaten"};
    static const char *const later[] = {"Status2", "Konfig2", "Messblock", "Stream", "Continue", "Unbekannt"};
    if (job <= JobMessdaten)
        return QCoreApplication::translate("Sensor.Intern", names[job]);
    if (job >= jobStatus2 && job <= jobUnbekannt)
        return QCoreApplication::translate("Sensor.Intern", later[job - jobStatus2]);
    return RangeErrorStr(job);
}

QString OpToStr(TOp op)
{
    static const char *const names[] = {"Keine",   "Lesen",  "Setzen", "Schreiben", "Standard",
                                        "Löschen", "Füllen", "Prüfen", "Testen"};
    if (op <= opTesten)
        return QCoreApplication::translate("Sensor.Intern", names[op]);
    return RangeErrorStr(op);
}

int RequestLength(TJob job, const uint8_t *data)
{
    const uint8_t op = data[0];
    switch (job) {
    case jobErgebnis:
    case jobResultat:
    case jobVerlauf:
    case jobAuftrag:
    case jobMessung:
    case jobInit:
    case JobMessdaten:
        return 1;
    case jobKomprim:
    case jobMessblock:
        return 3;
    case jobLoeschen:
        return 2;
    case jobKonfig:
    case jobKonfig2:
        return IsWriting(op) ? 7 : 3;
    case jobUhr:
        return IsWriting(op) ? 9 : 1;
    case jobKalib:
        return IsWriting(op) ? 24 : 1;
    case jobDirekt:
        switch (data[kOpDataOffset]) {
        case dvTimes:
            return 3;
        case dvPorts:
            return IsWriting(op) ? 4 : 3;
        default:
            return 8;
        }
    default:
        return 0;
    }
}

int ReplyMinLength(TJob job, const uint8_t *data)
{
    const uint8_t op = data[0];
    switch (job) {
    case jobStatus:
        return 3;
    case jobVersion:
        return 13;
    case jobKomprim:
    case jobInit:
    case JobMessdaten:
        return 1;
    case jobStatus2:
        return 6;
    case jobMessblock:
        return 3;
    case jobStream:
    case jobContinue:
        return 4;
    case jobKonfig:
    case jobKonfig2:
        return op == opLesen ? 3 : 1;
    case jobUhr:
        return op == opLesen ? 9 : 1;
    case jobKalib:
        return op == opLesen ? 16 : 1;
    case jobDirekt:
        if (op != opLesen)
            return 1;
        switch (data[kOpDataOffset]) {
        case dvTimes:
            return 2;
        case dvPorts:
            return 4;
        default:
            return 8;
        }
    default:
        return 0;
    }
}

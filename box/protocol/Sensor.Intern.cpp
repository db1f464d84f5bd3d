/*
 * Holds the rules for what a frame record carries. It saves and restores the head of a record,
 * moves the data of a Direkt block under length checks, and maps job letters to jobs and jobs to
 * names. RequestLength and ReplyMinLength derive data lengths from the job and, for read/write
 * jobs, from the operation in the first data byte.
 */
#include "box/protocol/Sensor.Intern.h"

#include "box/protocol/Sensor.Errors.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Sensor.Intern", text);
}

// These operations send data along, which makes the request longer; any other one, opStandard
// included, takes the short form in RequestLength.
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
    // The sign is tested first because the sum is unsigned: offset -1 with length 4 would wrap to
    // 3 and pass.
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
    // A range that ends exactly at kDatensatzSize still fits.
    if (offset + size > kDatensatzSize)
        throw ERangeError();
}

TRequSegm TRequSegm::From(const TSegment &segment)
{
    TRequSegm r;
    r.Num = segment.Num;
    r.Job = segment.Job;
    r.Len = segment.Len;
    // Keeps only as many data bytes as the smaller record holds, while Len is taken over uncut.
    std::copy_n(segment.Dat.begin(), r.Dat.size(), r.Dat.begin());
    return r;
}

// Data bytes of segment beyond the saved head stay as they were.
void TRequSegm::RestoreInto(TSegment &segment) const
{
    segment.Num = Num;
    segment.Job = Job;
    segment.Len = Len;
    std::copy(Dat.begin(), Dat.end(), segment.Dat.begin());
}

// ---- Read/write payloads ---------------------------------------------------------------------------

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

// Adresse.Laenge must be set beforehand: it, not the size of bytes, decides how much is copied.
// With length 0 the call returns before offset is checked.
void TDirekt::SetBytes(const QByteArray &bytes, int offset)
{
    if (Adresse.Laenge == 0)
        return;
    CheckDirectRoom(bytes, offset, Adresse.Laenge);
    std::copy_n(bytes.begin() + offset, Adresse.Laenge, Data.begin());
}

// Takes over the length and the data but no other part of Adresse. An empty source changes
// nothing, so the old length stays too.
void TDirekt::AssignData(const TDirekt &source)
{
    if (source.Adresse.Laenge == 0)
        return;
    CheckDirectLength(source.Adresse.Laenge);
    Adresse.Laenge = source.Adresse.Laenge;
    std::copy_n(source.Data.begin(), source.Adresse.Laenge, Data.begin());
}

// ---- Operations ------------------------------------------------------------------------------------

TJob JobOfLetter(char letter, bool acceptRequest)
{
    // char may be signed, so the range tests work on the unsigned value. Replies use 0x61 to 0x77
    // and requests 0x41 to 0x57 for the same jobs: 'c' gives 0x63 - 0x60 = 3, and so does 'C' when
    // requests are accepted.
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
    // Both tables are indexed by the enum's value, the second counted from jobStatus2, so their
    // order must follow TJob. A value in neither range gets RangeErrorStr.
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

// Reads data[0] before looking at the job, so data must point to a readable byte even for a job
// without request data. Setting the clock (jobUhr with opSetzen) gives 9, reading it gives 1.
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
        // The length depends on the device byte behind the operation, so jobDirekt needs data
        // readable up to kOpDataOffset.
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

// Here the test is for opLesen, not IsWriting: for the read/write jobs only a read brings data
// back, and other operations need just 1 byte. jobKalib thus needs 16 bytes after opLesen and 1
// after opSchreiben. A result of 0 sets no minimum.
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

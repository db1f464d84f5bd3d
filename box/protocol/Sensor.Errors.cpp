/*
 * Turns failures of the box link into texts and into yes/no answers for the code that must react.
 * An ESensor constructor fills FCode, packing a status record or an error pair into its detail
 * bytes, and then calls Build, which has ToString compose the message once. ToString picks the
 * text by error code, unpacks the detail bytes where that code needs them and appends the inner
 * exception. The queries go by the code, not the text; ComLost, and through it NoConnect, also
 * looks at the errno of the inner exception.
 */
#include "box/protocol/Sensor.Errors.h"

#include <QCoreApplication>

#include <cerrno>

namespace {

// The German literal is the lookup key, so changing one loses its translation; Qt then returns the
// literal itself.
QString tr(const char *text)
{
    return QCoreApplication::translate("Sensor.Errors", text);
}

// Two digits are a minimum: 5 gives "05", 0x4A gives "4a", or "4A" with upper.
QString Hex2(unsigned value, bool upper = false)
{
    QString text = QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
    return upper ? text.toUpper() : text;
}

} // namespace

// Takes a raw byte because a box may report a code outside TProtError; such a code ends in
// RangeErrorStr.
QString ProtErrorText(uint8_t protError, char job)
{
    QString text;
    switch (protError) {
    case errNothing:
        text = tr("kein Fehler");
        break;
    case errJobImplem:
        text = tr("Job nicht implementiert");
        break;
    case errChecksum:
        text = tr("Checksumme falsch");
        break;
    case errCommLen:
        text = tr("Anzahl oder Länge falsch");
        break;
    case errUndefJob:
        text = tr("Ungültiger Job");
        break;
    case errNumber:
        text = tr("Datensatz schon bekannt");
        break;
    case errOverrun:
        text = tr("Überzähliger Datensatz");
        break;
    case errSubstit:
        text = tr("Substitutionsfehler");
        break;
    case errFrameData:
        text = tr("Daten außerhalb Framing");
        break;
    case errHeader:
        text = tr("Unerwarteter Header");
        break;
    case errTrailer:
        text = tr("Unerwarteter Trailer");
        break;
    case errSpooler:
        text = tr("Spooler Überlauf");
        break;
    case errSatzLeng:
        text = tr("Unerwartete Satzlänge");
        break;
    case errUnkonwn:
        text = tr("Unbekannte Ursache");
        break;
    default:
        text = RangeErrorStr(protError);
    }
    // Job 0 means that no letter is known. With job 'x', errUndefJob reads: Ungültiger Job "x".
    if (job != 0)
        text = QStringLiteral("%1 \"%2\"").arg(text, QChar::fromLatin1(job));
    return text;
}

// The code decides how the detail bytes are read and shown: as a hex byte, a decimal byte, a word,
// a long or two hex bytes. Code 0x30 with detail byte 0x1F ends in "E:30h C:1fh", code 0x80 with
// the same byte in "E:80h C:31".
QString OTR2ErrorText(const TStatusInfo &info)
{
    const uint8_t code = info.Fehler;
    switch (code) {
    case 0x20:
        return tr("Sensor verloren");
    case 0x21:
        return tr("Sensor unbekannt");
    default:
        break;
    }
    const QString head = tr("OTR2 meldet");
    switch (code) {
    case 0x30:
        return head + QStringLiteral(" E:%1h C:%2h").arg(Hex2(code), Hex2(info.IByte()));
    case 0x48:
    case 0x80:
    case 0x81:
    case 0x88:
    case 0x89:
        return head + QStringLiteral(" E:%1h C:%2").arg(Hex2(code)).arg(info.IByte());
    case 0x40:
    case 0x41:
    case 0x43:
    case 0x44:
    case 0x45:
    case 0x46:
    case 0x47:
        return head + QStringLiteral(" E:%1h n=%2").arg(Hex2(code)).arg(info.IWord());
    case 0x42:
        return head + QStringLiteral(" E:42h n=%1").arg(info.ILong());
    case 0x60:
        return head + QStringLiteral(" E:60h C:%1 B:%2").arg(Hex2(info.IByte1()), Hex2(info.IByte2()));
    default:
        return head + QStringLiteral(" E:%1h").arg(Hex2(code));
    }
}

QString OT3ErrorText(uint8_t code)
{
    const QString head = tr("OT3 meldet");
    // Several codes share one text, so the number in brackets is what tells them apart: 0x20 gives
    // "OT3 meldet Fehler in Messmodul (0x20)".
    const auto coded = [&](const QString &text) {
        return head + QStringLiteral(" %1 (0x%2)").arg(text, Hex2(code, true));
    };
    switch (code) {
    case 0x20:
    case 0x21:
        return coded(tr("Fehler in Messmodul"));
    case 0x22:
        return head + QLatin1Char(' ') + tr("Sensor fehlt");
    case 0x23:
        return head + QLatin1Char(' ') + tr("Messwert verpasst");
    case 0x30:
    case 0x31:
    case 0x34:
        return coded(tr("Bluetooth Kommunikation nicht möglich"));
    case 0x32:
    case 0x33:
        return coded(tr("Fehler in Bluetooth Kommunikation"));
    case 0x41:
    case 0x42:
        return coded(tr("Speicher Fehler"));
    case 0x60:
    case 0x61:
        return coded(tr("Messung abgebrochen"));
    case 0x63:
        return head + QLatin1Char(' ') + tr("Batterie leer");
    default:
        return tr("OT3 meldet Fehler") + QStringLiteral(" 0x%1").arg(Hex2(code, true));
    }
}

// ---- EOSError --------------------------------------------------------------------------------------

EOSError::EOSError(int errorCode, const QString &message) : Exception(message), m_errorCode(errorCode)
{}

bool EOSError::IsMissing() const
{
    return m_errorCode == ENOENT;
}

// EACCES counts as busy too, so ToString shows "belegt" for both values and ComLost accepts both.
bool EOSError::IsBusy() const
{
    return m_errorCode == EBUSY || m_errorCode == EACCES;
}

// ToString has no wording of its own for these values and keeps the exception's message.
bool EOSError::IsLost() const
{
    return m_errorCode == EIO || m_errorCode == ENXIO || m_errorCode == ENODEV || m_errorCode == EBADF;
}

// ---- ESensor ---------------------------------------------------------------------------------------

ESensor::ESensor(const QString &message) : Exception(message)
{}

// The base class is constructed before FCode exists, so it gets an empty message first and Build
// sets the real one once the fields are filled. The other constructors with a code do the same.
ESensor::ESensor(TError error, uint8_t info, std::shared_ptr<const Exception> inner)
    : Exception(QString()), FInner(std::move(inner))
{
    FCode.Error = error;
    FCode.Detail[0] = info;
    Build();
}

// ToString shows info only for errNoPort; with other codes it is reachable through Info() alone.
ESensor::ESensor(TError error, const QString &info, std::shared_ptr<const Exception> inner)
    : Exception(QString()), FInfo(info), FInner(std::move(inner))
{
    FCode.Error = error;
    Build();
}

// Keeps the raw letter in FCode.Job for the text and the decoded job in FJob. Request letters are
// accepted too, so 'A' and 'a' both give job 1.
ESensor::ESensor(TError error, char job) : Exception(QString())
{
    FCode.Error = error;
    FCode.Job = job;
    FJob = JobOfLetter(job, true);
    Build();
}

ESensor::ESensor(TError error, TSensorNum sn) : Exception(QString()), FSensorNum(sn)
{
    FCode.Error = error;
    Build();
}

// Codes up to 13 are protocol errors shared by the box models, higher ones the model's own: 13
// gives errBox, 0x20 gives errOTR2. For errBox, ToString reads the code back from Detail[0], so
// Fehler must stay the first byte of the encoded record.
ESensor::ESensor(const TStatusInfo &info) : Exception(QString())
{
    FCode.Error = info.Fehler > errUnkonwn ? errOTR2 : errBox;
    EncodeRecord(info, FCode.Detail);
    Build();
}

ESensor::ESensor(const TFehler &fehler) : Exception(QString())
{
    FCode.Error = errBoxOp;
    EncodeRecord(fehler, FCode.Detail);
    Build();
}

// The argument's type selects the meaning: a plain uint8_t is a code reported by the box, while a
// TProtError takes the next constructor and becomes errFrame. A cast at the call site therefore
// changes the error.
ESensor::ESensor(uint8_t fehler) : Exception(QString())
{
    FCode.Error = fehler > errUnkonwn ? errOT3 : errBox;
    FCode.Detail[0] = fehler;
    Build();
}

ESensor::ESensor(TProtError protErr) : Exception(QString())
{
    FCode.Error = errFrame;
    FCode.Detail[0] = protErr;
    Build();
}

// Unlike the constructor from TError and a letter, this leaves FJob at jobNull, so SetJob can
// still supply the job.
ESensor::ESensor(TProtError protErr, char job) : Exception(QString())
{
    FCode.Error = errFrame;
    FCode.Job = job;
    FCode.Detail[0] = protErr;
    Build();
}

// Runs inside the constructors, where a derived class's ToString could not be reached anyway; the
// qualified call makes that plain. The message is not rebuilt when the job, version or model name
// is set later.
void ESensor::Build()
{
    setMessage(ESensor::ToString());
}

void ESensor::SetJob(TJob value)
{
    // jobUnbekannt counts as not known, so a job decoded from an unreadable letter can still be
    // replaced; once a real job is set, later calls change nothing.
    if ((FJob == jobNull || FJob == jobUnbekannt) && value < jobUnbekannt)
        FJob = value;
}

// Composes the text from the stored fields alone. For errNoPort with info COM3 and an inner ENOENT
// it gives: Port "COM3" nicht verfügbar (nicht vorhanden).
QString ESensor::ToString() const
{
    QString text;
    switch (FCode.Error) {
    case errNone:
        break;
    case errNoPort:
        text = tr("Port \"%1\" nicht verfügbar").arg(FInfo);
        break;
    case errNoBlue:
        text = tr("Bluetooth Kommunikation nicht möglich");
        break;
    case errNoResp:
        text = tr("Keine Antwort");
        break;
    case errVers:
        text = tr("Unerwartete Version der E-Box");
        break;
    case errNoSens:
        text = tr("OT3 meldet") + QStringLiteral(": ") + tr("Kein Sensor");
        break;
    case errMode:
        text = tr("Unerwartete Modus");
        break;
    case errWaste:
        text = tr("Keine Verbindung möglich");
        break;
    case errNoise:
        text = tr("Zu starke Störungen");
        break;
    case errWait:
        text = tr("Bitte warten");
        break;
    case errComm:
        text = tr("COM-Fehler");
        break;
    case errBusy:
        text = tr("Keine Bearbeitung möglich");
        break;
    case errShort:
        text = tr("Frame unvollständig");
        break;
    case errSubst:
        text = tr("Substitution fehlerhaft (%1)").arg(Hex2(FCode.Info()));
        break;
    case errFrame:
        text = tr("Frame fehlerhaft:") + QLatin1Char(' ') + ProtErrorText(FCode.ProtErr(), FCode.Job);
        break;
    case errCRC:
        text = tr("Checksumme falsch");
        break;
    case errSize:
        text = tr("Frame-Länge falsch");
        break;
    case errJob:
        text = tr("Unbekannter Job %1").arg(QChar::fromLatin1(FCode.Job));
        break;
    case errWrong:
        text = tr("Unerwarteter Job \"%1\"").arg(JobLetterName(FCode.Job, false));
        // With false only reply letters become names; a request letter or a stray byte is shown as
        // the character itself.
        break;
    case errMiss:
        text = tr("Keine Antwort auf Job \"%1\"").arg(JobLetterName(FCode.Job, false));
        break;
    case errLen:
        text = tr("Unerwartete Länge");
        break;
    case errOp:
        text = tr("Unerwartete Operation %1").arg(FCode.Info());
        break;
    case errNumb:
        text = tr("Unerwartete Satznummer %1").arg(FCode.Info());
        break;
    case errBox:
        text = tr("Sensor-Box meldet Fehler:") + QLatin1Char(' ') + ProtErrorText(FCode.Info());
        break;
    case errData:
        text = tr("Daten nicht plausibel");
        break;
    case errImplem:
        text = tr("Funktion nicht Implementiert");
        break;
    case errNoValue:
        text = tr("kein Wert");
        break;
    case errOTR2:
        text = OTR2ErrorText(FCode.Status());
        break;
    case errOT3:
        text = OT3ErrorText(FCode.Info());
        break;
    case errBoxOp:
        text = tr("Sensor meldet Fehler") + QLatin1Char(' ') +
               QStringLiteral("E:%1, %2").arg(Hex2(FCode.Fehler().Code, true)).arg(FCode.Fehler().Info);
        break;
    case errNotOk:
        text = tr("Nicht in Ordnung");
        break;
    default:
        text = RangeErrorStr(FCode.Error);
    }
    if (FInner) {
        QString inner = FInner->message();
        // A missing or busy port gets a short translated word in place of the system's message;
        // other inner errors keep their own.
        if (const auto *os = dynamic_cast<const EOSError *>(FInner.get())) {
            if (os->IsMissing())
                inner = tr("nicht vorhanden");
            else if (os->IsBusy())
                inner = tr("belegt");
        }
        text += QStringLiteral(" (") + inner + QLatin1Char(')');
    }
    return text;
}

bool ESensor::Fatal() const
{
    return FCode.Error == errVers || FCode.Error == errNoSens;
}

bool ESensor::HasDialog() const
{
    return Fatal() || FCode.Error == errNoise;
}

// These codes always put FCode.Job into their text; errFrame shows a letter only when it was given
// one and is not counted.
bool ESensor::HasJobInMsg() const
{
    return FCode.Error == errJob || FCode.Error == errWrong || FCode.Error == errMiss;
}

// The codes made from a box's status error. A refused read/write job, errBoxOp, does not belong to
// them.
bool ESensor::IsBoxError() const
{
    return FCode.Error == errBox || FCode.Error == errOTR2 || FCode.Error == errOT3;
}

bool ESensor::NoResponse() const
{
    return FCode.Error == errNoResp || FCode.Error == errWaste;
}

bool ESensor::NoDevice() const
{
    return FCode.Error == errNoPort || FCode.Error == errNoBlue;
}

// The cast yields null without an inner exception, so a bare errComm is not a lost port; neither
// is one with ENOENT.
bool ESensor::ComLost() const
{
    if (FCode.Error != errComm)
        return false;
    const auto *os = dynamic_cast<const EOSError *>(FInner.get());
    return os != nullptr && (os->IsBusy() || os->IsLost());
}

bool ESensor::NoConnect() const
{
    return NoDevice() || ComLost();
}

bool ESensor::IsWait() const
{
    return FCode.Error == errWait;
}

// Relies on the declaration order of TError: the range runs from errComm (10) to errData (24),
// both included, so a new code placed between them becomes retryable. errNoResp lies below it.
// errBox is inside but errOTR2 and errOT3 are above, so a status code of 13 allows a retry and 14
// does not.
bool ESensor::CanRetry() const
{
    return FCode.Error >= errComm && FCode.Error <= errData;
}

/*
 * Converts box records to and from text and Qt dates, and looks up model properties and the
 * meaning of parameter codes. The parsers that fill a caller's record convert everything before
 * they assign, so a conversion that throws leaves the record as it was. Text of the wrong shape is
 * ignored by the identity and version parsers, but raises an error for a measurement index.
 * Calendar values that do not exist give false, or a placeholder text when printed.
 */
#include "box/protocol/Sensor.Types.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/base/Exceptions.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/Numerics.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Sensor.Types", text);
}

// BoxModel indexes this table by TBoxType and IdNrToBoxType casts an index back, so the rows must
// keep the order of the enumerators. 483 is found at index 3, for example.
const std::array<TBoxModel, 5> kModels = {{
    {"None", 0, 0},
    {"OTR2", 272, 1},
    {"OTR2-2", 510, 1},
    {"OT3", 483, 3},
    {"Sim", 50, 3},
}};

bool IsAlnumAscii(uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The run-time library's integer reading: the whole text must be a decimal number.
int ToInt(const QString &text)
{
    bool ok = false;
    // Surrounding blanks are accepted; empty text or trailing characters are not.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(tr("'%1' ist kein gültiger Integerwert").arg(text));
    return value;
}

int ToIntDef(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

// ---- Box models ------------------------------------------------------------------------------------

const TBoxModel &BoxModel(TBoxType type)
{
    // Checked before indexing, since a type may come from a stored or received number.
    if (type >= kModels.size())
        throw ERangeError();
    return kModels[type];
}

TBoxType IdNrToBoxType(uint16_t idNr)
{
    for (std::size_t i = 0; i < kModels.size(); ++i)
        if (kModels[i].IdNr == idNr)
            return static_cast<TBoxType>(i);
    return btNone;
}

QString IdNrToBoxName(uint16_t idNr)
{
    for (const auto &model : kModels)
        if (model.IdNr == idNr)
            return QString::fromLatin1(model.Name);
    return QStringLiteral("???");
}

QString IdToBoxName(const TId &id)
{
    return IdNrToBoxName(id.IdNr);
}

bool SameBoxFamily(TBoxType a, TBoxType b)
{
    // OTR2 and OTR2-2 share family 1, OT3 and Sim family 3.
    return BoxModel(a).Family == BoxModel(b).Family;
}

TBoxType VersionBoxType(const TBoxVersion &version)
{
    // The simulation flag wins over whatever protocol version the box reports.
    if (HasDebugFlag(debugSensorSimulation))
        return btSim;
    switch (version.TelMajor) {
    case 2:
        return btOTR2;
    case 3:
        return btOT3;
    default:
        return btNone;
    }
}

std::unique_ptr<TSensorParam> TSensorParam::CreateParam(TBoxType boxType)
{
    // Every family other than 3, that of "None" included, gets the OTR2 parameters.
    if (BoxModel(boxType).Family == 3)
        return std::make_unique<TSensorParamOT3>();
    return std::make_unique<TSensorParamOTR2>();
}

namespace {

QString FromList(std::initializer_list<const char *> texts, uint8_t code)
{
    // A code beyond the list becomes a visible range text instead of a read past its end: gain 4
    // has no entry among four.
    if (code >= texts.size())
        return RangeErrorStr(code);
    return QString::fromUtf8(texts.begin()[code]);
}

} // namespace

QString TSensorParamOTR2::Gain2Str(uint8_t gain) const
{
    return FromList({"1", "2", "32", "128"}, gain);
}

QString TSensorParamOTR2::Rate2Str(uint8_t rate) const
{
    return FromList({"50 Hz", "60 Hz", "250 Hz", "500 Hz"}, rate);
}

// Codes without a case of their own count as 250 Hz, so callers get a usable rate, not an error.
double TSensorParamOTR2::Rate2Val(uint8_t rate) const
{
    switch (rate) {
    case ra50:
        return 50;
    case ra60:
        return 60;
    case ra500:
        return 500;
    default:
        return 250;
    }
}

QString TSensorParamOTR2::Incr2Str(uint8_t incr) const
{
    return FromList({"1 : 1", "1 : 2", "1 : 4", "1 : 8", "1 : 16"}, incr);
}

double TSensorParamOTR2::Incr2Val(uint8_t incr) const
{
    // The range test also keeps the shift small: code 3 gives 1/8, while 0 and anything above 4
    // give 1.
    if (incr >= 1 && incr <= 4)
        return 1.0 / (1 << incr);
    return 1;
}

QString TSensorParamOT3::Gain2Str(uint8_t gain) const
{
    // A 64-bit shift is undefined from 64 on, and a code can reach 255. A double holds such powers
    // of two exactly, so the digits are still right.
    if (gain >= 32)
        return QString::number(std::ldexp(1.0, gain), 'f', 0);
    return QString::number(uint64_t{1} << gain);
}

QString TSensorParamOT3::Rate2Str(uint8_t rate) const
{
    return FloatToStrPrec(3, 1, Rate2Val(rate)) + QStringLiteral(" Hz");
}

double TSensorParamOT3::Rate2Val(uint8_t rate) const
{
    // Each code step doubles the rate: code 0 is 1.953125 Hz, code 9 is 1000 Hz.
    return std::ldexp(1.0, rate) * 1000.0 / 512.0;
}

// ---- Texts -----------------------------------------------------------------------------------------

QString RangeErrorStr(int value)
{
    return tr("Bereichsfehler [%1]").arg(value);
}

namespace {

// Shared by IdToStr and IdLegend, so that the legend has the same parts in the same order as the
// number it explains.
QString IdShape(bool hasLetter, bool withRevision, const QString &ident, const QString &serial,
                const QString &letter, const QString &revision)
{
    if (hasLetter)
        return withRevision ? QStringLiteral("%1.%2.%3-%4").arg(ident, serial, letter, revision)
                            : QStringLiteral("%1.%2.%3").arg(ident, serial, letter);
    return withRevision ? QStringLiteral("%1.%2-%3").arg(ident, serial, revision)
                        : QStringLiteral("%1.%2").arg(ident, serial);
}

// Pads with zeros, 12 to "0012", which puts the separators in the columns where StrToId looks for
// them.
QString Padded4(unsigned value)
{
    return QStringLiteral("%1").arg(value, 4, 10, QLatin1Char('0'));
}

} // namespace

// IdNr 483, SNr 12, Vers 'A' and Revis 7 give "0483.0012.A-7"; with a Vers that is no ASCII letter
// or digit, "0483.0012-7".
QString IdToStr(const TId &id, bool withRevision)
{
    return IdShape(IsAlnumAscii(id.Vers), withRevision, Padded4(id.IdNr), Padded4(id.SNr), VersToStr(id.Vers),
                   QString::number(id.Revis));
}

QString IdLegend(const TId &id, bool withRevision)
{
    return IdShape(IsAlnumAscii(id.Vers), withRevision, tr("Identifikator"), tr("Seriennummer"),
                   tr("Änderungsindex"), tr("Lebenslauf"));
}

void StrToId(const QString &text, TId &id)
{
    // Columns are counted from 1 as in the printed form "IIII.SSSS.V-RRR".
    const auto at = [&text](int column) { return text.at(column - 1); };
    // Too short or without the first dot: id stays unchanged and no error is raised.
    if (text.size() <= 8 || at(5) != QLatin1Char('.'))
        return;
    // Starts from the old value, so parts absent from the text keep what id held.
    TId result = id;
    result.IdNr = CheckedNarrow<uint16_t>(ToInt(text.mid(0, 4)));
    result.SNr = CheckedNarrow<uint16_t>(ToInt(text.mid(5, 4)));
    // In "0483.0012.A-7" column 10 is a dot, 11 the letter, 12 the dash, and the revision follows.
    // In "0483.0012-7" the dash is already in column 10. The size tests come first because at()
    // needs an existing column.
    if (text.size() > 10) {
        if (at(10) == QLatin1Char('.')) {
            result.Vers = CheckedNarrow<uint8_t>(int{at(11).unicode()});
            if (text.size() > 12 && at(12) == QLatin1Char('-'))
                result.Revis = CheckedNarrow<uint8_t>(ToInt(text.mid(12, 3)));
        } else if (at(10) == QLatin1Char('-')) {
            result.Revis = CheckedNarrow<uint8_t>(ToInt(text.mid(10, 3)));
        }
    }
    id = result;
}

bool IsValidId(const TId &id)
{
    return id.IdNr != 0 && id.SNr != 0;
}

QChar VersToChar(uint8_t vers)
{
    return IsAlnumAscii(vers) ? QChar(vers) : QLatin1Char('-');
}

QString VersToStr(uint8_t vers)
{
    return IsAlnumAscii(vers) ? QString(QChar(vers)) : QString();
}

// Only the first character counts. Empty text gives 0, which VersToStr turns back into empty text.
uint8_t StrToVers(const QString &text)
{
    if (text.isEmpty())
        return 0;
    return CheckedNarrow<uint8_t>(int{text.at(0).unicode()});
}

QString SoftVersionToStr(const TBoxVersion &version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version.SoftMajor)
        .arg(version.SoftMinor)
        .arg(version.SoftRev)
        .arg(version.SoftBuild);
}

void StrToSoftVersion(const QString &text, TBoxVersion &version)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 4)
        return;
    TBoxVersion result = version;
    result.SoftMajor = CheckedNarrow<uint8_t>(ToIntDef(parts[0], 0));
    result.SoftMinor = CheckedNarrow<uint8_t>(ToIntDef(parts[1], 0));
    result.SoftRev = CheckedNarrow<uint8_t>(ToIntDef(parts[2], 0));
    result.SoftBuild = CheckedNarrow<uint16_t>(ToIntDef(parts[3], 0));
    version = result;
}

QString ProtVersionToStr(const TBoxVersion &version)
{
    return QStringLiteral("%1.%2").arg(version.TelMajor).arg(version.TelMinor);
}

void StrToProtVersion(const QString &text, TBoxVersion &version)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return;
    // Both parts are converted before either is stored, so that a failure cannot leave a mixed
    // version.
    const uint8_t major = CheckedNarrow<uint8_t>(ToIntDef(parts[0], 0));
    version.TelMinor = CheckedNarrow<uint8_t>(ToIntDef(parts[1], 0));
    version.TelMajor = major;
}

// Messung 0 is a single measurement and shows the Ident alone: "12", but "12.3" for the third of a
// sequence.
QString MessIndexToStr(const TMessIndex &index)
{
    if (index.Messung == 0)
        return QString::number(index.Ident);
    return QStringLiteral("%1.%2").arg(index.Ident).arg(index.Messung);
}

TMessIndex StrToMessIndex(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() > 2)
        throw EConvertError(tr("'%1' ist kein gültiger Integerwert").arg(text));
    TMessIndex index;
    // split returns at least one part, so parts[0] exists; empty text is rejected by ToInt.
    index.Ident = CheckedNarrow<uint8_t>(ToInt(parts[0]));
    if (parts.size() == 2)
        index.Messung = CheckedNarrow<uint8_t>(ToInt(parts[1]));
    return index;
}

// ---- Times and dates -------------------------------------------------------------------------------

bool ZeitToDateTime(const TZeit &zeit, QDateTime &dateTime)
{
    const QDate date(zeit.Jahr, zeit.Monat, zeit.Tag);
    // Ticker counts hundredths of a second: 25 becomes 250 ms, and 100 or more fails the check. On
    // failure dateTime is not touched.
    if (!date.isValid() || !QTime::isValid(zeit.Stunde, zeit.Minute, zeit.Sekunde, zeit.Ticker * 10))
        return false;
    dateTime = QDateTime(date, QTime(zeit.Stunde, zeit.Minute, zeit.Sekunde, zeit.Ticker * 10));
    return true;
}

void DateTimeToZeit(const QDateTime &dateTime, TZeit &zeit)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    TZeit result;
    result.Jahr = CheckedNarrow<uint16_t>(date.year());
    result.Monat = CheckedNarrow<uint8_t>(date.month());
    result.Tag = CheckedNarrow<uint8_t>(date.day());
    result.Stunde = CheckedNarrow<uint8_t>(time.hour());
    result.Minute = CheckedNarrow<uint8_t>(time.minute());
    result.Sekunde = CheckedNarrow<uint8_t>(time.second());
    // Cuts off the last digit: 257 ms is stored as 25 and comes back as 250 ms.
    result.Ticker = CheckedNarrow<uint8_t>(time.msec() / 10);
    zeit = result;
}

// An impossible date, such as 30 February or an all-zero record, returns false and leaves date
// alone.
bool DatumToDate(const TDatum &datum, QDate &date)
{
    const QDate result(datum.Jahr, datum.Monat, datum.Tag);
    if (!result.isValid())
        return false;
    date = result;
    return true;
}

void DateToDatum(const QDate &date, TDatum &datum)
{
    TDatum result;
    result.Jahr = CheckedNarrow<uint16_t>(date.year());
    result.Monat = CheckedNarrow<uint8_t>(date.month());
    result.Tag = CheckedNarrow<uint8_t>(date.day());
    datum = result;
}

QString ZeitToStr(const TZeit &zeit, bool longForm)
{
    QDateTime dateTime;
    if (!ZeitToDateTime(zeit, dateTime))
        return tr("<ungültig>");
    // The pattern itself goes through translation, so each language can order the parts its own
    // way; QLocale supplies the day and month names.
    if (longForm)
        return QLocale().toString(dateTime, tr("dddd, d.MMMM yyyy  h:mm.ss"));
    return QLocale().toString(dateTime, QLocale::ShortFormat);
}

QString DatumToStr(const TDatum &datum, bool longForm)
{
    QDate date;
    if (!DatumToDate(datum, date))
        return tr("<ungültig>");
    if (longForm)
        return QLocale().toString(date, tr("dddd, d.MMMM yyyy"));
    return QLocale().toString(date, QLocale::ShortFormat);
}

// ---- Modes -----------------------------------------------------------------------------------------

QString ModusCaption(TModus modus)
{
    // There is no default branch; a number outside the listed modes drops out of the switch and is
    // shown as a range error.
    switch (modus) {
    case smOff:
        return tr("Aus");
    case smReady:
        return tr("Bereit");
    case smThreshold:
        return tr("Schwelle");
    case smMeasure:
        return tr("Messung");
    case smLong:
        return tr("Dauermessung");
    case smResult:
        return tr("Ergebnis");
    case smClear:
        return tr("Löschen");
    case smEdit:
        return tr("Edit");
    case smPost:
        return tr("POST");
    case smError:
        return tr("Fehler");
    case smService:
        return tr("Service");
    case smAuto:
        return tr("Schwelle (Auto)");
    case smBattery:
        return tr("Akkuladung");
    case smUndef:
    case smRefresh:
        return tr("Unbekannt");
    case smUpload:
        return tr("Upload");
    }
    return RangeErrorStr(modus);
}

// Takes its text from TModusStrings and not from the translated captions of ModusCaption.
QString ModusToStr(TModus modus)
{
    return EnumText<TModusStrings>(modus);
}

#include "box/protocol/Sensor.Types.h"

#include "box/protocol/Sensor.Bytes.h"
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

// ---- Records ---------------------------------------------------------------------------------------

TId TId::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TId v;
    v.IdNr = r.U16();
    v.Vers = r.U8();
    v.Revis = r.U8();
    v.SNr = r.U16();
    return v;
}

void TId::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.U16(IdNr);
    w.U8(Vers);
    w.U8(Revis);
    w.U16(SNr);
}

TBoxVersion TBoxVersion::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TBoxVersion v;
    v.TelMajor = r.U8();
    v.TelMinor = r.U8();
    v.SoftMajor = r.U8();
    v.SoftMinor = r.U8();
    v.SoftRev = r.U8();
    v.SoftBuild = r.U16();
    v.BoxID = r.Record<TId>();
    return v;
}

void TBoxVersion::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.U8(TelMajor);
    w.U8(TelMinor);
    w.U8(SoftMajor);
    w.U8(SoftMinor);
    w.U8(SoftRev);
    w.U16(SoftBuild);
    w.Record(BoxID);
}

TMessIndex TMessIndex::Decode(const uint8_t *p)
{
    return {p[0], p[1]};
}

void TMessIndex::Encode(uint8_t *p) const
{
    p[0] = Ident;
    p[1] = Messung;
}

TBelegItem TBelegItem::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TBelegItem v;
    v.ID = r.Record<TMessIndex>();
    v.Vol = r.U16();
    return v;
}

void TBelegItem::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.Record(ID);
    w.U16(Vol);
}

TBelegung TBelegung::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TBelegung v;
    for (auto &item : v.Items)
        item = r.Record<TBelegItem>();
    return v;
}

void TBelegung::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    for (const auto &item : Items)
        w.Record(item);
}

TZeit TZeit::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TZeit v;
    v.Jahr = r.U16();
    v.Monat = r.U8();
    v.Tag = r.U8();
    v.Stunde = r.U8();
    v.Minute = r.U8();
    v.Sekunde = r.U8();
    v.Ticker = r.U8();
    return v;
}

void TZeit::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.U16(Jahr);
    w.U8(Monat);
    w.U8(Tag);
    w.U8(Stunde);
    w.U8(Minute);
    w.U8(Sekunde);
    w.U8(Ticker);
}

TDatum TDatum::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TDatum v;
    v.Jahr = r.U16();
    v.Monat = r.U8();
    v.Tag = r.U8();
    return v;
}

void TDatum::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.U16(Jahr);
    w.U8(Monat);
    w.U8(Tag);
}

TMesstyp TMesstyp::Decode(const uint8_t *p)
{
    return {p[0], p[1]};
}

void TMesstyp::Encode(uint8_t *p) const
{
    p[0] = Richtlinie;
    p[1] = Messart;
}

TErgebnis TErgebnis::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TErgebnis v;
    v.ID = r.Record<TMessIndex>();
    v.Vol = r.U16();
    v.Bewertung = r.U8();
    v.Messtyp = r.Record<TMesstyp>();
    v.Zeitpunkt = r.Record<TZeit>();
    v.Sensor = r.Record<TId>();
    v.CalDate = r.Record<TDatum>();
    v.Rate = r.U8();
    v.Interleave = r.U8();
    v.Incr = r.U8();
    v.Offset = r.I16();
    v.Stiffness = r.I16();
    v.Auto = static_cast<TAuto>(r.U8());
    v.CalTime = r.U8();
    return v;
}

void TErgebnis::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.Record(ID);
    w.U16(Vol);
    w.U8(Bewertung);
    w.Record(Messtyp);
    w.Record(Zeitpunkt);
    w.Record(Sensor);
    w.Record(CalDate);
    w.U8(Rate);
    w.U8(Interleave);
    w.U8(Incr);
    w.I16(Offset);
    w.I16(Stiffness);
    w.U8(Auto);
    w.U8(CalTime);
}

TResultat TResultat::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TResultat v;
    for (auto &value : v.Values)
        value = r.I16();
    return v;
}

void TResultat::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    for (const int16_t value : Values)
        w.I16(value);
}

TKompAnf TKompAnf::Decode(const uint8_t *p)
{
    return {p[0], p[1], p[2] != 0};
}

void TKompAnf::Encode(uint8_t *p) const
{
    p[0] = Index;
    p[1] = Komponente;
    p[2] = Komprimiert ? 1 : 0;
}

TKomprim TKomprim::Decode(const uint8_t *p)
{
    return {p[0]};
}

void TKomprim::Encode(uint8_t *p) const
{
    p[0] = Codec;
}

TLoeschen TLoeschen::Decode(const uint8_t *p)
{
    return {static_cast<TLoeschObj>(p[0]), p[1]};
}

void TLoeschen::Encode(uint8_t *p) const
{
    p[0] = Objekt;
    p[1] = Nummer;
}

TAuftrag TAuftrag::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TAuftrag v;
    v.Anweisung = static_cast<TAnweisung>(r.U8());
    v.Parameter = r.U16();
    return v;
}

void TAuftrag::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.U8(Anweisung);
    w.U16(Parameter);
}

TMessung TMessung::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TMessung v;
    v.Messwert = r.I16();
    v.Rohwert = r.I16();
    v.Bewertung = r.U8();
    v.Pulsdauer = r.U16();
    return v;
}

void TMessung::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.I16(Messwert);
    w.I16(Rohwert);
    w.U8(Bewertung);
    w.U16(Pulsdauer);
}

TFehler TFehler::Decode(const uint8_t *p)
{
    return {p[0], p[1]};
}

void TFehler::Encode(uint8_t *p) const
{
    p[0] = Code;
    p[1] = Info;
}

TInitBlk TInitBlk::Decode(const uint8_t *p)
{
    return {static_cast<TInit>(p[0]), TFehler::Decode(p + 1)};
}

void TInitBlk::Encode(uint8_t *p) const
{
    p[0] = Init;
    Fehler.Encode(p + 1);
}

TKalPunkt TKalPunkt::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TKalPunkt v;
    v.Kraft = r.I16();
    v.Roh = r.I16();
    return v;
}

void TKalPunkt::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.I16(Kraft);
    w.I16(Roh);
}

TKalib TKalib::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TKalib v;
    for (auto &point : v.Kal)
        point = r.Record<TKalPunkt>();
    v.Vorlast = r.I16();
    v.NoTara = r.Bool();
    for (auto &point : v.Kal2)
        point = r.Record<TKalPunkt>();
    return v;
}

void TKalib::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    for (const auto &point : Kal)
        w.Record(point);
    w.I16(Vorlast);
    w.Bool(NoTara);
    for (const auto &point : Kal2)
        w.Record(point);
}

TBoxError TBoxError::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TBoxError v;
    v.Code = r.U8();
    v.Count = r.U8();
    v.Info = r.U16();
    return v;
}

void TBoxError::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.U8(Code);
    w.U8(Count);
    w.U16(Info);
}

TMessKonfig TMessKonfig::Decode(const uint8_t *p)
{
    return {p[0], p[1], p[2], p[3]};
}

void TMessKonfig::Encode(uint8_t *p) const
{
    p[0] = Gain;
    p[1] = Rate;
    p[2] = Interl;
    p[3] = Incr;
}

TStatus TStatus::Decode(const uint8_t *p)
{
    TWireReader r(p);
    TStatus v;
    v.Zustand.Bits = r.U8();
    v.Battery = r.U8();
    v.Config = r.U16();
    v.Fehler = r.U8();
    return v;
}

void TStatus::Encode(uint8_t *p) const
{
    TWireWriter w(p);
    w.U8(Zustand.Bits);
    w.U8(Battery);
    w.U16(Config);
    w.U8(Fehler);
}

TSaveMode TSaveMode::Decode(const uint8_t *p)
{
    return {p[0] != 0, p[1] != 0};
}

void TSaveMode::Encode(uint8_t *p) const
{
    p[0] = NoSaveAll ? 1 : 0;
    p[1] = NoSaveAuto ? 1 : 0;
}

TEditFlags TEditFlags::Decode(const uint8_t *p)
{
    return {p[0] != 0, p[1] != 0};
}

void TEditFlags::Encode(uint8_t *p) const
{
    p[0] = NoKind ? 1 : 0;
    p[1] = NoMode ? 1 : 0;
}

// ---- Box models ------------------------------------------------------------------------------------

const TBoxModel &BoxModel(TBoxType type)
{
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
    return BoxModel(a).Family == BoxModel(b).Family;
}

std::unique_ptr<TSensorParam> TSensorParam::CreateParam(TBoxType boxType)
{
    if (BoxModel(boxType).Family == 3)
        return std::make_unique<TSensorParamOT3>();
    return std::make_unique<TSensorParamOTR2>();
}

namespace {

QString FromList(std::initializer_list<const char *> texts, uint8_t code)
{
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
    if (incr >= 1 && incr <= 4)
        return 1.0 / (1 << incr);
    return 1;
}

QString TSensorParamOT3::Gain2Str(uint8_t gain) const
{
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
    return std::ldexp(1.0, rate) * 1000.0 / 512.0;
}

// ---- Texts -----------------------------------------------------------------------------------------

QString RangeErrorStr(int value)
{
    return tr("Bereichsfehler [%1]").arg(value);
}

namespace {

QString IdShape(bool hasLetter, bool withRevision, const QString &ident, const QString &serial,
                const QString &letter, const QString &revision)
{
    if (hasLetter)
        return withRevision ? QStringLiteral("%1.%2.%3-%4").arg(ident, serial, letter, revision)
                            : QStringLiteral("%1.%2.%3").arg(ident, serial, letter);
    return withRevision ? QStringLiteral("%1.%2-%3").arg(ident, serial, revision)
                        : QStringLiteral("%1.%2").arg(ident, serial);
}

QString Padded4(unsigned value)
{
    return QStringLiteral("%1").arg(value, 4, 10, QLatin1Char('0'));
}

} // namespace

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
    if (text.size() <= 8 || at(5) != QLatin1Char('.'))
        return;
    TId result = id;
    result.IdNr = CheckedNarrow<uint16_t>(ToInt(text.mid(0, 4)));
    result.SNr = CheckedNarrow<uint16_t>(ToInt(text.mid(5, 4)));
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
    const uint8_t major = CheckedNarrow<uint8_t>(ToIntDef(parts[0], 0));
    version.TelMinor = CheckedNarrow<uint8_t>(ToIntDef(parts[1], 0));
    version.TelMajor = major;
}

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
    index.Ident = CheckedNarrow<uint8_t>(ToInt(parts[0]));
    if (parts.size() == 2)
        index.Messung = CheckedNarrow<uint8_t>(ToInt(parts[1]));
    return index;
}

// ---- Times and dates -------------------------------------------------------------------------------

bool ZeitToDateTime(const TZeit &zeit, QDateTime &dateTime)
{
    const QDate date(zeit.Jahr, zeit.Monat, zeit.Tag);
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
    result.Ticker = CheckedNarrow<uint8_t>(time.msec() / 10);
    zeit = result;
}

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

QString ModusToStr(TModus modus)
{
    return EnumText<TModusStrings>(modus);
}

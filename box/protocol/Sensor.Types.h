#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "foundation/base/Record.Layout.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The vocabulary that the program and a measuring box share: box models, modes, commands, features,
// and the packed records that travel inside protocol frames. Plain data and pure functions only.
//
// Every wire record states its layout once (foundation/base/Record.Layout.h): `Size` is its size on the
// wire, `Layout` names each field with its offset, packed and little-endian; EncodeRecord, DecodeRecord
// and RecordBytes run it. Enumerations travel as their one-byte ordinal, so an unknown value from the
// wire stays representable and is rejected (or shown as a range error) where it is used.

enum TBoxType : uint8_t
{
    btNone,
    btOTR2,
    btOTR2_2,
    btOT3,
    btSim
};

MORV_ENUM(TZustElem, zBusy, zLowBat, zError, zCharge, zNoSensor, zButton, zBlueCon, zButtonLong);

// Set of TZustElem in one byte: bit n set = element n present.
struct TZustand
{
    uint8_t Bits = 0;

    bool Has(TZustElem e) const { return (Bits >> e) & 1u; }
    void Include(TZustElem e) { Bits = static_cast<uint8_t>(Bits | (1u << e)); }
    void Exclude(TZustElem e) { Bits = static_cast<uint8_t>(Bits & ~(1u << e)); }
    bool operator==(const TZustand &) const = default;
};

MORV_ENUM(TModus, smOff, smReady, smThreshold, smMeasure, smLong, smResult, smClear, smEdit, smPost, smError,
          smService, smAuto, smBattery, smUndef, smRefresh, smUpload);

MORV_ENUM(TRate, ra50, ra60, ra250, ra500);

MORV_ENUM(TAuto, aNone, aMulti, aDouble, aTriple, aQuart, aQuint);

MORV_ENUM(TLoeschObj, loeMessung, loeReihe, loeBlock);

MORV_ENUM(TMessAnf, maKeine, maKraft, maWeg, maErgebnis, maDirekt, maWege, maMaximum);

enum TRomStatus : uint8_t
{
    rsValid,
    rsDirty,
    rsToOld,
    rsToNew,
    rsEmpty,
    rsUndef,
    rsInval,
    rsEnded
};

enum TReihung : uint8_t
{
    rSingle,
    rTriple,
    rTripleAuto,
    rDual,
    rDualAuto,
    rMultiAuto,
    rQuintuple,
    rQuintAuto
};

enum TInit : uint8_t
{
    initNone,
    initSystem,
    initSensor,
    initMemory
};

enum TKonfTyp : uint8_t
{
    ktByte,
    ktWord,
    ktLong,
    ktPoint
};

enum TSensorNum : uint8_t
{
    snMain,
    snRef
};

enum TDeviceFeature : uint8_t
{
    dfHasBaudrate
};

// The box commands; the number is the byte sent in a command request.
MORV_ENUM(TAnweisung, cmNothing, cmShutdown, cmNewMeas, cmTara, cmEndMeas, cmOk, cmReady, cmLong, cmService,
          cmErase, cmCalib, cmTrigger, cmCalibZS, cmCalibFS, cmResult, cmRestart, cmSpline, cmReserved1,
          cmResult2, cmBaudrate, cmDisconnect, cmReserved2, cmReserved3, cmReserved4, cmDmsSupply, cmCharge,
          cmBattery);

// The firmware features a driver answers for. featureConfBluetooth: the configuration of the box's
// Bluetooth name and address (IConfOT3); featureConfig: the configuration of the older model's settings
// (IConfig); featureUpload: the box hands out the measurements in its memory (IUpload).
MORV_ENUM(TFeature, featureConfig, featureConfBluetooth, featureDebug, featureStraight, featureUpload,
          featureShutdown, featureAdcCalib, featureRawInMeas, featureEprom, featureEpromVers,
          featureEditFlags, featureAutoSequ3, featureAutoSequ2, featureAutoSequ5, featureSingleSequ,
          featureDownload, featureSpline, featureCompress, featureCompr_Ok, featureDiskret, featureAverage,
          featureHasSPI, featureHasPorts, featureHasSpiScal, featureHasCalTime);
using TFeatures = TEnumSetOf<TFeature>;

// A curve of force or travel samples (force in sixteenths of a newton).
using TSamples = std::vector<int16_t>;

// ---- Records exchanged with the box ----------------------------------------------------------------

struct TId
{
    static constexpr std::size_t Size = 6;
    uint16_t IdNr = 0; // model identification number
    uint8_t Vers = 0;  // revision letter as a character code; 0 or a non-alphanumeric byte: none
    uint8_t Revis = 0; // life-cycle number
    uint16_t SNr = 0;  // serial number

    template <class Io, class Self>
    static void Layout(Io &io, Self &id)
    {
        io.Num(0, id.IdNr);
        io.Num(2, id.Vers);
        io.Num(3, id.Revis);
        io.Num(4, id.SNr);
    }
    bool operator==(const TId &) const = default;
};

// The box's version reply. Named apart from the file version record of the foundation.
struct TBoxVersion
{
    static constexpr std::size_t Size = 13;
    uint8_t TelMajor = 0; // protocol version
    uint8_t TelMinor = 0;
    uint8_t SoftMajor = 0; // firmware version
    uint8_t SoftMinor = 0;
    uint8_t SoftRev = 0;
    uint16_t SoftBuild = 0;
    TId BoxID;

    template <class Io, class Self>
    static void Layout(Io &io, Self &version)
    {
        io.Num(0, version.TelMajor);
        io.Num(1, version.TelMinor);
        io.Num(2, version.SoftMajor);
        io.Num(3, version.SoftMinor);
        io.Num(4, version.SoftRev);
        io.Num(5, version.SoftBuild);
        io.Rec(7, version.BoxID);
    }
    bool operator==(const TBoxVersion &) const = default;
};

struct TMessIndex
{
    static constexpr std::size_t Size = 2;
    uint8_t Ident = 0;
    uint8_t Messung = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &index)
    {
        io.Num(0, index.Ident);
        io.Num(1, index.Messung);
    }
    bool operator==(const TMessIndex &) const = default;
};

struct TBelegItem
{
    static constexpr std::size_t Size = 4;
    TMessIndex ID;
    uint16_t Vol = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &item)
    {
        io.Rec(0, item.ID);
        io.Num(2, item.Vol);
    }
    bool operator==(const TBelegItem &) const = default;
};

// A box's memory table: 256 entries, 1024 bytes.
struct TBelegung
{
    static constexpr std::size_t Count = 256;
    static constexpr std::size_t Size = Count * TBelegItem::Size;
    std::array<TBelegItem, Count> Items{};

    template <class Io, class Self>
    static void Layout(Io &io, Self &table)
    {
        io.Arr(0, table.Items);
    }
    bool operator==(const TBelegung &) const = default;
};

struct TZeit
{
    static constexpr std::size_t Size = 8;
    uint16_t Jahr = 0;
    uint8_t Monat = 0;
    uint8_t Tag = 0;
    uint8_t Stunde = 0;
    uint8_t Minute = 0;
    uint8_t Sekunde = 0;
    uint8_t Ticker = 0; // hundredths of a second

    template <class Io, class Self>
    static void Layout(Io &io, Self &zeit)
    {
        io.Num(0, zeit.Jahr);
        io.Num(2, zeit.Monat);
        io.Num(3, zeit.Tag);
        io.Num(4, zeit.Stunde);
        io.Num(5, zeit.Minute);
        io.Num(6, zeit.Sekunde);
        io.Num(7, zeit.Ticker);
    }
    bool operator==(const TZeit &) const = default;
};

struct TDatum
{
    static constexpr std::size_t Size = 4;
    uint16_t Jahr = 0;
    uint8_t Monat = 0;
    uint8_t Tag = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &datum)
    {
        io.Num(0, datum.Jahr);
        io.Num(2, datum.Monat);
        io.Num(3, datum.Tag);
    }
    bool operator==(const TDatum &) const = default;
};

struct TMesstyp
{
    static constexpr std::size_t Size = 2;
    uint8_t Richtlinie = 0; // ordinal of the standard (TRichtlinie), checked where it is used
    uint8_t Messart = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &typ)
    {
        io.Num(0, typ.Richtlinie);
        io.Num(1, typ.Messart);
    }
    bool operator==(const TMesstyp &) const = default;
};

// Header of a stored measurement.
struct TErgebnis
{
    static constexpr std::size_t Size = 34;
    TMessIndex ID;
    uint16_t Vol = 0;
    uint8_t Bewertung = 0; // ordinal of the rating (TValid)
    TMesstyp Messtyp;
    TZeit Zeitpunkt;
    TId Sensor;
    TDatum CalDate;
    uint8_t Rate = 0;
    uint8_t Interleave = 0;
    uint8_t Incr = 0;
    int16_t Offset = 0;
    int16_t Stiffness = 0;
    TAuto Auto = aNone;
    uint8_t CalTime = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &ergebnis)
    {
        io.Rec(0, ergebnis.ID);
        io.Num(2, ergebnis.Vol);
        io.Num(4, ergebnis.Bewertung);
        io.Rec(5, ergebnis.Messtyp);
        io.Rec(7, ergebnis.Zeitpunkt);
        io.Rec(15, ergebnis.Sensor);
        io.Rec(21, ergebnis.CalDate);
        io.Num(25, ergebnis.Rate);
        io.Num(26, ergebnis.Interleave);
        io.Num(27, ergebnis.Incr);
        io.Num(28, ergebnis.Offset);
        io.Num(30, ergebnis.Stiffness);
        io.Ordinal(32, ergebnis.Auto);
        io.Num(33, ergebnis.CalTime);
    }
    bool operator==(const TErgebnis &) const = default;
};

struct TResultat
{
    static constexpr std::size_t Count = 16;
    static constexpr std::size_t Size = Count * 2;
    std::array<int16_t, Count> Values{};

    template <class Io, class Self>
    static void Layout(Io &io, Self &resultat)
    {
        io.Arr(0, resultat.Values);
    }
    bool operator==(const TResultat &) const = default;
};

struct TKompAnf
{
    static constexpr std::size_t Size = 3;
    uint8_t Index = 0;
    uint8_t Komponente = 0; // 0 force, 1 travel
    bool Komprimiert = false;

    template <class Io, class Self>
    static void Layout(Io &io, Self &anf)
    {
        io.Num(0, anf.Index);
        io.Num(1, anf.Komponente);
        io.Num(2, anf.Komprimiert);
    }
    bool operator==(const TKompAnf &) const = default;
};

struct TKomprim
{
    static constexpr std::size_t Size = 1;
    uint8_t Codec = 0; // ordinal of TCodec

    template <class Io, class Self>
    static void Layout(Io &io, Self &komprim)
    {
        io.Num(0, komprim.Codec);
    }
    bool operator==(const TKomprim &) const = default;
};

struct TLoeschen
{
    static constexpr std::size_t Size = 2;
    TLoeschObj Objekt = loeMessung;
    uint8_t Nummer = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &loeschen)
    {
        io.Ordinal(0, loeschen.Objekt);
        io.Num(1, loeschen.Nummer);
    }
    bool operator==(const TLoeschen &) const = default;
};

struct TAuftrag
{
    static constexpr std::size_t Size = 3;
    TAnweisung Anweisung = cmNothing;
    uint16_t Parameter = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &auftrag)
    {
        io.Ordinal(0, auftrag.Anweisung);
        io.Num(1, auftrag.Parameter);
    }
    bool operator==(const TAuftrag &) const = default;
};

// Live-value reply. After a result request the first two words are peak force and peak travel; the
// accessors name that reading of the same bytes. Forces count sixteenths of a newton.
struct TMessung
{
    static constexpr std::size_t Size = 7;
    int16_t Messwert = 0;
    int16_t Rohwert = 0;
    uint8_t Bewertung = 0;  // ordinal of TValid
    uint16_t Pulsdauer = 0; // milliseconds

    int16_t Spitzenkraft() const { return Messwert; }
    int16_t Spitzenweg() const { return Rohwert; }
    template <class Io, class Self>
    static void Layout(Io &io, Self &messung)
    {
        io.Num(0, messung.Messwert);
        io.Num(2, messung.Rohwert);
        io.Num(4, messung.Bewertung);
        io.Num(5, messung.Pulsdauer);
    }
    bool operator==(const TMessung &) const = default;
};

struct TFehler
{
    static constexpr std::size_t Size = 2;
    uint8_t Code = 0;
    uint8_t Info = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &fehler)
    {
        io.Num(0, fehler.Code);
        io.Num(1, fehler.Info);
    }
    bool operator==(const TFehler &) const = default;
};

struct TInitBlk
{
    static constexpr std::size_t Size = 3;
    TInit Init = initNone;
    TFehler Fehler;

    template <class Io, class Self>
    static void Layout(Io &io, Self &blk)
    {
        io.Ordinal(0, blk.Init);
        io.Rec(1, blk.Fehler);
    }
    bool operator==(const TInitBlk &) const = default;
};

// One support point of the calibration block: force, then raw value.
struct TKalPunkt
{
    static constexpr std::size_t Size = 4;
    int16_t Kraft = 0;
    int16_t Roh = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &punkt)
    {
        io.Num(0, punkt.Kraft);
        io.Num(2, punkt.Roh);
    }
    bool operator==(const TKalPunkt &) const = default;
};

struct TKalib
{
    static constexpr std::size_t Size = 23;
    std::array<TKalPunkt, 3> Kal{};
    int16_t Vorlast = 0;
    bool NoTara = false;
    std::array<TKalPunkt, 2> Kal2{};

    template <class Io, class Self>
    static void Layout(Io &io, Self &kalib)
    {
        io.Arr(0, kalib.Kal);
        io.Num(12, kalib.Vorlast);
        io.Num(14, kalib.NoTara);
        io.Arr(15, kalib.Kal2);
    }
    bool operator==(const TKalib &) const = default;
};

struct TBoxError
{
    static constexpr std::size_t Size = 4;
    uint8_t Code = 0;
    uint8_t Count = 0;
    uint16_t Info = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &error)
    {
        io.Num(0, error.Code);
        io.Num(1, error.Count);
        io.Num(2, error.Info);
    }
    bool operator==(const TBoxError &) const = default;
};

using TBoxErrors = std::array<TBoxError, 4>;

struct TMessKonfig
{
    static constexpr std::size_t Size = 4;
    uint8_t Gain = 0;
    uint8_t Rate = 0;
    uint8_t Interl = 0;
    uint8_t Incr = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &konfig)
    {
        io.Num(0, konfig.Gain);
        io.Num(1, konfig.Rate);
        io.Num(2, konfig.Interl);
        io.Num(3, konfig.Incr);
    }
    bool operator==(const TMessKonfig &) const = default;
};

// The last of the six bytes is alignment.
struct TStatus
{
    static constexpr std::size_t Size = 6;
    TZustand Zustand;
    uint8_t Battery = 0;
    uint16_t Config = 0;
    uint8_t Fehler = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &status)
    {
        io.Num(0, status.Zustand.Bits);
        io.Num(1, status.Battery);
        io.Num(2, status.Config);
        io.Num(4, status.Fehler);
    }
    bool operator==(const TStatus &) const = default;
};

struct TSaveMode
{
    static constexpr std::size_t Size = 2;
    bool NoSaveAll = false;
    bool NoSaveAuto = false;

    template <class Io, class Self>
    static void Layout(Io &io, Self &mode)
    {
        io.Num(0, mode.NoSaveAll);
        io.Num(1, mode.NoSaveAuto);
    }
    bool operator==(const TSaveMode &) const = default;
};

struct TEditFlags
{
    static constexpr std::size_t Size = 2;
    bool NoKind = false;
    bool NoMode = false;

    template <class Io, class Self>
    static void Layout(Io &io, Self &flags)
    {
        io.Num(0, flags.NoKind);
        io.Num(1, flags.NoMode);
    }
    bool operator==(const TEditFlags &) const = default;
};

// ---- Program-side records (passed between drivers and windows) --------------------------------------

struct TLimits
{
    int32_t Schwellwert = 0;
    int32_t DynSchwelle = 0;
    int32_t Grenze1 = 0;
    int32_t Grenze2 = 0;
    int32_t Grenze3 = 0;
    bool operator==(const TLimits &) const = default;
};

struct TTimes
{
    int32_t Dauer = 0;
    int32_t Vorlauf = 0;
    int32_t Leerlauf = 0;
    int32_t Pulsdauer = 0;
    bool operator==(const TTimes &) const = default;
};

using TPointVal = std::array<int16_t, 5>;

// Calibration as the program keeps it; the drivers map points 0 to 2 into TKalib::Kal and points 3
// and 4 into TKalib::Kal2. The layout is the form the settings store.
struct TCalib
{
    static constexpr std::size_t Size = 27;
    int32_t Count = 0; // support points in use
    TPointVal Raw{};
    TPointVal Force{};
    int16_t Vorlast = 0;
    bool NoTara = false;

    template <class Io, class Self>
    static void Layout(Io &io, Self &calib)
    {
        io.Num(0, calib.Count);
        io.Arr(4, calib.Raw);
        io.Arr(14, calib.Force);
        io.Num(24, calib.Vorlast);
        io.Num(26, calib.NoTara);
    }
    bool operator==(const TCalib &) const = default;
};

struct TShutdown
{
    bool Enabled = false;
    int32_t Time = 0;
};

// Progress of a long transfer: step number and bytes stored so far.
using TOnLongStep = std::function<void(int Step, int Position)>;
// A transfer reports the codec (TCodec ordinal) it uses.
using TOnSetCodec = std::function<void(uint8_t Codec)>;

// ---- Box models ------------------------------------------------------------------------------------

struct TBoxModel
{
    const char *Name;
    uint16_t IdNr;
    int Family; // 1 older model, 3 newer model
};

// One row per TBoxType, in enumeration order.
const TBoxModel &BoxModel(TBoxType type);

TBoxType IdNrToBoxType(uint16_t idNr);
QString IdNrToBoxName(uint16_t idNr);
QString IdToBoxName(const TId &id);
bool SameBoxFamily(TBoxType a, TBoxType b);
// The model that fits a connected box by its protocol version: btSim while the debug flag
// debugSensorSimulation is set, btOTR2 for major version 2, btOT3 for 3, btNone otherwise.
TBoxType VersionBoxType(const TBoxVersion &version);

// Names a box's measuring parameters (gain, sample rate, increment) per model family.
class TSensorParam
{
public:
    virtual ~TSensorParam() = default;

    virtual QString Gain2Str(uint8_t gain) const = 0;
    virtual uint8_t LastGain() const = 0;
    virtual QString Rate2Str(uint8_t rate) const = 0;
    virtual double Rate2Val(uint8_t rate) const = 0;
    virtual uint8_t LastRate() const = 0;
    virtual QString Incr2Str(uint8_t incr) const = 0;
    virtual double Incr2Val(uint8_t incr) const = 0;
    virtual uint8_t LastIncr() const = 0;

    // The newer model's parameters for family 3, the older model's for every other (also btNone).
    static std::unique_ptr<TSensorParam> CreateParam(TBoxType boxType);
};

class TSensorParamOTR2 : public TSensorParam
{
public:
    QString Gain2Str(uint8_t gain) const override;
    uint8_t LastGain() const override { return 3; }
    QString Rate2Str(uint8_t rate) const override;
    double Rate2Val(uint8_t rate) const override;
    uint8_t LastRate() const override { return 3; }
    QString Incr2Str(uint8_t incr) const override;
    double Incr2Val(uint8_t incr) const override;
    uint8_t LastIncr() const override { return 4; }
};

class TSensorParamOT3 : public TSensorParam
{
public:
    QString Gain2Str(uint8_t gain) const override;
    uint8_t LastGain() const override { return 7; }
    QString Rate2Str(uint8_t rate) const override;
    double Rate2Val(uint8_t rate) const override;
    uint8_t LastRate() const override { return 10; }
    QString Incr2Str(uint8_t) const override { return {}; }
    double Incr2Val(uint8_t) const override { return 0; }
    uint8_t LastIncr() const override { return 0; }
};

// ---- Texts -----------------------------------------------------------------------------------------

// "Bereichsfehler [%d]": the fallback of every value-to-text function of the box units.
QString RangeErrorStr(int value);

QString IdToStr(const TId &id, bool withRevision);
QString IdLegend(const TId &id, bool withRevision);
// Reads the fixed columns "IIII.SSSS[.V[-R]]" or "IIII.SSSS-R"; a text that does not have that shape
// leaves the identity unchanged. A non-numeric field raises EConvertError, a number too large for its
// field ERangeError.
void StrToId(const QString &text, TId &id);
bool IsValidId(const TId &id);

QChar VersToChar(uint8_t vers);
QString VersToStr(uint8_t vers);
uint8_t StrToVers(const QString &text);

QString SoftVersionToStr(const TBoxVersion &version);
void StrToSoftVersion(const QString &text, TBoxVersion &version);
QString ProtVersionToStr(const TBoxVersion &version);
void StrToProtVersion(const QString &text, TBoxVersion &version);

QString MessIndexToStr(const TMessIndex &index);
TMessIndex StrToMessIndex(const QString &text);

// ---- Times and dates -------------------------------------------------------------------------------

bool ZeitToDateTime(const TZeit &zeit, QDateTime &dateTime);
void DateTimeToZeit(const QDateTime &dateTime, TZeit &zeit);
bool DatumToDate(const TDatum &datum, QDate &date);
void DateToDatum(const QDate &date, TDatum &datum);
QString ZeitToStr(const TZeit &zeit, bool longForm);
QString DatumToStr(const TDatum &datum, bool longForm);

// ---- Modes and enumeration texts ---------------------------------------------------------------------

QString ModusCaption(TModus modus);
// The identifier without its lower-case prefix (smReady: Ready).
QString ModusToStr(TModus modus);

using TModusStrings = TEnumStrings<TModus, TEnumFilterPrefix>;
using TAutoStrings = TEnumStrings<TAuto, TEnumFilterPrefix>;
using TRateStrings = TEnumStrings<TRate, TEnumFilterPrefix>;

// The text of a value from its enumeration's table, or the range-error text for a value outside it.
template <class TStrings, class T>
QString EnumText(T value)
{
    const QString text = TStrings::AsString(value);
    return text.isEmpty() ? RangeErrorStr(static_cast<int>(value)) : text;
}

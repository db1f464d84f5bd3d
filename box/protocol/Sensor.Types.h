#pragma once

#include "foundation/base/ClassesX.Enums.h"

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
// Wire records decode and encode themselves field by field, little-endian, in the field order of the
// protocol; `Size` is the record's size on the wire. Enumerations that arrive from a box are stored
// with their one-byte underlying type, so an unknown value from the wire stays representable and is
// rejected (or shown as a range error) where it is used.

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

enum TFeature : uint8_t
{
    featureConfig,
    featureConfOT3,
    featureDebug,
    featureStraight,
    featureUpload,
    featureShutdown,
    featureAdcCalib,
    featureRawInMeas,
    featureEprom,
    featureEpromVers,
    featureEditFlags,
    featureAutoSequ3,
    featureAutoSequ2,
    featureAutoSequ5,
    featureSingleSequ,
    featureDownload,
    featureSpline,
    featureCompress,
    featureCompr_Ok,
    featureDiskret,
    featureAverage,
    featureHasSPI,
    featureHasPorts,
    featureHasSpiScal,
    featureHasCalTime
};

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

    static TId Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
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

    static TBoxVersion Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TBoxVersion &) const = default;
};

struct TMessIndex
{
    static constexpr std::size_t Size = 2;
    uint8_t Ident = 0;
    uint8_t Messung = 0;

    uint16_t AsWord() const { return static_cast<uint16_t>(Ident | (Messung << 8)); }
    static TMessIndex FromWord(uint16_t w) { return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)}; }
    static TMessIndex Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TMessIndex &) const = default;
};

struct TBelegItem
{
    static constexpr std::size_t Size = 4;
    TMessIndex ID;
    uint16_t Vol = 0;

    static TBelegItem Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TBelegItem &) const = default;
};

// A box's memory table: 256 entries, 1024 bytes.
struct TBelegung
{
    static constexpr std::size_t Count = 256;
    static constexpr std::size_t Size = Count * TBelegItem::Size;
    std::array<TBelegItem, Count> Items{};

    static TBelegung Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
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

    static TZeit Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TZeit &) const = default;
};

struct TDatum
{
    static constexpr std::size_t Size = 4;
    uint16_t Jahr = 0;
    uint8_t Monat = 0;
    uint8_t Tag = 0;

    static TDatum Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TDatum &) const = default;
};

struct TMesstyp
{
    static constexpr std::size_t Size = 2;
    uint8_t Richtlinie = 0; // ordinal of the standard (TRichtlinie), checked where it is used
    uint8_t Messart = 0;

    static TMesstyp Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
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

    static TErgebnis Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TErgebnis &) const = default;
};

struct TResultat
{
    static constexpr std::size_t Count = 16;
    static constexpr std::size_t Size = Count * 2;
    std::array<int16_t, Count> Values{};

    static TResultat Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TResultat &) const = default;
};

struct TKompAnf
{
    static constexpr std::size_t Size = 3;
    uint8_t Index = 0;
    uint8_t Komponente = 0; // 0 force, 1 travel
    bool Komprimiert = false;

    static TKompAnf Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TKompAnf &) const = default;
};

struct TKomprim
{
    static constexpr std::size_t Size = 1;
    uint8_t Codec = 0; // ordinal of TCodec

    static TKomprim Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TKomprim &) const = default;
};

struct TLoeschen
{
    static constexpr std::size_t Size = 2;
    TLoeschObj Objekt = loeMessung;
    uint8_t Nummer = 0;

    static TLoeschen Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TLoeschen &) const = default;
};

struct TAuftrag
{
    static constexpr std::size_t Size = 3;
    TAnweisung Anweisung = cmNothing;
    uint16_t Parameter = 0;

    static TAuftrag Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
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
    static TMessung Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TMessung &) const = default;
};

struct TFehler
{
    static constexpr std::size_t Size = 2;
    uint8_t Code = 0;
    uint8_t Info = 0;

    static TFehler Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TFehler &) const = default;
};

struct TInitBlk
{
    static constexpr std::size_t Size = 3;
    TInit Init = initNone;
    TFehler Fehler;

    static TInitBlk Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TInitBlk &) const = default;
};

// One support point of the calibration block: force, then raw value.
struct TKalPunkt
{
    static constexpr std::size_t Size = 4;
    int16_t Kraft = 0;
    int16_t Roh = 0;

    static TKalPunkt Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TKalPunkt &) const = default;
};

struct TKalib
{
    static constexpr std::size_t Size = 23;
    std::array<TKalPunkt, 3> Kal{};
    int16_t Vorlast = 0;
    bool NoTara = false;
    std::array<TKalPunkt, 2> Kal2{};

    static TKalib Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TKalib &) const = default;
};

struct TBoxError
{
    static constexpr std::size_t Size = 4;
    uint8_t Code = 0;
    uint8_t Count = 0;
    uint16_t Info = 0;

    static TBoxError Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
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

    static TMessKonfig Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TMessKonfig &) const = default;
};

struct TStatus
{
    static constexpr std::size_t Size = 6;
    TZustand Zustand;
    uint8_t Battery = 0;
    uint16_t Config = 0;
    uint8_t Fehler = 0;

    static TStatus Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TStatus &) const = default;
};

struct TSaveMode
{
    static constexpr std::size_t Size = 2;
    bool NoSaveAll = false;
    bool NoSaveAuto = false;

    static TSaveMode Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
    bool operator==(const TSaveMode &) const = default;
};

struct TEditFlags
{
    static constexpr std::size_t Size = 2;
    bool NoKind = false;
    bool NoMode = false;

    static TEditFlags Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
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
// and 4 into TKalib::Kal2.
struct TCalib
{
    int32_t Count = 0; // support points in use
    TPointVal Raw{};
    TPointVal Force{};
    int16_t Vorlast = 0;
    bool NoTara = false;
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

#include "box/drivers/Sensor.OTR2.h"

#include "box/conversation/Sensor.Comm.h"
#include "box/drivers/Sensor.AccessCode.h"
#include "box/drivers/Sensor.Standards.h"
#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Logger.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Numerics.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace {
// A parameter of the box's configuration memory: number and index.
struct TParam
{
    uint8_t Par;
    uint8_t Comp;
};

constexpr TParam pMessart{0, 0};
constexpr TParam pReihung{1, 0};
constexpr TParam pMessIndex{1, 1};
constexpr TParam pMeasureCount{1, 5};
constexpr TParam pMemoryFull{1, 6};
constexpr TParam pRichtlinie{2, 0};
constexpr TParam pEditFlags{2, 1};
constexpr TParam pBoxRichtlinie{2, 2};
constexpr TParam pSchwellwert{3, 0};
constexpr TParam pDynSchwelle{3, 1};
constexpr TParam pGrenze1{4, 0};
constexpr TParam pGrenze2{4, 1};
constexpr TParam pGrenze3{4, 2};
constexpr TParam pDauer{5, 0};
constexpr TParam pVorlauf{5, 1};
constexpr TParam pLeerlauf{5, 2};
constexpr TParam pPulsdauer{5, 3};
constexpr TParam pCalDate{6, 0};
constexpr TParam pCalPoints{6, 1};
constexpr TParam pCalTime{6, 2};
constexpr uint8_t parSensorID = 7;
constexpr TParam pRomStatus{7, 5};
constexpr TParam pSensorEprom{7, 7};
constexpr TParam pMeasCount{8, 0};
constexpr uint8_t parBoxID = 9;
constexpr TParam pBoxEprom{9, 4};
constexpr TParam pShutdownTime{10, 0};
constexpr uint8_t parErrors = 11;
constexpr TParam pShutdownOn{12, 0};
constexpr TParam pSaveAll{12, 1};
constexpr TParam pSaveMode{12, 2};
constexpr uint8_t parAdcCal = 13;
constexpr TParam pMessKonfig{14, 0};
constexpr TParam pCycleOn{15, 0};
constexpr TParam pCycleMin{15, 1};
constexpr TParam pCycleMax{15, 2};
constexpr TParam pCycleSum{15, 3};
constexpr TParam pCycleCount{15, 4};
constexpr TParam pCycleStab{15, 5};
constexpr TParam pRpmScal{16, 0};
constexpr TParam pStiffness{16, 1};
constexpr TParam pPreload{16, 2};
constexpr TParam pDebug{17, 0};
constexpr TParam pServiceFlags{17, 1};
constexpr TParam pExecutionTime{17, 2};
constexpr TParam pDisplayMux{18, 0};
constexpr TParam pCompress{19, 0};
constexpr TParam pSpiOut{20, 0};
constexpr TParam pBatteryCharged{21, 0};
constexpr TParam pBatteryValue{21, 1};
constexpr TParam pBatteryLevel{21, 2};
constexpr TParam pBatteryState{21, 3};

// Milliseconds per tick of the firmware's cycle timer.
constexpr double CycleTickMs = 1.627604167;
constexpr int MaxMeasureCount = 5;
// Samples in one download frame.
constexpr int DownloadPiece = 11;
// Where the firmware looks for its access code.
constexpr uint32_t AccessCodeAddress = 128;
// Firmware before build 55 cannot count its stored measurements itself: the first byte of its table of
// contents holds the index of the oldest measurement that the memory still keeps.
constexpr TAdresse TocIndexAddress{dvRAM, 0x0400, 1};
// Measurement indexes are bytes that wrap.
constexpr int IndexRange = 256;
// The sensor EEPROM version from which the sensor takes five calibration points.
constexpr int FivePointEprom = 12341;

QString Tr(const char *text)
{
    return QCoreApplication::translate("Sensor.OTR2", text);
}

// A number that the box keeps as an unsigned word or byte; reading gives it back zero-extended, so a
// negative or larger value would come back as another number.
int32_t Word(int64_t value)
{
    return CheckedNarrow<uint16_t>(value);
}

int32_t Byte(int64_t value)
{
    return CheckedNarrow<uint8_t>(value);
}

// A record of a reply. Behind the data the box sent, the frame record still holds the reply's checksum
// and what the request put there; the bytes of the record that the box did not send are taken from
// unsent instead, so that neither ever passes for a value.
template <class R>
R ReplyRecord(const TSegment &reply, std::size_t offset = 0, const R &unsent = R())
{
    std::array<uint8_t, R::Size> bytes{};
    EncodeRecord(unsent, bytes);
    const std::size_t sent = reply.Len > offset ? std::min<std::size_t>(reply.Len - offset, R::Size) : 0;
    std::copy_n(reply.Dat.begin() + offset, sent, bytes.begin());
    return DecodeRecord<R>(bytes);
}

// The least reply to a live-value request: force and raw value, or the two values of the others.
constexpr int MinMessungLength = 4;
} // namespace

TSensorOTR2::TSensorOTR2(TSensorComm &box, TSensorNum sn, const TDriverSetup &setup)
    : TSensorGen(box, sn, setup)
{
    FSensorType = btOTR2;
    FParam = std::make_unique<TSensorParamOTR2>();
    Offer<IUpload>(this);
    Offer<IConfig>(this);
    Offer<IDebug>(this);
}

TSensorOTR2::~TSensorOTR2()
{
    if (!FBox.Online() || FCurBoxDebug == FBoxDebug)
        return;
    // A counting pass left open must not swallow the write.
    EndConfig();
    try {
        SetDebug(FBoxDebug);
    } catch (const std::exception &error) {
        TLogger::Error(error);
    }
}

uint16_t TSensorOTR2::Build() const
{
    return FBox.Version.SoftBuild;
}

bool TSensorOTR2::IsPulseStandard() const
{
    return StandardFamily() == bsfPulse;
}

// ---- Lifecycle and status ----------------------------------------------------------------------------

void TSensorOTR2::HandleOnline()
{
    TSensorGen::HandleOnline();
    FTocIndex.reset();
    if (FBox.Version.SoftMajor > 3)
        throw ESensor(errVers, FBox.Version.SoftMajor);
    if (HasDebugFlag(debugKeinPostBeimEinschalten_OTR2))
        Command(cmService);
    {
        const TLoginEntry login(Name(), ltConfig);
        SetClock(QDateTime::currentDateTime());
        FBoxDebug = GetDebug();
        if (Build() < 55) {
            FHasUpload = true;
        } else {
            FHasUpload = !GetSaveMode().NoSaveAll;
        }
    }
    FCurBoxDebug = FBoxDebug;
}

void TSensorOTR2::HandleOffline()
{
    FStatus = TStatusOTR2();
}

void TSensorOTR2::OnlineTicker()
{
    TSegment segment;
    FBox.Conversation(segment, jobStatus, -1);
    FStatus = ReplyRecord<TStatusOTR2>(segment);
    if (FStatus.Modus > smUndef)
        FStatus.Modus = smUndef;
    const TModus last = GetLastMode();
    if ((FStatus.Modus == smReady || FStatus.Modus == smEdit) &&
        (last == smOff || last == smPost || last == smBattery))
        ReadBattery();
}

void TSensorOTR2::ReadBattery()
{
    if (Build() >= 62)
        FBattery = static_cast<uint8_t>(GetConfig(pBatteryCharged.Par, pBatteryCharged.Comp, ktByte));
}

bool TSensorOTR2::GetOnline() const
{
    return FBox.Online() && FStatus.Modus != smOff;
}

TModus TSensorOTR2::GetMode() const
{
    return FStatus.Modus;
}

TStatus TSensorOTR2::GetStatus() const
{
    TStatus status;
    status.Zustand = FStatus.Zustand;
    status.Fehler = FStatus.Info.Fehler;
    status.Battery = FBattery;
    return status;
}

QString TSensorOTR2::StatusStr() const
{
    if (GetMode() != smError)
        return TSensorGen::StatusStr();
    if (Build() >= 43 && FStatus.Info.Fehler != 0)
        return ESensor(FStatus.Info).ToString();
    return Tr("Sensor meldet Fehler");
}

bool TSensorOTR2::HasFeature(TFeature value) const
{
    const uint16_t build = Build();
    switch (value) {
    case featureConfig:
    case featureDebug:
    case featureUpload:
    case featureShutdown:
    case featureAdcCalib:
    case featureRawInMeas:
    case featureEprom:
        return true;
    case featureConfBluetooth:
    case featureStraight:
        return false;
    case featureAverage:
        return build >= 29;
    case featureCompress:
        return build >= 36;
    case featureCompr_Ok:
        return build >= 38;
    case featureAutoSequ3:
        return build >= 43;
    case featureDiskret:
        return build >= 45;
    case featureAutoSequ2:
        return build >= 48;
    case featureSingleSequ:
    case featureDownload:
        return build >= 54;
    case featureEpromVers:
    case featureEditFlags:
    case featureSpline:
        return build >= 58;
    case featureHasSPI:
        return build >= 59;
    case featureHasPorts:
        return build >= 62;
    case featureHasSpiScal:
        return build >= 63;
    case featureAutoSequ5:
    case featureHasCalTime:
        return build >= 67;
    }
    return false;
}

TBoxCapabilities TSensorOTR2::ModelDescription()
{
    const std::shared_ptr<const TSensorParam> codes = TSensorParam::CreateParam(btOTR2);
    return {.KeepsMeasurements = true,
            .ConfigWindow = cwClockAndEncoder,
            .ConfigCodes = codes,
            .Details = {.RatingAndTravel = 0,
                        .EffectiveForce = 37,
                        .PulseDuration = 29,
                        .AutoSequence = 55,
                        .Codes = codes}};
}

TBoxCapabilities TSensorOTR2::Description() const
{
    return ModelDescription();
}

TBoxCapabilities TSensorOTR2::Capabilities() const
{
    TBoxCapabilities capabilities = TSensorGen::Capabilities();
    capabilities.KeepsMeasurements = FHasUpload;
    return capabilities;
}

TRomStatus TSensorOTR2::RomStatus()
{
    return static_cast<TRomStatus>(GetConfig(pRomStatus.Par, pRomStatus.Comp, ktByte));
}

void TSensorOTR2::SetRichtlinie(TRichtlinie value)
{
    TSensorGen::SetRichtlinie(value);
    SetConfig(pRichtlinie.Par, pRichtlinie.Comp, ktByte, Byte(value));
    if (Build() >= 71) {
        // The firmware knows the newer gate standard by the older one's number.
        const TRichtlinie boxStandard = value == richtTutJ ? richtTutX : value;
        SetConfig(pBoxRichtlinie.Par, pBoxRichtlinie.Comp, ktByte, Byte(boxStandard) & 0x7F);
    }
}

TRichtlinie TSensorOTR2::GetRichtlinie()
{
    FRichtlinie = static_cast<TRichtlinie>(GetConfig(pRichtlinie.Par, pRichtlinie.Comp, ktByte));
    return FRichtlinie;
}

void TSensorOTR2::Command(TAnweisung anweisung)
{
    TSensorGen::Command(anweisung);
    if (anweisung > cmSpline)
        return;
    if (anweisung == cmNewMeas || anweisung == cmLong)
        SetTestData(anweisung == cmLong);
    TSegment segment;
    segment.Dat[0] = static_cast<uint8_t>(anweisung);
    FBox.Conversation(segment, jobAuftrag, -1);
    if (anweisung == cmShutdown)
        FBox.GoOffline();
}

void TSensorOTR2::Auftrag(TAnweisung anweisung, uint16_t parameter)
{
    TSegment segment;
    segment.Set(TAuftrag{anweisung, parameter});
    FBox.Conversation(segment, jobAuftrag, 2);
}

void TSensorOTR2::SetTestData(bool longMeasurement)
{
    // A box that carries a debug value of its own keeps it.
    if (FBoxDebug != 0)
        return;
    int value = 0;
    if (HasDebugFlag(debugTestdatenRampe))
        value = 3;
    else if (HasDebugFlag(debugTestdatenKonstante_OTR2))
        value = longMeasurement ? 1 : 2;
    if (HasDebugFlag(debugTestdatenWeg_OTR2))
        value += 8;
    if (value == FCurBoxDebug)
        return;
    SetDebug(value);
    FCurBoxDebug = value;
}

// ---- Configuration transaction -------------------------------------------------------------------------

void TSensorOTR2::PrepareConfig()
{
    FBeforeCounting = {FRichtlinie, FMessart, FHasUpload};
    TSensorGen::PrepareConfig();
}

void TSensorOTR2::EndCountingPass()
{
    if (!ConfigPreparing())
        return;
    FRichtlinie = FBeforeCounting.Richtlinie;
    FMessart = FBeforeCounting.Messart;
    FHasUpload = FBeforeCounting.HasUpload;
}

void TSensorOTR2::BeginSetConfig(bool persistent)
{
    EndCountingPass();
    TSensorGen::BeginSetConfig(persistent);
}

void TSensorOTR2::BeginGetConfig()
{
    EndCountingPass();
    TSensorGen::BeginGetConfig();
}

void TSensorOTR2::EndConfig()
{
    EndCountingPass();
    TSensorGen::EndConfig();
}

void TSensorOTR2::WriteKonfig(uint8_t par, uint8_t comp, TKonfTyp typ, const TKonfWert &value, TOp op)
{
    TSegment segment;
    const int length = BuildConfigWrite(segment, par, comp, typ, value);
    FBox.Conversation(segment, jobKonfig, op, length);
}

void TSensorOTR2::WriteConfig(uint8_t par, uint8_t comp, TKonfTyp typ, const TKonfWert &value)
{
    WriteKonfig(par, comp, typ, value, ConfigSetOnly() ? opSetzen : opSchreiben);
}

TKonfWert TSensorOTR2::ReadConfig(uint8_t par, uint8_t comp, TKonfTyp typ)
{
    TSegment segment;
    const int length = BuildConfigRead(segment, par, comp);
    FBox.Conversation(segment, jobKonfig, opLesen, length);
    return ConfigValue(segment, typ);
}

// ---- IMeasure ------------------------------------------------------------------------------------------

void TSensorOTR2::WriteMessart(int value)
{
    value = std::max(value, 0);
    if (Build() < 52 && value > 2)
        value = 2;
    if (Build() < 58 && value > 1 &&
        (FRichtlinie == richtTutX || (FRichtlinie == richtNil && GetRichtlinie() == richtTutX)))
        value &= 1;
    int boxValue = value;
    // The pulse standards' program-side kinds 10 and 11 are the firmware's 3 and 5.
    if (IsPulseStandard() && (value == 10 || value == 11))
        boxValue = value == 10 ? 3 : 5;
    boxValue = Byte(boxValue);
    FMessart = value;
    SetConfig(pMessart.Par, pMessart.Comp, ktByte, boxValue);
}

void TSensorOTR2::ShowResult(TValid valid)
{
    Auftrag(cmResult, static_cast<uint16_t>(valid));
}

TMessung TSensorOTR2::Measure(TMessAnf what)
{
    TSegment segment;
    segment.Dat[0] = static_cast<uint8_t>(what);
    FBox.Conversation(segment, jobMessung, -1);
    if (what != maKeine && segment.Len < MinMessungLength)
        throw ESensor(errLen, uint8_t{0});
    const TMessung messung = ReplyRecord<TMessung>(segment);
    if (what == maKraft || what == maDirekt)
        DoOnMeasure(messung.Messwert, messung.Rohwert);
    return messung;
}

int TSensorOTR2::ReadTocIndex()
{
    const auto read = [this] {
        TDirekt request;
        request.Adresse = TocIndexAddress;
        TSegment segment;
        segment.Set(request, kOpDataOffset);
        FBox.Conversation(segment, jobDirekt, opLesen, -1);
        // Operation byte, address and the index: without the index byte the record would read as 0.
        if (segment.Len < kOpDataOffset + TAdresse::Size + TocIndexAddress.Laenge)
            throw ESensor(errLen, uint8_t{0});
        return int(ReplyRecord<TDirekt>(segment, kOpDataOffset).Data[0]);
    };
    try {
        return read();
    } catch (const ESensor &error) {
        // A box that refuses the read wants its direct access opened with the firmware's access code.
        if (error.Error() != errBoxOp)
            throw;
    }
    EnableDirekt();
    return read();
}

// ---- IUpload -------------------------------------------------------------------------------------------

TSlotMap TSensorOTR2::Map()
{
    if (!FHasUpload)
        return {};
    TSegment segment;
    FBox.Conversation(segment, jobBelegung, -1);
    return {ReplyRecord<TBelegung>(segment),
            std::min<int>(segment.Len, TBelegung::Size) / static_cast<int>(TBelegItem::Size)};
}

int TSensorOTR2::MeasureCount()
{
    if (Build() < 41)
        return 1;
    if (Build() >= 55)
        return std::min(GetConfig(pMeasureCount.Par, pMeasureCount.Comp, ktByte), MaxMeasureCount);
    if (!FTocIndex)
        FTocIndex = ReadTocIndex();
    const int last = LastMeasIndex(0);
    const int count = (last - *FTocIndex + 1 + IndexRange) % IndexRange;
    TLogger::MessageFmt(QStringLiteral("%d Messungen: %d, %d"), {count, last, *FTocIndex});
    return std::min(count, MaxMeasureCount);
}

int TSensorOTR2::LastMeasIndex(int history)
{
    if (history >= 0 && history <= 2)
        return GetConfig(1, static_cast<uint8_t>(history + 2), ktByte);
    if (history == 3 || history == 4)
        return GetConfig(1, static_cast<uint8_t>(history + 6), ktByte);
    throw EMorvellant(Tr("History-Wert ungültig"));
}

TErgebnis TSensorOTR2::MeasResult(int index)
{
    // What the box does not send keeps the values of an empty header of this index.
    TErgebnis empty;
    empty.ID.Ident = CheckedNarrow<uint8_t>(index);
    empty.Rate = 2;
    TSegment segment;
    segment.Dat[0] = empty.ID.Ident;
    FBox.Conversation(segment, jobErgebnis, -1);
    TErgebnis ergebnis = ReplyRecord(segment, 0, empty);
    if (IsPulseStandard() && FMessart >= 10)
        ergebnis.Messtyp.Messart = static_cast<uint8_t>(FMessart);
    return ergebnis;
}

TResultat TSensorOTR2::MeasValue(int index)
{
    TSegment segment;
    segment.Dat[0] = CheckedNarrow<uint8_t>(index);
    FBox.Conversation(segment, jobResultat, -1);
    return ReplyRecord<TResultat>(segment);
}

QByteArray TSensorOTR2::Waveform(int index, TWaveForm comp, bool komprim, bool alt,
                                 const TOnSetCodec &onSetCodec, const TOnLongStep &onStep)
{
    const uint8_t boxIndex = CheckedNarrow<uint8_t>(index);
    if (Build() >= 45)
        alt = false;
    TSegment segment;
    TJob job = jobVerlauf;
    if (alt) {
        segment.Dat[0] = boxIndex;
    } else {
        job = jobKomprim;
        segment.Set(TKompAnf{boxIndex, static_cast<uint8_t>(comp), komprim});
    }
    const auto head = [&] {
        if (onSetCodec)
            onSetCodec(alt ? static_cast<uint8_t>(cdNone) : segment.Get<TKomprim>().Codec);
    };
    QByteArray data;
    FBox.LongInputConv(segment, job, data, head, onStep, -1);
    return data;
}

void TSensorOTR2::Delete(TLoeschObj what, uint8_t nummer)
{
    FTocIndex.reset();
    TSegment segment;
    segment.Set(TLoeschen{what, nummer});
    FBox.Conversation(segment, jobLoeschen, -1);
}

// ---- IDownload -----------------------------------------------------------------------------------------

void TSensorOTR2::Download(const TSamples &kraft, const TSamples &weg, const TOnLongStep &onStep)
{
    const auto send = [this](const TMessdaten &block, int length) {
        TSegment segment;
        segment.Set(block);
        FBox.Conversation(segment, JobMessdaten, length);
    };
    send(TMessdaten{dnBegin, 0, {}}, 1);
    int frame = 0;
    int sent = 0;
    for (const auto &[what, samples] : {std::pair{dnKraft, &kraft}, {dnWeg, &weg}}) {
        for (std::size_t first = 0; first < samples->size(); first += DownloadPiece) {
            const int count = static_cast<int>(std::min<std::size_t>(DownloadPiece, samples->size() - first));
            TMessdaten block{what, static_cast<uint8_t>(count), {}};
            std::copy_n(samples->begin() + static_cast<std::ptrdiff_t>(first), count, block.Data.begin());
            send(block, 2 + 2 * count);
            sent += count;
            if (onStep)
                onStep(frame, sent);
            ++frame;
        }
    }
    send(TMessdaten{dnEnd, 0, {}}, 2);
}

// ---- Settings ------------------------------------------------------------------------------------------

void TSensorOTR2::WriteSetting(TSetting setting, const TSettingValue &value)
{
    switch (setting) {
    case setMessart:
        WriteMessart(SettingOf<setMessart>(value));
        return;
    case setReihung:
        SetConfig(pReihung.Par, pReihung.Comp, ktByte, SettingOf<setReihung>(value));
        return;
    case setCalib: {
        if (Build() >= 59) {
            WriteCalib(SettingOf<setCalib>(value));
            return;
        }
        const int32_t date = GetConfig(pCalDate.Par, pCalDate.Comp, ktLong);
        WriteCalib(SettingOf<setCalib>(value));
        SetConfig(pCalDate.Par, pCalDate.Comp, ktLong, date);
        return;
    }
    case setCalDate:
        SetConfig(pCalDate.Par, pCalDate.Comp, ktLong, RecordAsNumber<int32_t>(SettingOf<setCalDate>(value)));
        ReadyAfterCalibration();
        return;
    case setCalTime:
        SetConfig(pCalTime.Par, pCalTime.Comp, ktByte, SettingOf<setCalTime>(value));
        ReadyAfterCalibration();
        return;
    case setLimits: {
        const TLimits &limits = SettingOf<setLimits>(value);
        // All five are checked before the first one is written.
        const int32_t words[] = {Word(limits.Schwellwert), Word(limits.DynSchwelle), Word(limits.Grenze1),
                                 Word(limits.Grenze2), Word(limits.Grenze3)};
        const TParam params[] = {pSchwellwert, pDynSchwelle, pGrenze1, pGrenze2, pGrenze3};
        for (int i = 0; i < 5; ++i)
            SetConfig(params[i].Par, params[i].Comp, ktWord, words[i]);
        return;
    }
    case setTimings: {
        const TTimes &times = SettingOf<setTimings>(value);
        const int32_t words[] = {Word(times.Dauer), Word(times.Vorlauf), Word(times.Leerlauf),
                                 Word(times.Pulsdauer)};
        const TParam params[] = {pDauer, pVorlauf, pLeerlauf, pPulsdauer};
        for (int i = 0; i < 4; ++i)
            SetConfig(params[i].Par, params[i].Comp, ktWord, words[i]);
        return;
    }
    case setBoxID:
    case setSensorID: {
        // Box and sensor identity take the same four places of their parameter.
        const TId &id = std::get<TId>(value);
        const uint8_t par = setting == setBoxID ? parBoxID : parSensorID;
        SetConfig(par, 0, ktWord, id.IdNr);
        SetConfig(par, 1, ktByte, id.Vers);
        SetConfig(par, 2, ktByte, id.Revis);
        SetConfig(par, 3, ktWord, id.SNr);
        return;
    }
    case setMessKonfig:
        SetConfig(pMessKonfig.Par, pMessKonfig.Comp, ktLong,
                  RecordAsNumber<int32_t>(SettingOf<setMessKonfig>(value)));
        return;
    case setStiffness:
        SetConfig(pStiffness.Par, pStiffness.Comp, ktWord,
                  CheckedNarrow<uint16_t>(SettingOf<setStiffness>(value)));
        return;
    default:
        UnknownSetting(setting);
    }
}

void TSensorOTR2::ReadyAfterCalibration()
{
    if (GetMode() == smReady && !ConfigPreparing())
        Command(cmReady);
}

TSettingValue TSensorOTR2::ReadSetting(TSetting setting)
{
    switch (setting) {
    case setMessart:
        if (!(IsPulseStandard() && FMessart >= 10))
            FMessart = GetConfig(pMessart.Par, pMessart.Comp, ktByte);
        return SettingValue<setMessart>(FMessart);
    case setReihung:
        return SettingValue<setReihung>(
            static_cast<TReihung>(GetConfig(pReihung.Par, pReihung.Comp, ktByte)));
    case setMemoryFull:
        return SettingValue<setMemoryFull>(GetConfig(pMemoryFull.Par, pMemoryFull.Comp, ktByte) > 0);
    case setMeasIndex: {
        const TMessIndex index = RecordFromNumber<TMessIndex>(
            static_cast<uint16_t>(GetConfig(pMessIndex.Par, pMessIndex.Comp, ktWord)));
        if (Build() < 55)
            FTocIndex = ReadTocIndex();
        return SettingValue<setMeasIndex>(index);
    }
    case setHas5Points:
        return SettingValue<setHas5Points>(
            Build() >= 58 && GetConfig(pSensorEprom.Par, pSensorEprom.Comp, ktWord) >= FivePointEprom);
    case setPointCount:
        return SettingValue<setPointCount>(GetConfig(pCalPoints.Par, pCalPoints.Comp, ktByte));
    case setCalib:
        return SettingValue<setCalib>(ReadCalib());
    case setCalDate:
        return SettingValue<setCalDate>(
            RecordFromNumber<TDatum>(GetConfig(pCalDate.Par, pCalDate.Comp, ktLong)));
    case setCalTime:
        if (Build() < 67)
            return SettingValue<setCalTime>(12);
        return SettingValue<setCalTime>(static_cast<uint8_t>(GetConfig(pCalTime.Par, pCalTime.Comp, ktByte)));
    case setLimits: {
        TLimits limits;
        limits.Schwellwert = GetConfig(pSchwellwert.Par, pSchwellwert.Comp, ktWord);
        limits.DynSchwelle = GetConfig(pDynSchwelle.Par, pDynSchwelle.Comp, ktWord);
        limits.Grenze1 = GetConfig(pGrenze1.Par, pGrenze1.Comp, ktWord);
        limits.Grenze2 = GetConfig(pGrenze2.Par, pGrenze2.Comp, ktWord);
        limits.Grenze3 = GetConfig(pGrenze3.Par, pGrenze3.Comp, ktWord);
        return SettingValue<setLimits>(limits);
    }
    case setTimings: {
        TTimes times;
        times.Dauer = GetConfig(pDauer.Par, pDauer.Comp, ktWord);
        times.Vorlauf = GetConfig(pVorlauf.Par, pVorlauf.Comp, ktWord);
        times.Leerlauf = GetConfig(pLeerlauf.Par, pLeerlauf.Comp, ktWord);
        times.Pulsdauer = GetConfig(pPulsdauer.Par, pPulsdauer.Comp, ktWord);
        return SettingValue<setTimings>(times);
    }
    case setSensorID: {
        TId sensorID;
        sensorID.IdNr = static_cast<uint16_t>(GetConfig(parSensorID, 0, ktWord));
        sensorID.Vers = static_cast<uint8_t>(GetConfig(parSensorID, 1, ktByte));
        sensorID.Revis = static_cast<uint8_t>(GetConfig(parSensorID, 2, ktByte));
        sensorID.SNr = static_cast<uint16_t>(GetConfig(parSensorID, 3, ktWord));
        return SettingValue<setSensorID>(sensorID);
    }
    case setMessKonfig:
        return SettingValue<setMessKonfig>(
            RecordFromNumber<TMessKonfig>(GetConfig(pMessKonfig.Par, pMessKonfig.Comp, ktLong)));
    case setStiffness:
        return SettingValue<setStiffness>(
            CheckedNarrow<int16_t>(GetConfig(pStiffness.Par, pStiffness.Comp, ktWord)));
    case setPreload: {
        if (Build() >= 59)
            return SettingValue<setPreload>(
                CheckedNarrow<int16_t>(GetConfig(pPreload.Par, pPreload.Comp, ktWord)));
        TSegment segment;
        FBox.Conversation(segment, jobKalib, opLesen, -1);
        return SettingValue<setPreload>(segment.Get<TKalib>(kOpDataOffset).Vorlast);
    }
    default:
        UnknownSetting(setting);
    }
}

// ---- IConfig -------------------------------------------------------------------------------------------

void TSensorOTR2::Init(TInit init)
{
    TSegment segment;
    segment.Dat[0] = static_cast<uint8_t>(init);
    FBox.Conversation(segment, jobInit, -1);
}

void TSensorOTR2::SetClock(const QDateTime &time)
{
    TZeit zeit;
    DateTimeToZeit(time, zeit);
    TSegment segment;
    segment.Set(zeit, kOpDataOffset);
    FBox.Conversation(segment, jobUhr, opSchreiben, -1);
}

QDateTime TSensorOTR2::GetClock()
{
    TSegment segment;
    FBox.Conversation(segment, jobUhr, opLesen, -1);
    QDateTime time;
    if (!ZeitToDateTime(segment.Get<TZeit>(kOpDataOffset), time))
        return {};
    return time;
}

void TSensorOTR2::SetEpromVers(bool sensor, uint16_t value)
{
    if (Build() < 58 || value == 0)
        return;
    const TParam param = sensor ? pSensorEprom : pBoxEprom;
    SetConfig(param.Par, param.Comp, ktWord, value);
}

uint16_t TSensorOTR2::GetEpromVers(bool sensor)
{
    if (Build() < 58)
        return 0;
    const TParam param = sensor ? pSensorEprom : pBoxEprom;
    return static_cast<uint16_t>(GetConfig(param.Par, param.Comp, ktWord));
}

void TSensorOTR2::SetEditFlags(const TEditFlags &value)
{
    if (Build() >= 58)
        SetConfig(pEditFlags.Par, pEditFlags.Comp, ktByte, int(value.NoKind) + 2 * int(value.NoMode));
}

TEditFlags TSensorOTR2::GetEditFlags()
{
    if (Build() < 58)
        return {};
    const int32_t bits = GetConfig(pEditFlags.Par, pEditFlags.Comp, ktByte);
    TEditFlags value;
    value.NoKind = (bits & 1) != 0;
    value.NoMode = (bits & 2) != 0;
    return value;
}

void TSensorOTR2::SetDisplayMux(bool value)
{
    SetConfig(pDisplayMux.Par, pDisplayMux.Comp, ktByte, value);
}

bool TSensorOTR2::GetDisplayMux()
{
    return GetConfig(pDisplayMux.Par, pDisplayMux.Comp, ktByte) != 0;
}

void TSensorOTR2::SetShutdown(const TShutdown &value)
{
    const int32_t time = Word(int64_t(value.Time) * 100);
    SetConfig(pShutdownOn.Par, pShutdownOn.Comp, ktByte, value.Enabled);
    SetConfig(pShutdownTime.Par, pShutdownTime.Comp, ktWord, time);
}

TShutdown TSensorOTR2::GetShutdown()
{
    TShutdown value;
    value.Enabled = GetConfig(pShutdownOn.Par, pShutdownOn.Comp, ktByte) > 0;
    value.Time = GetConfig(pShutdownTime.Par, pShutdownTime.Comp, ktWord) / 100;
    return value;
}

void TSensorOTR2::SetSaveMode(const TSaveMode &value)
{
    if (Build() < 55)
        SetConfig(pSaveAll.Par, pSaveAll.Comp, ktByte, 1 - int(value.NoSaveAll));
    else
        SetConfig(pSaveMode.Par, pSaveMode.Comp, ktByte, int(value.NoSaveAll) + 2 * int(value.NoSaveAuto));
    FHasUpload = !(Build() >= 55 && value.NoSaveAll);
}

TSaveMode TSensorOTR2::GetSaveMode()
{
    TSaveMode value;
    if (Build() < 55) {
        value.NoSaveAll = GetConfig(pSaveAll.Par, pSaveAll.Comp, ktByte) % 2 == 0;
        value.NoSaveAuto = false;
        return value;
    }
    const int32_t bits = GetConfig(pSaveMode.Par, pSaveMode.Comp, ktByte);
    value.NoSaveAll = (bits & 1) != 0;
    value.NoSaveAuto = (bits & 2) != 0;
    return value;
}

void TSensorOTR2::SetMeasCount(int value)
{
    SetConfig(pMeasCount.Par, pMeasCount.Comp, ktLong, value);
}

int TSensorOTR2::GetMeasCount()
{
    return GetConfig(pMeasCount.Par, pMeasCount.Comp, ktLong);
}

void TSensorOTR2::SetCompress(bool value)
{
    SetConfig(pCompress.Par, pCompress.Comp, ktByte, value);
}

bool TSensorOTR2::GetCompress()
{
    return GetConfig(pCompress.Par, pCompress.Comp, ktByte) != 0;
}

void TSensorOTR2::SetRpmScal(double value)
{
    SetConfig(pRpmScal.Par, pRpmScal.Comp, ktWord, Word(Round<int64_t>(value * 256)));
}

double TSensorOTR2::GetRpmScal()
{
    return GetConfig(pRpmScal.Par, pRpmScal.Comp, ktWord) / 256.0;
}

void TSensorOTR2::SetAdcCal(int reg, int value)
{
    SetConfig(parAdcCal, CheckedNarrow<uint8_t>(reg), ktLong, value);
}

int TSensorOTR2::GetAdcCal(int reg)
{
    return GetConfig(parAdcCal, CheckedNarrow<uint8_t>(reg), ktLong);
}

void TSensorOTR2::SetSpiOut(bool value, int scale)
{
    if (Build() < 59)
        return;
    if (Build() < 63)
        SetConfig(pSpiOut.Par, pSpiOut.Comp, ktByte, value);
    else
        SetConfig(pSpiOut.Par, pSpiOut.Comp, ktByte, value ? Byte(int64_t(scale) + 1) : 0);
}

TSpiOut TSensorOTR2::GetSpiOut()
{
    if (Build() < 59)
        return {};
    const int32_t stored = GetConfig(pSpiOut.Par, pSpiOut.Comp, ktByte);
    return {stored > 0, stored > 0 && Build() >= 63 ? stored - 1 : 0};
}

void TSensorOTR2::SetDebug(int value)
{
    SetConfig(pDebug.Par, pDebug.Comp, ktLong, value);
}

int TSensorOTR2::GetDebug()
{
    return GetConfig(pDebug.Par, pDebug.Comp, ktLong);
}

TBoxError TSensorOTR2::GetErrors(int index)
{
    return RecordFromNumber<TBoxError>(GetConfig(parErrors, CheckedNarrow<uint8_t>(index), ktLong));
}

void TSensorOTR2::ClearErrors(int index)
{
    SetConfig(parErrors, CheckedNarrow<uint8_t>(index), ktLong, 0);
}

// ---- IDebug --------------------------------------------------------------------------------------------

int TSensorOTR2::ExecutionTime()
{
    return GetConfig(pExecutionTime.Par, pExecutionTime.Comp, ktLong);
}

void TSensorOTR2::EnableDirekt()
{
    const QByteArray code = FirmwareAccessCode();
    const TLogSecret secret(code);
    TDirekt direkt;
    direkt.Adresse = {dvMCU, AccessCodeAddress, static_cast<uint16_t>(code.size())};
    direkt.SetBytes(code, 0);
    TSegment segment;
    segment.Set(direkt, kOpDataOffset);
    FBox.Conversation(segment, jobDirekt, opSchreiben, -1);
}

void TSensorOTR2::EnableStatistics(bool value)
{
    SetConfig(pCycleOn.Par, pCycleOn.Comp, ktByte, value);
}

void TSensorOTR2::SetDirect(const TDirekt &direkt)
{
    TSegment segment;
    segment.Set(direkt, kOpDataOffset);
    FBox.Conversation(segment, jobDirekt, opSchreiben, -1);
}

TDirekt TSensorOTR2::GetDirect(const TAdresse &adresse)
{
    TDirekt request;
    request.Adresse = adresse;
    TSegment segment;
    segment.Set(request, kOpDataOffset);
    FBox.Conversation(segment, jobDirekt, opLesen, -1);
    return ReplyRecord<TDirekt>(segment, kOpDataOffset);
}

void TSensorOTR2::ProcDirect(const TDirekt &direkt, TOp op)
{
    if (op < opStandard)
        return;
    TSegment segment;
    segment.Set(direkt, kOpDataOffset);
    FBox.Conversation(segment, jobDirekt, op, -1);
}

void TSensorOTR2::SetServiceFlags(int value)
{
    SetConfig(pServiceFlags.Par, pServiceFlags.Comp, ktLong, value);
}

void TSensorOTR2::SetTimesEnable(bool enable, uint8_t mode)
{
    TSegment segment;
    segment.Dat[1] = dvTimes;
    segment.Dat[2] = enable ? static_cast<uint8_t>(Byte(int(mode) + 1)) : uint8_t{0};
    FBox.Conversation(segment, jobDirekt, opSetzen, -1);
}

std::optional<TEventTime> TSensorOTR2::GetEventTimes(uint8_t index)
{
    TSegment segment;
    segment.Dat[1] = dvTimes;
    segment.Dat[2] = index;
    FBox.Conversation(segment, jobDirekt, opLesen, -1);
    // Operation byte, device byte and one event time.
    if (segment.Len < 2 + TEventTime::Size)
        return std::nullopt;
    return segment.Get<TEventTime>(2);
}

void TSensorOTR2::ClearEventTimes()
{
    TSegment segment;
    segment.Dat[1] = dvTimes;
    FBox.Conversation(segment, jobDirekt, opLoeschen, 2);
}

TCycleTimes TSensorOTR2::GetCycleTimes()
{
    TCycleTimes value;
    value.Enabled = GetConfig(pCycleOn.Par, pCycleOn.Comp, ktByte) > 0;
    value.Min = GetConfig(pCycleMin.Par, pCycleMin.Comp, ktWord) * CycleTickMs;
    value.Max = GetConfig(pCycleMax.Par, pCycleMax.Comp, ktWord) * CycleTickMs;
    value.Sum = static_cast<uint32_t>(GetConfig(pCycleSum.Par, pCycleSum.Comp, ktLong)) * CycleTickMs;
    value.Count = GetConfig(pCycleCount.Par, pCycleCount.Comp, ktLong);
    value.Stab =
        static_cast<uint32_t>(GetConfig(pCycleStab.Par, pCycleStab.Comp, ktLong)) * CycleTickMs / 1000;
    return value;
}

void TSensorOTR2::ClearCycleTimes()
{
    SetConfig(pCycleMin.Par, pCycleMin.Comp, ktWord, 32767);
    SetConfig(pCycleMax.Par, pCycleMax.Comp, ktWord, 0);
    SetConfig(pCycleSum.Par, pCycleSum.Comp, ktLong, 0);
    SetConfig(pCycleCount.Par, pCycleCount.Comp, ktLong, 0);
    SetConfig(pCycleStab.Par, pCycleStab.Comp, ktLong, 0);
}

std::optional<TBatteryState> TSensorOTR2::GetBatteryState()
{
    if (Build() < 62)
        return std::nullopt;
    TBatteryState battery;
    battery.Level = static_cast<uint8_t>(GetConfig(pBatteryLevel.Par, pBatteryLevel.Comp, ktByte));
    battery.State = static_cast<uint8_t>(GetConfig(pBatteryState.Par, pBatteryState.Comp, ktByte));
    return battery;
}

std::optional<uint8_t> TSensorOTR2::GetBatteryValue(bool loaded)
{
    if (Build() < 62)
        return std::nullopt;
    if (!loaded)
        return static_cast<uint8_t>(GetConfig(pBatteryValue.Par, pBatteryValue.Comp, ktByte));
    FBattery = static_cast<uint8_t>(GetConfig(pBatteryCharged.Par, pBatteryCharged.Comp, ktByte));
    return FBattery;
}

void TSensorOTR2::SetBatteryCharge(bool value)
{
    if (Build() >= 62)
        Auftrag(cmCharge, value);
}

void TSensorOTR2::SetDmsLoad(bool value)
{
    if (Build() >= 62)
        Auftrag(cmDmsSupply, value);
}

void TSensorOTR2::Battery()
{
    if (Build() < 62)
        return;
    TSegment segment;
    segment.Dat[0] = cmBattery;
    FBox.Conversation(segment, jobAuftrag, -1);
}

void TSensorOTR2::SetTempCompress(bool value)
{
    WriteKonfig(pCompress.Par, pCompress.Comp, ktByte, TKonfWert{value, {}}, opSetzen);
}

#include "box/drivers/Sensor.OT3.h"

#include "box/conversation/Sensor.Comm.h"
#include "box/drivers/Sensor.AutoSim.h"
#include "box/drivers/Sensor.BoxOptions.h"
#include "box/drivers/Sensor.OT3.Stream.h"
#include "box/drivers/Sensor.Standards.h"
#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Logger.h"
#include "foundation/base/ClassesX.EnumInfo.h"
#include "foundation/base/CodePage.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Numerics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <array>
#include <limits>
#include <utility>

namespace {
// The newer box's configuration parameters (job jobKonfig2, index 0 throughout).
enum TParamOT3 : uint8_t
{
    parCalDate = 1,
    parBlueAddr = 3,
    parBlueName = 4,
    parSensorIdNr = 5,
    parSensorSNr = 6,
    parBoxSNr = 7,
    parStiffness = 8,
    parGain = 9,
    parPreload = 15,
    parNoTara = 16,
    parSampleRate = 17,
    parSensorVers = 18,
    parRichtlinie = 19,
    parPointCount = 24
};

// Written only at the end of a set-configuration transaction: the box restarts its radio or its
// measuring set-up when they change (20 to 23 come only from the firmware debugger's raw writes).
bool IsDeferred(uint8_t par)
{
    return par == parBlueAddr || par == parBlueName || (par >= parRichtlinie && par <= 23);
}

constexpr int BlueNameSize = 10;
constexpr double HighBaudAboveHz = 500;
constexpr qint64 CloseWaitMs = 600;
constexpr unsigned long CloseStepMs = 25;

// The measuring kinds of the pulse standards, by the thousands of the box's configuration word.
constexpr std::array<int, 16> PulseKinds = {250, 250, 250, 250, 250, 500, 400, 350,
                                            250, 300, 200, 150, 250, 200, 100, 50};
constexpr int PulseKindLimit = 10;
constexpr uint16_t PulseConfigLimit = 15500;

QString Tr(const char *text)
{
    return QCoreApplication::translate("Sensor.OT3", text);
}

void CheckWord(const char *name, int32_t value)
{
    if (value < 0 || value > std::numeric_limits<uint16_t>::max())
        throw ERangeError(Tr("%1 (%2) liegt außerhalb von 0 bis 65535 Messwerten").arg(Tr(name)).arg(value));
}

QString TrimmedAnsi(const QByteArray &bytes)
{
    const QString text = Win1252ToString(bytes);
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] <= QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] <= QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}
} // namespace

TSensorOT3::TSensorOT3(TSensorComm &box, TSensorNum sn, IBoxOptions &options, const TDriverSetup &setup)
    : TSensorGen(box, sn, setup),
      FStream(std::make_unique<TOt3Stream>(box, sn, options, setup.TickerPriority)), FOptions(options)
{
    FStream->SetOnBeforeMeasure([this] { ReadParams(); });
    FSensorType = btOT3;
    FParam = std::make_unique<TSensorParamOT3>();
    Offer<IStraight>(this);
    Offer<IConfOT3>(this);
    FBox.OnConnect = [this] { ConnectHighBaud(); };
    FStream->InitDefaults(*FParam);
}

TSensorOT3::~TSensorOT3()
{
    FBox.OnConnect = nullptr;
    FStream.reset();
    try {
        FOptions.Save();
    } catch (const std::exception &error) {
        TLogger::Error(error);
    }
}

void TSensorOT3::HandleOnline()
{
    TSensorGen::HandleOnline();
    const TBoxVersion &version = FBox.Version;
    if (version.SoftMajor > 1 || version.SoftBuild < 81 || version.TelMinor != 1) {
        ESensor error(errVers, FSn);
        error.SetVersion(SoftVersionToStr(version));
        throw error;
    }
    FStream->HandleOnline();
    const TLoginEntry login(Name(), ltConfig);
    FSensorID = GetSensorID();
}

void TSensorOT3::HandleOffline()
{
    FStream->HandleOffline();
}

void TSensorOT3::OnlineTicker()
{
    FStream->OnlineTicker();
}

TBoxCapabilities TSensorOT3::ModelDescription()
{
    const std::shared_ptr<const TSensorParam> codes = TSensorParam::CreateParam(btOT3);
    return {.ConfigCodes = codes, .Details = {.Codes = codes}};
}

TBoxCapabilities TSensorOT3::Description() const
{
    return ModelDescription();
}

bool TSensorOT3::HasFeature(TFeature value) const
{
    switch (value) {
    case featureConfBluetooth:
    case featureStraight:
    case featureAutoSequ3:
    case featureAutoSequ2:
    case featureAutoSequ5:
    case featureSingleSequ:
    case featureDownload:
    case featureSpline:
        return true;
    default:
        return false;
    }
}

bool TSensorOT3::GetOnline() const
{
    return FBox.Online() && FStream->Status().Mode != m3Off && FStream->Modus() != smOff;
}

TModus TSensorOT3::GetMode() const
{
    return FStream->Modus();
}

TStatus TSensorOT3::GetStatus() const
{
    const TStatusOT3 &status = FStream->Status();
    TStatus result;
    result.Zustand = status.Zustand;
    result.Battery = status.Battery;
    result.Config = status.Config;
    result.Fehler = status.Error;
    return result;
}

void TSensorOT3::SetRawMode(bool value)
{
    FStream->SetRawMode(value);
}

bool TSensorOT3::GetRawMode() const
{
    return FStream->RawMode();
}

void TSensorOT3::SetRichtlinie(TRichtlinie value)
{
    FRichtlinie = value;
    SetConfig(parRichtlinie, 0, ktByte, value);
}

TRichtlinie TSensorOT3::GetRichtlinie()
{
    const int32_t value = GetConfig(parRichtlinie, 0, ktByte);
    if (value > TEnumInfo<TRichtlinie>::MaxValue())
        throw ERangeError(Tr("Die Box meldet die unbekannte Richtlinie %1").arg(value));
    FRichtlinie = static_cast<TRichtlinie>(value);
    return FRichtlinie;
}

void TSensorOT3::OpenMeasure()
{
    if (!IsValid(valSampleRate))
        ReadSampleRate();
    SetHighBaud(FParam->Rate2Val(FStream->SampleRate()) > HighBaudAboveHz);
}

void TSensorOT3::CloseMeasure()
{
    QElapsedTimer waited;
    waited.start();
    EndingAtLowRate([&] {
        // The box keeps streaming until it has stopped; read on so that its last frames are taken.
        while (FStream->InStream() && waited.elapsed() < CloseWaitMs) {
            HandleTracking();
            QThread::msleep(CloseStepMs);
        }
    });
}

void TSensorOT3::Command(TAnweisung anweisung)
{
    TSensorGen::Command(anweisung);
    FStream->Command(anweisung);
    if (anweisung == cmShutdown)
        Disconnect();
}

void TSensorOT3::ShowResult(TValid valid)
{
    if (valid != fUndef && !FStream->InStream())
        SendCommand(cmResult2, valid == fBad ? 1 : 0, 2);
    FStream->SetValid(valid);
}

TMessung TSensorOT3::Measure(TMessAnf what)
{
    TMessung messung;
    switch (what) {
    case maKraft:
    case maDirekt:
        messung.Messwert = FStream->CurForce();
        messung.Rohwert = FStream->CurForce();
        break;
    case maErgebnis:
    case maMaximum:
        messung.Messwert = FStream->MaxForce();
        messung.Bewertung = static_cast<uint8_t>(FStream->Valid());
        break;
    default:
        break;
    }
    return messung;
}

TSamples TSensorOT3::GetData() const
{
    return FStream->OutData();
}

TErgebnis TSensorOT3::MeasResult()
{
    TErgebnis ergebnis = FStream->Ergebnis();
    ergebnis.Bewertung = fUndef;
    ergebnis.Messtyp.Richtlinie = static_cast<uint8_t>(FRichtlinie);
    ergebnis.Messtyp.Messart = CheckedNarrow<uint8_t>(std::max(0, GetMessart()));
    ergebnis.Sensor = FSensorID;
    ergebnis.CalDate = FCalDate;
    ergebnis.Interleave = 0;
    ergebnis.Incr = 0;
    ergebnis.Offset = FPreload;
    ergebnis.Stiffness = FStiffness;
    ergebnis.CalTime = FCalTime;
    return ergebnis;
}

TResultat TSensorOT3::MeasValue() const
{
    TResultat resultat;
    resultat.Values[0] = FStream->ResMaxForce();
    return resultat;
}

void TSensorOT3::Download(const TSamples &kraft, const TSamples &, const TOnLongStep &)
{
    SetOt3DownloadData(kraft);
}

void TSensorOT3::BeginSetConfig(bool persistent)
{
    TSensorGen::BeginSetConfig(persistent);
    FPaging = true;
}

void TSensorOT3::EndSetConfig()
{
    TSensorGen::EndSetConfig();
    if (!FPaging)
        return;
    FPaging = false;
    while (!FParams.empty()) {
        const TParam &param = FParams.front();
        WriteConfig(param.Par, param.Comp, param.Typ, param.Value);
        FParams.erase(FParams.begin());
    }
}

void TSensorOT3::EndConfig()
{
    TSensorGen::EndConfig();
    FPaging = false;
    FParams.clear();
}

void TSensorOT3::WriteSetting(TSetting setting, const TSettingValue &value)
{
    switch (setting) {
    case setMessart:
        FMessart = SettingOf<setMessart>(value);
        return;
    case setReihung:
        FStream->AutoSequ().SetReihung(SettingOf<setReihung>(value));
        return;
    case setCalib: {
        const TCalib &calib = SettingOf<setCalib>(value);
        WriteCalib(calib);
        FStream->SetTaring(!calib.NoTara);
        FPreload = calib.Vorlast;
        MarkValid(valPreload);
        return;
    }
    case setCalDate: {
        const TDatum &date = SettingOf<setCalDate>(value);
        SetConfig(parCalDate, 0, ktLong, RecordAsNumber<int32_t>(date));
        FCalDate = date;
        MarkValid(valCalDate);
        return;
    }
    case setCalTime:
        FCalTime = SettingOf<setCalTime>(value);
        MarkValid(valCalTime);
        return;
    case setLimits: {
        const TLimits &limits = SettingOf<setLimits>(value);
        if (!std::in_range<int16_t>(limits.Schwellwert))
            throw ERangeError(
                Tr("Schwellwert (%1) liegt außerhalb des Messbereichs der Box (-32768 bis 32767)")
                    .arg(limits.Schwellwert));
        FStream->SetLimits(limits);
        return;
    }
    case setTimings: {
        const TTimes &times = SettingOf<setTimings>(value);
        CheckWord(QT_TRANSLATE_NOOP("Sensor.OT3", "Dauer"), times.Dauer);
        CheckWord(QT_TRANSLATE_NOOP("Sensor.OT3", "Vorlauf"), times.Vorlauf);
        CheckWord(QT_TRANSLATE_NOOP("Sensor.OT3", "Leerlauf"), times.Leerlauf);
        FStream->SetTimes(times);
        return;
    }
    case setBoxID:
        SetConfig(parBoxSNr, 0, ktWord, SettingOf<setBoxID>(value).SNr);
        return;
    case setSensorID: {
        const TId &sensorID = SettingOf<setSensorID>(value);
        SetConfig(parSensorVers, 0, ktByte, sensorID.Vers);
        SetConfig(parSensorIdNr, 0, ktWord, sensorID.IdNr);
        SetConfig(parSensorSNr, 0, ktWord, sensorID.SNr);
        FSensorID = sensorID;
        return;
    }
    case setMessKonfig: {
        const TMessKonfig &konfig = SettingOf<setMessKonfig>(value);
        SetConfig(parGain, 0, ktByte, konfig.Gain);
        SetConfig(parSampleRate, 0, ktByte, konfig.Rate);
        FStream->SetSampleRate(konfig.Rate);
        MarkValid(valSampleRate);
        return;
    }
    case setStiffness:
        SetConfig(parStiffness, 0, ktWord, SettingOf<setStiffness>(value));
        FStiffness = SettingOf<setStiffness>(value);
        MarkValid(valStiffness);
        return;
    default:
        UnknownSetting(setting);
    }
}

TSettingValue TSensorOT3::ReadSetting(TSetting setting)
{
    switch (setting) {
    case setMessart: {
        const uint16_t config = FStream->Status().Config;
        if (StandardFamily() == bsfPulse && FMessart < PulseKindLimit && config < PulseConfigLimit)
            FMessart = PulseKinds[static_cast<std::size_t>((config + 500) / 1000)] / 50 - 1;
        return SettingValue<setMessart>(FMessart);
    }
    case setReihung:
        return SettingValue<setReihung>(FStream->AutoSequ().Reihung());
    case setMemoryFull:
        return SettingValue<setMemoryFull>(false);
    case setMeasIndex:
        return SettingValue<setMeasIndex>(FStream->AutoSequ().MessIndex());
    case setHas5Points:
        return SettingValue<setHas5Points>(true);
    case setPointCount:
        return SettingValue<setPointCount>(GetConfig(parPointCount, 0, ktByte));
    case setCalib:
        return SettingValue<setCalib>(ReadCalib());
    case setCalDate:
        FCalDate = RecordFromNumber<TDatum>(GetConfig(parCalDate, 0, ktLong));
        MarkValid(valCalDate);
        return SettingValue<setCalDate>(FCalDate);
    case setCalTime:
        MarkValid(valCalTime);
        return SettingValue<setCalTime>(FCalTime);
    case setLimits:
        return SettingValue<setLimits>(FStream->Limits());
    case setTimings:
        return SettingValue<setTimings>(FStream->Times());
    case setSensorID: {
        TId sensorID;
        sensorID.IdNr = static_cast<uint16_t>(GetConfig(parSensorIdNr, 0, ktWord));
        sensorID.Vers = static_cast<uint8_t>(GetConfig(parSensorVers, 0, ktByte));
        sensorID.SNr = static_cast<uint16_t>(GetConfig(parSensorSNr, 0, ktWord));
        return SettingValue<setSensorID>(sensorID);
    }
    case setMessKonfig: {
        TMessKonfig konfig;
        konfig.Gain = static_cast<uint8_t>(GetConfig(parGain, 0, ktByte));
        konfig.Rate = ReadSampleRate();
        return SettingValue<setMessKonfig>(konfig);
    }
    case setStiffness:
        FStiffness = static_cast<int16_t>(static_cast<uint16_t>(GetConfig(parStiffness, 0, ktWord)));
        MarkValid(valStiffness);
        return SettingValue<setStiffness>(FStiffness);
    case setPreload:
        FPreload = CheckedNarrow<int16_t>(GetConfig(parPreload, 0, ktWord));
        MarkValid(valPreload);
        return SettingValue<setPreload>(FPreload);
    default:
        UnknownSetting(setting);
    }
}

uint64_t TSensorOT3::GetBlueAddr()
{
    const QByteArray bytes = GetConfigBytes(parBlueAddr, 0);
    if (bytes.size() > static_cast<qsizetype>(sizeof(uint64_t)))
        throw ERangeError(Tr("Die Bluetooth-Adresse der Box hat %1 Bytes").arg(bytes.size()));
    uint64_t address = 0;
    for (const char byte : bytes)
        address = (address << 8) | static_cast<uint8_t>(byte);
    return address;
}

void TSensorOT3::SetBlueName(const QString &value)
{
    SetConfigBytes(parBlueName, 0, EncodeFixedText(value.trimmed(), BlueNameSize));
}

QString TSensorOT3::GetBlueName()
{
    return TrimmedAnsi(GetConfigBytes(parBlueName, 0));
}

void TSensorOT3::WriteConfig(uint8_t par, uint8_t comp, TKonfTyp typ, const TKonfWert &value)
{
    if (FPaging && IsDeferred(par)) {
        FParams.push_back(TParam{par, comp, typ, value});
        return;
    }
    TSegment segment;
    const int length = BuildConfigWrite(segment, par, comp, typ, value);
    // The newer box keeps every written value; it has no working-memory-only write.
    FBox.Conversation(segment, jobKonfig2, opSetzen, length);
}

TKonfWert TSensorOT3::ReadConfig(uint8_t par, uint8_t comp, TKonfTyp typ)
{
    TSegment segment;
    const int length = BuildConfigRead(segment, par, comp);
    FBox.Conversation(segment, jobKonfig2, opLesen, length);
    return ConfigValue(segment, typ);
}

void TSensorOT3::ReadParams()
{
    ReadTaring();
    if (!IsValid(valSampleRate))
        ReadSampleRate();
    if (!IsValid(valCalDate))
        GetCalDate();
    if (!IsValid(valCalTime))
        GetCalTime();
    if (!IsValid(valStiffness))
        GetStiffness();
    if (!IsValid(valPreload))
        GetPreload();
}

void TSensorOT3::ReadTaring()
{
    FStream->SetTaring(GetConfig(parNoTara, 0, ktByte) == 0);
}

uint8_t TSensorOT3::ReadSampleRate()
{
    const auto rate = static_cast<uint8_t>(GetConfig(parSampleRate, 0, ktByte));
    FStream->SetSampleRate(rate);
    MarkValid(valSampleRate);
    return rate;
}

void TSensorOT3::MarkValid(TValidParam param)
{
    if (!ConfigPreparing())
        FValidParams |= 1u << param;
}

bool TSensorOT3::IsBaudSwitchable() const
{
    return FBox.DeviceHasFeature(dfHasBaudrate) && !HasDebugFlag(debugOhneBaudrateUmschaltung_OT3);
}

void TSensorOT3::SetHighBaud(bool high)
{
    if (!IsBaudSwitchable())
        return;
    if (high != FHighBaud) {
        SendCommand(cmBaudrate, high ? 2 : 1, 2);
        FHighBaud = high;
    }
    FBox.SwitchBaudrate(high);
}

void TSensorOT3::ConnectHighBaud()
{
    if (!IsBaudSwitchable()) {
        RequestVersion();
        return;
    }
    FBox.SwitchBaudrate(true);
    // A box at the low rate does not hear this attempt; the next plain one finds it.
    EndingAtLowRate([this] {
        RequestVersion();
        FHighBaud = true;
    });
}

void TSensorOT3::EndingAtLowRate(const std::function<void()> &step)
{
    try {
        step();
    } catch (...) {
        // The step's error is the one to report.
        try {
            SetHighBaud(false);
        } catch (const std::exception &error) {
            TLogger::Error(error);
        }
        throw;
    }
    SetHighBaud(false);
}

void TSensorOT3::Disconnect()
{
    SetHighBaud(false);
    SendCommand(cmDisconnect, 0, 1);
    FBox.GoOffline();
}

void TSensorOT3::SendCommand(TAnweisung anweisung, uint16_t parameter, int length)
{
    TSegment segment;
    segment.Set(TAuftrag{anweisung, parameter});
    FBox.Conversation(segment, jobAuftrag, length);
}

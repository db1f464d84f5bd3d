/*
 * Stands in for a box without hardware by playing force samples against the clock. Command and
 * PlayStep put the wanted mode into FNextModus, and OnlineTicker makes it the current mode on the
 * next tick, then plays the samples that have fallen due. The samples come from a downloaded array
 * that the simulated boxes of the program share, or else from a profile computed at the start of a
 * run. Settings live in members that a registry node reads at construction and writes at
 * destruction; a configuration exchange only takes time and counts steps.
 */
#include "box/simulation/Sensor.Simulation.h"

#include "box/conversation/Sensor.Comm.h"
#include "box/drivers/Sensor.General.h"
#include "box/drivers/Sensor.Standards.h"
#include "box/protocol/Sensor.Logger.h"
#include "box/simulation/Sensor.Mess.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Numerics.h"
#include "foundation/base/TimeLogging.h"
#include "foundation/registry/RegBinary.h"
#include "foundation/registry/RegNode.h"
#include "foundation/startup/ProductKey.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <limits>
#include <mutex>

namespace {
constexpr unsigned long ConfigDelayMs = 100;
constexpr uint32_t MessartStepMs = 4000;
constexpr int PulseMessarten = 10;
constexpr uint8_t IdleBattery = 75;
constexpr uint8_t BusyBattery = 50;
// A step of continuous measurement as long as a tester needs to enter it.
constexpr int SteadyStepMs = 60000;

// One downloaded force array for every simulated box of the program.
std::mutex downloadLock;
// The array is not changed once it is published, only replaced. A reader that holds a pointer can
// go on with it after another box has erased or replaced the download.
std::shared_ptr<const TSamples> downloaded;

bool IsPlaying(TModus mode)
{
    return mode == smThreshold || mode == smMeasure || mode == smLong || mode == smAuto;
}

// Puts one setting in front of the chain handed in and returns the new head. The item refers to
// the member given as data, which must therefore live as long as the registry node.
template <class T>
std::unique_ptr<TRegItem<>> Item(const char *name, T &data, const T &dflt, TRegFlags flags,
                                 std::unique_ptr<TRegItem<>> next)
{
    return std::make_unique<TRegItem<T>>(QString::fromUtf8(name), data, dflt, flags, std::move(next));
}

QString Tr(const char *text)
{
    return QCoreApplication::translate("Sensor.Simulation", text);
}
} // namespace

// ---- TSensorSim ------------------------------------------------------------------------------------------

TSensorSim::TSensorSim(TSensorComm &box, TSensorNum sn, const TDriverSetup &setup)
    : TSensor(box, sn, setup), FAutoSequ(std::make_unique<TAutoSim>()),
      FVerlauf(std::make_unique<TSensorMess>())
{
    FSensorType = btSim;
    FParam = std::make_unique<TSensorParamOT3>();
    Offer<IStraight>(this);
    // The order counts from here on. The node must exist before it is read, and the stored
    // settings must be there before the sample rate, the steady forces, the profile and the limits
    // are derived from them.
    BuildSettings();
    FRegNode->Read();
    FSampleRate = FParam->Rate2Val(FRate);
    ParseSteadyForces();
    LoadProfile();
    TakeStandardLimits();
    // The kind the box starts with lasts its 4 s like every later one.
    GetTickStamp(FMessartTimer);
}

TSensorSim::~TSensorSim()
{
    // Nothing may leave a destructor; a setting that cannot be written keeps its old value.
    try {
        FRegNode->Write();
    } catch (const std::exception &error) {
        TLogger::Error(error);
    }
}

void TSensorSim::BuildSettings()
{
    TBoxVersion version;
    version.TelMajor = 3;
    version.SoftMajor = 1;
    version.SoftBuild = 1;
    version.BoxID = {50, 1, 0, 1000};
    TCalib calib;
    calib.Count = 5;

    // The chain is built from its end: the first item has no successor, and each later one takes
    // over the chain so far. The values given here hold where the registry has no entry.
    std::unique_ptr<TRegItem<>> items = Item("Dauerschritt", FSteadyStepMs, SteadyStepMs, {}, {});
    items = Item("Dauerkraft", FSteadyText, QStringLiteral("0;1600;4000;8000"), {}, std::move(items));
    items = Item("KalTime", FCalTime, uint8_t(12), {}, std::move(items));
    items = Item("Kalib", FCalib, calib, rfAsBinary, std::move(items));
    items = Item("KalDate", FCalDate, TDatum{2017, 6, 1}, rfAsBinary, std::move(items));
    items = Item("Steifigkeit", FStiffness, int16_t(0), {}, std::move(items));
    items = Item("Verlauf", FVerlaufsName, QString(), {}, std::move(items));
    items = Item("Gain", FGain, uint8_t(0), {}, std::move(items));
    items = Item("Rate", FRate, uint8_t(8), {}, std::move(items));
    items = Item("Messart", FMessart, 0, {}, std::move(items));
    items = FAutoSequ->RegItems(std::move(items));
    items = Item("Richtlinie", FRichtlinie, richtKein, {}, std::move(items));
    items = Item("SensorID", FSensorID, TId{99, 2, 0, 2000}, rfAsBinary, std::move(items));
    items = Item("Version", FVersion, version, rfAsBinary, std::move(items));
    FRegNode = std::make_unique<TRegNode>(HKEY_CURRENT_USER, ProductKey() + QStringLiteral("\\Sim"),
                                          TRegFlags(), std::move(items));
}

// A profile named in the settings wins; an unknown name is logged and then treated like none, and
// the family of the standard decides. The document is only parsed here. Its samples are made in
// StartRun, so a run in progress keeps the ones it has.
void TSensorSim::LoadProfile()
{
    QString text;
    if (!FVerlaufsName.isEmpty()) {
        text = TSensorMess::EmbeddedProfile(FVerlaufsName);
        if (text.isEmpty())
            TLogger::Error(Tr("Warnung: Verlauf \"%1\" nicht vorhanden, es gilt der Verlauf der Richtlinie")
                               .arg(FVerlaufsName));
    }
    if (text.isEmpty())
        text = TSensorMess::EmbeddedProfile(StandardFamily() == bsfLift ? QStringLiteral("EN81")
                                                                        : QStringLiteral("VERLAUF1"));
    FVerlauf->LoadFromText(text);
}

// A standard without limits of its own leaves the present ones in force. An error is logged and
// goes no further, since the constructor calls this too.
void TSensorSim::TakeStandardLimits()
{
    try {
        if (const std::optional<TBoxLimits> standard = StandardLimits(FSampleRate)) {
            FLimits = standard->Limits;
            FTimes = standard->Times;
        }
    } catch (const std::exception &error) {
        TLogger::Error(error);
    }
}

void TSensorSim::ParseSteadyForces()
{
    FSteadyForces.clear();
    for (const QString &part : FSteadyText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int force = part.trimmed().toInt(&ok);
        // Forces are kept in 16 bits, so an entry like 70000 is logged and left out just like one
        // that is no number. If no entry remains, continuous measurement plays the samples
        // instead.
        if (ok && force >= std::numeric_limits<int16_t>::min() &&
            force <= std::numeric_limits<int16_t>::max())
            FSteadyForces.push_back(static_cast<int16_t>(force));
        else
            TLogger::Error(Tr("Warnung: Dauerkraft \"%1\" ist keine Kraft in Digits").arg(part));
    }
}

int16_t TSensorSim::SteadyForce() const
{
    // With steps of 60000 ms and the forces 0, 1600, 4000 and 8000, a run of 130 s is in step 2
    // and gives 4000; past the end the last force holds. The list must not be empty, or size() - 1
    // would wrap around; PlayStep checks this.
    const std::size_t step = FSteadyStepMs > 0 ? TicksSince(FRunStart) / uint32_t(FSteadyStepMs) : 0;
    return FSteadyForces[std::min(step, FSteadyForces.size() - 1)];
}

std::shared_ptr<const TSamples> TSensorSim::DownloadedForce()
{
    const std::lock_guard lock(downloadLock);
    return downloaded;
}

// The box counts as offline until the next tick takes over smReady, since GetOnline looks at
// FModus alone.
void TSensorSim::HandleOnline()
{
    TSensor::HandleOnline();
    FModus = smOff;
    FNextModus = smReady;
}

TBoxCapabilities TSensorSim::ModelDescription()
{
    const std::shared_ptr<const TSensorParam> codes = TSensorParam::CreateParam(btSim);
    return {.ConfigCodes = codes, .Details = {.Simulated = true, .Codes = codes}};
}

TBoxCapabilities TSensorSim::Description() const
{
    return ModelDescription();
}

bool TSensorSim::HasFeature(TFeature value) const
{
    switch (value) {
    case featureStraight:
    case featureAutoSequ3:
    case featureAutoSequ2:
    case featureAutoSequ5:
    case featureSingleSequ:
    case featureDownload:
    case featureSpline:
    case featureHasCalTime:
        return true;
    default:
        return false;
    }
}

bool TSensorSim::GetOnline() const
{
    return FModus != smOff;
}

TBoxVersion TSensorSim::GetVersion() const
{
    return FVersion;
}

TModus TSensorSim::GetMode() const
{
    return FModus;
}

TStatus TSensorSim::GetStatus() const
{
    TStatus status;
    status.Battery = IdleBattery;
    // While a run plays, the battery shows the lower value for 20 of every 50 ticks: at tick 119
    // the remainder is 19 and it reads 50, at tick 120 it is back at 75.
    if (IsPlaying(FModus) && FBox.TickerCount() % 50 < 20)
        status.Battery = BusyBattery;
    return status;
}

bool TSensorSim::Simulation() const
{
    return true;
}

void TSensorSim::SetRichtlinie(TRichtlinie value)
{
    if (!FConfigPrepare) {
        // The base class must take the new standard first, as the profile and the limits are
        // chosen by it. While FConfigPrepare is set nothing changes and only the step below is
        // made.
        TSensor::SetRichtlinie(value);
        LoadProfile();
        TakeStandardLimits();
    }
    WriteStep();
}

void TSensorSim::Command(TAnweisung anweisung)
{
    TSensor::Command(anweisung);
    switch (anweisung) {
    case cmNewMeas:
        // Without real time the run starts measuring at once; otherwise it waits in smThreshold
        // until a sample reaches the threshold.
        FNextModus = HasDebugFlag(debugKeineEchtzeitSimulation) ? smMeasure : smThreshold;
        StartRun();
        break;
    case cmLong:
        FNextModus = smLong;
        StartRun();
        break;
    case cmEndMeas:
        // Continuous measurement has no result to show and goes straight back to ready.
        FNextModus = FModus == smLong ? smReady : smResult;
        break;
    case cmOk:
        FAutoSequ->Next();
        FNextModus = smReady;
        break;
    case cmReady:
        FNextModus = smReady;
        FAutoSequ->Cancel();
        break;
    case cmErase: {
        FAutoSequ->Clear();
        // Erasing takes the download from the other simulated boxes as well. OnlineTicker leaves
        // smClear again after one tick.
        const std::lock_guard lock(downloadLock);
        downloaded.reset();
        FNextModus = smClear;
        break;
    }
    case cmTrigger:
        if (FModus != smLong)
            FNextModus = smMeasure;
        break;
    default:
        break;
    }
}

void TSensorSim::StartRun()
{
    FCurForce = 0;
    FMaxForce = 0;
    FRunCount = 0;
    FRunEmpty = 0;
    // The profile is computed for each run, so random shares and noise differ from one run to the
    // next. A download makes this needless, as it is played in place of the profile.
    if (!DownloadedForce())
        FVerlauf->CalcSignals(FSampleRate);
    FVerlaufPos = 0;
    GetTickStamp(FLastMeasTime);
    // Both stamps start equal but serve different ends: FLastMeasTime measures the time between
    // two play steps, FRunStart the whole run for the steady forces.
    FRunStart = FLastMeasTime;
}

// FlastModus must be saved before FModus is replaced, because AutoStep needs to know whether two
// ticks in a row were in smAuto. A mode that PlayStep sets takes effect on the next tick.
void TSensorSim::OnlineTicker()
{
    FlastModus = FModus;
    FModus = FNextModus;
    if (IsPlaying(FModus))
        PlayStep();
    else if (FModus == smClear)
        FNextModus = smReady;
    if (StandardFamily() == bsfPulse && FMessart < PulseMessarten &&
        TickIntervalElapsed(FMessartTimer, MessartStepMs))
        FMessart = (FMessart + 1) % PulseMessarten;
}

void TSensorSim::PlayStep()
{
    // A rig holds the force steady while the boxes settle: continuous measurement holds its steps.
    if (FNextModus == smLong && !FSteadyForces.empty() && !DownloadedForce()) {
        FCurForce = SteadyForce();
        return;
    }
    // This pointer keeps the array alive through the step, even if another thread erases the
    // download meanwhile.
    const std::shared_ptr<const TSamples> download = DownloadedForce();
    const TSamples &source = download ? *download : FVerlauf->Kraft();
    // A new download may be shorter than the position reached so far; the count then stays at 0
    // instead of going negative.
    const int left = std::max(0, static_cast<int>(source.size()) - FVerlaufPos);
    // Without real time the whole rest is played in a single step. Continuous measurement keeps to
    // the clock in either case: 20 ms at 2000 Hz allow 40 samples.
    int budget = std::numeric_limits<int>::max();
    if (!HasDebugFlag(debugKeineEchtzeitSimulation) || FNextModus == smLong)
        budget = Round<int>(TicksSinceRestart(FLastMeasTime) * FSampleRate / 1000);
    const int count = std::min(budget, left);

    int64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        const int16_t sample = source[FVerlaufPos + i];
        sum += sample;
        if (FNextModus == smLong)
            continue;
        if (FNextModus == smMeasure && sample > FMaxForce)
            FMaxForce = sample;
        // The threshold switches from waiting to measuring inside the loop, so the sample that
        // reaches it is already counted in FRunCount. FRunEmpty counts samples below the threshold
        // in a row and starts again at any sample that reaches it, while FRunCount runs on through
        // such gaps.
        if (sample >= FLimits.Schwellwert) {
            FNextModus = smMeasure;
            FRunEmpty = 0;
        } else if (FNextModus == smMeasure) {
            ++FRunEmpty;
        }
        if (FNextModus == smMeasure)
            ++FRunCount;
    }
    // The current force is the mean of the samples played in this step: 100, 200 and 300 give 200.
    // If time has passed but no sample is left, it drops to 0; if too little time has passed for
    // one sample, the last force stays.
    if (count > 0)
        FCurForce = static_cast<int16_t>(sum / count);
    else if (budget > 0)
        FCurForce = 0;
    FVerlaufPos += count;

    const bool exhausted = FVerlaufPos >= static_cast<int>(source.size());
    // The end is tested after the whole portion, so a run can go past its duration by part of a
    // step. Continuous measurement does not end here but waits for a command.
    if (FNextModus != smLong && (exhausted || FRunCount >= FTimes.Dauer || FRunEmpty >= FTimes.Leerlauf))
        EndRun();
}

void TSensorSim::EndRun()
{
    if (FAutoSequ->More())
        AutoStep();
    else
        FNextModus = FModus == smLong ? smReady : smResult;
}

// Moves to the next run of a sequence over several ticks. Once the force is below the threshold,
// the first tick asks for smAuto, the second enters it, and the third finds smAuto as the last
// mode too and starts the run. A run that is over while the force is still high stays in smMeasure
// until it drops.
void TSensorSim::AutoStep()
{
    if (FNextModus == smMeasure && FCurForce < FLimits.Schwellwert)
        FNextModus = smAuto;
    if (FNextModus == smAuto && FlastModus == smAuto) {
        FAutoSequ->Next();
        StartRun();
        // In real time the mode stays smAuto and the new run plays until a sample reaches the
        // threshold; without it there is no such wait.
        if (HasDebugFlag(debugKeineEchtzeitSimulation))
            FNextModus = smMeasure;
    }
}

// Takes about as long as an exchange is meant to take and drops the values, which StoreSetting has
// kept by itself. The debug flag that turns real time off also removes the wait.
void TSensorSim::WriteConfig(uint8_t, uint8_t, TKonfTyp, const TKonfWert &)
{
    if (!HasDebugFlag(debugKeineEchtzeitSimulation))
        QThread::msleep(ConfigDelayMs);
    TLogger::Text(ltConfig, QStringLiteral("Write Config"));
}

TKonfWert TSensorSim::ReadConfig(uint8_t, uint8_t, TKonfTyp)
{
    if (!HasDebugFlag(debugKeineEchtzeitSimulation))
        QThread::msleep(ConfigDelayMs);
    TLogger::Text(ltConfig, QStringLiteral("Read Config"));
    return {};
}

void TSensorSim::WriteStep()
{
    // Outside a configuration a setting costs no exchange and no step. ConfigStep comes after the
    // exchange, so progress is counted once the time has been spent.
    if (!FIsInConfig || !ConfigCounted())
        return;
    WriteConfig(0, 0, ktByte, {});
    ConfigStep();
}

void TSensorSim::ReadStep()
{
    if (!FIsInConfig || !ConfigCounted())
        return;
    ReadConfig(0, 0, ktByte);
    ConfigStep();
}

// ---- IMeasure
// ----------------------------------------------------------------------------------------------

void TSensorSim::ShowResult(TValid valid)
{
    FValid = valid;
}

TMessung TSensorSim::Measure(TMessAnf what)
{
    TMessung messung;
    switch (what) {
    case maKraft:
    // Both requests get the mean of the last play step. The result and the maximum share the
    // highest force of the run, along with the verdict that ShowResult left.
    case maDirekt:
        messung.Messwert = FCurForce;
        break;
    case maErgebnis:
    case maMaximum:
        messung.Messwert = FMaxForce;
        messung.Bewertung = static_cast<uint8_t>(FValid);
        break;
    default:
        break;
    }
    return messung;
}

// ---- IStraight
// -----------------------------------------------------------------------------------------------

TSamples TSensorSim::GetData() const
{
    const std::shared_ptr<const TSamples> download = DownloadedForce();
    return download ? *download : FVerlauf->Kraft();
}

TErgebnis TSensorSim::MeasResult()
{
    const TSamples played = GetData();
    TErgebnis ergebnis;
    ergebnis.ID = FAutoSequ->MessIndex();
    // The count goes into 16 bits. A profile always fits, as its computation refuses more than
    // 65535 samples.
    ergebnis.Vol = CheckedNarrow<uint16_t>(played.size());
    ergebnis.Bewertung = fUndef;
    ergebnis.Messtyp.Richtlinie = CheckedNarrow<uint8_t>(static_cast<int>(FRichtlinie));
    // A negative kind has no place in the unsigned field and is reported as 0.
    ergebnis.Messtyp.Messart = FMessart < 0 ? 0 : CheckedNarrow<uint8_t>(FMessart);
    DateTimeToZeit(QDateTime::currentDateTime(), ergebnis.Zeitpunkt);
    ergebnis.Sensor = FSensorID;
    ergebnis.CalDate = FCalDate;
    ergebnis.Rate = FRate;
    ergebnis.Offset = FCalib.Vorlast;
    ergebnis.Stiffness = FStiffness;
    ergebnis.Auto = FAutoSequ->Auto();
    ergebnis.CalTime = FCalTime;
    return ergebnis;
}

TResultat TSensorSim::MeasValue() const
{
    TResultat resultat;
    resultat.Values[0] = FMaxForce;
    return resultat;
}

// ---- IDownload
// -----------------------------------------------------------------------------------------------

void TSensorSim::Download(const TSamples &kraft, const TSamples &, const TOnLongStep &)
{
    // The copy is made before the lock is taken, so other boxes do not wait for it. An empty force
    // array removes the download, and the boxes play their profiles again; the travel samples and
    // the step callback are not used.
    auto copy = std::make_shared<const TSamples>(kraft);
    const std::lock_guard lock(downloadLock);
    downloaded = kraft.empty() ? nullptr : std::move(copy);
}

// ---- Settings
// -------------------------------------------------------------------------------------------------

void TSensorSim::WriteSetting(TSetting setting, const TSettingValue &value)
{
    if (!FConfigPrepare) {
        // The calibration is checked before it replaces the stored one. While FConfigPrepare is
        // set, neither the check nor the storing takes place, but WriteStep still runs.
        if (setting == setCalib)
            TSensorGen::CheckSpline(SettingOf<setCalib>(value));
        StoreSetting(setting, value);
    }
    WriteStep();
}

TSettingValue TSensorSim::ReadSetting(TSetting setting)
{
    TSettingValue value = StoredSetting(setting);
    // These two are answered without an exchange and so take no step of the configuration.
    if (setting != setHas5Points && setting != setPointCount)
        ReadStep();
    return value;
}

void TSensorSim::StoreSetting(TSetting setting, const TSettingValue &value)
{
    switch (setting) {
    case setMessart:
        FMessart = SettingOf<setMessart>(value);
        return;
    case setReihung:
        FAutoSequ->SetReihung(SettingOf<setReihung>(value));
        return;
    case setCalib:
        FCalib = SettingOf<setCalib>(value);
        return;
    case setCalDate:
        FCalDate = SettingOf<setCalDate>(value);
        return;
    case setCalTime:
        FCalTime = SettingOf<setCalTime>(value);
        return;
    case setLimits:
        FLimits = SettingOf<setLimits>(value);
        return;
    case setTimings:
        FTimes = SettingOf<setTimings>(value);
        return;
    case setBoxID:
        FVersion.BoxID = SettingOf<setBoxID>(value);
        return;
    case setSensorID:
        FSensorID = SettingOf<setSensorID>(value);
        return;
    case setMessKonfig:
        FGain = SettingOf<setMessKonfig>(value).Gain;
        FRate = SettingOf<setMessKonfig>(value).Rate;
        // The sample rate must follow the rate code, as playback and the next profile computation
        // use it. Samples already computed keep the old rate until the next run.
        FSampleRate = FParam->Rate2Val(FRate);
        return;
    case setStiffness:
        FStiffness = SettingOf<setStiffness>(value);
        return;
    default:
        UnknownSetting(setting);
    }
}

// Answers from the members alone. The memory is reported as not full, and the index and the
// sequence come from FAutoSequ. The preload is the same calibration value that MeasResult gives as
// the offset, so it changes with setCalib.
TSettingValue TSensorSim::StoredSetting(TSetting setting) const
{
    switch (setting) {
    case setMessart:
        return SettingValue<setMessart>(FMessart);
    case setReihung:
        return SettingValue<setReihung>(FAutoSequ->Reihung());
    case setMemoryFull:
        return SettingValue<setMemoryFull>(false);
    case setMeasIndex:
        return SettingValue<setMeasIndex>(FAutoSequ->MessIndex());
    case setHas5Points:
        return SettingValue<setHas5Points>(true);
    case setPointCount:
        return SettingValue<setPointCount>(FCalib.Count);
    case setCalib:
        return SettingValue<setCalib>(FCalib);
    case setCalDate:
        return SettingValue<setCalDate>(FCalDate);
    case setCalTime:
        return SettingValue<setCalTime>(FCalTime);
    case setLimits:
        return SettingValue<setLimits>(FLimits);
    case setTimings:
        return SettingValue<setTimings>(FTimes);
    case setSensorID:
        return SettingValue<setSensorID>(FSensorID);
    case setMessKonfig:
        return SettingValue<setMessKonfig>(TMessKonfig{FGain, FRate, 0, 0});
    case setStiffness:
        return SettingValue<setStiffness>(FStiffness);
    case setPreload:
        return SettingValue<setPreload>(FCalib.Vorlast);
    default:
        UnknownSetting(setting);
    }
}

// ---- ISetup
// ----------------------------------------------------------------------------------------------------

void TSensorSim::RequestVersion()
{}

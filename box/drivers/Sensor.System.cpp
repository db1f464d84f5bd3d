/*
 * Implements the model-independent part of a box driver: it binds to the conversation's events,
 * counts and reports configuration accesses, and passes live values to the main thread. A
 * configuration transaction starts with PrepareConfig, during which accesses are only counted;
 * after BeginSetConfig or BeginGetConfig the same calls reach the model's WriteConfig or
 * ReadConfig, and EndConfig closes it. The two handlers are copied under their own mutex and
 * called after it is released. Many of the plain answers are defaults that a model overrides.
 */
#include "box/drivers/Sensor.System.h"

#include "box/conversation/Sensor.Comm.h"
#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Logger.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {
bool IsRunningMode(TModus mode)
{
    return mode == smThreshold || mode == smMeasure || mode == smLong || mode == smResult || mode == smAuto;
}

// A number for a byte or word parameter must fit its width, read signed or unsigned; anything else
// would be cut silently on the way into the box.
void CheckKonfRange(TKonfTyp typ, int32_t value)
{
    switch (typ) {
    case ktByte:
        // The range spans both readings of a byte: 200 and -56 are the same bits and both pass,
        // while 300 would be cut to 44 and is refused.
        if (value < -128 || value > 255)
            throw ERangeError();
        break;
    case ktWord:
        if (value < -32768 || value > 65535)
            throw ERangeError();
        break;
    case ktLong:
        break;
    case ktPoint:
        throw ESensor(QCoreApplication::translate("Sensor.System", "Konfigurationswert ohne Byte-Folge"));
    }
}
} // namespace

TSensor::TSensor(TSensorComm &box, TSensorNum sn, const TDriverSetup &setup)
    : FSn(sn), FBox(box), FStandards(setup.Standards)
{
    Offer<ISensor>(this);
    Offer<IMeasure>(this);
    Offer<IDownload>(this);
    Offer<ICalib>(this);
    Offer<ISetup>(this);
    // A box that guessed the family would play the wrong profile or keep the wrong measuring kind
    // without anyone noticing.
    if (!FStandards.Family)
        throw EMorvellant(QCoreApplication::translate("Sensor.Standards",
                                                      "Die Richtlinien sind der Box-Schicht nicht bekannt"));
    // Bound only after the lookup check: when a constructor throws, its destructor does not run,
    // and the conversation would keep callbacks into a dead object.
    FBox.OnOnline = [this] { HandleOnline(); };
    FBox.OnOffline = [this] { HandleOffline(); };
    FBox.OnTracking = [this] { HandleTracking(); };
}

std::optional<TBoxLimits> TSensor::StandardLimits(double sampleRate) const
{
    if (!FStandards.Limits)
        return std::nullopt;
    return FStandards.Limits(FRichtlinie, sampleRate);
}

TSensor::~TSensor()
{
    {
        // Queued live values share this event and read its handler on delivery, so those still
        // waiting find it empty and are dropped.
        const std::lock_guard lock(FOnMeasure->Lock);
        FOnMeasure->Handler = nullptr;
    }
    // Unbound before GoOffline, so that going offline cannot call back into a driver whose derived
    // part is already destroyed.
    FBox.OnOnline = nullptr;
    FBox.OnOffline = nullptr;
    FBox.OnTracking = nullptr;
    FBox.GoOffline();
}

QString TSensor::Name() const
{
    return QString::fromLatin1(BoxModel(FSensorType).Name);
}

void TSensor::HandleOnline()
{
    FLastMode = smOff;
}

void TSensor::HandleOffline()
{}

void TSensor::OnlineTicker()
{}

TSensorNum TSensor::GetNum() const
{
    return FSn;
}

bool TSensor::GetOnline() const
{
    return false;
}

QString TSensor::GetDeviceIdent() const
{
    return FBox.DeviceIdent();
}

TBoxVersion TSensor::GetVersion() const
{
    return FBox.Version;
}

TModus TSensor::GetMode() const
{
    return smOff;
}

TModus TSensor::GetLastMode() const
{
    return FLastMode;
}

TStatus TSensor::GetStatus() const
{
    return {};
}

const TSensorParam &TSensor::GetParam() const
{
    return *FParam;
}

void TSensor::SetRawMode(bool)
{}

bool TSensor::GetRawMode() const
{
    return false;
}

void TSensor::SetOnMeasure(TOnMeasure handler)
{
    const std::lock_guard lock(FOnMeasure->Lock);
    FOnMeasure->Handler = std::move(handler);
}

void TSensor::SetOnConfig(TOnConfig handler)
{
    const std::lock_guard lock(FOnConfigLock);
    FOnConfig = std::move(handler);
}

TBoxCapabilities TSensor::Capabilities() const
{
    TBoxCapabilities capabilities = Description();
    for (int feature = 0; feature < TEnumInfo<TFeature>::DeclaredCount; ++feature)
        if (HasFeature(TFeature(feature)))
            capabilities.Features.include(TFeature(feature));
    return capabilities;
}

TBoxCapabilities TSensor::Description() const
{
    // Built from FSensorType rather than taken from FParam, and shared by both fields, so the
    // answer can outlive the driver.
    const std::shared_ptr<const TSensorParam> codes = TSensorParam::CreateParam(FSensorType);
    return {.ConfigCodes = codes, .Details = {.Codes = codes}};
}

bool TSensor::HasFeature(TFeature) const
{
    return false;
}

bool TSensor::HasRichtlinie(TRichtlinie) const
{
    return true;
}

QString TSensor::StatusStr() const
{
    const TModus mode = GetMode();
    if (mode == smThreshold || mode == smResult || mode == smService)
        return QStringLiteral("%1 (%2)").arg(ModusCaption(smReady), ModusCaption(mode));
    return ModusCaption(mode);
}

void TSensor::FillTestIDs()
{
    FBox.FillTestIDs();
}

bool TSensor::Simulation() const
{
    return false;
}

bool TSensor::IsInConfig() const
{
    return FIsInConfig;
}

TRichtlinie TSensor::GetRichtlinie()
{
    return FRichtlinie;
}

void TSensor::CancelMode()
{
    // The first cancel in smMeasure sends cmReady, a second sends nothing, because FAborted blocks
    // it until the next Command.
    if (IsRunningMode(GetMode()) && !FAborted)
        Command(cmReady);
    // Set after Command, which clears the flag; it is also set when no mode was running.
    FAborted = true;
}

TRomStatus TSensor::RomStatus()
{
    return rsValid;
}

void TSensor::OpenMeasure()
{}

void TSensor::CloseMeasure()
{}

void TSensor::Command(TAnweisung anweisung)
{
    TLogger::Command(anweisung);
    FAborted = false;
}

void TSensor::PrepareConfig()
{
    // Both counters start at zero here and nowhere else in the transaction, so the step number
    // runs on through a set pass and a following get pass.
    FConfigPrepare = true;
    FIsInConfig = true;
    FConfigCount = 0;
    FConfigStep = 0;
}

void TSensor::BeginSetConfig(bool persistent)
{
    FConfigPrepare = false;
    FIsInConfig = true;
    FConfigSetOnly = !persistent;
}

void TSensor::EndSetConfig()
{
    // FIsInConfig stays true, so a get pass can follow within the same transaction; only EndConfig
    // clears it.
    FConfigPrepare = false;
    FConfigSetOnly = false;
}

void TSensor::BeginGetConfig()
{
    FConfigPrepare = false;
    FIsInConfig = true;
}

void TSensor::EndGetConfig()
{
    FConfigPrepare = false;
}

void TSensor::EndConfig()
{
    FConfigPrepare = false;
    FIsInConfig = false;
    FConfigSetOnly = false;
}

int TSensor::ConfigCount() const
{
    return FConfigCount;
}

void TSensor::SetRichtlinie(TRichtlinie value)
{
    FRichtlinie = value;
}

void TSensor::UnknownSetting(TSetting setting) const
{
    throw ESensor(
        QCoreApplication::translate("Sensor.System", "Der Treiber %1 kennt die Einstellung %2 nicht")
            .arg(Name())
            .arg(static_cast<int>(setting)));
}

bool TSensor::ConfigCounted()
{
    // Three accesses in the counting pass make ConfigCount 3; repeated in the set pass, they
    // report steps 1, 2 and 3 to the OnConfig handler.
    if (!FConfigPrepare)
        return true;
    ++FConfigCount;
    return false;
}

void TSensor::ConfigStep()
{
    ++FConfigStep;
    TOnConfig handler;
    {
        const std::lock_guard lock(FOnConfigLock);
        handler = FOnConfig;
    }
    // Called without the lock, so the handler may itself call SetOnConfig; std::mutex cannot be
    // locked twice by one thread.
    if (handler)
        handler(FConfigStep);
}

void TSensor::SetConfig(uint8_t par, uint8_t comp, TKonfTyp typ, int32_t value)
{
    // Checked ahead of the counting, so an unfit value already raises in the counting pass, before
    // anything is written.
    CheckKonfRange(typ, value);
    if (!ConfigCounted())
        return;
    WriteConfig(par, comp, typ, TKonfWert{value, {}});
    // Reached only when WriteConfig returns; an access that raises is not reported as a step.
    ConfigStep();
}

int32_t TSensor::GetConfig(uint8_t par, uint8_t comp, TKonfTyp typ)
{
    if (typ == ktPoint)
        throw ESensor(QCoreApplication::translate("Sensor.System", "Konfigurationswert ohne Byte-Folge"));
    // The 0 of the counting pass is a placeholder, not a value read from the box.
    if (!ConfigCounted())
        return 0;
    const int32_t value = ReadConfig(par, comp, typ).Zahl;
    ConfigStep();
    return value;
}

void TSensor::SetConfigBytes(uint8_t par, uint8_t comp, const QByteArray &value)
{
    if (!ConfigCounted())
        return;
    WriteConfig(par, comp, ktPoint, TKonfWert{0, value});
    ConfigStep();
}

QByteArray TSensor::GetConfigBytes(uint8_t par, uint8_t comp)
{
    // Likewise, an empty array in the counting pass says nothing about the box's bytes.
    if (!ConfigCounted())
        return {};
    QByteArray value = ReadConfig(par, comp, ktPoint).Bytes;
    ConfigStep();
    return value;
}

void TSensor::HandleTracking()
{
    // Taken before the ticker, which may change the mode: GetLastMode then gives the mode before
    // this step, and the log below gets the one after it.
    FLastMode = GetMode();
    {
        const TLoginEntry login(Name(), ltStatus);
        OnlineTicker();
    }
    TLogger::Mode(GetMode(), FSn);
}

void TSensor::DoOnMeasure(int messwert, int rohwert)
{
    QCoreApplication *app = QCoreApplication::instance();
    {
        const std::lock_guard lock(FOnMeasure->Lock);
        // Spares the event queue when nobody listens; this early look does not replace the second
        // one at delivery.
        if (!FOnMeasure->Handler || !app)
            return;
    }
    // The queued call captures this shared pointer and not the driver, so the event lives until
    // the call has run.
    std::shared_ptr<TMeasureEvent> event = FOnMeasure;
    QMetaObject::invokeMethod(
        app,
        [event, messwert, rohwert] {
            TOnMeasure handler;
            {
                const std::lock_guard lock(event->Lock);
                // Read at delivery, so a value queued under one handler goes to whichever handler
                // is set by then.
                handler = event->Handler;
            }
            if (handler)
                handler(messwert, rohwert);
        },
        Qt::QueuedConnection);
}

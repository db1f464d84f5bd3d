#include "box/service/Sensor.Factory.h"

#include "box/conversation/Sensor.Comm.h"
#include "box/drivers/Sensor.BoxOptions.h"
#include "box/drivers/Sensor.OT3.h"
#include "box/drivers/Sensor.OTR2.h"
#include "box/protocol/Sensor.Logger.h"
#include "box/service/Sensor.Sync.h"
#include "box/simulation/Sensor.Simulation.h"
#include "box/transport/Sensor.Manager.h"
#include "foundation/base/Global.h"

TSensorFactory::TSensorFactory(TSensorNum sn, IBoxOptions &options, TDriverSetup setup)
    : FSn(sn), FOptions(options), FSetup(std::move(setup))
{
    LoadBoxType();
}

TBoxCapabilities TSensorFactory::Capabilities(TBoxType model)
{
    switch (model) {
    case btOTR2:
    case btOTR2_2: {
        const std::shared_ptr<const TSensorParam> codes = TSensorParam::CreateParam(model);
        return {.KeepsMeasurements = true,
                .ConfigWindow = cwClockAndEncoder,
                .ConfigCodes = codes,
                .Details = {.RatingAndTravel = 0,
                            .EffectiveForce = 37,
                            .PulseDuration = 29,
                            .AutoSequence = 55,
                            .Codes = codes}};
    }
    case btOT3: {
        const std::shared_ptr<const TSensorParam> codes = TSensorParam::CreateParam(model);
        return {.ConfigCodes = codes, .Details = {.Codes = codes}};
    }
    case btSim: {
        const std::shared_ptr<const TSensorParam> codes = TSensorParam::CreateParam(model);
        return {.ConfigCodes = codes, .Details = {.Simulated = true, .Codes = codes}};
    }
    default:
        // No model known yet (the first start, a box not recognised): the newer model's configuration
        // window, which offers nothing that only the older box has; records by the older model's codes,
        // as the older model's driver serves such a box until it names its model.
        return {.ConfigCodes = TSensorParam::CreateParam(btOT3),
                .Details = {.Codes = TSensorParam::CreateParam(btNone)}};
    }
}

TBoxType TSensorFactory::BoxType() const
{
    const std::lock_guard lock(FLock);
    return FBoxType;
}

bool TSensorFactory::Online() const
{
    const std::lock_guard lock(FLock);
    return FOnline;
}

void TSensorFactory::LoadBoxType()
{
    const TBoxType stored = FOptions.SlotModel(FSn);
    const std::lock_guard lock(FLock);
    FBoxType = stored;
}

void TSensorFactory::SaveBoxType()
{
    QueueSave(BoxType());
}

void TSensorFactory::QueueSave(TBoxType model)
{
    if (model != btOTR2 && model != btOTR2_2 && model != btOT3)
        return;
    IBoxOptions &options = FOptions;
    const TSensorNum sn = FSn;
    QueueToMain([&options, sn, model] {
        if (options.SlotModel(sn) == model)
            return;
        options.SetSlotModel(sn, model);
        // A queued call has no caller to raise to: a failed save is shown as the box layer's errors are.
        try {
            options.Save();
        } catch (const std::exception &) {
            TDeviceManager::SyncHandleException(std::current_exception());
        }
    });
}

void TSensorFactory::SetBoxType(TBoxType value)
{
    const std::lock_guard lock(FLock);
    DoSetBoxType(value);
}

void TSensorFactory::DoSetBoxType(TBoxType value)
{
    if (value != btNone)
        FBoxType = value;
    else if (FBoxType == btSim)
        LoadBoxType();
}

std::unique_ptr<TSensor> TSensorFactory::GetSensor(TSensorComm &box)
{
    const std::lock_guard lock(FLock);
    return CreateSensor(box);
}

std::unique_ptr<TSensor> TSensorFactory::CreateSensor(TSensorComm &box)
{
    std::unique_ptr<TSensor> sensor;
    switch (FBoxType) {
    case btNone:
    case btOTR2:
    case btOTR2_2:
        sensor = std::make_unique<TSensorOTR2>(box, FSn, FSetup);
        break;
    case btOT3:
        sensor = std::make_unique<TSensorOT3>(box, FSn, FOptions, FSetup);
        break;
    case btSim:
        sensor = std::make_unique<TSensorSim>(box, FSn, FSetup);
        break;
    default:
        throw EMorvellant(QStringLiteral("Unknown Box Type"));
    }
    TLogger::Fabricate(FBoxType);
    box.SetSensorType(FBoxType);
    return sensor;
}

void TSensorFactory::Ticker(TSensorComm &box, std::unique_ptr<TSensor> &sensor)
{
    const std::lock_guard lock(FLock);
    if (!FOnline && box.Online())
        FBoxType = VersionBoxType(box.Version);
    // The conversation only brings a driver online and tracks it while its own model is of the box's
    // family; a slot that expected no model (the first start) would otherwise never track its box.
    if (!sensor || !SameBoxFamily(FBoxType, sensor->SensorType()) ||
        !SameBoxFamily(FBoxType, box.SensorType())) {
        QueueSave(FBoxType);
        if (sensor)
            TLogger::Discreate(sensor->Name());
        sensor.reset();
        sensor = CreateSensor(box);
    }
    FOnline = box.Online();
}

void TSensorFactory::Swap(TSensorFactory &other)
{
    if (&other == this)
        return;
    const std::scoped_lock lock(FLock, other.FLock);
    const bool online = FOnline;
    const TBoxType model = FBoxType;
    FOnline = other.FOnline;
    FBoxType = other.FBoxType;
    other.FOnline = online;
    other.DoSetBoxType(model);
}

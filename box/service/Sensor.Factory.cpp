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

namespace {
// The driver of a model on the slot's conversation.
using TMake = std::unique_ptr<TSensor> (*)(TSensorComm &box, TSensorNum sn, IBoxOptions &options,
                                           const TDriverSetup &setup);

template <class Driver>
std::unique_ptr<TSensor> Make(TSensorComm &box, TSensorNum sn, IBoxOptions &, const TDriverSetup &setup)
{
    return std::make_unique<Driver>(box, sn, setup);
}

// The newer model keeps its sequence numbering in the options.
std::unique_ptr<TSensor> MakeNewer(TSensorComm &box, TSensorNum sn, IBoxOptions &options,
                                   const TDriverSetup &setup)
{
    return std::make_unique<TSensorOT3>(box, sn, options, setup);
}

// No model known yet (the first start, a box not recognised): the newer model's configuration window,
// which offers nothing that only the older box has; records by the older model's codes, as the older
// model's driver serves such a box until it names its model.
TBoxCapabilities Unknown()
{
    return {.ConfigCodes = TSensorParam::CreateParam(btOT3),
            .Details = {.Codes = TSensorParam::CreateParam(btNone)}};
}

// One row per model: the driver class that serves it, what a box of it can do before it is online,
// and whether the options keep it as the model a slot expects (a real box that named its model).
struct TModelRow
{
    TBoxType Model;
    TMake Driver;
    TBoxCapabilities (*Description)();
    bool Stored;
};

constexpr TModelRow Models[] = {
    {btNone, Make<TSensorOTR2>, Unknown, false},
    {btOTR2, Make<TSensorOTR2>, TSensorOTR2::ModelDescription, true},
    {btOTR2_2, Make<TSensorOTR2>, TSensorOTR2::ModelDescription, true},
    {btOT3, MakeNewer, TSensorOT3::ModelDescription, true},
    {btSim, Make<TSensorSim>, TSensorSim::ModelDescription, false},
};

const TModelRow *RowOf(TBoxType model)
{
    for (const TModelRow &row : Models)
        if (row.Model == model)
            return &row;
    return nullptr;
}
} // namespace

TSensorFactory::TSensorFactory(TSensorNum sn, IBoxOptions &options, TDriverSetup setup)
    : FSn(sn), FOptions(options), FSetup(std::move(setup))
{
    LoadBoxType();
}

TBoxCapabilities TSensorFactory::Capabilities(TBoxType model)
{
    const TModelRow *row = RowOf(model);
    return row ? row->Description() : Unknown();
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
    const TModelRow *row = RowOf(model);
    if (!row || !row->Stored)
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
    const TModelRow *row = RowOf(FBoxType);
    if (!row)
        throw EMorvellant(QStringLiteral("Unknown Box Type"));
    std::unique_ptr<TSensor> sensor = row->Driver(box, FSn, FOptions, FSetup);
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

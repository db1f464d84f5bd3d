/*
 * Serves the windows with the boxes at two slots, snMain and snRef. The first model opened at a
 * slot creates its TSensorClients and the last one closed frees it, while the factories live as
 * long as the service and so remember the expected model in between. Box access goes through
 * Login, whose TSensorLogin logs out when it is destroyed. Device choice and port lists are passed
 * on to TDeviceManager. A port check runs on a pool thread with a conversation of its own and must
 * end before the service does.
 */
#include "box/service/Sensor.Service.h"

#include "box/catalog/Sensor.Info.h"
#include "box/conversation/Sensor.Comm.h"
#include "box/drivers/Sensor.Setup.h"
#include "box/drivers/Sensor.System.h"
#include "box/protocol/Sensor.Errors.h"
#include "box/service/Sensor.Factory.h"
#include "box/service/Sensor.Sync.h"
#include "box/transport/Sensor.DeviceNotify.h"
#include "box/transport/Sensor.Manager.h"
#include "foundation/base/Global.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <mutex>
#include <utility>

namespace {
std::mutex currentLock;
std::unique_ptr<TSensorServer> current;

// Port checks still running; the service waits for them before it goes.
std::atomic<int> portChecks{0};
} // namespace

TSensorServer::TSensorServer(IBoxOptions &options, TBoxStandardLookup standards, ISymbolLookup *symbols)
    : FSensorInfo(std::make_unique<TSensorInfo>()), FSymbols(symbols)
{
    // A stream runs inside a login at its slot, so the slot exists; a driver without a slot (the port
    // check's) never streams.
    const TDriverSetup setup{standards, [this](TSensorNum sn, TTickerPriority priority) {
                                 if (TSensorClients *slot = sn <= snRef ? FClients[sn].load() : nullptr)
                                     slot->SetTickerPriority(priority);
                             }};
    // Both factories exist from the start, even without a window: PortCheck, MainBoxType and
    // ExchangePorts use them when the slot itself is absent.
    FFactories[snMain] = std::make_unique<TSensorFactory>(snMain, options, setup);
    FFactories[snRef] = std::make_unique<TSensorFactory>(snRef, options, setup);
    FDeviceNotify = std::make_unique<TDeviceNotify>([] {
        try {
            TDeviceManager::Current().DeviceChanged();
        } catch (const std::exception &error) {
            TLogger::Error(error);
        }
    });
}

TSensorServer::~TSensorServer()
{
    // A running port check holds this and uses FFactories and FSymbols, so the count must reach 0
    // before anything is torn down. The notifier goes next, ahead of the slots.
    WaitRunningQueued([] { return portChecks == 0; });
    FDeviceNotify.reset();
    for (const TSensorNum sn : {snMain, snRef})
        FreeSlot(sn);
}

TSensorServer &TSensorServer::Current()
{
    const std::lock_guard lock(currentLock);
    if (!current)
        throw Exception(QStringLiteral("Sensor-Service fehlt"));
    return *current;
}

void TSensorServer::Install(std::unique_ptr<TSensorServer> server)
{
    const std::lock_guard lock(currentLock);
    current = std::move(server);
}

void TSensorServer::Uninstall()
{
    // Moved out under the lock but destroyed after it is released: the destructor waits for other
    // work, and anything calling Current() meanwhile would block on currentLock. Such a call
    // raises instead, as current is already empty.
    std::unique_ptr<TSensorServer> gone;
    {
        const std::lock_guard lock(currentLock);
        gone = std::move(current);
    }
}

void TSensorServer::AddErrorInfo(ESensor &error)
{
    if (const TSensorClients *slot = FClients[error.SensorNum()])
        slot->AddVersionInfo(error);
}

// Raises for a number beyond snRef as well as for a slot without a window. The message counts from
// 1, so a slot number of 0 reads as box 1.
TSensorClients &TSensorServer::Slot(TSensorNum sn) const
{
    TSensorClients *slot = sn <= snRef ? FClients[sn].load() : nullptr;
    if (!slot)
        throw EMorvellant(
            QCoreApplication::translate("Sensor.Service", "Kein Fenster an der Box %1 angemeldet")
                .arg(int(sn) + 1));
    return *slot;
}

void TSensorServer::Open(ISensorModel &model, TSensorNum sn)
{
    TSensorClients *slot = FClients[sn];
    if (!slot) {
        slot = new TSensorClients(sn, *FFactories[sn], FSymbols,
                                  [this](ISensor &sender) { UpdateSensor(sender); });
        // Published only once constructed, since other threads look the slot up through this
        // pointer, the tick priority callback among them.
        FClients[sn] = slot;
    }
    TLogger::Open(model.GetModelName());
    slot->AddClient(model);
}

void TSensorServer::FreeSlot(TSensorNum sn)
{
    // The pointer is cleared before the delete starts, so a lookup during the slot's destruction
    // finds none. Without a slot this deletes nullptr, which does nothing.
    delete FClients[sn].exchange(nullptr);
}

void TSensorServer::CloseEverywhere(ISensorModel &model)
{
    // Close may free the slot, so the pointer is loaded afresh for each number. A failure at the
    // main slot is reported inside Close and does not keep the reference slot from being closed.
    for (const TSensorNum sn : {snMain, snRef})
        if (TSensorClients *slot = FClients[sn]; slot && slot->Find(model))
            Close(model, sn);
}

void TSensorServer::Close(ISensorModel &model, TSensorNum sn)
{
    try {
        TSensorClients *slot = FClients[sn];
        if (!slot)
            throw EMorvellant(QStringLiteral("Morvellant Close Error"));
        // Held back until the slot, the device choice and the port scan are dealt with, then
        // raised again for the handlers below. Raising at once would leave an empty slot behind.
        std::exception_ptr error;
        try {
            slot->RemoveClient(model);
        } catch (...) {
            error = std::current_exception();
        }
        // A slot whose last model left goes, also when closing its box failed.
        if (slot->Empty()) {
            FreeSlot(sn);
            // A restart keeps the slot's device choice. After ChooseDevice, SetDirect has stored
            // the new device and Restart has set FRestart, so when the last window leaves, the
            // choice survives and the flag is used up; the next ordinary close resets the choice.
            if (!FRestart)
                TDeviceManager::Current().ResetDirect(sn);
            FRestart = false;
        }
        TLogger::Close(model.GetModelName());
        if (!FClients[snMain] && !FClients[snRef])
            TDeviceManager::Current().StopScanDevice();
        if (error)
            std::rethrow_exception(error);
    } catch (const ESensor &error) {
        TLogger::Error(error);
    } catch (...) {
        TDeviceManager::SyncHandleException(std::current_exception());
    }
}

ISensor &TSensorServer::Sensor(TSensorNum sn)
{
    TSensor *sensor = Slot(sn).Sensor();
    if (!sensor)
        throw EMorvellant(QStringLiteral("Unknown Box Type"));
    return *sensor;
}

bool TSensorServer::Online(TSensorNum sn) const
{
    TSensorClients *slot = sn <= snRef ? FClients[sn].load() : nullptr;
    const TSensor *sensor = slot ? slot->Sensor() : nullptr;
    return sensor && sensor->GetOnline();
}

TSensorLogin TSensorServer::Login(ISensorModel &model, TSensorNum sn, TLoginType loginType)
{
    TSensorClients &slot = Slot(sn);
    // Enters the slot before the guard exists: when this raises, no TSensorLogin is built and no
    // logout runs for a login that failed.
    slot.Login(model, loginType);
    return TSensorLogin(slot, model);
}

void TSensorServer::MissingInterface(const char *name)
{
    throw EMorvellant(QStringLiteral("Interface \"%1\" is missing").arg(QLatin1String(name)));
}

TSensorLogin::TSensorLogin(TSensorClients &slot, ISensorModel &model) : m_slot(&slot), m_model(&model)
{}

// Empties the source's slot, so that of the two objects just the new one logs out.
TSensorLogin::TSensorLogin(TSensorLogin &&other) noexcept
    : m_slot(std::exchange(other.m_slot, nullptr)), m_model(other.m_model)
{}

TSensorLogin::~TSensorLogin()
{
    if (!m_slot)
        return;
    // Runs while an error may be unwinding; its own failure can only be logged.
    try {
        m_slot->Logout(*m_model);
    } catch (const std::exception &error) {
        TLogger::Error(error);
    }
}

bool TSensorServer::ExchangePorts(ISensorModel &model)
{
    // Both slots are checked before anything changes, so an answer of false leaves devices and
    // factories as they were. A slot without windows does not stand in the way.
    for (const TSensorNum sn : {snMain, snRef})
        if (TSensorClients *slot = FClients[sn]; slot && !slot->IsOnlyClient(model))
            return false;
    TDeviceManager::Current().SwapDevice();
    // The expected model moves with its device; otherwise each slot would expect the model of the
    // box it has just given away.
    FFactories[snMain]->Swap(*FFactories[snRef]);
    return true;
}

void TSensorServer::Restart(TSensorNum sn)
{
    TSensorClients &slot = Slot(sn);
    FRestart = true;
    slot.SetNoTicker(true);
    struct TResume
    {
        TSensorClients &Slot;
        ~TResume() { Slot.SetNoTicker(false); }
    } resume{slot};
    slot.RestartAll();
}

std::vector<TDeviceChoice> TSensorServer::DeviceChoices() const
{
    std::vector<TDeviceChoice> choices;
    for (const TDevice *device : TDeviceManager::Current().GetDevices())
        choices.push_back({device->MenuName(), device->Identifier()});
    return choices;
}

QStringList TSensorServer::PortList() const
{
    return TDeviceManager::Current().GetDeviceList();
}

QString TSensorServer::PortName(const QString &ident) const
{
    return TDeviceManager::Current().DeviceIdentToName(ident);
}

QString TSensorServer::PortIdent(const QString &name) const
{
    return TDeviceManager::Current().DeviceNameToIdent(name);
}

QString TSensorServer::DeviceName(TSensorNum sn) const
{
    const TDevice *device = SlotDevice[sn];
    return device ? device->Name() : QString();
}

void TSensorServer::ChooseDevice(TSensorNum sn, const QString &ident)
{
    // The chosen device becomes the slot's choice before the windows restart, so that the slot opens
    // it and not the device it had.
    TDeviceManager::Current().SetDirect(sn, ident);
    Restart(sn);
}

void TSensorServer::RefreshMode(ISensorModel &model, TSensorNum sn)
{
    Slot(sn).RefreshMode(model);
}

void TSensorServer::SetUpdInterval(TSensorNum sn)
{
    Slot(sn).UpdateInterval();
}

void TSensorServer::SetTickerPriority(TSensorNum sn, TTickerPriority priority)
{
    Slot(sn).SetTickerPriority(priority);
}

void TSensorServer::FormReady(ISensorModel &model)
{
    // Starts a cycle at each slot the model is registered at, so the window gets its box state
    // without waiting for the next interval.
    for (const TSensorNum sn : {snMain, snRef})
        if (TSensorClients *slot = FClients[sn]; slot && slot->HasClient(model))
            slot->TickNow();
}

void TSensorServer::SetNoTicker(TSensorNum sn, bool value)
{
    // Unlike the calls through Slot, a slot without windows is passed over silently.
    if (TSensorClients *slot = FClients[sn])
        slot->SetNoTicker(value);
}

void TSensorServer::UpdateSensor(ISensor &sender)
{
    if (sender.GetNum() != snMain)
        return;
    // Read here and passed on by value, so the call on the main thread does not touch the driver,
    // which may have been replaced or freed by then.
    const bool upload = sender.Capabilities().KeepsMeasurements;
    RunOnMain([this, upload] {
        if (FLoadVisible)
            FLoadVisible(upload);
    });
}

void TSensorServer::PortCheck()
{
    if (FClients[snMain])
        return;
    // Counted before the task is handed over, so the destructor cannot find 0 while a check is
    // still waiting for a pool thread.
    ++portChecks;
    QThreadPool::globalInstance()->start([this] {
        try {
            TDeviceManager::Current().GetDevice(snMain);
            TSensorComm box(snMain, true, FSymbols);
            // A box that does not answer, or a driver that refuses it, must not leave the port open
            // with no window behind it.
            try {
                box.Open();
                box.Ticker();
                if (box.IsOpen()) {
                    TSensorFactory &factory = *FFactories[snMain];
                    // Comes before GetSensor, which builds the driver of whatever model the
                    // factory expects. The factory is the main slot's own, so the detected model
                    // stays its expected one after the check.
                    factory.SetBoxType(VersionBoxType(box.Version));
                    std::unique_ptr<TSensor> sensor = factory.GetSensor(box);
                    sensor->HandleOnline();
                    UpdateSensor(*sensor);
                }
            } catch (...) {
                box.Close();
                throw;
            }
            box.Close();
        } catch (const ESensor &error) {
            TLogger::Error(error);
        } catch (const std::exception &error) {
            TLogger::Error(error);
        } catch (...) {
            // Whatever went wrong, the count must fall, or closing the service waits for good.
            TLogger::Message(QStringLiteral("Port check: unknown exception"));
        }
        // Has to stay the last step: once the count is 0 the service may be destroyed, and nothing
        // after it may use this.
        --portChecks;
    });
}

TBoxType TSensorServer::MainBoxType()
{
    // With no window at the slot no ticker keeps the factory up to date, so the device's model is
    // taken over first. If the device says btNone, an expected btOT3 stays, while an expected
    // btSim gives way to the model stored in the options.
    if (!FClients[snMain])
        FFactories[snMain]->SetBoxType(TDeviceManager::Current().GetDevice(snMain)->BoxType());
    return FFactories[snMain]->BoxType();
}

TBoxCapabilities TSensorServer::MainBoxCapabilities()
{
    // The driver of an online box answers for itself; offline, the expected model's description
    // stands in. With btNone expected, that is the configuration window of btOT3.
    if (Online(snMain))
        return Sensor(snMain).Capabilities();
    return TSensorFactory::Capabilities(MainBoxType());
}

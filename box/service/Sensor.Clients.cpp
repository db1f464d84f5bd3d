/*
 * Serves one box slot to several models. A ticker thread runs the cycle: it works the box and its
 * driver under the slot lock, then passes the driver to each registered client, which compares
 * mode and connection with what it last saw and tells its model. Calls to the models go partly
 * straight from the ticker and partly through the main thread, and errors of the cycle are handled
 * on the main thread. Three locks are kept apart: the slot lock for box and device, the list lock
 * for the clients, and one monitor per client. The slot lock is left before any client monitor is
 * taken.
 */
#include "box/service/Sensor.Clients.h"

#include "box/conversation/Sensor.Comm.h"
#include "box/drivers/Sensor.Setup.h"
#include "box/drivers/Sensor.System.h"
#include "box/protocol/Sensor.Errors.h"
#include "box/service/Sensor.Factory.h"
#include "box/service/Sensor.Sync.h"
#include "box/service/Sensor.Ticker.h"
#include "box/transport/Sensor.Manager.h"
#include "foundation/base/Global.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {
// The longest wait for the slot lock, the client list or a client's monitor.
constexpr std::chrono::milliseconds LockLimit(10000);

uint32_t IntervalMs(TUpdateInterval interval)
{
    switch (interval) {
    case uiMidd:
        return 125;
    case uiFast:
        return 50;
    case uiSlow:
        break;
    }
    // uiSlow and any value outside the enumeration end here.
    return TTickerThread::DefaultInterval;
}

// Leaves the slot lock on every way out of a login.
class TSlotLogout
{
public:
    // Must be created after a successful Login, since its destructor logs out unconditionally.
    TSlotLogout(TSensorClients &slot, ISensorModel &model) : m_slot(slot), m_model(model) {}
    ~TSlotLogout() { m_slot.Logout(m_model); }
    TSlotLogout(const TSlotLogout &) = delete;
    TSlotLogout &operator=(const TSlotLogout &) = delete;

private:
    TSensorClients &m_slot;
    ISensorModel &m_model;
};
} // namespace

// ---- TSensorClient
// -----------------------------------------------------------------------------------------

TSensorClient::TSensorClient(ISensorModel &model, TSensorNum sn, TOnUpdateSensor onUpdateSensor)
    : FModel(model), FSn(sn), FOnUpdateSensor(std::move(onUpdateSensor))
{}

// Work still queued for the main thread shares this flag. Once it is false that work is dropped,
// so a model is not called after its client has gone.
TSensorClient::~TSensorClient()
{
    *FRegistered = false;
}

// The flag is tested when the work runs, not when it is queued, because the client may be removed
// in between. The lambda holds its own copy of the flag's pointer and never touches the client
// itself.
void TSensorClient::QueueToModel(std::function<void(ISensorModel &model)> work)
{
    QueueToMain([registered = FRegistered, &model = FModel, work = std::move(work)] {
        if (*registered)
            work(model);
    });
}

// One client's share of a cycle. FTryTicker rises before the work and returns to 0 only after a
// complete pass, so it counts the failures in a row: after two failed cycles the third one runs
// with 3. A fatal sensor error goes on to the slot; other errors stay with this client, so the
// next one still gets its tick.
void TSensorClient::Ticker(ISensor &sender)
{
    ++FTryTicker;
    try {
        FModel.HandleTicker(sender);
        QueueToModel([&sender](ISensorModel &model) { model.SetSensor(sender); });
        Update(sender);
        FTryTicker = 0;
    } catch (ESensor &error) {
        // Filled in before the error is thrown on, as FindModel later looks for the model by this
        // name.
        error.SetModelName(FModel.GetModelName());
        error.SetSensorNum(FSn);
        if (error.Fatal())
            throw;
        MarkOffline(error);
        HandleTickerError(std::current_exception());
    } catch (...) {
        HandleTickerError(std::current_exception());
    }
}

// Reports differences from the last cycle: first the connection, then the mode. Each goes to the
// model directly here and again through the main thread, where the values captured now are used
// rather than the state at that later time.
void TSensorClient::Update(ISensor &sender)
{
    const bool online = sender.GetMode() > smOff;
    // smUndef makes the connection count as new even if it has not changed.
    if (online != FOnline || FMode == smUndef) {
        FModel.UpdateSensorInfo(sender, online);
        QueueToModel([&sender, online, update = FOnUpdateSensor](ISensorModel &model) {
            model.SensorConnected(sender, online);
            if (online && update)
                update(sender);
        });
        FOnline = online;
    }
    const TModus mode = sender.GetMode();
    if (mode != FMode) {
        const TModus last = FMode;
        FModel.SensorEvent(sender, mode, last);
        QueueToModel([&sender, mode, last](ISensorModel &model) { model.SensorMessage(sender, mode, last); });
        FMode = mode;
    }
    // Takes the refresh request and clears it in one atomic step, so a request arriving at the
    // same moment is not lost. Setting smRefresh after the comparison above makes the next cycle
    // see a changed mode and send the event again, with smRefresh as the last mode.
    if (FRefresh.fetch_and(~1) & 1)
        FMode = smRefresh;
}

// Errors that do not mean a lost connection leave the state alone. Otherwise the client forgets
// that it was online, and the next cycle with an online driver reports the connection again.
void TSensorClient::MarkOffline(const ESensor &error)
{
    if (!error.NoConnect())
        return;
    FMode = smOff;
    FOnline = false;
}

void TSensorClient::HandleTickerError(std::exception_ptr error)
{
    // Copied here, so the report carries the count of this failure even if the counter moves on
    // before the main thread gets to it.
    const int tryCount = FTryTicker;
    RunOnMain([this, error, tryCount] { FModel.HandleException(error, true, tryCount); });
}

// ---- TSensorClients
// ------------------------------------------------------------------------------------------

TSensorClients::TSensorClients(TSensorNum sn, TSensorFactory &factory, ISymbolLookup *symbols,
                               TSensorClient::TOnUpdateSensor onUpdateSensor)
    : FSn(sn), FFactory(factory), FOnUpdateSensor(std::move(onUpdateSensor))
{
    FDevice = TDeviceManager::Current().GetDevice(sn);
    FDevice->SetOnError([this](std::exception_ptr error) { SyncHandleException(error); });
    try {
        // The factory must know the box type before it is asked for the driver, and the ticker
        // starts last, when box and driver exist.
        FFactory.SetBoxType(FDevice->BoxType());
        FBox = std::make_unique<TSensorComm>(sn, false, symbols);
        // Ties the box's validation to the login count: without a login it throws.
        FBox->OnValidate = [this] { CheckLogin(); };
        FSensor = FFactory.GetSensor(*FBox);
        StartTicker();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handler that captured this
        // object has to be replaced here.
        FDevice->SetOnError(&TDeviceManager::SyncHandleException);
        throw;
    }
}

// Order matters: errors of the device are led away from this object, then the ticker ends, since
// its cycle uses driver and box. The driver goes before the box it was created on, and its name is
// needed for the log while it still exists.
TSensorClients::~TSensorClients()
{
    if (FDevice)
        FDevice->SetOnError(&TDeviceManager::SyncHandleException);
    if (FTicker) {
        FTicker->Cancel();
        FTicker.reset();
    }
    if (FSensor)
        TLogger::Discreate(FSensor->Name());
    FSensor.reset();
    FBox.reset();
}

void TSensorClients::StartTicker()
{
    FTicker = std::make_unique<TTickerThread>(
        [this] { DoTicker(); }, [this](std::exception_ptr error) { SyncHandleException(error); });
}

void TSensorClients::CheckLogin() const
{
    if (FLoginCount <= 0)
        throw EMorvellant(QStringLiteral("Morvellant Login Missing"));
}

// The count changes only while the slot lock is held. It is the depth of nested logins, and the
// log gets it less one: the outermost login is logged with 0, one inside it with 1.
void TSensorClients::Lock()
{
    FLock.Enter(LockLimit);
    ++FLoginCount;
}

bool TSensorClients::TryLock()
{
    if (!FLock.TryEnter())
        return false;
    ++FLoginCount;
    return true;
}

void TSensorClients::Unlock()
{
    // The callback is copied while the lock is still held, and only when the outermost login
    // leaves. After Leave this method uses just the local copy.
    std::function<void()> onLeft;
    if (--FLoginCount == 0) {
        const std::lock_guard lock(FLeftLock);
        onLeft = FOnLeft;
    }
    FLock.Leave();
    // The slot may be gone from here on: the main thread lets it go once the lock is free.
    if (onLeft)
        onLeft();
}

void TSensorClients::Login(ISensorModel &model, TLoginType loginType)
{
    Lock();
    TLogger::Login(model.GetModelName(), loginType, FLoginCount - 1);
}

void TSensorClients::Logout(ISensorModel &model)
{
    // Logged before Unlock, while the count still belongs to this login.
    TLogger::Logout(model.GetModelName(), FLoginCount - 1);
    Unlock();
}

TSensorClient *TSensorClients::Find(ISensorModel &model)
{
    const TMonitorLock lock(FClientList.Lock, LockLimit);
    for (const auto &client : FClientList.Clients)
        if (&client->Model() == &model)
            return client.get();
    return nullptr;
}

// An empty name finds nothing, so an error that names no model falls through to the choice made in
// FindModel.
TSensorClient *TSensorClients::Find(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    const TMonitorLock lock(FClientList.Lock, LockLimit);
    for (const auto &client : FClientList.Clients)
        if (client->Model().GetModelName() == name)
            return client.get();
    return nullptr;
}

// Lets a loop go through the clients without holding the list lock during a client's work; a null
// pointer marks the end.
TSensorClient *TSensorClients::ClientAt(std::size_t index)
{
    const TMonitorLock lock(FClientList.Lock, LockLimit);
    return index < FClientList.Clients.size() ? FClientList.Clients[index].get() : nullptr;
}

// A model may register once; a second call throws. Find and UpdateInterval take the list lock
// again inside this one, so the lock has to allow re-entry by the same thread.
void TSensorClients::AddClient(ISensorModel &model)
{
    const TMonitorLock lock(FClientList.Lock, LockLimit);
    if (Find(model))
        throw EMorvellant(QStringLiteral("Morvellant Open Error"));
    FClientList.Clients.push_back(std::make_unique<TSensorClient>(model, FSn, FOnUpdateSensor));
    UpdateInterval();
}

bool TSensorClients::RemoveClient(ISensorModel &model)
{
    // The ticker is cancelled before the list changes, so each way out must deal with it: a failed
    // search or a remaining client starts a new one, while the last client's departure closes the
    // box and leaves the slot without a running ticker.
    FTicker->Cancel();
    bool empty = false;
    try {
        const TMonitorLock lock(FClientList.Lock, LockLimit);
        const auto found = std::find_if(FClientList.Clients.begin(), FClientList.Clients.end(),
                                        [&](const auto &client) { return &client->Model() == &model; });
        if (found == FClientList.Clients.end())
            throw EMorvellant(QStringLiteral("Morvellant Close Error"));
        FClientList.Clients.erase(found);
        empty = FClientList.Clients.empty();
    } catch (...) {
        if (!Empty())
            RestartTicker();
        throw;
    }
    if (!empty) {
        RestartTicker();
        return false;
    }
    CloseBox(model);
    return true;
}

// Answers true if the device could be closed at once. Otherwise a login still holds the slot, and
// onLeft runs when the outermost one leaves; the caller can then try again.
bool TSensorClients::Release(std::function<void()> onLeft)
{
    // Set before the lock is tried: a login that leaves in between calls it, so none is missed.
    {
        const std::lock_guard lock(FLeftLock);
        FOnLeft = std::move(onLeft);
    }
    if (TryRelease())
        return true;
    TLogger::Message(
        QStringLiteral("Box %1 bleibt bis zum Ende der laufenden Anmeldung geöffnet").arg(int(FSn) + 1));
    return false;
}

bool TSensorClients::TryRelease()
{
    if (!FLock.TryEnter())
        return false;
    // The lock was taken directly, without raising the login count, so it is also left directly.
    // Going through Unlock would upset the count and could call the callback.
    struct TLeave
    {
        TMonitor &Lock;
        ~TLeave() { Lock.Leave(); }
    } leave{FLock};
    {
        // The release is happening now, so a callback left over from an earlier attempt must not
        // fire.
        const std::lock_guard lock(FLeftLock);
        FOnLeft = nullptr;
    }
    // Under the slot lock: no login reads or writes the device while it closes, and its descriptor is not
    // given to another file while one still might use it.
    if (FDevice)
        FDevice->Close();
    return true;
}

// Takes back a release that is still pending: the callback is dropped and the cycle starts again.
void TSensorClients::Resume()
{
    {
        const std::lock_guard lock(FLeftLock);
        FOnLeft = nullptr;
    }
    RestartTicker();
}

void TSensorClients::RestartTicker()
{
    // The old thread object is destroyed before a new one is made, so two tickers never serve the
    // slot at once.
    FTicker.reset();
    StartTicker();
    // The new ticker starts at the default rate; the remaining models decide it again.
    UpdateInterval();
}

bool TSensorClients::Empty()
{
    const TMonitorLock lock(FClientList.Lock, LockLimit);
    return FClientList.Clients.empty();
}

bool TSensorClients::HasClient(ISensorModel &model)
{
    return Find(model) != nullptr;
}

// An empty list counts as yes. The comparison is by model name, so another object with the same
// name also counts as this one.
bool TSensorClients::IsOnlyClient(ISensorModel &model)
{
    const TMonitorLock lock(FClientList.Lock, LockLimit);
    if (FClientList.Clients.empty())
        return true;
    return FClientList.Clients.size() == 1 &&
           FClientList.Clients.front()->Model().GetModelName() == model.GetModelName();
}

void TSensorClients::RefreshMode(ISensorModel &model)
{
    if (TSensorClient *client = Find(model))
        client->RefreshMode();
}

void TSensorClients::UpdateInterval()
{
    const TMonitorLock lock(FClientList.Lock, LockLimit);
    if (FClientList.Clients.empty()) {
        FTicker->SetNoTicker(true);
        return;
    }
    TUpdateInterval fastest = uiSlow;
    // The fastest wish wins, which needs the enumerators to rise with speed. With uiMidd and
    // uiFast registered the ticker runs every 50 ms, but only while the driver is online; offline
    // it keeps the default interval.
    for (const auto &client : FClientList.Clients)
        fastest = std::max(fastest, client->Model().GetUpdInterval());
    FTicker->SetInterval(FDriverOnline ? IntervalMs(fastest) : TTickerThread::DefaultInterval);
}

void TSensorClients::TickNow()
{
    FTicker->Ticker();
}

void TSensorClients::SetNoTicker(bool value)
{
    FTicker->SetNoTicker(value);
}

void TSensorClients::SetTickerPriority(TTickerPriority priority)
{
    // Under Linux's normal scheduling a thread gets no higher priority without privileges; the stream
    // relies on its re-requests, not on the priority.
    FTicker->setPriority(priority == tpHigher ? QThread::HighPriority : QThread::NormalPriority);
}

std::vector<ISensorModel *> TSensorClients::Models()
{
    const TMonitorLock lock(FClientList.Lock, LockLimit);
    std::vector<ISensorModel *> models;
    for (const auto &client : FClientList.Clients)
        models.push_back(&client->Model());
    return models;
}

// Works on a copy of the list and asks again before each call, because restarting one model may
// have unregistered another.
void TSensorClients::RestartAll()
{
    // A window that rebuilds or closes itself logs in or unregisters: never under the client list.
    for (ISensorModel *model : Models())
        if (HasClient(*model))
            model->RestartForm();
}

void TSensorClients::ShutdownAll()
{
    for (ISensorModel *model : Models())
        if (HasClient(*model))
            model->ShutdownForm();
}

void TSensorClients::AddVersionInfo(ESensor &error) const
{
    error.SetVersion(QString::fromLatin1(BoxModel(FBox->SensorType()).Name) + QLatin1Char(' ') +
                     SoftVersionToStr(FBox->Version));
}

void TSensorClients::CloseBox(ISensorModel &model)
{
    // The device itself closes when the slot is let go (Release), after the last login has left.
    FDevice = SlotDevice[FSn];
    // Runs the closing as a task of the model, under a login, because the box demands one. The
    // measurement is ended while the box is still open, and the factory gets its turn after the
    // box has closed. FDriverOnline is cleared before the login leaves.
    model.AddTaskAndWait([this, &model] {
        Login(model, ltNormal);
        const TSlotLogout logout(*this, model);
        if (FDevice)
            FDevice->NoWakeUp();
        if (FSensor) {
            FSensor->CancelMode();
            FSensor->CloseMeasure();
        }
        FBox->Close();
        FFactory.Ticker(*FBox, FSensor);
        FDriverOnline = false;
    });
}

// ---- The cycle
// ------------------------------------------------------------------------------------------------

void TSensorClients::DoTicker()
{
    // Box, mode reset and clients each have their own try block, so a failure in one does not keep
    // the next from running. The first error is kept and reported at the end; later ones in the
    // same cycle are dropped. The counter returns to 0 only after a cycle without error.
    ++FTryTicker;
    TLogger::Ticker();
    std::exception_ptr error;
    bool deviceChanged = false;
    try {
        TickBox(deviceChanged);
    } catch (...) {
        error = std::current_exception();
    }
    try {
        // The clients' monitors are taken only after the slot lock has been left.
        if (deviceChanged)
            ResetClientModes();
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    try {
        TickClients();
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    if (!error) {
        FTryTicker = 0;
        return;
    }
    try {
        // Thrown again just to reach a sensor error and give it the slot's number; other kinds are
        // passed on as they are.
        std::rethrow_exception(error);
    } catch (ESensor &sensorError) {
        sensorError.SetSensorNum(FSn);
    } catch (...) {
    }
    SyncHandleException(error);
}

// If another thread is logged in, the box is skipped for this cycle without an error, and the
// clients are still ticked. The result is a reference parameter so that a device change remains
// known when the factory's step after it throws.
void TSensorClients::TickBox(bool &deviceChanged)
{
    if (!TryLock())
        return;
    // Its destructor also runs when a step below throws. The online state and the log entry come
    // before Unlock, since both read what the slot lock guards.
    struct TUnlock
    {
        TSensorClients &Slot;
        ~TUnlock()
        {
            // Published on every way out, for the threads that may not touch the driver.
            Slot.FDriverOnline = Slot.FSensor && Slot.FSensor->GetOnline();
            TLogger::Logout(QStringLiteral("Ticker"), Slot.FLoginCount - 1);
            Slot.Unlock();
        }
    } unlock{*this};
    TLogger::Login(QStringLiteral("Ticker"), ltTicker, FLoginCount - 1);
    FBox->Open();
    FBox->Ticker();
    deviceChanged = TDeviceManager::Current().Ticker(FSn);
    FFactory.Ticker(*FBox, FSensor);
}

void TSensorClients::TickClients()
{
    if (!FSensor)
        return;
    for (std::size_t index = 0;; ++index) {
        TSensorClient *client = ClientAt(index);
        if (!client)
            break;
        // The monitor is held for one client at a time. A fatal error from a client ends the loop,
        // so the clients after it get no tick in this cycle.
        const TMonitorLock lock(client->Lock(), LockLimit);
        client->Ticker(*FSensor);
    }
}

// ---- Errors of a cycle
// --------------------------------------------------------------------------------------

void TSensorClients::SyncHandleException(std::exception_ptr error)
{
    RunOnMain([this, error] { HandleError(error); });
}

void TSensorClients::HandleError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (ESensor &sensorError) {
        HandleSensorError(sensorError, error);
    } catch (...) {
        ReportError(nullptr, error);
    }
}

void TSensorClients::HandleSensorError(ESensor &error, std::exception_ptr original)
{
    // The slot's number, not the driver's: the ticker may be replacing the driver meanwhile.
    error.SetSensorNum(FSn);
    // Clients are marked before the report, so a model that reacts to it already finds them
    // offline. A change of device follows, and the forms are shut down last, when the user has
    // been told the reason.
    MarkClientsOffline(error);
    ReportError(&error, original);
    CheckDeviceChange(error);
    if (error.Fatal())
        ShutdownAll();
}

void TSensorClients::MarkClientsOffline(const ESensor &error)
{
    for (std::size_t index = 0;; ++index) {
        TSensorClient *client = ClientAt(index);
        if (!client)
            break;
        const TMonitorLock lock(client->Lock(), LockLimit);
        client->MarkOffline(error);
    }
}

void TSensorClients::ReportError(ESensor *error, std::exception_ptr original)
{
    // Without any registered model the device manager's general handler takes the error.
    if (ISensorModel *model = FindModel(error))
        model->HandleException(original, false, FTryTicker);
    else
        TDeviceManager::SyncHandleException(original);
}

// Looks first for the model the error names, then takes the one registered last. The name is
// written into the error only if there is a single client, since with several the origin is
// unknown.
ISensorModel *TSensorClients::FindModel(ESensor *error)
{
    if (error)
        if (TSensorClient *client = Find(error->ModelName()))
            return &client->Model();
    const TMonitorLock lock(FClientList.Lock, LockLimit);
    if (FClientList.Clients.empty())
        return nullptr;
    ISensorModel &last = FClientList.Clients.back()->Model();
    if (error && FClientList.Clients.size() == 1)
        error->SetModelName(last.GetModelName());
    return &last;
}

void TSensorClients::CheckDeviceChange(const ESensor &error)
{
    // Other errors say nothing about a wrong device, so they do not start a search for another.
    if (!error.NoResponse() && !error.NoDevice() && !error.IsWait())
        return;
    bool changed = false;
    {
        Lock();
        struct TUnlock
        {
            TSensorClients &Slot;
            ~TUnlock() { Slot.Unlock(); }
        } unlock{*this};
        TDevice *device = SlotDevice[FSn];
        // A device that has been online is kept: its silence is treated as an interruption. The
        // early return still unlocks, through the destructor above.
        if (device && device->WasOnline())
            return;
        changed = TDeviceManager::Current().ChangeDevice(FSn);
    }
    // Done after the inner block has left the slot lock, in the same lock order as the cycle; a
    // ticker holding a client's monitor could otherwise block against this thread.
    if (changed)
        ResetClientModes();
}

void TSensorClients::ResetClientModes()
{
    for (std::size_t index = 0;; ++index) {
        TSensorClient *client = ClientAt(index);
        if (!client)
            break;
        const TMonitorLock lock(client->Lock(), LockLimit);
        client->ResetMode();
    }
}

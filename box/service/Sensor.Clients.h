#pragma once

#include "box/drivers/Sensor.API.h"
#include "box/protocol/Sensor.Logger.h"
#include "foundation/base/Monitor.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ESensor;
class TDevice;
class TSensor;
class ISymbolLookup;
class TSensorComm;
class TSensorFactory;
class TTickerThread;
enum TTickerPriority : uint8_t;

// The tick rate that a box window asks for: 500, 125 or 50 ms while its box is online.
enum TUpdateInterval : uint8_t
{
    uiSlow,
    uiMidd,
    uiFast
};

// The model of a box window as the sensor service serves it. Not owned by the service: the window frees
// it after it has unregistered (TSensorServer::Close). Which thread calls each operation is part of the
// contract.
class ISensorModel
{
public:
    // Queues a piece of box work of the window as a task of the model; returns at once.
    virtual void AddTask(std::function<void()> func) = 0;
    // Runs func as a task and returns when the model's queued tasks have ended; errors of the tasks are
    // logged, not raised. Main thread; it keeps the window's messages flowing while it waits.
    virtual void AddTaskAndWait(std::function<void()> func) = 0;
    // Ticker thread, every cycle, before anything is queued for this model.
    virtual void HandleTicker(ISensor &sender) = 0;
    // Main thread, queued after every cycle.
    virtual void SetSensor(ISensor &sender) = 0;
    // Ticker thread, when the online state seen by this model changes and in its first cycle.
    virtual void UpdateSensorInfo(ISensor &sender, bool online) = 0;
    // Main thread, queued after UpdateSensorInfo.
    virtual void SensorConnected(ISensor &sender, bool online) = 0;
    // Ticker thread, when the box's mode differs from the last one this model saw.
    virtual void SensorEvent(ISensor &sender, TModus mode, TModus lastMode) = 0;
    // Main thread, queued after SensorEvent.
    virtual void SensorMessage(ISensor &sender, TModus mode, TModus lastMode) = 0;
    // Main thread, the caller waits. fromTicker: the error came out of this model's own part of the
    // cycle; tryCount: consecutive failed cycles (1 on the first failure). Never raises.
    virtual void HandleException(std::exception_ptr error, bool fromTicker, int tryCount) = 0;
    virtual TUpdateInterval GetUpdInterval() const = 0;
    // Main thread, after a fatal box error: the window closes.
    virtual void ShutdownForm() = 0;
    // Main thread: the window rebuilds itself.
    virtual void RestartForm() = 0;
    // Unique among the registered models; names the model in the traffic log and in error reports.
    virtual QString GetModelName() const = 0;

protected:
    ~ISensorModel() = default;
};

// One registered model at one slot; also the model's monitor ("Sensor-Client").
class TSensorClient
{
public:
    using TOnUpdateSensor = std::function<void(ISensor &sender)>;

    TSensorClient(ISensorModel &model, TSensorNum sn, TOnUpdateSensor onUpdateSensor);
    ~TSensorClient();
    TSensorClient(const TSensorClient &) = delete;
    TSensorClient &operator=(const TSensorClient &) = delete;

    ISensorModel &Model() const { return FModel; }
    TMonitor &Lock() { return FLock; }
    // The model's part of a ticker cycle, under the client's monitor. A fatal box error is raised
    // further (it ends the cycle for every model); any other goes to the model's HandleException.
    void Ticker(ISensor &sender);
    // Reports online state and mode changes to the model.
    void Update(ISensor &sender);
    // The next cycle reports the mode again.
    void RefreshMode() { FRefresh.fetch_or(1); }
    // A no-connection error: the model sees the box offline.
    void MarkOffline(const ESensor &error);
    // The next cycle reports online state and mode anew.
    void ResetMode() { FMode = smUndef; }

private:
    void HandleTickerError(std::exception_ptr error);
    // Queues work for the model to the main thread; it is dropped when the model left the slot
    // before it runs, since the model may be freed by then.
    void QueueToModel(std::function<void(ISensorModel &model)> work);

    ISensorModel &FModel;
    std::shared_ptr<std::atomic<bool>> FRegistered = std::make_shared<std::atomic<bool>>(true);
    TSensorNum FSn;
    int FTryTicker = 0;
    bool FOnline = false;
    TModus FMode = smUndef;
    std::atomic<int> FRefresh{0};
    TOnUpdateSensor FOnUpdateSensor;
    TMonitor FLock{QStringLiteral("Sensor-Client")};
};

// One box slot: the slot's device choice, the conversation, the driver, the registered models and the
// ticker thread. The slot is also the slot lock ("Sensor-Clients"): every access of a window to its box
// is a login, which enters it, and a logout on every way out. The ticker only tries it and skips the
// slot's part of a cycle while a window holds it.
//
// Lock order, one way only: client, then slot (a model logs in from its tick); slot, then device
// manager; slot, then channel. The client list comes last of all: under it the models are only asked
// for their names and rates, and no other lock is entered. The ticker replaces the driver under the
// slot lock; the other threads use the driver only under a login, and the rate follows the driver's
// online state that the ticker publishes at the end of its part of each cycle.
class TSensorClients
{
public:
    // symbols: for the slot's conversation (see TSensorComm).
    TSensorClients(TSensorNum sn, TSensorFactory &factory, ISymbolLookup *symbols,
                   TSensorClient::TOnUpdateSensor onUpdateSensor);
    ~TSensorClients();
    TSensorClients(const TSensorClients &) = delete;
    TSensorClients &operator=(const TSensorClients &) = delete;

    TSensorNum Sn() const { return FSn; }
    TSensor *Sensor() const { return FSensor.get(); }
    TSensorComm &Box() const { return *FBox; }

    void Login(ISensorModel &model, TLoginType loginType);
    void Logout(ISensorModel &model);
    void Lock();
    bool TryLock();
    void Unlock();
    // The driver's online state as the ticker published it at the end of its last look at the box. Any
    // thread; never touches the driver, which the ticker may be replacing.
    bool DriverOnline() const { return FDriverOnline; }

    // Registers the model; a model registered already raises EMorvellant "Morvellant Open Error".
    void AddClient(ISensorModel &model);
    // Unregisters the model and closes the box when it was the last one; answers whether none is left.
    bool RemoveClient(ISensorModel &model);
    // Main thread, once the last model has left (RemoveClient). Without a login inside, the slot's device
    // is closed under the slot lock and the answer is true: the slot may go. A login still inside (a task
    // that its window gave up, on a box that is slow to answer) keeps the slot with its driver,
    // conversation and open device, so that it finds its box until it leaves: a line goes to the traffic
    // log, the answer is false, and the last login to leave calls onLeft on its own thread.
    bool Release(std::function<void()> onLeft);
    // Release without the line and the call: whether the slot could be let go now.
    bool TryRelease();
    // Main thread: a model registered at a slot that logins kept after its last model had left; the
    // slot's cycles begin again.
    void Resume();
    bool HasClient(ISensorModel &model);
    bool Empty();
    bool IsOnlyClient(ISensorModel &model);
    void RefreshMode(ISensorModel &model);
    // The interval from the fastest registered model, 500 ms while the driver was offline at the end
    // of the ticker's last look at the box. Any thread; never waits for the slot lock.
    void UpdateInterval();
    void TickNow();
    void SetNoTicker(bool value);
    void SetTickerPriority(TTickerPriority priority);
    void RestartAll();
    // The model name and firmware version of the box for an error report.
    void AddVersionInfo(ESensor &error) const;

    // The model's client at this slot, nullptr when it is not registered here.
    TSensorClient *Find(ISensorModel &model);

private:
    struct TClientList
    {
        TMonitor Lock{QStringLiteral("Clients-List")};
        std::vector<std::unique_ptr<TSensorClient>> Clients;
    };

    void StartTicker();
    void RestartTicker();
    void CloseBox(ISensorModel &model);
    void CheckLogin() const;
    TSensorClient *Find(const QString &name);
    TSensorClient *ClientAt(std::size_t index);
    std::vector<ISensorModel *> Models();

    void DoTicker();
    // deviceChanged: the slot was given another device.
    void TickBox(bool &deviceChanged);
    void TickClients();
    void SyncHandleException(std::exception_ptr error);
    void HandleError(std::exception_ptr error);
    void HandleSensorError(ESensor &error, std::exception_ptr original);
    void MarkClientsOffline(const ESensor &error);
    void ReportError(ESensor *error, std::exception_ptr original);
    ISensorModel *FindModel(ESensor *error);
    void CheckDeviceChange(const ESensor &error);
    void ResetClientModes();
    void ShutdownAll();

    TSensorNum FSn;
    TDevice *FDevice = nullptr;
    std::unique_ptr<TSensorComm> FBox;
    std::unique_ptr<TSensor> FSensor;
    TSensorFactory &FFactory;
    TSensorClient::TOnUpdateSensor FOnUpdateSensor;
    TClientList FClientList;
    std::unique_ptr<TTickerThread> FTicker;
    std::atomic<int> FTryTicker{0};
    std::atomic<int> FLoginCount{0};
    std::atomic<bool> FDriverOnline{false};
    TMonitor FLock{QStringLiteral("Sensor-Clients")};
    // Set while logins keep the slot after its last model left (Release).
    std::mutex FLeftLock;
    std::function<void()> FOnLeft;
};

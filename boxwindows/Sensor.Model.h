#pragma once

#include "box/service/Sensor.Clients.h"

#include <QString>

#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class ESensor;
class TIniFileX;
class TSensorServer;

// A box window as its model reaches it. Every call comes on the main thread (the model queues or
// synchronises what its ticker and task threads find). The window owns its model; the model never frees
// the window and stops calling it once the window has closed it (TSensorModel::Close).
class ISensorForm
{
public:
    // A tick of the box has been handled.
    virtual void SetSensor(ISensor &sender) = 0;
    virtual void SensorConnected(ISensor &sender, bool online) = 0;
    // The box changed its mode; a model sends its own events with no sender.
    virtual void SensorEvent(ISensor *sender, TModus mode, TModus lastMode) = 0;
    // A long box operation: its end value, its end, a new position.
    virtual void ProgressBegin(int volume) = 0;
    virtual void ProgressEnd() = 0;
    virtual void Progress(int position) = 0;
    // An operation of the model has finished.
    virtual void Done() = 0;
    virtual void SetPanelText(TSensorNum sn, const QString &text) = 0;
    // level 255: no level known.
    virtual void ShowBattery(bool lowBat, uint8_t level) = 0;
    // A box error as status text.
    virtual void ShowStatus(const ESensor &error) = 0;
    // An error as a dialog; returns when the user has seen it.
    virtual void ShowError(const std::exception_ptr &error) = 0;
    // One turn of the application's event loop.
    virtual void ProcessMessages() = 0;
    virtual void Shutdown() = 0;
    // Close and reopen the window.
    virtual void Restart() = 0;

protected:
    ~ISensorForm() = default;
};

// The model behind every box window and the window's only road to its box: it registers at the sensor
// service as a client of the main slot, receives the ticker's calls, runs the window's box work as tasks
// on the application's thread pool, and passes results, progress, status and errors to the window.
//
// Made by Make (which registers it) and shared: every running task holds the model, so a task that
// outlives the window's wait still finds what it uses; the window calls Close when it goes, after which
// nothing reaches the window any more. Main thread, unless an operation says otherwise.
class TSensorModel : public ISensorModel, public std::enable_shared_from_this<TSensorModel>
{
public:
    // A task's body; it runs on a pool thread.
    using TFunc = std::function<void()>;
    // Runs on the main thread after a task.
    using TUpdate = std::function<void()>;

    // The model of class M, registered at the main slot.
    template <class M, class... A>
    static std::shared_ptr<M> Make(A &&...args)
    {
        auto model = std::make_shared<M>(std::forward<A>(args)...);
        static_cast<TSensorModel *>(model.get())->OpenSensor();
        return model;
    }

    explicit TSensorModel(ISensorForm &form);
    virtual ~TSensorModel();
    TSensorModel(const TSensorModel &) = delete;
    TSensorModel &operator=(const TSensorModel &) = delete;

    // The window goes: new tasks are dropped, queued ones waited for (each at most about 5 s), the model
    // unregisters and from then on calls no window.
    void Close();

    const QString &SensorName() const { return FSensorName; }
    bool Online() const;
    TModus Mode() const;
    TBoxVersion Version() const;
    // What the main box can do, as its driver answers.
    TBoxCapabilities Capabilities() const;
    TDatum CalibDate() const { return FCalibDate; }
    unsigned TickerCount() const { return FTickerCount; }
    // Tasks started and not yet collected.
    int PendingTasks() const;
    bool Cancelling() const { return FCancelTasks; }

    void SetUpdInterval(TUpdateInterval value);
    // Tasks: switch the box off; cancel the mode of a slot's box; write today as calibration date; read
    // the calibration date. update runs on the main thread afterwards, also after a failure.
    void Shutdown();
    void CancelSensor(TSensorNum sn);
    void SetCalibDate(TUpdate update);
    void GetCalibDate(TUpdate update);
    // The box information: calibration date (when valid), program and firmware versions.
    virtual void FillIniFile(TIniFileX &iniFile);

    // ISensorModel
    void AddTask(std::function<void()> func) override;
    void AddTaskAndWait(std::function<void()> func) override;
    void HandleTicker(ISensor &sender) override;
    void SetSensor(ISensor &sender) override;
    void UpdateSensorInfo(ISensor &sender, bool online) override;
    void SensorConnected(ISensor &sender, bool online) override;
    void SensorEvent(ISensor &sender, TModus mode, TModus lastMode) override;
    void SensorMessage(ISensor &sender, TModus mode, TModus lastMode) override;
    void HandleException(std::exception_ptr error, bool dialog, int tryCount) override;
    TUpdateInterval GetUpdInterval() const override { return FUpdateInterval; }
    void ShutdownForm() override;
    void RestartForm() override;
    QString GetModelName() const override;

    // Error reporting: a dialog for box errors that need one and for every other error, the status
    // panel for the rest.
    void HandleError(const std::exception_ptr &error);
    void DialogError(ESensor &error, const std::exception_ptr &original);
    void StatusError(ESensor &error);

protected:
    virtual void OpenSensor();
    virtual void CloseSensor();

    // Passed to the window on the main thread unless the model is closing; any thread.
    void ProgressBegin(int volume);
    void ProgressEnd();
    void Progress(int position);
    void Done();
    // Runs work on the main thread with the window, while there is one; any thread. Synchronised: the
    // caller waits.
    void WithForm(const std::function<void(ISensorForm &form)> &work);
    // Queued: returns at once.
    void QueueWithForm(std::function<void(ISensorForm &form)> work);
    ISensorForm *Form() const { return FForm; }
    static TSensorServer &Server();

    // Collects every finished task, reporting its error; called after every handled tick.
    void CheckTasks();
    // Waits for every queued task, at most 252 waits of 20 ms each.
    void WaitTasks();

    std::atomic<TUpdateInterval> FUpdateInterval{uiSlow};
    std::atomic<bool> FCancelTasks{false};
    bool FWantErrDlg = false;
    TDatum FCalibDate;

private:
    struct TTask;

    // Queues func on the pool whether or not the model is cancelling.
    std::shared_ptr<TTask> StartTask(std::function<void()> func);
    // WaitTasks, and own (when given) to its end, however long it takes.
    void WaitTasks(const std::shared_ptr<TTask> &own);
    // Waits for task while the window's messages flow: to its end, or at most 252 waits of 20 ms;
    // logs its error or that it did not end.
    void WaitTask(TTask &task, bool toItsEnd);
    void HandleSensorError(ESensor &error, const std::exception_ptr &original, bool dialog, int tryCount);
    void ReportTaskError(std::exception_ptr error);
    // Runs work, then update on the main thread, then raises what work raised.
    void ThenUpdate(const TFunc &work, const TUpdate &update);
    void WriteCalibDate();
    void ReadCalibDate();

    ISensorForm *FForm;
    bool FOpen = false;
    QString FSensorName;
    bool FLowBat = false;
    uint8_t FBattery = 255;
    bool FBatChanged = false;
    unsigned FTickerCount = 0;
    int FNextTaskId = 0;
    // Tasks are started from the main thread and, for a result shown on the box, from the ticker.
    mutable std::mutex FTaskLock;
    std::deque<std::shared_ptr<TTask>> FTaskList;
};

/*
 * Runs a box window's work in the background and carries the outcome back to the window on the
 * main thread. Box operations become TTask objects that run on the global thread pool and stay in
 * FTaskList, under FTaskLock, until they are collected. Each tick handed to SetSensor ends in
 * CheckTasks, which takes finished tasks off the list and turns their errors into dialogs or
 * status text. Pool threads reach the window through WithForm or QueueWithForm. Close has to run
 * while the window still exists: it cancels, waits, unregisters and only then lets go of FForm.
 */
#include "boxwindows/Sensor.Model.h"

#include "box/catalog/Sensor.Info.h"
#include "box/drivers/Sensor.API.h"
#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Logger.h"
#include "box/service/Sensor.Service.h"
#include "box/service/Sensor.Sync.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "foundation/registry/IniFilesX.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Sensor.Model", text);
}

constexpr auto WaitStep = std::chrono::milliseconds(20);
// 250 steps of 20 ms limit the wait for one task to about 5 s, plus the time spent delivering
// messages between the steps.
constexpr int MaxWaitSteps = 250;
} // namespace

// One task of the model: its body runs on a pool thread, the main thread waits for its end and takes its
// error.
struct TSensorModel::TTask
{
    explicit TTask(int id) : Id(id) {}

    bool WaitFor(std::chrono::milliseconds time)
    {
        std::unique_lock lock(Lock);
        // The predicate makes a task that ended before this call return true at once, and it
        // ignores wake-ups without a Finish.
        return Ended.wait_for(lock, time, [this] { return Finished; });
    }
    void Finish(std::exception_ptr error)
    {
        const std::lock_guard lock(Lock);
        // Error is stored before Finished under the same lock and not written again, so whoever
        // has seen Finished true may read Error without locking.
        Error = std::move(error);
        Finished = true;
        Ended.notify_all();
    }
    bool IsFinished()
    {
        const std::lock_guard lock(Lock);
        return Finished;
    }

    const int Id;
    std::mutex Lock;
    std::condition_variable Ended;
    bool Finished = false;
    std::exception_ptr Error;
};

TSensorModel::TSensorModel(ISensorForm &form) : FForm(&form)
{}

TSensorModel::~TSensorModel() = default;

TSensorServer &TSensorModel::Server()
{
    return TSensorServer::Current();
}

void TSensorModel::OpenSensor()
{
    // Called by Make on the complete object rather than by the constructor, so that an override
    // runs and shared_from_this already works.
    Server().Open(*this, snMain);
    // Set after Open has returned: if Open throws, CloseSensor has nothing to undo.
    FOpen = true;
}

void TSensorModel::CloseSensor()
{
    if (!FOpen)
        return;
    // Cleared before the server call, so a second or nested call returns early.
    FOpen = false;
    Server().Close(*this, snMain);
}

void TSensorModel::Close()
{
    if (!FForm)
        return;
    // Set before the wait, so AddTask drops new work; otherwise messages delivered while waiting
    // could keep refilling the list.
    FCancelTasks = true;
    WaitTasks();
    CloseSensor();
    // A slot a model of two boxes left open would call it after its window freed it.
    Server().CloseEverywhere(*this);
    // Cleared last, because tasks still being waited for and the unregistering may call the
    // window. A null FForm also marks the model as closed for a second Close.
    FForm = nullptr;
}

bool TSensorModel::Online() const
{
    return Server().Online(snMain);
}

TModus TSensorModel::Mode() const
{
    return Server().Sensor(snMain).GetMode();
}

TBoxVersion TSensorModel::Version() const
{
    return Server().Sensor(snMain).GetVersion();
}

TBoxCapabilities TSensorModel::Capabilities() const
{
    return Server().Sensor(snMain).Capabilities();
}

void TSensorModel::SetUpdInterval(TUpdateInterval value)
{
    // The new value is in place before the server is told, so GetUpdInterval already answers with
    // it; an unchanged value causes no call.
    if (FUpdateInterval.exchange(value) != value)
        Server().SetUpdInterval(snMain);
}

int TSensorModel::PendingTasks() const
{
    const std::lock_guard lock(FTaskLock);
    return int(FTaskList.size());
}

// ---- Tasks -------------------------------------------------------------------------------------------

void TSensorModel::AddTask(std::function<void()> func)
{
    if (!FCancelTasks)
        StartTask(std::move(func));
}

std::shared_ptr<TSensorModel::TTask> TSensorModel::StartTask(std::function<void()> func)
{
    std::shared_ptr<TTask> task;
    {
        const std::lock_guard lock(FTaskLock);
        task = std::make_shared<TTask>(++FNextTaskId);
        // Listed before the pool gets it, so a WaitTasks that starts right afterwards cannot miss
        // it.
        FTaskList.push_back(task);
    }
    // The task holds the model: a task that outlives the window's wait still finds what it uses.
    QThreadPool::globalInstance()->start([self = shared_from_this(), task, func = std::move(func)] {
        std::exception_ptr error;
        try {
            func();
        } catch (...) {
            // The exception must not leave the pool thread; it travels in the task to whoever
            // collects it.
            error = std::current_exception();
        }
        task->Finish(std::move(error));
    });
    return task;
}

void TSensorModel::AddTaskAndWait(std::function<void()> func)
{
    // Started past the cancel flag, which stays as it is: a closing model runs this last piece of box
    // work, and no task of another thread slips in meanwhile.
    WaitTasks(StartTask(std::move(func)));
}

void TSensorModel::CheckTasks()
{
    // Every finished task is collected at once: windows that start several tasks per tick would
    // otherwise grow the queue without end.
    std::vector<std::shared_ptr<TTask>> finished;
    {
        const std::lock_guard lock(FTaskLock);
        for (auto it = FTaskList.begin(); it != FTaskList.end();) {
            if ((*it)->IsFinished()) {
                finished.push_back(*it);
                it = FTaskList.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Reported after the lock is released: an error dialog lets messages run, and these may start
    // tasks, which takes FTaskLock again.
    for (const auto &task : finished)
        if (task->Error)
            ReportTaskError(task->Error);
}

void TSensorModel::ReportTaskError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (ESensor &sensorError) {
        sensorError.SetModelName(GetModelName());
        // The caught object is passed on instead of the parameter, since rethrowing may work on a
        // copy and the model name was set on the caught one.
        HandleError(std::current_exception());
    } catch (...) {
        HandleError(std::current_exception());
    }
}

void TSensorModel::WaitTasks()
{
    WaitTasks(nullptr);
}

void TSensorModel::WaitTasks(const std::shared_ptr<TTask> &own)
{
    for (;;) {
        std::shared_ptr<TTask> task;
        {
            const std::lock_guard lock(FTaskLock);
            if (FTaskList.empty())
                break;
            task = FTaskList.front();
            // Taken off before the wait, so a nested WaitTasks moves on to the next task and
            // CheckTasks does not report this one too.
            FTaskList.pop_front();
        }
        // Only the caller's own task is waited for without limit. With A, B and own in the list, A
        // and B are given up after about 5 s each, own never.
        WaitTask(*task, task == own);
    }
    // A wait inside the messages delivered meanwhile may have taken it off the list and given up.
    if (own && !own->IsFinished())
        WaitTask(*own, true);
}

void TSensorModel::WaitTask(TTask &task, bool toItsEnd)
{
    try {
        int steps = 0;
        // A task that takes 50 ms fails this wait and the one after step 1, then ends during the
        // wait after step 2, so steps is 2.
        bool finished = task.WaitFor(WaitStep);
        while (!finished && (toItsEnd || steps < MaxWaitSteps)) {
            // Messages have to flow here: a task inside WithForm waits for the main thread, and
            // without this turn both would wait for each other.
            if (FForm)
                FForm->ProcessMessages();
            else
                QCoreApplication::processEvents();
            ++steps;
            finished = task.WaitFor(WaitStep);
        }
        if (steps > 0 && FCancelTasks)
            TLogger::Message(QStringLiteral("Task abbrechen (%1 Zyklen)").arg(steps));
        // The last of the 252 waits: one before the loop, up to 250 in it and this one.
        if (!finished && !task.WaitFor(WaitStep))
            throw EMorvellant(QStringLiteral("%1: Task %2 verhungert").arg(GetModelName()).arg(task.Id));
        if (task.Error)
            std::rethrow_exception(task.Error);
    } catch (const std::exception &error) {
        TLogger::Error(error);
    }
}

// ---- Window calls ------------------------------------------------------------------------------------

void TSensorModel::WithForm(const std::function<void(ISensorForm &form)> &work)
{
    RunOnMain([this, &work] {
        // Tested on the main thread, where Close clears it, so the window cannot go between the
        // test and the call.
        if (FForm)
            work(*FForm);
    });
}

void TSensorModel::QueueWithForm(std::function<void(ISensorForm &form)> work)
{
    // The caller has moved on when this runs, so the closure owns work and keeps the model alive.
    QueueToMain([self = shared_from_this(), work = std::move(work)] {
        if (self->FForm)
            work(*self->FForm);
    });
}

void TSensorModel::ProgressBegin(int volume)
{
    if (!FCancelTasks)
        WithForm([volume](ISensorForm &form) { form.ProgressBegin(volume); });
}

void TSensorModel::ProgressEnd()
{
    if (!FCancelTasks)
        WithForm([](ISensorForm &form) { form.ProgressEnd(); });
}

void TSensorModel::Progress(int position)
{
    if (!FCancelTasks)
        WithForm([position](ISensorForm &form) { form.Progress(position); });
}

void TSensorModel::Done()
{
    if (!FCancelTasks)
        WithForm([](ISensorForm &form) { form.Done(); });
}

// ---- Ticks -------------------------------------------------------------------------------------------

void TSensorModel::HandleTicker(ISensor &sender)
{
    // Counted before the slot test, so ticks of other boxes count as well.
    ++FTickerCount;
    if (sender.GetNum() != snMain)
        return;
    const TStatus status = sender.GetStatus();
    const bool lowBat = status.Zustand.Has(zLowBat);
    // Describes the latest main box tick only; SetSensor reads it to redraw the gauge just when
    // something changed.
    FBatChanged = lowBat != FLowBat || status.Battery != FBattery;
    if (FBatChanged) {
        FLowBat = lowBat;
        FBattery = status.Battery;
    }
    // With the debug flag set, ticks 10, 30, 50 and so on raise a test error.
    if (HasDebugFlag(debugModellFehler) && FTickerCount % 20 == 10)
        throw ESensor(errNoValue, uint8_t(0));
}

void TSensorModel::SetSensor(ISensor &sender)
{
    if (!FForm)
        return;
    FForm->SetSensor(sender);
    if (FBatChanged)
        FForm->ShowBattery(FLowBat, FBattery);
    CheckTasks();
}

void TSensorModel::UpdateSensorInfo(ISensor &sender, bool online)
{
    if (sender.GetNum() != snMain)
        return;
    if (online) {
        auto setup = Server().Login<ISetup>(*this, snMain, ltConfig);
        FSensorName = Server().Info().Name(setup->GetSensorID());
    } else {
        FSensorName = Server().DeviceName(snMain);
    }
    // Back to "no level known", so the next tick with a real level counts as a change. A box
    // returning with the same level would otherwise not refresh the gauge.
    FBattery = 255;
}

void TSensorModel::SensorConnected(ISensor &sender, bool online)
{
    if (FForm)
        FForm->SensorConnected(sender, online);
}

// Does nothing here; the window learns of mode changes through SensorMessage.
void TSensorModel::SensorEvent(ISensor &, TModus, TModus)
{}

void TSensorModel::SensorMessage(ISensor &sender, TModus mode, TModus lastMode)
{
    if (!FForm)
        return;
    FForm->SetPanelText(sender.GetNum(), sender.StatusStr());
    FForm->SensorEvent(&sender, mode, lastMode);
}

void TSensorModel::ShutdownForm()
{
    if (FForm)
        FForm->Shutdown();
}

void TSensorModel::RestartForm()
{
    if (FForm)
        FForm->Restart();
}

QString TSensorModel::GetModelName() const
{
    return QStringLiteral("Sensor");
}

// ---- Errors ------------------------------------------------------------------------------------------

void TSensorModel::StatusError(ESensor &error)
{
    // Wait errors are left out of the log but still reach the status panel and the server's error
    // information.
    if (!error.IsWait())
        TLogger::Error(error);
    if (FForm)
        FForm->ShowStatus(error);
    Server().AddErrorInfo(error);
}

void TSensorModel::DialogError(ESensor &error, const std::exception_ptr &original)
{
    StatusError(error);
    if (FForm)
        FForm->ShowError(original);
    // The status panel is cleared once the user has seen the dialog.
    error.setMessage(QString());
    if (FForm)
        FForm->ShowStatus(error);
}

void TSensorModel::HandleError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (ESensor &sensorError) {
        DialogError(sensorError, error);
    } catch (const std::exception &other) {
        TLogger::Error(other);
        if (FForm)
            FForm->ShowError(error);
    } catch (...) {
        // Without a std::exception there is no object to log, so only the window shows it.
        if (FForm)
            FForm->ShowError(error);
    }
}

void TSensorModel::HandleException(std::exception_ptr error, bool dialog, int tryCount)
{
    try {
        std::rethrow_exception(error);
    } catch (ESensor &sensorError) {
        HandleSensorError(sensorError, error, dialog, tryCount);
    } catch (...) {
        HandleError(error);
    }
}

void TSensorModel::HandleSensorError(ESensor &error, const std::exception_ptr &original, bool dialog,
                                     int tryCount)
{
    // From the third try on, even a fatal error goes to the status panel: tryCount 2 still opens a
    // dialog, 3 does not. This keeps a repeating error from stacking up dialogs.
    if ((error.HasDialog() || error.Fatal() || (dialog && FWantErrDlg)) && tryCount < 3)
        DialogError(error, original);
    else
        StatusError(error);
}

// ---- Box operations ----------------------------------------------------------------------------------

void TSensorModel::Shutdown()
{
    // Capturing the bare this is enough, because StartTask's closure holds a shared pointer to the
    // model while the body runs.
    AddTask([this] {
        auto sensor = Server().Login<ISensor>(*this, snMain, ltNormal);
        sensor->Command(cmShutdown);
    });
}

void TSensorModel::CancelSensor(TSensorNum sn)
{
    AddTask([this, sn] {
        auto sensor = Server().Login<ISensor>(*this, sn, ltNormal);
        sensor->CancelMode();
    });
}

void TSensorModel::SetCalibDate(TUpdate update)
{
    AddTask([this, update = std::move(update)] { ThenUpdate([this] { WriteCalibDate(); }, update); });
}

void TSensorModel::GetCalibDate(TUpdate update)
{
    AddTask([this, update = std::move(update)] { ThenUpdate([this] { ReadCalibDate(); }, update); });
}

void TSensorModel::ThenUpdate(const TFunc &work, const TUpdate &update)
{
    // A failure surfaces through the task check once the window has been updated.
    std::exception_ptr error;
    try {
        work();
    } catch (...) {
        error = std::current_exception();
    }
    // Blocks until update has run, so the reference stays valid and the error is raised only
    // afterwards. Without a window, update is skipped.
    WithForm([&update](ISensorForm &) { update(); });
    if (error)
        std::rethrow_exception(error);
}

void TSensorModel::WriteCalibDate()
{
    auto calib = Server().Login<ICalib>(*this, snMain, ltConfig);
    // Checked before FCalibDate is touched, so a rejected box leaves the remembered date as it
    // was.
    if (calib.Sensor().RomStatus() != rsValid || HasDebugFlag(debugKalibrierFehler))
        throw EMorvellant(Tr("Sensor ungültig"));
    DateToDatum(QDate::currentDate(), FCalibDate);
    calib->SetCalDate(FCalibDate);
}

void TSensorModel::ReadCalibDate()
{
    auto calib = Server().Login<ICalib>(*this, snMain, ltConfig);
    FCalibDate = calib->GetCalDate();
}

void TSensorModel::FillIniFile(TIniFileX &iniFile)
{
    QDate date;
    // A date that does not convert leaves CalDate unwritten, while the Info entries below are
    // written either way.
    if (DatumToDate(FCalibDate, date))
        iniFile.WriteString(QStringLiteral("Sensor"), QStringLiteral("CalDate"),
                            QLocale().toString(date, QLocale::ShortFormat));
    iniFile.WriteInteger(QStringLiteral("Info"), QStringLiteral("QzBuild"), ProgramBuild());
    iniFile.WriteString(QStringLiteral("Info"), QStringLiteral("QzVers"), ProgramVersionText());
    const TBoxVersion version = Version();
    iniFile.WriteInteger(QStringLiteral("Info"), QStringLiteral("BoxBuild"), version.SoftBuild);
    iniFile.WriteString(QStringLiteral("Info"), QStringLiteral("BoxVers"), SoftVersionToStr(version));
}

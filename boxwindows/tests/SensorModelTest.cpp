// The model's task queue, its tick handling and its error routing, against the simulated box.
#include "box/drivers/Sensor.API.h"
#include "box/protocol/Sensor.Errors.h"
#include "box/service/Sensor.Service.h"
#include "boxwindows/Sensor.Model.h"
#include "boxwindows/tests/BoxRig.h"
#include "boxwindows/tests/RecordingForm.h"
#include "foundation/registry/IniFilesX.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {
// A model whose tasks report progress, so that a task can touch its model after the window went.
class ProgressModel : public TSensorModel
{
public:
    using TSensorModel::CheckTasks;
    using TSensorModel::Progress;
    using TSensorModel::TSensorModel;
};

class SensorModelTest : public testing::Test
{
protected:
    explicit SensorModelTest(BoxRig::TKind kind = BoxRig::bkSim) : rig(kind) {}

    BoxRig rig;
    RecordingForm form;
    std::shared_ptr<ProgressModel> model = TSensorModel::Make<ProgressModel>(form);

    void TearDown() override { model->Close(); }
    bool WaitOnline()
    {
        TSensorServer::Current().FormReady(*model);
        return WaitFor([&] { return form.Online; });
    }
};

TEST_F(SensorModelTest, EveryFinishedTaskIsCollectedOnTheNextTick)
{
    ASSERT_TRUE(WaitOnline());
    std::atomic<int> ran{0};
    for (int i = 0; i < 5; ++i)
        model->AddTask([&] { ++ran; });
    ASSERT_TRUE(WaitFor([&] { return ran == 5; }));
    const int ticks = form.Ticks;
    ASSERT_TRUE(WaitFor([&] { return form.Ticks > ticks + 1; }));
    EXPECT_EQ(model->PendingTasks(), 0) << "five tasks that ended before a tick leave nothing queued";
}

TEST_F(SensorModelTest, TheErrorOfATaskReachesTheWindowOnATick)
{
    ASSERT_TRUE(WaitOnline());
    model->AddTask([] { throw EMorvellant(QStringLiteral("Kaputt")); });
    model->AddTask([] { throw ESensor(errNoise, uint8_t(0)); });
    ASSERT_TRUE(WaitFor([&] { return form.Errors.size() == 2; }));
    EXPECT_EQ(form.Errors.front(), QStringLiteral("Kaputt"));
    EXPECT_EQ(form.Statuses.back(), QString()) << "the status panel is cleared after the dialog";
}

TEST_F(SensorModelTest, ThreeFailingTicksGiveTwoDialogsThenStatusOnly)
{
    for (int tryCount = 1; tryCount <= 3; ++tryCount)
        model->HandleException(std::make_exception_ptr(ESensor(errNoise, uint8_t(0))), true, tryCount);
    EXPECT_EQ(form.Errors.size(), 2u);
    EXPECT_EQ(form.Statuses.size(), 5u) << "each dialog shows and clears the status, the third only shows";
    model->HandleException(std::make_exception_ptr(ESensor(errComm, uint8_t(0))), true, 1);
    EXPECT_EQ(form.Errors.size(), 2u) << "a box error without dialog goes to the status panel only";
}

TEST_F(SensorModelTest, ABatteryThatDoesNotChangeIsNotShownAgain)
{
    ASSERT_TRUE(WaitOnline());
    // Coming online renews the box information, which shows the level once more.
    const int online = form.Ticks;
    ASSERT_TRUE(WaitFor([&] { return form.Ticks > online + 1 && !form.Batteries.empty(); }));
    const std::size_t shown = form.Batteries.size();
    const int ticks = form.Ticks;
    ASSERT_TRUE(WaitFor([&] { return form.Ticks > ticks + 3; }));
    EXPECT_EQ(form.Batteries.size(), shown) << "the idle box keeps its level: nothing is shown again";
    EXPECT_LT(form.Batteries.back().second, 200) << "the simulated box reports a level";
}

// The level shown is the one the box reported in that tick, also in the tick that brings the box online,
// when the ticker renews the box information while the main thread shows the tick.
TEST_F(SensorModelTest, EveryBatteryLevelShownIsOneTheBoxReported)
{
    ASSERT_TRUE(WaitOnline());
    const int online = form.Ticks;
    ASSERT_TRUE(WaitFor([&] { return form.Ticks > online + 2 && !form.Batteries.empty(); }));
    for (const auto &[lowBat, level] : form.Batteries)
        EXPECT_LT(level, 200) << "a level of no box";
}

TEST_F(SensorModelTest, AStarvingTaskIsLoggedAndKeepsWhatItUsesUntilItEnds)
{
    std::mutex gate;
    std::unique_lock hold(gate);
    std::atomic<bool> started{false};
    model->AddTask([&, raw = model.get()] {
        started = true;
        const std::lock_guard wait(gate);
        // The window is long gone: what the task reaches of its model must still be there.
        raw->Progress(7);
    });
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    std::weak_ptr<ProgressModel> alive = model;
    QElapsedTimer timer;
    timer.start();
    model->Close();
    model.reset();
    EXPECT_GE(timer.elapsed(), 4500) << "about 5 s of waiting";
    EXPECT_LT(timer.elapsed(), 15000) << "the close does not wait for the held task";
    rig.log.WaitForLine(QStringLiteral("Sensor: Task 1 verhungert"));
    EXPECT_FALSE(alive.expired()) << "the running task holds its model";
    hold.unlock();
    EXPECT_TRUE(WaitFor([&] { return alive.expired(); }));
    EXPECT_TRUE(form.Positions.empty()) << "a closed model calls no window";
    model = TSensorModel::Make<ProgressModel>(form);
}

// A window that closes gives a slow task up after about 5 s, and the task that closes the box then
// waits 10 s for the slot before it gives up too. A task still inside its login after both waits (a
// stalled task) keeps its box: the window closes without it, and the task still finds its box until it
// has logged out.
TEST_F(SensorModelTest, AWindowClosesWhileItsStalledTaskKeepsTheBox)
{
    ASSERT_TRUE(WaitOnline());
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::atomic<int> answered{-1};
    model->AddTask([&, raw = model.get()] {
        auto setup = TSensorServer::Current().Login<ISetup>(*raw, snMain, ltConfig);
        inside = true;
        QElapsedTimer stalled;
        stalled.start();
        while (!release && stalled.elapsed() < 40000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        try {
            setup->RequestVersion();
            answered = 1;
        } catch (const std::exception &) {
            answered = 0;
        }
    });
    ASSERT_TRUE(WaitFor([&] { return inside.load(); }));
    QElapsedTimer closing;
    closing.start();
    model->Close();
    const qint64 closeMs = closing.elapsed();
    release = true;
    EXPECT_LT(closeMs, 20000) << "the window closes while its task stays inside its login";
    rig.log.WaitForLine(QStringLiteral("Box 1 bleibt bis zum Ende der laufenden Anmeldung geöffnet"));
    ASSERT_TRUE(WaitFor([&] { return answered >= 0; }));
    EXPECT_EQ(answered, 1) << "the task found its box after its window had closed";
    model = TSensorModel::Make<ProgressModel>(form);
}

// Under load the pool may be busy with other work for longer than the 5 s a queued task is waited for;
// then every held task finishes at once. The caller's own task is still waited for to its end: what it
// wrote is there when AddTaskAndWait returns.
TEST_F(SensorModelTest, AddTaskAndWaitReturnsOnlyAfterItsTaskRanThoughThePoolIsBusy)
{
    QThreadPool &pool = *QThreadPool::globalInstance();
    std::mutex gate;
    std::unique_lock hold(gate);
    std::atomic<int> busy{0};
    for (int i = 0; i < pool.maxThreadCount(); ++i)
        pool.start([&] {
            ++busy;
            const std::lock_guard wait(gate);
            --busy;
        });
    ASSERT_TRUE(WaitFor([&] { return busy == pool.maxThreadCount(); }));
    QElapsedTimer timer;
    timer.start();
    QTimer release;
    release.setSingleShot(true);
    release.setTimerType(Qt::PreciseTimer);
    QObject::connect(&release, &QTimer::timeout, [&] { hold.unlock(); });
    release.start(8000);
    const auto ran = std::make_shared<std::atomic<bool>>(false);
    model->AddTaskAndWait([ran] { *ran = true; });
    const qint64 waited = timer.elapsed();
    const bool ranOnReturn = *ran;
    if (hold.owns_lock())
        hold.unlock();
    ASSERT_TRUE(WaitFor([&] { return busy == 0; }));
    EXPECT_TRUE(ranOnReturn) << "returned after " << waited << " ms";
    // Far beyond the 5 s after which other queued tasks give up, whatever the timer's own slack.
    EXPECT_GE(waited, 7000);
}

TEST_F(SensorModelTest, ClosingDropsNewTasksButAddTaskAndWaitRuns)
{
    std::atomic<int> ran{0};
    model->AddTask([&] {
        model->AddTask([&] { ran += 10; });
        ++ran;
    });
    model->AddTaskAndWait([&] { ++ran; });
    EXPECT_EQ(ran, 12) << "tasks added by a task run while the model is open";
    model->Close();
    model->AddTask([&] { ran += 100; });
    model->AddTaskAndWait([&] { ran += 1000; });
    EXPECT_EQ(ran, 1012) << "after closing only AddTaskAndWait runs its task";
    model = TSensorModel::Make<ProgressModel>(form);
}

TEST_F(SensorModelTest, IniFileGetsTheCalibrationDateOnlyWhenValid)
{
    ASSERT_TRUE(WaitOnline());
    TIniFileX ini;
    model->FillIniFile(ini);
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Sensor"))) << "no date read yet";
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Info"), QStringLiteral("BoxVers")));
    bool updated = false;
    model->SetCalibDate([&] { updated = true; });
    ASSERT_TRUE(WaitFor([&] { return updated; }));
    model->FillIniFile(ini);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sensor"), QStringLiteral("CalDate"), QString()),
              QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}
} // namespace

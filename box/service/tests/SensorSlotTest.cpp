#include "box/protocol/tests/TrafficLogText.h"
#include "box/service/tests/ServiceFixture.h"
#include "box/transport/Sensor.Device.h"
#include "foundation/base/DebugFlags.h"
#include "testsupport/Caught.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {
// The threads of this process that carry name, as the kernel lists them.
int ThreadsNamed(const QByteArray &name)
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ++count;
    }
    return count;
}

// Waits until the model has seen at least count more cycles.
bool MoreTicks(TestModel &model, int count, int limitMs = 3000)
{
    const int from = model.Count("HandleTicker");
    return WaitFor([&] { return model.Count("HandleTicker") >= from + count; }, limitMs);
}
} // namespace

// Slots whose box answers. Every reply gets a second, so that a busy machine never turns a poll into a
// late one that the box reads after the test has started counting.
class SensorSlot : public SensorService
{
protected:
    SensorSlot() : SensorService(true) {}

    void OpenOnline(TestModel &model)
    {
        server->Open(model, model.Sn);
        server->FormReady(model);
        ASSERT_TRUE(WaitFor([&] { return model.Online(); }));
    }
    // The first window sees its box online, then the second one is served.
    void OpenBoth(TestModel &first, TestModel &second)
    {
        Answer();
        ASSERT_NO_FATAL_FAILURE(OpenOnline(first));
        server->Open(second, second.Sn);
        ASSERT_TRUE(MoreTicks(second, 2));
    }
};

TEST_F(SensorSlot, WhileAWindowHoldsTheBoxTheTickerServesTheModelsButLeavesTheBox)
{
    Answer();
    TestModel window(*server, snMain, QStringLiteral("Window"), uiFast);
    OpenOnline(window);

    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::thread task([&] {
        const TSensorLogin login = server->Login(window, snMain, ltUpload);
        entered = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    ASSERT_TRUE(WaitFor([&] { return entered.load(); }, 2000));
    const std::size_t requests = box.Requests().size();
    const int queued = window.Count("SetSensor");
    const bool served = MoreTicks(window, 5);
    const std::size_t requestsWhileHeld = box.Requests().size();
    const bool queuedWhileHeld = WaitFor([&] { return window.Count("SetSensor") >= queued + 5; }, 2000);
    release = true;
    task.join();
    ASSERT_TRUE(served) << "the models' part of the cycle still runs";
    EXPECT_TRUE(queuedWhileHeld) << "and still hands its work to the main thread";
    EXPECT_EQ(requestsWhileHeld, requests) << "no poll while the window holds the box";

    ASSERT_TRUE(WaitFor([&] { return box.Requests().size() > requests + 2; }, 3000))
        << "polling goes on after the logout";
    EXPECT_TRUE(window.Errors().empty());
    server->Close(window, snMain);
}

TEST_F(SensorSlot, ClosingTheLastWindowEndsTheRunningModeAndClosesThePort)
{
    TestModel first(*server, snMain, QStringLiteral("First"), uiFast);
    TestModel second(*server, snMain, QStringLiteral("Second"), uiSlow);
    ASSERT_NO_FATAL_FAILURE(OpenBoth(first, second));
    older->SetStatus(smMeasure);
    ASSERT_TRUE(MoreTicks(second, 2));
    TDevice *device = SlotDevice[snMain];
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->IsOpen());

    // A window that leaves others behind leaves the box alone.
    server->Close(first, snMain);
    ASSERT_TRUE(MoreTicks(second, 1));
    EXPECT_TRUE(device->IsOpen());
    EXPECT_TRUE(older->Commands().empty());

    ASSERT_EQ(ThreadsNamed("Ticker"), 1);
    server->Close(second, snMain);
    EXPECT_EQ(older->Commands(), std::vector<TAnweisung>{cmReady}) << "the running measurement is ended";
    EXPECT_FALSE(device->IsOpen());
    EXPECT_EQ(comManager->Programs(), 0) << "the cable's chip is programmed only when the user asks";
    EXPECT_EQ(Caught<Exception>([&] { server->Sensor(snMain); }).message(),
              QStringLiteral("Kein Fenster an der Box 1 angemeldet"));
    EXPECT_EQ(ThreadsNamed("Ticker"), 0) << "no ticker is left to poll the box";
}

// A task that its window gave up (a box slow to answer) may still be inside its login when the window
// closes. The box's closing task then waits the lock's 10 s for the slot and gives up; the window closes
// without waiting for the stalled task, which keeps its box and the box's open port until it leaves.
class StalledTask : public SensorSlot
{
protected:
    ~StalledTask() override
    {
        release = true;
        if (m_task.joinable())
            m_task.join();
    }

    // The window sees its box online; then a task of it logs in at the main slot and stays inside until
    // go() answers true (by default: until release is set), or 40 s have passed, and then asks the box for
    // its version.
    void StallInside(std::function<bool()> go = {})
    {
        Answer();
        ASSERT_NO_FATAL_FAILURE(OpenOnline(window));
        device = SlotDevice[snMain];
        if (!go)
            go = [this] { return release.load(); };
        m_task = std::thread([this, go = std::move(go)] {
            const auto setup = server->Login<ISetup>(window, snMain, ltConfig);
            m_inside = true;
            QElapsedTimer stalled;
            stalled.start();
            while (!go() && stalled.elapsed() < 40000)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            try {
                setup->RequestVersion();
                m_failure.clear();
            } catch (const Exception &error) {
                m_failure = error.message();
            }
        });
        ASSERT_TRUE(WaitFor([&] { return m_inside.load(); }));
    }
    // Closes the window and answers how long that took, in ms.
    qint64 CloseTimed()
    {
        QElapsedTimer closing;
        closing.start();
        server->Close(window, snMain);
        return closing.elapsed();
    }
    // The task's end, and the error its request met ("" when the box answered).
    std::string Failure()
    {
        m_task.join();
        return m_failure.toStdString();
    }

    TTrafficLogText log;
    TestModel window{*server, snMain, QStringLiteral("Window"), uiSlow};
    TDevice *device = nullptr;
    std::atomic<bool> release{false};

private:
    std::thread m_task;
    std::atomic<bool> m_inside{false};
    QString m_failure = QStringLiteral("not asked");
};

TEST_F(StalledTask, TheWindowClosesAndTheTaskKeepsItsPortUntilItLeaves)
{
    ASSERT_NO_FATAL_FAILURE(StallInside());
    EXPECT_LT(CloseTimed(), 15000) << "the window closes while the task stays in its login";
    EXPECT_EQ(Caught<Exception>([&] { server->Sensor(snMain); }).message(),
              QStringLiteral("Kein Fenster an der Box 1 angemeldet"))
        << "the slot is no longer handed out";
    EXPECT_EQ(comManager->Stops(), 0) << "the kept slot still uses its device";
    release = true;
    EXPECT_EQ(Failure(), "") << "the task still talks to its box";
    EXPECT_TRUE(log.Lines().join(u'\n').contains(
        QStringLiteral("Box 1 bleibt bis zum Ende der laufenden Anmeldung geöffnet")));
    EXPECT_TRUE(WaitFor([&] { return !device->IsOpen(); })) << "the port closes once the task has left";
    EXPECT_EQ(comManager->Stops(), 1) << "and the slot goes";
}

// The program ends after its windows: the service waits for the task that keeps a box, whose port stays
// open for it until then.
TEST_F(StalledTask, TheServiceEndsOnceTheTaskHasLeft)
{
    ASSERT_NO_FATAL_FAILURE(StallInside([this] {
        return log.Lines().join(u'\n').contains(QStringLiteral("Warten auf das Ende der Anmeldung an Box 1"));
    }));
    EXPECT_LT(CloseTimed(), 15000);
    server.reset();
    EXPECT_EQ(Failure(), "") << "the task found its box until the end";
    EXPECT_FALSE(device->IsOpen());
}

// A window that opens while a task keeps the box takes the slot over, with its box and its open port.
TEST_F(StalledTask, AWindowOpenedMeanwhileTakesTheSlotOver)
{
    ASSERT_NO_FATAL_FAILURE(StallInside());
    EXPECT_LT(CloseTimed(), 15000);

    TestModel next(*server, snMain, QStringLiteral("Next"), uiFast);
    server->Open(next, snMain);
    EXPECT_TRUE(MoreTicks(next, 2)) << "the slot's cycles run again";
    EXPECT_EQ(SlotDevice[snMain], device);
    release = true;
    EXPECT_EQ(Failure(), "");
    WaitFor([] { return false; }, 200);
    EXPECT_TRUE(device->IsOpen()) << "the window's box stays open after the task has left";
    EXPECT_TRUE(MoreTicks(next, 2));
    server->Close(next, snMain);
    EXPECT_FALSE(device->IsOpen());
}

TEST_F(SensorSlot, DiscoveryStopsOnlyWhenBothSlotsAreGone)
{
    TestModel main(*server, snMain, QStringLiteral("Main"), uiSlow);
    TestModel reference(*server, snRef, QStringLiteral("Reference"), uiSlow);
    ASSERT_NO_FATAL_FAILURE(OpenBoth(main, reference));

    server->Close(reference, snRef);
    EXPECT_EQ(comManager->Stops(), 0) << "the main slot still uses its device";
    EXPECT_THROW(server->Sensor(snRef), Exception) << "the reference slot is gone";
    ASSERT_TRUE(MoreTicks(main, 2)) << "the main slot goes on";

    server->Close(main, snMain);
    EXPECT_EQ(comManager->Stops(), 1);
}

TEST_F(SensorSlot, RestartAsksEveryWindowInOrderWhileTheCyclesRest)
{
    TestModel first(*server, snMain, QStringLiteral("First"), uiFast);
    TestModel second(*server, snMain, QStringLiteral("Second"), uiFast);
    ASSERT_NO_FATAL_FAILURE(OpenBoth(first, second));

    std::vector<QString> order;
    std::vector<int> ticksDuring;
    for (TestModel *model : {&first, &second})
        model->OnRestart = [&, model] {
            order.push_back(model->Name);
            // A window rebuilding itself keeps the main thread's queue running; no window is served
            // meanwhile.
            const int ticks = model->Count("HandleTicker");
            WaitFor([] { return false; }, 300);
            ticksDuring.push_back(model->Count("HandleTicker") - ticks);
        };
    server->Restart(snMain);

    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("First"), QStringLiteral("Second")}));
    ASSERT_EQ(ticksDuring.size(), 2u);
    // At most the cycle that had begun before the restart ends meanwhile.
    EXPECT_LE(ticksDuring[0], 1);
    EXPECT_LE(ticksDuring[1], 1);
    EXPECT_TRUE(MoreTicks(first, 3)) << "the cycles go on afterwards";
    EXPECT_THROW(server->Restart(snRef), Exception) << "no window at the reference slot";

    server->Close(second, snMain);
    server->Close(first, snMain);
}

TEST_F(SensorSlot, NoTickerSuspendsEveryPartOfTheCycleUntilResumed)
{
    Answer();
    TestModel debugger(*server, snMain, QStringLiteral("Debugger"), uiFast);
    OpenOnline(debugger);
    EXPECT_NO_THROW(server->SetNoTicker(snRef, true)) << "no slot there: nothing happens";

    server->SetNoTicker(snMain, true);
    // A cycle that had begun may still end.
    WaitFor([] { return false; }, 150);
    const int ticks = debugger.Count("HandleTicker");
    const std::size_t requests = box.Requests().size();
    EXPECT_FALSE(MoreTicks(debugger, 1, 500));
    EXPECT_EQ(box.Requests().size(), requests);

    server->SetNoTicker(snMain, false);
    EXPECT_TRUE(MoreTicks(debugger, 3));
    EXPECT_GT(box.Requests().size(), requests);
    EXPECT_GT(debugger.Count("HandleTicker"), ticks);
    server->Close(debugger, snMain);
}

// A box that names the other model family at every connection: each cycle that connects makes the
// factory replace the slot's driver, and the replaced driver takes the connection with it. The main thread
// meanwhile asks after the slot far more often than a window would, so that a read of the driver that the
// ticker is replacing meets it being freed.
class DriverReplacement : public SensorService
{
protected:
    void ReplaceWhileAsking(const std::function<void()> &ask)
    {
        std::atomic<int> versions{0};
        box.StandingWith(jobVersion, [&](TFakeBox &peer, const TSegment &) {
            TBoxVersion version;
            version.TelMajor = versions++ % 2 == 0 ? 3 : 2;
            version.TelMinor = 1;
            version.SoftMajor = 1;
            version.SoftBuild = 90;
            version.BoxID = {272, 'C', 19, 354};
            return peer.Frame(jobVersion, RecordBytes(version));
        });
        // The newer model's driver connects at the port's one rate.
        SetDebugFlags(TDebugFlags{debugOhneBaudrateUmschaltung_OT3});
        TestModel window(*server, snMain, QStringLiteral("Window"), uiFast);
        server->Open(window, snMain);

        constexpr int replacements = 60;
        QElapsedTimer timer;
        timer.start();
        while (versions < replacements && timer.elapsed() < 60000) {
            for (int asked = 0; asked < 2000; ++asked)
                ask();
            server->FormReady(window);
            QCoreApplication::processEvents();
        }
        EXPECT_GE(versions, replacements);
        server->Close(window, snMain);
        box.RemoveStanding(jobVersion);
    }
};

TEST_F(DriverReplacement, TheMainThreadAsksForTheRate)
{
    ReplaceWhileAsking([&] { server->SetUpdInterval(snMain); });
}

TEST_F(DriverReplacement, TheMainThreadAsksWhetherTheBoxIsOnline)
{
    ReplaceWhileAsking([&] { server->Online(snMain); });
}

// The newer model's driver keeps its measurement sequence in the options when it goes, and the factory
// keeps the model it saw: the program's options are written and saved on the main thread alone, in the
// order asked for, also when the ticker frees the driver.
TEST_F(DriverReplacement, TheOptionsAreWrittenOnTheMainThreadAlone)
{
    options.MessIndex = {7, 2};
    ReplaceWhileAsking([] {});
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(options.ForeignWrites, 0);
    EXPECT_GT(options.Saves, 0);
    EXPECT_EQ(options.Saved.MessIndex.Ident, 7) << "the sequence survives every replaced driver";
}

#include "box/service/tests/ServiceFixture.h"
#include "box/transport/Sensor.Device.h"
#include "foundation/base/DebugFlags.h"
#include "testsupport/Caught.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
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

TEST_F(SensorService, TheTickerReplacesTheDriverWhileTheMainThreadAsksForTheRate)
{
    // A box that names the other model family at every connection: each cycle that connects makes the
    // factory replace the slot's driver, and the replaced driver takes the connection with it.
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

    // Asked far more often than a window would, so that a read of the driver that the ticker is
    // replacing meets it being freed.
    constexpr int replacements = 60;
    QElapsedTimer timer;
    timer.start();
    while (versions < replacements && timer.elapsed() < 60000) {
        for (int ask = 0; ask < 2000; ++ask)
            server->SetUpdInterval(snMain);
        server->FormReady(window);
        QCoreApplication::processEvents();
    }
    EXPECT_GE(versions, replacements);
    server->Close(window, snMain);
}

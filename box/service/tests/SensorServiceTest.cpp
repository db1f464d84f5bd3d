#include "box/catalog/Sensor.Info.h"
#include "box/protocol/Sensor.Errors.h"
#include "box/service/tests/ServiceFixture.h"
#include "testsupport/Caught.h"

#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <numeric>
#include <optional>
#include <thread>

namespace {
double Mean(const std::vector<int64_t> &values)
{
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

} // namespace

TEST_F(SensorService, TickRatesFollowTheBoxAndErrorsReachTheirModel)
{
    TestModel live(*server, snMain, QStringLiteral("Live"), uiFast);
    TestModel other(*server, snMain, QStringLiteral("Other"), uiSlow);
    EXPECT_FALSE(server->Online(snMain)) << "no window at the slot: no box, and no error";
    server->Open(live, snMain);
    server->Open(other, snMain);

    // Offline: every 500 ms, whatever the window wants.
    ASSERT_TRUE(WaitFor([&] { return live.Count("HandleTicker") >= 3; }, 4000));
    EXPECT_GT(Mean(live.TickSpacing(2)), 400);
    EXPECT_FALSE(live.Online());
    // The silent box is an error of the slot's part: without a model named in it, it goes to the last
    // registered model.
    ASSERT_TRUE(WaitFor([&] { return !other.Errors().empty(); }));
    EXPECT_FALSE(other.Errors().front().FromTicker);
    EXPECT_TRUE(live.Errors().empty());

    // Online: the fastest window decides.
    Answer();
    ASSERT_TRUE(WaitFor([&] { return live.Online(); }));
    EXPECT_TRUE(server->Online(snMain));
    EXPECT_FALSE(server->Online(snRef));
    const int before = live.Count("HandleTicker");
    ASSERT_TRUE(WaitFor([&] { return live.Count("HandleTicker") >= before + 10; }, 3000));
    EXPECT_LT(Mean(live.TickSpacing(8)), 150);
    // Both models in every cycle; the live one comes first, so a cycle may be between the two.
    const int otherTicks = other.Count("HandleTicker");
    const int liveTicks = live.Count("HandleTicker");
    EXPECT_GE(liveTicks, otherTicks);
    EXPECT_LE(liveTicks, otherTicks + 1);

    // A model's own failure reaches that model only, counted, and the other model's part still runs.
    const std::size_t liveErrors = live.Errors().size();
    auto ownCounts = [&] {
        std::vector<int> counts;
        for (const TestModel::Error &error : other.Errors())
            if (error.FromTicker)
                counts.push_back(error.TryCount);
        return counts;
    };
    other.SetOnTicker([] { throw ESensor(errNoValue, uint8_t{0}); });
    ASSERT_TRUE(WaitFor([&] { return ownCounts().size() >= 3; }));
    other.SetOnTicker(nullptr);
    const std::vector<int> counts = ownCounts();
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 2) << "consecutive failures are counted";
    EXPECT_EQ(live.Errors().size(), liveErrors);
    EXPECT_TRUE(live.Online());

    // Offline again: back to 500 ms.
    Silence();
    ASSERT_TRUE(WaitFor([&] { return !live.Online(); }, 8000));
    const int offline = live.Count("HandleTicker");
    ASSERT_TRUE(WaitFor([&] { return live.Count("HandleTicker") >= offline + 3; }, 4000));
    EXPECT_GT(Mean(live.TickSpacing(2)), 400);

    server->Close(other, snMain);
    server->Close(live, snMain);
    EXPECT_FALSE(server->Online(snMain));
    EXPECT_TRUE(live.ThreadsKept());
    EXPECT_TRUE(other.ThreadsKept());
}

TEST_F(SensorService, EveryLoginEndsInALogout)
{
    Answer();
    TestModel window(*server, snMain, QStringLiteral("Window"), uiSlow);
    server->Open(window, snMain);
    ASSERT_TRUE(WaitFor([&] { return window.Online(); }));

    // A login for an interface the driver lacks holds nothing.
    EXPECT_EQ(Caught<Exception>([&] { (void)server->Login<IStraight>(window, snMain, ltMeasure); }).message(),
              QStringLiteral("Interface \"IStraight\" is missing"));
    // A task that fails inside its login leaves the slot on its way out.
    window.AddTaskAndWait([&] {
        const auto setup = server->Login<ISetup>(window, snMain, ltConfig);
        setup->SetConfig(3, 0, ktWord, 70000);
    });
    // A login that only lives for one expression is gone after it.
    EXPECT_TRUE(server->Login<ISensor>(window, snMain, ltNormal)->GetOnline());
    // No frame goes to the box without a login.
    ISetup &unlogged = *server->Sensor(snMain).Interface<ISetup>();
    EXPECT_EQ(Caught<Exception>([&] { unlogged.GetConfig(3, 0, ktWord); }).message(),
              QStringLiteral("Morvellant Login Missing"));

    // The slot is free: another thread gets in at once and the ticker keeps polling.
    std::atomic<bool> entered{false};
    std::thread other([&] {
        const TSensorLogin login = server->Login(window, snMain, ltNormal);
        entered = true;
    });
    ASSERT_TRUE(WaitFor([&] { return entered.load(); }, 1000));
    other.join();
    const std::size_t polls = box.Requests().size();
    ASSERT_TRUE(WaitFor([&] { return box.Requests().size() > polls + 2; }, 3000));
    server->Close(window, snMain);
}

TEST_F(SensorService, RegistrationRefreshAndFatalErrors)
{
    Answer();
    TestModel first(*server, snMain, QStringLiteral("First"), uiMidd);
    TestModel second(*server, snMain, QStringLiteral("Second"), uiSlow);
    server->Open(first, snMain);
    EXPECT_EQ(Caught<Exception>([&] { server->Open(first, snMain); }).message(),
              QStringLiteral("Morvellant Open Error"));
    server->Open(second, snMain);
    server->FormReady(first);
    ASSERT_TRUE(WaitFor([&] { return first.Online() && second.Online(); }));
    // The first cycle reports the mode from smUndef; a refresh reports it again to its model only.
    EXPECT_EQ(first.Events().front().second, smUndef);
    const std::size_t secondEvents = second.Events().size();
    server->RefreshMode(first, snMain);
    ASSERT_TRUE(WaitFor([&] { return first.Events().back() == std::make_pair(smReady, smRefresh); }));
    EXPECT_EQ(second.Events().size(), secondEvents);

    EXPECT_FALSE(server->ExchangePorts(first)) << "two windows at the main slot";

    // A fatal box error in one model's part closes every window of the slot.
    second.SetOnTicker([] { throw ESensor(errVers, uint8_t{9}); });
    ASSERT_TRUE(WaitFor([&] { return first.Count("ShutdownForm") > 0 && second.Count("ShutdownForm") > 0; }));
    second.SetOnTicker(nullptr);

    server->Close(second, snMain);
    server->Close(second, snMain); // not registered any more: caught, the slot goes on
    const int ticks = first.Count("HandleTicker");
    ASSERT_TRUE(WaitFor([&] { return first.Count("HandleTicker") > ticks + 2; }, 3000));
    EXPECT_TRUE(server->ExchangePorts(first));
    EXPECT_EQ(ports.port, QStringLiteral("None"));
    EXPECT_EQ(ports.refPort, line->SlavePath());
    server->Close(first, snMain);
}

// The ticker names a box that comes online while the main thread fills a window: both reach the
// service's one assembly list, and neither's lookup takes the list from under the other.
TEST_F(SensorService, ThreadsAskingAtOnceShareOneAssemblyList)
{
    for (int round = 0; round < 20; ++round) {
        NewServer();
        std::atomic<bool> go{false};
        std::array<TSensorInfo *, 4> seen{};
        std::vector<std::thread> threads;
        for (TSensorInfo *&list : seen)
            threads.emplace_back([&] {
                while (!go)
                    std::this_thread::yield();
                list = &server->Info();
                EXPECT_EQ(list->Name(uint16_t(777)), QStringLiteral("777"));
            });
        go = true;
        for (std::thread &thread : threads)
            thread.join();
        for (const TSensorInfo *list : seen)
            ASSERT_EQ(list, &server->Info()) << "round " << round;
    }
}

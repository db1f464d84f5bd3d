/*
 * Checks a monitor with timed entry together with RunOnMainThread, by which a worker has a call
 * run on the main thread and waits for it. The tests themselves run on the main thread and start
 * one worker each. Atomic flags fix the order of the steps, and results are read after join.
 */
#include "foundation/base/Monitor.h"
#include "foundation/base/Exceptions.h"
#include "testsupport/WaitFor.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

// The main thread waits for a monitor that a worker holds while that worker waits for the main thread.
TEST(Monitor, TheMainThreadsWaitRunsTheCallTheHolderWaitsFor)
{
    TMonitor monitor(QStringLiteral("Test"));
    std::atomic<bool> holding{false};
    QThread *ranOn = nullptr;
    std::thread worker([&] {
        const TMonitorLock lock(monitor, 1000ms);
        holding = true;
        RunOnMainThread([&] { ranOn = QThread::currentThread(); });
    });
    // Without this wait the main thread could take the monitor first, and the two threads would
    // not be waiting for each other.
    while (!holding)
        std::this_thread::yield();
    // The worker leaves the monitor only after its call has run here, so Enter must run that call
    // while it waits or it would time out.
    monitor.Enter(5000ms);
    monitor.Leave();
    worker.join();
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST(Monitor, AHandedOverCallRunsFromTheEventLoopAndRaisesInItsCaller)
{
    std::atomic<bool> done{false};
    QString failure;
    std::thread worker([&] {
        try {
            RunOnMainThread([] { throw Exception(QStringLiteral("Fehler im Hauptthread")); });
        } catch (const Exception &error) {
            failure = error.message();
        }
        done = true;
    });
    // The main thread has to keep handling events until the worker is done; going straight to join
    // would block the thread the call needs.
    EXPECT_TRUE(WaitFor([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(failure, QStringLiteral("Fehler im Hauptthread"));

    bool ranAtOnce = false;
    RunOnMainThread([&] { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce) << "on the main thread itself";
}

TEST(Monitor, AMonitorThatIsNotFreedInTimeRaisesItsLockError)
{
    TMonitor monitor(QStringLiteral("Test-Lock"));
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::thread worker([&] {
        const TMonitorLock lock(monitor, 1000ms);
        holding = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!holding)
        std::this_thread::yield();
    try {
        // The worker holds on until release is set further down, so this attempt is bound to run
        // out of time.
        monitor.Enter(50ms);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Lock-Error at Test-Lock"));
    }
    // Must come before join, since the worker spins until it sees the flag.
    release = true;
    worker.join();
}

/*
 * Runs the slot's cycle on a thread of its own, paced by an event that resets after each wait:
 * Ticker, Cancel and a shortened interval signal it to cut the wait short. After a cycle that did
 * not throw, a call queued to the main thread must have run before the next wait begins.
 */
#include "box/service/Sensor.Ticker.h"

#include "box/service/Sensor.Sync.h"
#include "foundation/base/TimeLogging.h"

#include <chrono>

TTickerThread::TTickerThread(TTicker onTicker, TThreadError onError)
    : FOnTicker(std::move(onTicker)), FOnError(std::move(onError))
{
    setObjectName(QStringLiteral("Ticker"));
    start();
}

TTickerThread::~TTickerThread()
{
    Join();
}

void TTickerThread::Cancel()
{
    FNoTicker = true;
    FInterval = 0;
    FStop = true;
    SignalEvent();
    WaitRunningQueued([this] { return isFinished(); });
    Join();
}

void TTickerThread::SetInterval(uint32_t interval)
{
    // Going from 500 to 100 wakes the thread; going from 100 to 500 lets the running wait end at
    // its old length.
    const uint32_t previous = FInterval.exchange(interval);
    if (interval < previous)
        SignalEvent();
}

void TTickerThread::Ticker()
{
    SignalEvent();
}

void TTickerThread::SignalEvent()
{
    {
        const std::lock_guard lock(FEventLock);
        FEvent = true;
    }
    FEventSignal.notify_one();
}

void TTickerThread::WaitEvent(uint32_t ms)
{
    std::unique_lock lock(FEventLock);
    FEventSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return FEvent; });
    FEvent = false;
}

void TTickerThread::Execute()
{
    TComThread::Execute();
    uint32_t elapsed = 0;
    while (!FStop) {
        const uint32_t interval = FInterval;
        // With an interval of 500 and 120 elapsed the wait is 380; from 500 on it is 0, as the
        // unsigned difference would wrap.
        WaitEvent(elapsed < interval ? interval - elapsed : 0);
        if (FStop)
            break;
        if (!FNoTicker) {
            GetTickStamp(FLastTime);
            Cycle();
        }
        elapsed = TicksSinceRestart(FLastTime);
    }
}

void TTickerThread::Cycle()
{
    try {
        FOnTicker();
        {
            // Cleared before the call is queued: afterwards it could wipe out the main thread's
            // answer, and the wait below would never end.
            const std::lock_guard lock(FDoneLock);
            FDone = false;
        }
        // Queued after every call the cycle queued, so it runs after them.
        QueueToMain([this] {
            {
                const std::lock_guard lock(FDoneLock);
                FDone = true;
            }
            FDoneSignal.notify_one();
        });
        std::unique_lock lock(FDoneLock);
        FDoneSignal.wait(lock, [this] { return FDone; });
    } catch (...) {
        try {
            if (FOnError)
                FOnError(std::current_exception());
        } catch (...) {
            // Dropped: no exception ends the ticker.
        }
    }
}

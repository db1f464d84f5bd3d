#pragma once

#include "box/transport/Sensor.Device.h"
#include "foundation/base/ClassesX.ComThread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// The ticker thread of a box slot ("Ticker"): runs the slot's cycle every interval, hands the end of
// each cycle to the main thread and waits until the main thread has run everything the cycle queued
// before it starts the next, so that cycles never overlap the main thread's handling of the previous
// one. A cycle starts an interval after the previous one's start, or at once when that took longer.
// An exception that escapes the cycle goes to the error handler and is dropped; none ends the thread.
class TTickerThread : public TComThread
{
public:
    using TTicker = std::function<void()>;
    static constexpr uint32_t DefaultInterval = 500;

    // Starts at once with the default interval.
    TTickerThread(TTicker onTicker, TThreadError onError);
    // The thread must have ended (Cancel).
    ~TTickerThread() override;

    // Ends the thread and waits for it; on the main thread it keeps running queued calls meanwhile (the
    // thread may be waiting for them).
    void Cancel();
    // A shorter interval than before wakes the thread for a cycle at once.
    void SetInterval(uint32_t interval);
    uint32_t Interval() const { return FInterval; }
    // A cycle at once.
    void Ticker();
    // Suspends the cycles while set; the thread still wakes up.
    void SetNoTicker(bool value) { FNoTicker = value; }
    bool NoTicker() const { return FNoTicker; }

protected:
    void Execute() override;

private:
    // Waits for the wake-up event at most ms milliseconds and resets it.
    void WaitEvent(uint32_t ms);
    void SignalEvent();
    void Cycle();

    TTicker FOnTicker;
    TThreadError FOnError;
    std::mutex FEventLock;
    std::condition_variable FEventSignal;
    bool FEvent = false;
    std::mutex FDoneLock;
    std::condition_variable FDoneSignal;
    bool FDone = false;
    std::atomic<uint32_t> FInterval{DefaultInterval};
    uint32_t FLastTime = 0;
    std::atomic<bool> FNoTicker{false};
    std::atomic<bool> FStop{false};
};

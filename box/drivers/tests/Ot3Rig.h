#pragma once

#include "box/conversation/Sensor.Comm.h"
#include "box/conversation/fake/FakeBox.h"
#include "box/conversation/fake/FakeBoxLine.h"
#include "box/drivers/Sensor.OT3.h"
#include "box/drivers/tests/FakeOt3.h"
#include "box/drivers/tests/TestBoxOptions.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A box slot as the sensor service keeps it, for the newer model's driver: the fake box behind the
// chosen link, the slot's conversation, the options and the driver. The slot lock stands for the
// service's login: the slot's ticker (a real thread, started on demand) and the test's calls into the
// driver take it in turn, as a box window's command thread and the ticker do.
class TOt3Rig
{
public:
    // tickerPriority: what the driver's stream calls to change the ticker's priority, as the service's
    // does.
    explicit TOt3Rig(TFakeLink link, TTickerPriorityHook tickerPriority = {});
    ~TOt3Rig();

    // Opens the port and lets the ticker connect once, on this thread; true when the box is online.
    bool Connect();
    // Connects as the ticker does, cycle after cycle, until the box is online (at most a few tries:
    // a loaded machine may miss the first reply time).
    bool ConnectSoon();
    // Ticks on this thread, as the ticker thread does.
    void Tick();
    // Runs the slot's ticker on its own thread, one cycle every few milliseconds.
    void StartTicker();
    void StopTicker();

    // Runs f inside the slot lock.
    template <class F>
    auto Login(F f)
    {
        const std::lock_guard lock(m_slot);
        return f();
    }
    // Waits cycle by cycle until condition holds (checked inside the slot lock); false when it does not
    // within the limit.
    bool WaitUntil(const std::function<bool()> &condition,
                   std::chrono::milliseconds limit = std::chrono::seconds(10));
    // What the ticker's cycles raised, oldest first; may be asked inside a wait's condition.
    std::vector<std::exception_ptr> TickerErrors();

    TFakeBox box;
    TFakeOt3 ot3{box};
    TFakeBoxLine line;
    TSensorComm comm{snMain, true, nullptr};
    TestBoxOptions options;
    std::unique_ptr<TSensorOT3> driver;

private:
    void Cycle();

    std::recursive_mutex m_slot;
    std::mutex m_lock;
    std::condition_variable m_cycled;
    bool m_stop = false;
    std::mutex m_errorLock;
    std::vector<std::exception_ptr> m_errors;
    std::thread m_ticker;
};

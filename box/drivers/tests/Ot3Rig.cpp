/*
 * Runs the box conversation on the calling thread or on a ticker thread, with each Open and Ticker
 * pair made under m_slot. m_lock guards the stop flag and the wait for a finished cycle, and
 * m_errorLock the collected exceptions. Locks nest in the order m_lock, m_slot, m_errorLock, and
 * code run inside a wait's condition must keep to it.
 */
#include "box/drivers/tests/Ot3Rig.h"

#include "box/protocol/Sensor.Errors.h"
#include "measurement/Rule.BoxStandards.h"

namespace {
constexpr std::chrono::milliseconds TickerPeriod(5);
} // namespace

TOt3Rig::TOt3Rig(TFakeLink link, TTickerPriorityHook tickerPriority) : line(box, link)
{
    comm.SetSensorType(btOT3);
    driver = std::make_unique<TSensorOT3>(comm, snMain, options,
                                          TDriverSetup{BoxStandardFamilyOf, std::move(tickerPriority)});
}

TOt3Rig::~TOt3Rig()
{
    // The thread must be joined first, as a running cycle would still use the driver through comm.
    StopTicker();
    driver.reset();
}

bool TOt3Rig::Connect()
{
    const std::lock_guard lock(m_slot);
    comm.Open();
    comm.Ticker();
    return comm.Online();
}

bool TOt3Rig::ConnectSoon()
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        try {
            if (Connect())
                return true;
        } catch (const ESensor &error) {
            // Only a missing reply is worth another try; other errors go straight to the test.
            if (!error.NoResponse())
                throw;
        }
    }
    return false;
}

void TOt3Rig::Tick()
{
    const std::lock_guard lock(m_slot);
    comm.Open();
    comm.Ticker();
}

void TOt3Rig::StartTicker()
{
    m_ticker = std::thread([this] {
        std::unique_lock lock(m_lock);
        while (!m_stop) {
            // Released during the cycle so that StopTicker can set the flag meanwhile.
            lock.unlock();
            Cycle();
            lock.lock();
            m_cycled.notify_all();
            m_cycled.wait_for(lock, TickerPeriod, [this] { return m_stop; });
        }
    });
}

void TOt3Rig::StopTicker()
{
    {
        const std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_cycled.notify_all();
    if (m_ticker.joinable())
        m_ticker.join();
}

void TOt3Rig::Cycle()
{
    const std::lock_guard slot(m_slot);
    try {
        comm.Open();
        comm.Ticker();
    } catch (...) {
        // Kept inside the slot lock: a wait that sees what the error did sees the error too.
        const std::lock_guard errors(m_errorLock);
        m_errors.push_back(std::current_exception());
    }
}

bool TOt3Rig::WaitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_lock);
    return m_cycled.wait_for(lock, limit, [&] {
        const std::lock_guard slot(m_slot);
        return condition();
    });
}

std::vector<std::exception_ptr> TOt3Rig::TickerErrors()
{
    const std::lock_guard lock(m_errorLock);
    return m_errors;
}

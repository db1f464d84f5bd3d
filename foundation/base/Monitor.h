#pragma once

#include <QString>

#include <chrono>
#include <mutex>

// A re-entrant monitor entered with a time limit. A failed entry raises a plain exception with
// "Lock-Error at " and the monitor's name. On the main thread the wait keeps running queued calls, so
// that a worker holding the monitor while it waits for the main thread cannot stall both.
class TMonitor
{
public:
    explicit TMonitor(QString name) : m_name(std::move(name)) {}
    const QString &Name() const { return m_name; }
    std::recursive_timed_mutex &Mutex() { return m_mutex; }

    // Enters within limit or raises "Lock-Error at <name>".
    void Enter(std::chrono::milliseconds limit);
    bool TryEnterFor(std::chrono::milliseconds limit);
    // Enters only when no other thread holds the monitor.
    bool TryEnter();
    void Leave();

private:
    QString m_name;
    std::recursive_timed_mutex m_mutex;
};

// Holds a monitor for its lifetime.
class TMonitorLock
{
public:
    TMonitorLock(TMonitor &monitor, std::chrono::milliseconds limit);
    ~TMonitorLock();
    TMonitorLock(const TMonitorLock &) = delete;
    TMonitorLock &operator=(const TMonitorLock &) = delete;

private:
    TMonitor &m_monitor;
};

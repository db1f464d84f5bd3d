#pragma once

#include <QString>

#include <chrono>
#include <mutex>

// A re-entrant monitor entered with a time limit. A failed entry raises a plain exception with
// "Lock-Error at " and the monitor's name.
class TMonitor
{
public:
    explicit TMonitor(QString name) : m_name(std::move(name)) {}
    const QString &Name() const { return m_name; }
    std::recursive_timed_mutex &Mutex() { return m_mutex; }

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

#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <mutex>

// A re-entrant monitor entered with a time limit. A failed entry raises a plain exception with
// "Lock-Error at " and the monitor's name.
//
// On the main thread the wait runs the calls that other threads hand over with RunOnMainThread, and
// nothing else: a worker that holds the monitor while it waits for such a call cannot stall both, and
// no event handler of the main thread runs again inside itself because it logged or locked something.
// A worker that holds a monitor must therefore reach the main thread through RunOnMainThread only; a
// blocking queued call of its own waits until the main thread's limit has run out.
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

// Runs work on the main thread and returns when it has run; an exception of the work is raised again in
// the caller. On the main thread, or without an application object, the work runs at once. Otherwise
// the main thread runs it from its event loop, or sooner from inside a monitor's wait; in that case it
// runs ahead of queued calls that were posted before it.
void RunOnMainThread(const std::function<void()> &work);

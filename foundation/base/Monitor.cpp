#include "foundation/base/Monitor.h"

#include "foundation/base/Exceptions.h"

#include <QCoreApplication>
#include <QThread>

namespace {
constexpr std::chrono::milliseconds MainThreadSlice(5);

bool OnMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
} // namespace

void TMonitor::Enter(std::chrono::milliseconds limit)
{
    if (!TryEnterFor(limit))
        throw Exception(QStringLiteral("Lock-Error at ") + m_name);
}

bool TMonitor::TryEnterFor(std::chrono::milliseconds limit)
{
    if (!OnMainThread())
        return m_mutex.try_lock_for(limit);
    // The holder may be a worker that waits for the main thread to run what it queued; the main thread
    // keeps running queued calls while it waits, so neither waits for the other until the limit.
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (m_mutex.try_lock_for(MainThreadSlice))
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

bool TMonitor::TryEnter()
{
    return m_mutex.try_lock();
}

void TMonitor::Leave()
{
    m_mutex.unlock();
}

TMonitorLock::TMonitorLock(TMonitor &monitor, std::chrono::milliseconds limit) : m_monitor(monitor)
{
    m_monitor.Enter(limit);
}

TMonitorLock::~TMonitorLock()
{
    m_monitor.Leave();
}

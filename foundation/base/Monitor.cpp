#include "foundation/base/Monitor.h"

#include "foundation/base/Exceptions.h"

TMonitorLock::TMonitorLock(TMonitor &monitor, std::chrono::milliseconds limit) : m_monitor(monitor)
{
    if (!m_monitor.Mutex().try_lock_for(limit))
        throw Exception(QStringLiteral("Lock-Error at ") + m_monitor.Name());
}

TMonitorLock::~TMonitorLock()
{
    m_monitor.Mutex().unlock();
}

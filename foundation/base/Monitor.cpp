#include "foundation/base/Monitor.h"

#include "foundation/base/Exceptions.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>

namespace {
constexpr std::chrono::milliseconds MainThreadSlice(5);

bool OnMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// A call handed to the main thread; it lives on the stack of the thread that waits for it.
struct TMainCall
{
    const std::function<void()> &Work;
    std::exception_ptr Error;
    bool Done = false;
};

// The calls that wait for the main thread, in the order they came.
class TMainCalls
{
public:
    void Push(TMainCall &call)
    {
        const std::lock_guard lock(FLock);
        FCalls.push_back(&call);
    }

    // Main thread only. A call that enters a monitor itself may run further calls meanwhile.
    void RunPending()
    {
        for (;;) {
            TMainCall *call = nullptr;
            {
                const std::lock_guard lock(FLock);
                if (FCalls.empty())
                    return;
                call = FCalls.front();
                FCalls.pop_front();
            }
            try {
                call->Work();
            } catch (...) {
                call->Error = std::current_exception();
            }
            {
                const std::lock_guard lock(FLock);
                call->Done = true;
            }
            FDone.notify_all();
        }
    }

    void WaitDone(TMainCall &call)
    {
        std::unique_lock lock(FLock);
        FDone.wait(lock, [&] { return call.Done; });
    }

private:
    std::mutex FLock;
    std::condition_variable FDone;
    std::deque<TMainCall *> FCalls;
};

TMainCalls &MainCalls()
{
    static TMainCalls calls;
    return calls;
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
    // The holder may be a worker that waits for the main thread to run a call it handed over; the main
    // thread runs those calls while it waits, so neither waits for the other until the limit.
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (m_mutex.try_lock_for(MainThreadSlice))
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        MainCalls().RunPending();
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

void RunOnMainThread(const std::function<void()> &work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || OnMainThread()) {
        work();
        return;
    }
    TMainCall call{work, nullptr, false};
    MainCalls().Push(call);
    // The event loop's turn; it finds nothing left when a monitor's wait ran the call first.
    QMetaObject::invokeMethod(
        app, [] { MainCalls().RunPending(); }, Qt::QueuedConnection);
    MainCalls().WaitDone(call);
    if (call.Error)
        std::rethrow_exception(call.Error);
}

/*
 * Carries work from the box layer's threads to the main thread and waits there without freezing
 * it: queued calls travel through the application object's event queue, and the wait loop keeps
 * draining that queue, so a thread being waited for still gets its own queued calls run.
 */
#include "box/service/Sensor.Sync.h"

#include "foundation/base/HandOver.h"
#include "foundation/base/Monitor.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

bool IsMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void QueueToMain(std::function<void()> work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        work();
        return;
    }
    auto call = [work = std::move(work)] {
        TakeOver(QCoreApplication::instance());
        work();
    };
    HandOver(app);
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

void RunOnMain(const std::function<void()> &work)
{
    // A ticker may hold the slot while it waits; the main thread's wait for the slot runs this call.
    RunOnMainThread(work);
}

void WaitRunningQueued(const std::function<bool()> &done)
{
    // A thread stays main or not for the whole wait, so this is asked once.
    const bool main = IsMainThread();
    while (!done()) {
        if (main)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        else
            QThread::msleep(5);
    }
}

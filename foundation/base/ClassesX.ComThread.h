#pragma once

#include <QThread>

#include <atomic>

// Base of the worker threads that talk to platform services (the Bluetooth LE thread, the box ticker).
// Derived threads put their work into Execute and call TComThread::Execute first. On this platform a
// thread needs no per-thread initialisation of a component runtime (Qt's D-Bus and Bluetooth classes work
// from any thread that runs an event loop or calls them directly), so the base Execute does nothing; it is
// the one place where such a set-up would go.
class TComThread : public QThread
{
public:
    using QThread::QThread;

    // Waits until the thread has ended. The caller then sees everything the thread did through an atomic
    // of our own, so that the order is plain also to the thread sanitizer, which does not see inside Qt's
    // wait; a caller that frees what the thread used joins it so.
    void Join();

protected:
    virtual void Execute();
    void run() override;

private:
    std::atomic<bool> FEnded{false};
};

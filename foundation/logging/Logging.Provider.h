#pragma once

#include "foundation/logging/Logging.Build.h"
#include "foundation/logging/Logging.List.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class TLogHandler;

// The thread of one log, named "Log-Builder: " and the provider's class name. It sleeps until items
// are added (or the queue is reset or cleared), then, unless the handler is silent, hands every queued
// item to the builder. An exception while building is written through the builder's LogError, sent as
// LogFailed, and ends the thread; the log stays open but is no longer drained.
//
// The provider owns the queue and the builder. Every use of the builder from another thread goes
// through WithBuilder, which waits for a running drain, so that closing or clearing the output never
// meets a drain that writes to it.
class TLogProvider : public QThread
{
    Q_OBJECT

public:
    // Starts the thread; it waits until it is signalled.
    TLogProvider(TLogHandler &handler, std::unique_ptr<TLogBuild> builder);
    // Stops the thread (see Stop).
    ~TLogProvider() override;

    void Add(TLogItemPtr item);
    // The builder forgets what it wrote and every queued item is built again.
    void Reset();
    // The builder clears its output and the queue is emptied.
    void Clear();
    void Signal();
    // Waits until what is queued now is built, unless the handler is silent (its items wait) or the
    // thread has ended. Not from the provider's own thread.
    void Flush();
    // Asks the thread to end, wakes it and waits for it; it drains once more when the builder wants
    // that. Not from the provider's own thread.
    void Stop();

    TLogHandler &Handler() const { return FHandler; }
    TLogList &LogList() { return FLogList; }
    // Runs action with the builder while no drain runs.
    template <class F>
    auto WithBuilder(F &&action)
    {
        const std::lock_guard lock(FBuildLock);
        return action(*FBuilder);
    }
    // The thread ended by an error.
    bool Failed() const { return FFailed; }

signals:
    // The log failed and its thread ended (a write the file system refused, a line that could not be
    // built). Sent on the log's thread: the output that failed may not be able to show the failure
    // itself, so whoever opened the log hears of it here, through a queued connection.
    void LogFailed(const QString &errorText);

protected:
    void run() override;

private:
    void Drain();
    // Waits for a signal; flushes gives the flush requests the following drain answers.
    bool Wait(std::uint64_t &flushes);
    void Flushed(std::uint64_t flushes, bool ended);

    TLogHandler &FHandler;
    TLogList FLogList;
    std::unique_ptr<TLogBuild> FBuilder;
    std::recursive_mutex FBuildLock;
    std::mutex FEventLock;
    std::condition_variable FEvent;
    bool FSignalled = false;
    bool FTerminate = false;
    std::condition_variable FFlushed;
    std::uint64_t FFlushWanted = 0;
    std::uint64_t FFlushDone = 0;
    bool FEnded = false;
    std::atomic<bool> FFailed{false};
};

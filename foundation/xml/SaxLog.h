#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "foundation/base/TimeLogging.h"

#include <QString>
#include <QStringList>

#include <atomic>

// The steps of the XML binding that the file log records.
MORV_ENUM(TSaxStep, ssNone, ssSave, ssLoad, ssUpdate, ssEnd, ssWrite, ssThrow, ssAppend, ssRead, ssOpen,
          ssClose, ssSearch, ssTask, ssSkip);
using TSaxSteps = TEnumSetOf<TSaxStep>;
using TSaxStepStrings = TEnumStrings<TSaxStep, TEnumFilterPrefix>;
// The switches of the file log that select groups of those steps.
MORV_ENUM(TLogSwitch, swNone, swWrite, swOpen, swMiss, swTask);
using TLogSwitches = TEnumSetOf<TLogSwitch>;

// Where the binding's log items go: the program's file log. The logging layer installs one with
// SetSaxLog(); while none is installed or it is disabled, nothing is logged and no text is built.
// Items are handed over on the thread that reads or writes the document; the log queues them.
class ISaxLog
{
public:
    virtual ~ISaxLog();
    virtual bool Enabled() const = 0;
    virtual void Add(TSaxStep step, const QString &text, int level) = 0;
};

void SetSaxLog(ISaxLog *log);

class TSaxLogger
{
public:
    // Whether a log is installed and enabled. Asked several times for every element read or written:
    // answered inline, so that a pass without a log pays one load for it.
    static bool Active()
    {
        const ISaxLog *log = FLog.load(std::memory_order_acquire);
        return log && log->Enabled();
    }
    // One element step: "(name.index)" at its depth; open, close, search, task and skip one level
    // less deep.
    static void Log(TSaxStep step, const QString &element, int level, int index);
    // A document step: "Document: name" at level 0; the end step closes its line with CR LF.
    static void LogDocument(TSaxStep step, const QString &name);
    // The texts of the switches for the log configuration: an English and a German text each.
    static void AddSwitchStrings(QStringList &strings);

private:
    friend void SetSaxLog(ISaxLog *log);
    static inline std::atomic<ISaxLog *> FLog{nullptr};
};

// Counts what one pass did and how long the binding itself worked; the time spent logging is left
// out by stopping the watch around each log call.
struct TSaxStatistics
{
    quint32 FRunCount = 0;
    quint32 FStartCount = 0;
    quint32 FElemCount = 0;

    void StartTimer();
    void StopTimer();
    // Logs the line "Time=...ns, Elements=..., Runs=..., Starts=..." as the end step.
    void LogEnd();

    template <class TAction>
    void Untimed(TAction &&action)
    {
        StopTimer();
        action();
        StartTimer();
    }

private:
    TStopwatch FTimer{1'000'000'000}; // nanoseconds, as the statistics line labels them
};

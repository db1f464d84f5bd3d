#pragma once

#include "foundation/base/Monitor.h"
#include "foundation/logging/Logging.Item.h"

#include <cstdint>
#include <deque>
#include <functional>

// The queue of one log: items wait here until the log's thread hands them to the builder, and stay
// after that until a drain has written something (so that a changed filter can build them again).
//
// The queue holds at most its capacity of items. While nothing is written (every item filtered out, the log
// silent, no viewer connected) it would otherwise grow for as long as the program runs; when full, the
// oldest item makes room for the new one. Every item that goes this way unwritten is counted: one that
// was never handed out, and one the builder passed over, which a changed filter would have built.
//
// Every operation takes the list's monitor for at most 4000 ms ("Lock-Error at Log-List").
class TLogList
{
public:
    static constexpr std::size_t DefaultCapacity = 100000;

    explicit TLogList(std::size_t capacity = DefaultCapacity);

    void Add(TLogItemPtr item);
    // The item at the cursor, which then advances; empty at the end.
    TLogItemPtr Next();
    // The item handed out last goes back to the queue: it is handed out again next.
    void StepBack();
    // The builder passed over item, the one handed out last (its filter rejected it): it waits for a
    // changed filter like any other, and counts when a full queue drops it.
    void PassedOver(const TLogItem &item);
    int Count();
    // Drops the items that were handed out.
    void Clean();
    // Hands every item out again from the start.
    void Reset();
    void Clear();
    // Calls handler for every item, in order, under the lock.
    void ForEach(const std::function<void(TLogItem &item)> &handler);

    void SetCapacity(std::size_t capacity);
    // Items dropped since the last call.
    std::uint64_t TakeDropped();
    // Items dropped since the list was created.
    std::uint64_t DroppedCount();

private:
    struct TEntry
    {
        TLogItemPtr Item;
        bool PassedOver = false;
    };

    void DropOldest();

    TMonitor FLock{QStringLiteral("Log-List")};
    std::deque<TEntry> FList;
    std::size_t FCursor = 0;
    std::size_t FCapacity;
    std::uint64_t FDropped = 0;
    std::uint64_t FDroppedReported = 0;
};

#include "foundation/logging/Logging.List.h"

#include <chrono>

namespace {
constexpr std::chrono::milliseconds LockLimit(4000);
} // namespace

TLogList::TLogList(std::size_t capacity) : FCapacity(std::max<std::size_t>(capacity, 1))
{}

void TLogList::DropOldest()
{
    // An item handed out and not passed over was written, or waits in the builder as a pending detail.
    const bool handedOut = FCursor > 0;
    if (!handedOut || FList.front().PassedOver)
        ++FDropped;
    FList.pop_front();
    if (handedOut)
        --FCursor;
}

void TLogList::Add(TLogItemPtr item)
{
    const TMonitorLock lock(FLock, LockLimit);
    while (FList.size() >= FCapacity)
        DropOldest();
    FList.push_back({std::move(item)});
}

TLogItemPtr TLogList::Next()
{
    const TMonitorLock lock(FLock, LockLimit);
    if (FCursor >= FList.size())
        return nullptr;
    return FList[FCursor++].Item;
}

void TLogList::StepBack()
{
    const TMonitorLock lock(FLock, LockLimit);
    if (FCursor > 0)
        --FCursor;
}

void TLogList::PassedOver(const TLogItem &item)
{
    const TMonitorLock lock(FLock, LockLimit);
    if (FCursor > 0 && FList[FCursor - 1].Item.get() == &item)
        FList[FCursor - 1].PassedOver = true;
    else
        // A full queue dropped it between its handing out and now, before it was known to be lost.
        ++FDropped;
}

int TLogList::Count()
{
    const TMonitorLock lock(FLock, LockLimit);
    return int(FList.size());
}

void TLogList::Clean()
{
    const TMonitorLock lock(FLock, LockLimit);
    // Items added after the drain's last Next stay; dropping only what was handed out keeps a later
    // Reset from building written items again.
    FList.erase(FList.begin(), FList.begin() + std::ptrdiff_t(FCursor));
    FCursor = 0;
}

void TLogList::Reset()
{
    const TMonitorLock lock(FLock, LockLimit);
    FCursor = 0;
    for (TEntry &entry : FList)
        entry.PassedOver = false;
}

void TLogList::Clear()
{
    const TMonitorLock lock(FLock, LockLimit);
    FList.clear();
    FCursor = 0;
}

void TLogList::ForEach(const std::function<void(TLogItem &item)> &handler)
{
    const TMonitorLock lock(FLock, LockLimit);
    for (const TEntry &entry : FList)
        handler(*entry.Item);
}

void TLogList::SetCapacity(std::size_t capacity)
{
    const TMonitorLock lock(FLock, LockLimit);
    FCapacity = std::max<std::size_t>(capacity, 1);
    while (FList.size() > FCapacity)
        DropOldest();
}

std::uint64_t TLogList::TakeDropped()
{
    const TMonitorLock lock(FLock, LockLimit);
    const std::uint64_t dropped = FDropped - FDroppedReported;
    FDroppedReported = FDropped;
    return dropped;
}

std::uint64_t TLogList::DroppedCount()
{
    const TMonitorLock lock(FLock, LockLimit);
    return FDropped;
}

#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// A bounded queue between two threads: a push waits while the queue is full, a pop while it is
// empty, each at most its time-out.
template <typename T>
class TThreadedQueue
{
public:
    TThreadedQueue(std::size_t depth, std::chrono::milliseconds pushTimeout,
                   std::chrono::milliseconds popTimeout)
        : m_depth(depth), m_pushTimeout(pushTimeout), m_popTimeout(popTimeout)
    {}

    // False when the queue stayed full for the whole push time-out; the item is then dropped.
    bool Push(T item)
    {
        std::unique_lock lock(m_mutex);
        if (!m_notFull.wait_for(lock, m_pushTimeout, [&] { return m_items.size() < m_depth; }))
            return false;
        m_items.push_back(std::move(item));
        m_notEmpty.notify_one();
        return true;
    }

    std::optional<T> Pop() { return PopWithin(m_popTimeout); }

    // Takes an item only when one is there already.
    std::optional<T> TryPop() { return PopWithin(std::chrono::milliseconds(0)); }

    std::size_t Size() const
    {
        const std::lock_guard lock(m_mutex);
        return m_items.size();
    }

private:
    std::optional<T> PopWithin(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        if (!m_notEmpty.wait_for(lock, timeout, [&] { return !m_items.empty(); }))
            return std::nullopt;
        T item = std::move(m_items.front());
        m_items.pop_front();
        m_notFull.notify_one();
        return item;
    }

    const std::size_t m_depth;
    const std::chrono::milliseconds m_pushTimeout;
    const std::chrono::milliseconds m_popTimeout;
    mutable std::mutex m_mutex;
    std::condition_variable m_notFull;
    std::condition_variable m_notEmpty;
    std::deque<T> m_items;
};

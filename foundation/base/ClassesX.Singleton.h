#pragma once

#include <atomic>
#include <concepts>
#include <memory>

// Base of classes that live as one process-wide instance created on first use (name tables, enumeration
// descriptors). Create() runs right after construction, when the object is already of its final class,
// so overridden virtual operations take part in building it (a C++ constructor could not call them).
class TSingle
{
public:
    TSingle() = default;
    TSingle(const TSingle &) = delete;
    TSingle &operator=(const TSingle &) = delete;
    virtual ~TSingle() = default;

    virtual void Create() {}
};

// The single instance of T, created on first use from any thread without a lock: racing creators each
// build an object, one compare-exchange decides which one is kept, and the others are freed again (so a
// singleton's constructor must have no effects outside its own object). An instance lives until
// InstanceFree() or the end of the process. A failed creation leaves the slot empty, the next call tries
// again.
template <class T>
class TSingleton
{
public:
    // C is the class to create when the slot is empty: T itself or a class derived from it.
    template <std::derived_from<T> C = T>
    static T *Instance()
    {
        if (T *existing = s_slot.object.load(std::memory_order_acquire))
            return existing;
        std::unique_ptr<C> created = std::make_unique<C>();
        if constexpr (std::derived_from<T, TSingle>)
            created->Create();
        T *expected = nullptr;
        if (s_slot.object.compare_exchange_strong(expected, created.get(), std::memory_order_acq_rel))
            return created.release();
        return expected;
    }

    static bool IsInstantiated() { return s_slot.object.load(std::memory_order_acquire) != nullptr; }

    // Frees the instance; a later Instance() creates a new one. Callers make sure nobody uses it any more.
    static void InstanceFree() { delete s_slot.object.exchange(nullptr, std::memory_order_acq_rel); }

private:
    struct TSlot
    {
        std::atomic<T *> object{nullptr};
        ~TSlot() { delete object.load(); }
    };
    static inline TSlot s_slot;
};

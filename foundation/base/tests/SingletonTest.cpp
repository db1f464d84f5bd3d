/*
 * Checks that each class has one shared instance, created on first use even when threads race for
 * it. The slot belongs to the class template and outlives a test, so the tests with TCounted free
 * it before they end.
 */
#include "foundation/base/ClassesX.Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Atomic because several threads may construct and destroy objects at the same time.
std::atomic<int> g_alive{0};
std::atomic<int> g_created{0};

class TCounted : public TSingle
{
public:
    TCounted() { ++g_alive; }
    ~TCounted() override { --g_alive; }
    void Create() override { ++g_created; }
    virtual const char *Kind() const { return "base"; }
};

class TDerivedCounted : public TCounted
{
public:
    const char *Kind() const override { return "derived"; }
};

class TFailing : public TSingle
{
public:
    void Create() override
    {
        // The first call finds 1 and throws; the second finds 0 and succeeds.
        if (s_failures-- > 0)
            throw std::runtime_error("not yet");
    }
    static inline int s_failures = 1;
};

// Has neither the base class TSingle nor a Create method, so construction alone must do.
struct TPlain
{
    int value = 7;
};

} // namespace

TEST(Singleton, RacingThreadsGetOneObjectAndLosersAreFreed)
{
    constexpr int threads = 8;
    // Holds the threads until all eight have arrived, to make a real race likely.
    std::barrier start(threads);
    // Each thread writes only its own element, so no lock is needed, and the joins come before the
    // reading.
    std::vector<TCounted *> seen(threads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[i] = TSingleton<TCounted>::Instance();
        });
    for (auto &worker : workers)
        worker.join();
    for (TCounted *instance : seen)
        EXPECT_EQ(instance, seen[0]);
    EXPECT_EQ(g_alive.load(), 1);
    // A losing thread may have called Create before it lost, so more than one call is allowed.
    EXPECT_GE(g_created.load(), 1);
    TSingleton<TCounted>::InstanceFree();
    EXPECT_EQ(g_alive.load(), 0);
    EXPECT_FALSE(TSingleton<TCounted>::IsInstantiated());
}

TEST(Singleton, FirstCallChoosesTheClass)
{
    EXPECT_STREQ(TSingleton<TCounted>::Instance<TDerivedCounted>()->Kind(), "derived");
    // The class given in the first call sticks until the slot is freed.
    EXPECT_STREQ(TSingleton<TCounted>::Instance()->Kind(), "derived");
    TSingleton<TCounted>::InstanceFree();
    EXPECT_STREQ(TSingleton<TCounted>::Instance()->Kind(), "base");
    TSingleton<TCounted>::InstanceFree();
    TSingleton<TCounted>::InstanceFree(); // freeing an empty slot does nothing
}

TEST(Singleton, FailedCreationLeavesTheSlotEmpty)
{
    EXPECT_THROW(TSingleton<TFailing>::Instance(), std::runtime_error);
    EXPECT_FALSE(TSingleton<TFailing>::IsInstantiated());
    // The failed attempt does not block the slot, so a later call tries again.
    EXPECT_NE(TSingleton<TFailing>::Instance(), nullptr);
}

TEST(Singleton, PlainClassesAreDefaultConstructed)
{
    EXPECT_EQ(TSingleton<TPlain>::Instance()->value, 7);
    EXPECT_EQ(TSingleton<TPlain>::Instance(), TSingleton<TPlain>::Instance());
}

/*
 * Keeps a stack of end functions and runs them last first.
 */
#include "BenchFixture.h"

#include <vector>

namespace {
std::vector<std::function<void()>> &Ends()
{
    static std::vector<std::function<void()>> ends;
    return ends;
}
} // namespace

void AtBenchEnd(std::function<void()> end)
{
    Ends().push_back(std::move(end));
}

void EndBenchFixtures()
{
    while (!Ends().empty()) {
        // Taken off before the call, so an end may register another.
        const std::function<void()> end = std::move(Ends().back());
        Ends().pop_back();
        end();
    }
}

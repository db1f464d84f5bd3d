#pragma once

#include <cstdint>

class TStopwatch;

namespace Markdown {

// Counters and times (microseconds) of one conversion; Clear resets all but CreateTime.
struct TStatistics
{
    std::uint32_t CreateTime = 0;
    std::uint32_t PassTime = 0;
    std::uint32_t SeekTime = 0;
    std::uint32_t CleanTime = 0;
    std::uint32_t ResolveTime = 0;
    std::uint32_t FormatTime = 0;
    std::uint32_t TrimTime = 0;
    std::uint32_t BuildTime = 0;
    std::uint32_t AllTime = 0;
    std::uint32_t ElementCount = 0;
    std::uint32_t SeekCount = 0;
    std::uint32_t MissCount = 0;

    void Clear();
};

// The stopwatch that measures the search for generators (ten million ticks per second); it is set while
// a converter converts with a trace, otherwise the answer is null. One converter at a time, used by one
// thread.
TStopwatch *SeekStopwatch();
void SetSeekStopwatch(TStopwatch *stopwatch);

} // namespace Markdown

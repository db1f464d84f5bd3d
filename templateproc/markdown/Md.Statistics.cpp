/*
 * Resets the counters of a conversion around the kept CreateTime, and holds the one search
 * stopwatch without owning it.
 */
#include "templateproc/markdown/Md.Statistics.h"

namespace Markdown {

namespace {
TStopwatch *seekStopwatch = nullptr;
}

void TStatistics::Clear()
{
    const std::uint32_t createTime = CreateTime;
    *this = TStatistics();
    CreateTime = createTime;
}

TStopwatch *SeekStopwatch()
{
    return seekStopwatch;
}

void SetSeekStopwatch(TStopwatch *stopwatch)
{
    seekStopwatch = stopwatch;
}

} // namespace Markdown

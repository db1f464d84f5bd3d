#include "measurement/Row.Prefault.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

void PrefaultForWrite([[maybe_unused]] void *block, [[maybe_unused]] std::size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    // Below this the traps cost less than the call.
    constexpr std::size_t Least = 256 * 1024;
    if (bytes < Least)
        return;
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // Only whole pages inside the block: the pages at its ends may belong to other blocks, which are
    // not ours to populate (and are resident anyway when they are in use).
    const auto first = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t start = (first + page - 1) / page * page;
    const std::uintptr_t end = (first + bytes) / page * page;
    if (end <= start)
        return;
    // Memory that the allocator hands out again is resident already, and asking for it would walk
    // every page once more for nothing. Such a block was written up to its end before, while a new
    // block or one that grows the heap was not: the last page tells them apart in one call.
    unsigned char resident = 0;
    if (mincore(reinterpret_cast<void *>(end - page), page, &resident) == 0 && (resident & 1) != 0)
        return;
#if defined(MADV_HUGEPAGE)
    // Where the system hands out pages of two megabytes on request, the block's whole such pages come
    // as those: one trap and one clearing each instead of 512, which on a virtual machine makes the
    // first write of a channel ten times cheaper.
    constexpr std::uintptr_t Huge = 2 * 1024 * 1024;
    const std::uintptr_t hugeStart = (first + Huge - 1) / Huge * Huge;
    const std::uintptr_t hugeEnd = (first + bytes) / Huge * Huge;
    if (hugeEnd > hugeStart)
        madvise(reinterpret_cast<void *>(hugeStart), hugeEnd - hugeStart, MADV_HUGEPAGE);
#endif
    // A system without this advice refuses it; the pages then come with the writes.
    madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE);
#endif
}

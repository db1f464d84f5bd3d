#include "templateproc/markdown/Md.ElementPool.h"

#include <thread>
#include <vector>

namespace Markdown {

namespace {

// The chunks that blocks are cut from.
struct TChunks
{
    std::vector<char *> All;
    // Chunks of the current tree, the first of All.
    std::size_t Used = 0;
};

// Never destroyed: elements of a converter held by a static object may be freed after the pool's end
// would have come. Made before any dynamic initialisation.
union TEverlastingChunks {
    constexpr TEverlastingChunks() : Chunks() {}
    ~TEverlastingChunks() {}

    TChunks Chunks;
};

constinit TEverlastingChunks Everlasting;

} // namespace

void TElementPool::TSpinLock::Wait()
{
    do
        std::this_thread::yield();
    while (FTaken.test_and_set(std::memory_order_acquire));
}

void TElementPool::NextChunk()
{
    TChunks &chunks = Everlasting.Chunks;
    if (chunks.Used == chunks.All.size()) {
        // The slot first, so that a failing allocation leaves no chunk unowned.
        chunks.All.push_back(nullptr);
        try {
            chunks.All.back() = static_cast<char *>(::operator new(ChunkBytes));
        } catch (...) {
            chunks.All.pop_back();
            throw;
        }
    }
    FNext = chunks.All[chunks.Used++];
    FRest = ChunkBytes;
    Poison(FNext, FRest);
}

// The first `Kept` chunks stay for the next tree: fresh memory costs a fault on every page at its first
// touch, which for the tree of a hostile text costs more than the parse.
void TElementPool::ReleaseChunks(std::size_t Kept)
{
    TChunks &chunks = Everlasting.Chunks;
    while (chunks.All.size() > Kept) {
        Unpoison(chunks.All.back(), ChunkBytes);
        ::operator delete(chunks.All.back());
        chunks.All.pop_back();
    }
    if (chunks.All.empty())
        std::vector<char *>().swap(chunks.All);
    FFree.fill(nullptr);
    FNext = nullptr;
    FRest = 0;
    chunks.Used = 0;
}

void TElementPool::Trim()
{
    const std::lock_guard lock(FLock);
    if (FLive == 0)
        ReleaseChunks(0);
}

std::size_t TElementPool::LiveBlocks()
{
    const std::lock_guard lock(FLock);
    return FLive;
}

std::size_t TElementPool::HeldBytes()
{
    const std::lock_guard lock(FLock);
    return Everlasting.Chunks.All.size() * ChunkBytes;
}

} // namespace Markdown

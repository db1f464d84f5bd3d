#include "templateproc/markdown/Md.ElementPool.h"

#include <array>
#include <atomic>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define MD_POISON(Block, Size) ASAN_POISON_MEMORY_REGION(Block, Size)
#define MD_UNPOISON(Block, Size) ASAN_UNPOISON_MEMORY_REGION(Block, Size)
#else
#define MD_POISON(Block, Size) ((void)(Block), (void)(Size))
#define MD_UNPOISON(Block, Size) ((void)(Block), (void)(Size))
#endif

namespace Markdown {

namespace {

constexpr std::size_t Granule = alignof(std::max_align_t);
// Elements larger than this (none today) come from the general heap.
constexpr std::size_t LargestPooled = 512;
constexpr std::size_t ClassCount = LargestPooled / Granule;
// Below the size from which the general heap maps each block from the system on its own.
constexpr std::size_t ChunkBytes = 60 * 1024;
// Chunks kept while no element lives: about 32 MB, the trees of ordinary documents many times over. The
// converter lives as long as the program, so a hostile text's larger tree goes back to the heap.
constexpr std::size_t KeptChunks = 32 * 1024 * 1024 / ChunkBytes;

struct TFreeBlock
{
    TFreeBlock *Next;
};

// The pool's lock. A hostile text takes and frees a block for nearly every character, and another thread
// frees elements only where a converter's macros outlive it: a flag taken and cleared costs far less than
// a mutex's lock and unlock, which were 7 % of the instructions of such a conversion.
class TSpinLock
{
public:
    void lock()
    {
        if (FTaken.test_and_set(std::memory_order_acquire))
            Wait();
    }
    void unlock() { FTaken.clear(std::memory_order_release); }

private:
    // Out of line, so that taking a free lock saves no registers for the call.
    [[gnu::noinline]] void Wait()
    {
        do
            std::this_thread::yield();
        while (FTaken.test_and_set(std::memory_order_acquire));
    }

    std::atomic_flag FTaken;
};

class TPool
{
public:
    void *Allocate(std::size_t size)
    {
        const std::size_t sizeClass = ClassOf(size);
        const std::size_t bytes = (sizeClass + 1) * Granule;
        const std::lock_guard lock(FLock);
        if (TFreeBlock *block = FFree[sizeClass]) {
            MD_UNPOISON(block, bytes);
            FFree[sizeClass] = block->Next;
            ++FLive;
            return block;
        }
        if (FRest < bytes)
            NewChunk();
        ++FLive;
        char *block = FNext;
        FNext += bytes;
        FRest -= bytes;
        MD_UNPOISON(block, bytes);
        return block;
    }

    void Release(void *block, std::size_t size)
    {
        const std::size_t sizeClass = ClassOf(size);
        const std::lock_guard lock(FLock);
        auto *freed = static_cast<TFreeBlock *>(block);
        freed->Next = FFree[sizeClass];
        FFree[sizeClass] = freed;
        MD_POISON(block, (sizeClass + 1) * Granule);
        if (--FLive == 0)
            ReleaseChunks(KeptChunks);
    }

    void Trim()
    {
        const std::lock_guard lock(FLock);
        if (FLive == 0)
            ReleaseChunks(0);
    }

    std::size_t Live()
    {
        const std::lock_guard lock(FLock);
        return FLive;
    }

    std::size_t Held()
    {
        const std::lock_guard lock(FLock);
        return FChunks.size() * ChunkBytes;
    }

private:
    static std::size_t ClassOf(std::size_t size) { return (size + Granule - 1) / Granule - 1; }

    // The next chunk kept from an earlier tree, or a new one. Out of line (as ReleaseChunks), so that the
    // calls that take a listed block or cut one from the current chunk save no registers.
    [[gnu::noinline]] void NewChunk()
    {
        if (FUsed == FChunks.size()) {
            // The slot first, so that a failing allocation leaves no chunk unowned.
            FChunks.push_back(nullptr);
            try {
                FChunks.back() = static_cast<char *>(::operator new(ChunkBytes));
            } catch (...) {
                FChunks.pop_back();
                throw;
            }
        }
        FNext = FChunks[FUsed++];
        FRest = ChunkBytes;
        MD_POISON(FNext, FRest);
    }

    // The first `kept` chunks stay for the next tree: fresh memory costs a fault on every page at its first
    // touch, which for the tree of a hostile text costs more than the parse.
    [[gnu::noinline]] void ReleaseChunks(std::size_t kept)
    {
        while (FChunks.size() > kept) {
            MD_UNPOISON(FChunks.back(), ChunkBytes);
            ::operator delete(FChunks.back());
            FChunks.pop_back();
        }
        if (FChunks.empty())
            std::vector<char *>().swap(FChunks);
        FFree.fill(nullptr);
        FNext = nullptr;
        FRest = 0;
        FUsed = 0;
    }

    TSpinLock FLock;
    std::vector<char *> FChunks;
    std::array<TFreeBlock *, ClassCount> FFree{};
    // Chunks of the current tree, the first of FChunks.
    std::size_t FUsed = 0;
    char *FNext = nullptr;
    std::size_t FRest = 0;
    std::size_t FLive = 0;
};

// Never destroyed: elements of a converter held by a static object may be freed after the pool's end
// would have come. Made before any dynamic initialisation, so no call asks whether it exists yet.
union TEverlastingPool {
    constexpr TEverlastingPool() : Pool() {}
    ~TEverlastingPool() {}

    TPool Pool;
};

constinit TEverlastingPool Everlasting;

TPool &Pool()
{
    return Everlasting.Pool;
}

} // namespace

void *TElementPool::Allocate(std::size_t Size)
{
    if (Size == 0 || Size > LargestPooled)
        return ::operator new(Size);
    return Pool().Allocate(Size);
}

void TElementPool::Release(void *Block, std::size_t Size)
{
    if (!Block)
        return;
    if (Size == 0 || Size > LargestPooled) {
        ::operator delete(Block);
        return;
    }
    Pool().Release(Block, Size);
}

void TElementPool::Trim()
{
    Pool().Trim();
}

std::size_t TElementPool::LiveBlocks()
{
    return Pool().Live();
}

std::size_t TElementPool::HeldBytes()
{
    return Pool().Held();
}

} // namespace Markdown

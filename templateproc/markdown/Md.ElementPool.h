#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace Markdown {

// Where elements live. A converted text makes many small elements (a hostile one one for nearly every
// character) and frees them all with its tree; taken from the general heap one by one they leave it
// sweeping and merging millions of small freed blocks, which cost more than the parse. The pool hands out
// blocks of a few sizes from large chunks and keeps freed blocks in a list per size. Once the last element
// is freed, the chunks serve the next tree from their start (those beyond a bound go back to the heap),
// until the converter ends and trims the pool. One pool
// for the process, guarded by a lock: the converter is used by one thread at a time, but its elements
// (macros) may be freed by another, for instance when the program ends.
//
// Taking a listed block and giving one back are inline, as they come with every element made and freed
// (their calls were a third of the pool's cost), as is cutting a block from the current chunk; taking the
// next chunk is out of line.
class TElementPool
{
public:
    // A block of at least Size bytes, aligned as operator new aligns.
    static void *Allocate(std::size_t Size)
    {
        if (!Pooled(Size))
            return ::operator new(Size);
        const std::size_t sizeClass = ClassOf(Size);
        const std::lock_guard lock(FLock);
        const std::size_t bytes = BytesOf(sizeClass);
        if (TFreeBlock *block = FFree[sizeClass]) {
            Unpoison(block, bytes);
            FFree[sizeClass] = block->Next;
            ++FLive;
            return block;
        }
        if (FRest < bytes)
            NextChunk();
        char *block = FNext;
        FNext += bytes;
        FRest -= bytes;
        ++FLive;
        Unpoison(block, bytes);
        return block;
    }

    // Block from Allocate with the same Size.
    static void Release(void *Block, std::size_t Size)
    {
        if (!Block)
            return;
        if (!Pooled(Size)) {
            ::operator delete(Block);
            return;
        }
        const std::size_t sizeClass = ClassOf(Size);
        const std::lock_guard lock(FLock);
        auto *freed = static_cast<TFreeBlock *>(Block);
        freed->Next = FFree[sizeClass];
        FFree[sizeClass] = freed;
        Poison(Block, BytesOf(sizeClass));
        if (--FLive == 0)
            ReleaseChunks(KeptChunks);
    }

    // Gives every kept chunk back to the heap when no block is handed out; nothing otherwise.
    static void Trim();
    // Blocks handed out and not yet released.
    static std::size_t LiveBlocks();
    // Bytes held in chunks, also while no block is handed out.
    static std::size_t HeldBytes();

private:
    static constexpr std::size_t Granule = alignof(std::max_align_t);
    // Elements larger than this (none today) come from the general heap.
    static constexpr std::size_t LargestPooled = 512;
    static constexpr std::size_t ClassCount = LargestPooled / Granule;
    // Below the size from which the general heap maps each block from the system on its own.
    static constexpr std::size_t ChunkBytes = 60 * 1024;
    // Chunks kept while no element lives: about 32 MB, the trees of ordinary documents many times over.
    // The converter lives as long as the program, so a hostile text's larger tree goes back to the heap.
    static constexpr std::size_t KeptChunks = 32 * 1024 * 1024 / ChunkBytes;

    struct TFreeBlock
    {
        TFreeBlock *Next;
    };

    // The pool's lock. A hostile text takes and frees a block for nearly every character, and another
    // thread frees elements only where a converter's macros outlive it: a flag taken and cleared costs far
    // less than a mutex's lock and unlock, which were 7 % of the instructions of such a conversion.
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
        void Wait();

        std::atomic_flag FTaken;
    };

    // Zero and sizes beyond the largest class go to the general heap.
    static bool Pooled(std::size_t Size) { return Size - 1 < LargestPooled; }
    static std::size_t ClassOf(std::size_t Size) { return (Size - 1) / Granule; }
    static std::size_t BytesOf(std::size_t SizeClass) { return (SizeClass + 1) * Granule; }

    static void Poison([[maybe_unused]] void *Block, [[maybe_unused]] std::size_t Size)
    {
#if defined(__SANITIZE_ADDRESS__)
        ASAN_POISON_MEMORY_REGION(Block, Size);
#endif
    }
    static void Unpoison([[maybe_unused]] void *Block, [[maybe_unused]] std::size_t Size)
    {
#if defined(__SANITIZE_ADDRESS__)
        ASAN_UNPOISON_MEMORY_REGION(Block, Size);
#endif
    }

    // Makes the next chunk kept from an earlier tree, or a new one, the current chunk; under the lock.
    static void NextChunk();
    // Keeps the first `Kept` chunks for the next tree and forgets every block; under the lock.
    static void ReleaseChunks(std::size_t Kept);

    // Neither the lock, the lists nor the count have a destructor that runs: elements of a converter held
    // by a static object may be freed after the end of the pool's unit.
    static constinit inline TSpinLock FLock;
    static constinit inline std::array<TFreeBlock *, ClassCount> FFree{};
    static constinit inline std::size_t FLive = 0;
    // The rest of the current chunk.
    static constinit inline char *FNext = nullptr;
    static constinit inline std::size_t FRest = 0;
};

} // namespace Markdown

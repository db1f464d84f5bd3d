#include "templateproc/markdown/Md.ElementPool.h"
#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Markdown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using namespace Markdown;

namespace {

struct TPooled
{
    void *Address;
    std::size_t Size;
};

// Blocks of mixed sizes (some beyond the pooled ones) are aligned, apart and writable as a whole; each
// freed block serves the next request of its size, and the count of live blocks follows.
TEST(ElementPool, BlocksOfMixedSizesAreAlignedApartAndReused)
{
    const std::size_t liveBefore = TElementPool::LiveBlocks();
    const std::size_t sizes[] = {1, 15, 16, 17, 104, 112, 128, 500, 512, 513, 4096};
    std::vector<TPooled> blocks;
    for (int round = 0; round < 200; ++round)
        for (std::size_t size : sizes) {
            void *address = TElementPool::Allocate(size);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(address) % alignof(std::max_align_t), 0u) << size;
            std::memset(address, int(blocks.size() & 0xFF), size);
            blocks.push_back({address, size});
        }
    // A block written over a neighbour would show here as a wrong byte.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto *bytes = static_cast<const unsigned char *>(blocks[i].Address);
        for (std::size_t k = 0; k < blocks[i].Size; ++k)
            ASSERT_EQ(bytes[k], i & 0xFF) << "block " << i << " of " << blocks[i].Size << " bytes";
    }
    const std::size_t pooled = 200 * 9;
    EXPECT_EQ(TElementPool::LiveBlocks(), liveBefore + pooled) << "the two larger sizes come from the heap";

    const TPooled freed = blocks[5];
    TElementPool::Release(freed.Address, freed.Size);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(freed.Address)) << "a freed block is poisoned";
#endif
    void *again = TElementPool::Allocate(freed.Size);
    EXPECT_EQ(again, freed.Address);
    blocks[5].Address = again;

    for (const TPooled &block : blocks)
        TElementPool::Release(block.Address, block.Size);
    EXPECT_EQ(TElementPool::LiveBlocks(), liveBefore);
}

// Elements take their room from the pool; a converter that ends leaves no block and no chunk behind.
TEST(ElementPool, AConverterThatEndsGivesEveryChunkBack)
{
    ASSERT_EQ(TElementPool::LiveBlocks(), 0u);
    {
        TMarkdown converter;
        QString text;
        for (int i = 0; i < 5000; ++i)
            text += QStringLiteral("**[z * ");
        converter.Transform(text);
        EXPECT_GT(TElementPool::LiveBlocks(), 1000u);
        const std::size_t held = TElementPool::HeldBytes();
        converter.Clear();
        EXPECT_EQ(TElementPool::LiveBlocks(), 0u);
        EXPECT_EQ(TElementPool::HeldBytes(), held) << "kept for the next text while the converter lives";
        converter.Transform(text);
        EXPECT_EQ(TElementPool::HeldBytes(), held) << "the next tree of the same size needs no new chunk";
    }
    EXPECT_EQ(TElementPool::LiveBlocks(), 0u);
    EXPECT_EQ(TElementPool::HeldBytes(), 0u);
}

// An element may end on another thread than the one that made it (a converter held by a static object
// ends with the program): the pool is shared and locked, so neither thread's blocks go astray.
TEST(ElementPool, ElementsMadeOnOneThreadEndOnAnother)
{
    std::vector<TElement *> made;
    std::thread maker([&made] {
        for (int i = 0; i < 20000; ++i)
            made.push_back(new TText(nullptr, 1, 2));
    });
    maker.join();
    std::thread other([] {
        for (int i = 0; i < 20000; ++i)
            delete new TBlank(nullptr, 1);
    });
    for (TElement *element : made)
        delete element;
    other.join();
    EXPECT_EQ(TElementPool::LiveBlocks(), 0u);
    std::set<TElement *> fresh;
    for (int i = 0; i < 100; ++i)
        fresh.insert(new TText(nullptr, 1, 2));
    EXPECT_EQ(fresh.size(), 100u);
    for (TElement *element : fresh)
        delete element;
}

} // namespace

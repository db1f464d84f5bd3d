#include "measurement/Row.Prefault.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

const std::size_t Page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));

// A fresh anonymous mapping of whole pages, none of them resident until written.
class TMapping
{
public:
    explicit TMapping(std::size_t pages) : FBytes(pages * Page)
    {
        void *at = mmap(nullptr, FBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        FAt = at == MAP_FAILED ? nullptr : static_cast<char *>(at);
    }
    ~TMapping()
    {
        if (FAt)
            munmap(FAt, FBytes);
    }
    TMapping(const TMapping &) = delete;
    TMapping &operator=(const TMapping &) = delete;

    char *At(std::size_t page) const { return FAt + page * Page; }
    bool Mapped() const { return FAt != nullptr; }

    // One letter per page: 'r' resident, '.' not.
    std::string Residency() const
    {
        std::vector<unsigned char> pages(FBytes / Page);
        if (mincore(FAt, FBytes, pages.data()) != 0)
            return {};
        std::string letters;
        for (const unsigned char page : pages)
            letters += (page & 1) != 0 ? 'r' : '.';
        return letters;
    }

private:
    std::size_t FBytes;
    char *FAt = nullptr;
};

// Whether this system populates pages on request at all.
bool SystemPopulates()
{
#if defined(MADV_POPULATE_WRITE)
    TMapping probe(1);
    return probe.Mapped() && madvise(probe.At(0), Page, MADV_POPULATE_WRITE) == 0;
#else
    return false;
#endif
}

} // namespace

// Only the whole pages inside a large block become resident: the pages it shares with its
// neighbours, and every page of a small block or of one written to its end before, are left as they
// are.
TEST(RowPrefault, PopulatesTheWholePagesOfLargeFreshBlocks)
{
    if (!SystemPopulates())
        GTEST_SKIP() << "the system does not populate pages on request";
    const std::size_t large = 256 * 1024 / Page + 8; // whole pages of a block that is large enough
    const struct
    {
        const char *name;
        std::size_t offset;      // of the block from the mapping's start, in bytes
        std::size_t bytes;       // of the block
        std::size_t touched = 0; // pages written before, from the block's first whole page on
        bool touchLast = false;  // its last whole page written before
    } cases[] = {
        {"page-aligned", Page, large * Page},
        {"ends inside pages", Page + 100, large * Page},
        {"too small", Page, 16 * Page},
        {"first pages in use only", Page, large * Page, 3},
        {"last page in use", Page, large * Page, 0, true},
    };
    for (const auto &c : cases) {
        TMapping mapping(large + 3);
        ASSERT_TRUE(mapping.Mapped());
        char *block = mapping.At(0) + c.offset;
        const std::size_t firstWhole = (c.offset + Page - 1) / Page;
        const std::size_t endWhole = (c.offset + c.bytes) / Page;
        for (std::size_t p = 0; p < c.touched; ++p)
            mapping.At(firstWhole + p)[0] = 1;
        if (c.touchLast)
            mapping.At(endWhole - 1)[0] = 1;
        const std::string before = mapping.Residency();
        PrefaultForWrite(block, c.bytes);
        std::string expected = before;
        const bool populates = c.bytes >= 256 * 1024 && !c.touchLast;
        if (populates)
            for (std::size_t p = firstWhole; p < endWhole; ++p)
                expected[p] = 'r';
        EXPECT_EQ(mapping.Residency(), expected) << c.name;
    }
}

// Populating keeps what the pages written before hold, and the others read as zero.
TEST(RowPrefault, KeepsTheBlocksContents)
{
    if (!SystemPopulates())
        GTEST_SKIP() << "the system does not populate pages on request";
    const std::size_t pages = 256 * 1024 / Page + 8;
    TMapping mapping(pages);
    ASSERT_TRUE(mapping.Mapped());
    // Pages in the middle only: the block's first page is fresh, so that it is populated.
    for (std::size_t p = 3; p < 6; ++p)
        std::memset(mapping.At(p), static_cast<int>('a' + p), Page);
    PrefaultForWrite(mapping.At(0), pages * Page);
    ASSERT_EQ(mapping.Residency(), std::string(pages, 'r'));
    for (std::size_t p = 0; p < pages; ++p) {
        const char expected = p >= 3 && p < 6 ? static_cast<char>('a' + p) : '\0';
        EXPECT_EQ(mapping.At(p)[0], expected) << p;
        EXPECT_EQ(mapping.At(p)[Page - 1], expected) << p;
    }
}

// The whole two-megabyte pages inside a large block are asked for as huge pages: the system marks the
// part of the mapping so ("hg" among the flags of /proc/self/smaps). Small blocks are left alone.
TEST(RowPrefault, AsksForHugePagesInsideLargeBlocks)
{
    if (!SystemPopulates() || !QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        GTEST_SKIP() << "the system offers no huge pages on request";
    const std::size_t huge = 2 * 1024 * 1024;
    // Huge-page marks of the parts of the mapping that lie inside [from, to).
    const auto marked = [](const char *from, const char *to) {
        QFile smaps(QStringLiteral("/proc/self/smaps"));
        if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text))
            return std::string("unreadable");
        std::string marks;
        bool inside = false;
        for (QByteArray line = smaps.readLine(); !line.isEmpty(); line = smaps.readLine()) {
            const qsizetype dash = line.indexOf('-');
            const qsizetype blank = line.indexOf(' ');
            if (dash > 0 && blank > dash && line.at(0) != 'V') {
                const auto start = reinterpret_cast<const char *>(line.left(dash).toULongLong(nullptr, 16));
                inside = start >= from && start < to;
            } else if (inside && line.startsWith("VmFlags:")) {
                marks += line.contains(" hg") ? 'h' : '-';
            }
        }
        return marks;
    };
    for (const std::size_t blockBytes : {3 * huge, std::size_t(512 * 1024)}) {
        TMapping mapping((blockBytes + 2 * huge) / Page);
        ASSERT_TRUE(mapping.Mapped());
        char *block = mapping.At(0);
        PrefaultForWrite(block, blockBytes);
        const std::string marks = marked(block, block + blockBytes);
        if (blockBytes >= 2 * huge)
            EXPECT_NE(marks.find('h'), std::string::npos) << marks;
        else
            EXPECT_EQ(marks.find('h'), std::string::npos) << marks;
    }
}

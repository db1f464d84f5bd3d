/*
 * Checks the file format of tagged chunks and the writer, reader, checksum and store that work on
 * it. A chunk is a four-byte tag, a four-byte size and the data, and whole files are compared with
 * literal bytes. Files come either from the writer, whose Commit puts them in place, or straight
 * from PutFile when the content has to be foreign or damaged. The reader then walks the chunks
 * with LoadTag, and its checksum has to reach the writer's value.
 */
#include "measurement/Files.Tags.h"
#include "measurement/tests/MeasSample.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

using MeasSample::FileBytes;
using MeasSample::PutFile;

namespace {

// ttNone stands for no tag of its own: the reader returns it for tag bytes it does not know, and
// the writer adds data saved under it to the chunk that SaveTag opened.
MORV_ENUM(TTestTag, ttNone, ttHead, ttData, ttEnd, ttCS);

using TWriter = TagFiles::TTagFileWriter<TTestTag, TTagFilter>;
using TReader = TagFiles::TTagFileReader<TTestTag, TTagFilter>;
using TStore = TagFiles::TTagFileStore<TTestTag, TTagFilter>;

// googletest builds a new fixture object for each test, so each has its own temporary directory
// and two tests can both use the name g.tag.
class TagFiles : public testing::Test
{
protected:
    QString Path(const char *name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(TagFiles, LayoutPaddingAndChecksumExample)
{
    const QString path = Path("a.tag");
    std::int64_t stored = 0;
    {
        TWriter w(path, std::make_unique<TCheckSum>());
        w.Save(ttHead, 2, "\x01\x02");
        // The header counts too: the tag as a little-endian number (Head is 0x64616548), the size
        // 2, then the data bytes 1 + 2 = 3.
        EXPECT_EQ(w.Checksum()->Value(), 0x64616548LL + 2 + 3);
        w.Save(ttData, QByteArray()); // size 0: nothing at all
        w.SaveTag(ttData, 5);         // declared 5, given 3, completed with zeros
        w.Save(ttNone, 3, "\x07\x07\x07");
        // Taken before the ttCS chunk is written, so the stored sum covers Head and Data only. The
        // two bytes still missing from Data are zeros and add nothing.
        stored = w.Checksum()->Value();
        w.Save(ttCS, 8, &stored);
        w.Save(ttEnd, 1, "!");
        w.Commit();
    }
    // 10 + 13 + 8 + 8 + 9 = 48 bytes. The lengths are explicit because a literal would otherwise
    // end at its first zero byte.
    const QByteArray expected = QByteArray("Head\x02\x00\x00\x00\x01\x02", 10) +
                                QByteArray("Data\x05\x00\x00\x00\x07\x07\x07\x00\x00", 13) +
                                QByteArray("\x08\x00\x08\x00\x08\x00\x00\x00", 8) +
                                QByteArray(reinterpret_cast<const char *>(&stored), 8) +
                                QByteArray("End \x01\x00\x00\x00!", 9);
    EXPECT_EQ(FileBytes(path), expected);
    // Data adds its tag, the declared size 5 rather than the 3 bytes given, and 3 * 7 = 21 for its
    // content.
    EXPECT_EQ(stored, 0x64616548LL + 2 + 3 + 0x61746144LL + 5 + 21);

    TReader r(path, std::make_unique<TCheckSum>());
    EXPECT_EQ(r.LoadTag(), ttHead);
    // Head is left unread here, yet its bytes must still enter the reader's sum or the comparison
    // at ttCS would fail.
    EXPECT_EQ(r.LoadTag(), ttData);
    EXPECT_EQ(r.LoadAll(), QByteArray("\x07\x07\x07\x00\x00", 5));
    EXPECT_EQ(r.LoadTag(), ttCS);
    // The header of ttCS has been read by now but is not in the sum, so this is the point at which
    // a reader can compare.
    EXPECT_EQ(r.Checksum()->Value(), stored);
    std::int64_t read = 0;
    EXPECT_EQ(r.Load(&read, 8), 8);
    EXPECT_EQ(read, stored);
    EXPECT_EQ(r.LoadTag(), ttEnd);
    EXPECT_EQ(r.ChunkSize(), 9);
    r.Skip();
    EXPECT_TRUE(r.Eof());
}

TEST_F(TagFiles, TagsAreComparedByteForByte)
{
    const QString path = Path("b.tag");
    // Four chunks of 9 bytes: the exact tag, one in lower case, one with a zero byte in place of
    // the blank, and the binary tag of ttCS.
    PutFile(path, QByteArray("End \x01\x00\x00\x00x"
                             "end \x01\x00\x00\x00x"
                             "End\x00\x01\x00\x00\x00x"
                             "\x08\x00\x08\x00\x01\x00\x00\x00x",
                             36));
    TReader r(path, nullptr);
    EXPECT_EQ(r.LoadTag(), ttEnd);
    EXPECT_EQ(r.LoadTag(), ttNone);
    EXPECT_EQ(r.LoadTag(), ttNone);
    EXPECT_EQ(r.LoadTag(), ttCS);
}

TEST_F(TagFiles, ReaderFlagsPartlyReadAndSkippedChunks)
{
    const QString path = Path("c.tag");
    {
        TWriter w(path, nullptr);
        w.Save(ttData, QByteArray(20, 'a'));
        w.Save(ttHead, QByteArray(20, 'b'));
        w.Save(ttEnd, QByteArray(4, 'c'));
        w.Commit();
    }
    TReader r(path, nullptr);
    r.LoadTag();
    char block[10];
    EXPECT_EQ(r.Load(block, 10), 10);
    // The other 10 bytes could still be loaded; Large is set only when the next LoadTag leaves
    // them behind.
    EXPECT_FALSE(r.Large());
    r.LoadTag();
    EXPECT_TRUE(r.Large());
    EXPECT_TRUE(r.Omitted());

    // No byte of the first chunk is loaded here: leaving it sets Omitted, while Large needs a load
    // that took part of the chunk.
    TReader untouched(path, nullptr);
    untouched.LoadTag();
    untouched.LoadTag();
    EXPECT_TRUE(untouched.Omitted());
    EXPECT_FALSE(untouched.Large());
}

TEST_F(TagFiles, ASmallFileGivesItsChunksInPlaceThroughTheChecksum)
{
    // Just below and above the size up to which a file is read whole.
    for (const qsizetype size : {qsizetype(1000), qsizetype(1024 * 1024 + 1)}) {
        // Headers and the two small chunks add 28 bytes, so the files have 1028 and 1048605 bytes,
        // one on each side of 1 MiB.
        const QString path = Path("p.tag");
        const QByteArray data(size, 'd');
        {
            TWriter w(path, std::make_unique<TCheckSum>());
            w.Save(ttHead, QByteArray("abc"));
            w.Save(ttData, data);
            w.Save(ttEnd, QByteArray("e"));
            w.Commit();
        }
        TReader read(path, std::make_unique<TCheckSum>());
        TReader inPlace(path, std::make_unique<TCheckSum>());
        for (TReader *r : {&read, &inPlace}) {
            r->LoadTag();
            r->LoadAll();
            ASSERT_EQ(r->LoadTag(), ttData);
        }
        EXPECT_EQ(read.LoadAll(), data);
        const std::optional<QByteArrayView> bytes = inPlace.LoadInPlace();
        if (size < 1024 * 1024) {
            ASSERT_TRUE(bytes) << size;
            EXPECT_EQ(*bytes, data);
            // LoadInPlace uses up the whole chunk and counts its bytes, just as LoadAll does.
            EXPECT_EQ(inPlace.Size(), 0);
            EXPECT_EQ(inPlace.Checksum()->Value(), read.Checksum()->Value());
            EXPECT_EQ(inPlace.LoadTag(), ttEnd);
            EXPECT_EQ(inPlace.LoadAll(), QByteArray("e"));
        } else {
            EXPECT_FALSE(bytes) << size;
            // An empty answer from LoadInPlace consumes nothing, so the caller can fall back on
            // LoadAll for the same chunk.
            EXPECT_EQ(inPlace.LoadAll(), data);
        }
    }
}

TEST_F(TagFiles, ShortChunkKeepsTheCallersDefaultsInTheTail)
{
    const QString path = Path("d.tag");
    {
        TWriter w(path, nullptr);
        const char record[6] = {1, 2, 3, 0, 0, 0};
        // SaveNZ cuts the trailing zeros and declares the shorter size, 3 instead of 6.
        w.SaveNZ(ttData, sizeof record, record);
        w.Commit();
    }
    EXPECT_EQ(FileBytes(path).size(), 8 + 3);
    TReader r(path, nullptr);
    r.LoadTag();
    // The caller fills the record before loading, since Load touches only the bytes the chunk has.
    // Zeros would bring back the saved record; the 9s make the untouched tail visible.
    char record[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(r.Load(record, sizeof record), 3);
    EXPECT_TRUE(r.Small());
    EXPECT_EQ(QByteArray(record, 6), QByteArray("\x01\x02\x03\x09\x09\x09", 6));
}

TEST_F(TagFiles, CorruptSizesAreRefused)
{
    const QString huge = Path("huge.tag");
    // The size field says 0x7FFFFFFF but 3 bytes follow, so the header alone must make LoadTag
    // throw. The literal is split because a, b and c are hex digits and would run into the escape
    // before them.
    PutFile(huge, QByteArray("Data\xff\xff\xff\x7f"
                             "abc",
                             11));
    TReader r(huge, nullptr);
    EXPECT_THROW(r.LoadTag(), ETagFile);

    const QString overflow = Path("overflow.tag");
    // The tag bytes read as a number are 2147483647, the largest signed 32-bit value, and the size
    // 1 takes the sum beyond it.
    PutFile(overflow, QByteArray("\xff\xff\xff\x7f\x01\x00\x00\x00x", 9));
    TReader c(overflow, std::make_unique<TCheckSum>());
    EXPECT_THROW(c.LoadTag(), EIntOverflow);

    EXPECT_THROW(TReader(Path("missing.tag"), std::make_unique<TCheckSum>()), ETagFile);
}

TEST_F(TagFiles, AbandonedWriteLeavesTheOldFile)
{
    const QString path = Path("e.tag");
    PutFile(path, "old");
    {
        TWriter w(path, nullptr);
        w.Save(ttHead, QByteArray("new"));
    }
    EXPECT_EQ(FileBytes(path), QByteArray("old"));
}

// Small pieces gather in the writer's buffer and large blocks go out at once: whatever the mix, the
// file holds every byte in its place and both checksums count each byte once.
TEST_F(TagFiles, SmallPiecesAndLargeBlocksKeepTheirPlaces)
{
    const QString path = Path("g.tag");
    const auto bytes = [](int size, int seed) {
        QByteArray data(size, Qt::Uninitialized);
        for (int k = 0; k < size; ++k)
            data[k] = static_cast<char>(k * 7 + seed);
        return data;
    };
    const auto header = [](const char *tag, int size) {
        return QByteArray(tag, 4) + QByteArray(reinterpret_cast<const char *>(&size), 4);
    };
    QByteArray expected;
    std::int64_t written = 0;
    {
        TWriter w(path, std::make_unique<TCheckSum>());
        // Every fourth block has at least 70000 bytes; the others range from 1 byte (i = 0) to
        // 29911 (i = 30).
        for (int i = 0; i < 40; ++i) {
            // From a few bytes to beyond the buffer.
            const int size = i % 4 == 3 ? 70000 + i : 1 + i * 997 % 30000;
            const QByteArray data = bytes(size, i);
            w.Save(i % 2 != 0 ? ttData : ttHead, data);
            expected += header(i % 2 != 0 ? "Data" : "Head", size) + data;
        }
        // A chunk filled in pieces across the buffer's end, its rest padded with zeros.
        w.SaveTag(ttData, 100000);
        expected += header("Data", 100000);
        for (int piece = 0; piece < 3; ++piece) {
            const QByteArray data = bytes(30000, piece);
            w.Save(ttNone, data.size(), data.constData());
            expected += data;
        }
        w.Save(ttEnd, 1, "!");
        // The pieces fill 90000 of the declared 100000 bytes; saving the next tag first writes the
        // missing 10000 zeros, so they stand before the End header.
        expected += QByteArray(10000, '\0') + header("End ", 1) + "!";
        written = w.Checksum()->Value();
        w.Commit();
    }
    EXPECT_EQ(FileBytes(path), expected);
    TReader r(path, std::make_unique<TCheckSum>());
    while (!r.Eof()) {
        r.LoadTag();
        r.LoadAll();
    }
    EXPECT_EQ(r.Checksum()->Value(), written);
}

// The sum counts every data byte once as an unsigned number, wherever a block starts and ends.
TEST(TagChecksum, AddsEveryByteOfAnyBlock)
{
    QByteArray bytes(5000, Qt::Uninitialized);
    // The values fall from 255 in steps of 13 and wrap around (21, 8, 251), so many are negative
    // as a signed char and adding them with their sign would give another sum.
    for (int k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>(255 - k * 13 % 256);
    // The counts lie around 16 and 32 and the starts shift the block; the farthest end, 15 + 4960
    // = 4975, stays within the 5000 bytes.
    for (const int start : {0, 1, 7, 15})
        for (const int count : {0, 1, 15, 16, 17, 31, 32, 33, 4095, 4960}) {
            std::int64_t expected = 0;
            for (int k = start; k < start + count; ++k)
                expected += static_cast<unsigned char>(bytes[k]);
            TCheckSum sum;
            sum.AddData(bytes.constData() + start, count);
            EXPECT_EQ(sum.Value(), expected) << start << " " << count;
        }
}

TEST_F(TagFiles, StoreReplacesInsertsDeletesAndKeepsUnknownChunks)
{
    const QString path = Path("f.tag");
    PutFile(path, QByteArray("Head\x03\x00\x00\x00xyz"
                             "Zzzz\x01\x00\x00\x00q"
                             "Data\x02\x00\x00\x00pq",
                             30));
    TStore store;
    {
        TReader r(path, nullptr);
        store.LoadFromTagFile(r);
    }
    ASSERT_EQ(store.Count(), 3);
    EXPECT_EQ(store.Item(1).Tag, ttNone);
    // The item is found by its tag and keeps its length: one byte put into the 3-byte chunk is
    // followed by two zeros.
    EXPECT_EQ(store.Replace(0, ttHead, "a"), 0);
    EXPECT_EQ(store.Item(0).Data, QByteArray("a\0\0", 3));
    // End is not in the store, and with a negative position it is not inserted either.
    EXPECT_EQ(store.Replace(-1, ttEnd, "e"), -1);
    EXPECT_EQ(store.IndexOf(ttEnd), -1);
    // Again -1 because nothing was replaced, but position 3 lets the item be inserted there,
    // without its trailing zeros.
    EXPECT_EQ(store.ReplaceNZ(3, ttEnd, QByteArray("e\0\0", 3)), -1);
    EXPECT_EQ(store.Item(3).Data, QByteArray("e"));
    // The result is the index the item had; End moves from 3 to 2.
    EXPECT_EQ(store.Delete(ttData), 2);
    EXPECT_EQ(store.Delete(ttData), -1);
    EXPECT_THROW(store.Insert(9, ttData, "x"), ERangeError);
    // Without a tag an item would be written under the bytes 00 00 00 00, and replacing "the" unknown
    // chunk would pick any of them: both are refused and the store stays as it was.
    EXPECT_THROW(store.Insert(0, ttNone, "x"), ERangeError);
    EXPECT_THROW(store.Replace(0, ttNone, "x"), ERangeError);
    EXPECT_THROW(store.ReplaceNZ(0, ttNone, "x"), ERangeError);
    ASSERT_EQ(store.Count(), 3);
    EXPECT_EQ(store.Item(1).Data, QByteArray("q"));

    const QString out = Path("g.tag");
    {
        TWriter w(out, nullptr);
        store.SaveToTagFile(w);
        w.Commit();
    }
    // The unknown chunk goes out under its own bytes Zzzz although its item shows ttNone.
    EXPECT_EQ(FileBytes(out), QByteArray("Head\x03\x00\x00\x00"
                                         "a\0\0"
                                         "Zzzz\x01\x00\x00\x00"
                                         "q"
                                         "End \x01\x00\x00\x00"
                                         "e",
                                         29));
}

/*
 * Checks taking paths apart, shortening them for display, and describing files by size, times and
 * attributes. The first tests work on strings and dates alone. The PathFiles fixture then builds a
 * small folder for each test, in which files, a directory, links and wildcard patterns are looked
 * up. File times are expected as day counts with the time of day as a fraction, cut to whole steps
 * of two seconds.
 */
#include "foundation/base/PathUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PathUtils, PartsOfAPath)
{
    // Only the last extension goes, so archiv.tar.gz becomes archiv.tar. The folder comes without
    // its closing slash, except for the root. A path ending in a slash has no file name, and
    // stripping leaves it as it is.
    const struct
    {
        const char *path, *bare, *folder, *stripped;
    } cases[] = {
        {"/home/u/mess.qzdx", "mess", "/home/u", "/home/u/mess"},
        {"/home/u/archiv.tar.gz", "archiv.tar", "/home/u", "/home/u/archiv.tar"},
        {"mess.qzd", "mess", "", "mess"},
        {"/a.b/datei", "datei", "/a.b", "/a.b/datei"}, // a dot in a folder is no extension
        {"/datei.txt", "datei", "/", "/datei"},
        {"/home/u/", "", "/home/u", "/home/u/"},
        {"", "", "", ""},
    };
    for (const auto &c : cases) {
        const QString path = QLatin1String(c.path);
        EXPECT_EQ(ExtractBareFileName(path), QLatin1String(c.bare)) << c.path;
        EXPECT_EQ(ExtractFolder(path), QLatin1String(c.folder)) << c.path;
        EXPECT_EQ(StripFileExt(path), QLatin1String(c.stripped)) << c.path;
    }
}

TEST(PathUtils, RelativePaths)
{
    // An empty path counts as relative.
    EXPECT_TRUE(IsRelativePath(QString()));
    EXPECT_TRUE(IsRelativePath(QStringLiteral("datei.txt")));
    EXPECT_TRUE(IsRelativePath(QStringLiteral("sub/datei.txt")));
    EXPECT_FALSE(IsRelativePath(QStringLiteral("/ordner")));
}

// Each call drops one part from the front and marks the cut with ".. ". The result is true while
// the path is still marked as shortened; once only the file name is left, the mark goes too, the
// answer is false and further calls change nothing.
TEST(PathUtils, ShortenPathHeadStepByStep)
{
    QString path = QStringLiteral("/a/b.txt");
    EXPECT_TRUE(ShortenPathHead(path));
    EXPECT_EQ(path, QStringLiteral(".. a/b.txt"));
    EXPECT_TRUE(ShortenPathHead(path));
    EXPECT_EQ(path, QStringLiteral(".. b.txt"));
    EXPECT_FALSE(ShortenPathHead(path));
    EXPECT_EQ(path, QStringLiteral("b.txt"));
    EXPECT_FALSE(ShortenPathHead(path));
    EXPECT_EQ(path, QStringLiteral("b.txt"));
}

TEST(PathUtils, FileTimesAreDayCountsInTwoSecondSteps)
{
    const QDate date(2020, 1, 1);
    // 43831 is the day count of 1 January 2020, counted from 30 December 1899. The odd second is
    // cut off, which leaves exactly half a day.
    EXPECT_DOUBLE_EQ(FileTimeToDays(QDateTime(date, QTime(12, 0, 1))), 43831.5);
    // 3.999 seconds are cut down to 2 and not rounded to 4.
    EXPECT_DOUBLE_EQ(FileTimeToDays(QDateTime(date, QTime(0, 0, 3, 999))), 43831 + 2 / 86400.0);
    // Dates before 1980 or after 2107 cannot be held in this form of file time and give 0, as does
    // an invalid date.
    EXPECT_EQ(FileTimeToDays(QDateTime(QDate(1979, 12, 31), QTime(23, 0))), 0);
    EXPECT_EQ(FileTimeToDays(QDateTime(QDate(2108, 1, 1), QTime(0, 0))), 0);
    EXPECT_EQ(FileTimeToDays(QDateTime()), 0);
}

// Gives each test a fresh folder with a file of five bytes, an empty file and a subfolder. The
// prefixes a- and b- settle which file comes first for a wildcard. The files are closed when SetUp
// returns, so their contents are on disk before a test looks.
class PathFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        QFile full(dir.filePath(QStringLiteral("b-voll.txt")));
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        full.write("12345");
        QFile empty(dir.filePath(QStringLiteral("a-leer.txt")));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    }
    QString Path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
};

TEST_F(PathFiles, GetFileTimesDescribesTheFirstMatch)
{
    TFileProperties properties;
    ASSERT_TRUE(GetFileTimes(Path("b-voll.txt"), properties));
    EXPECT_EQ(properties.FileSize, 5);
    EXPECT_EQ(properties.Attributes, std::uint32_t(faNormal));
    const double now = FileTimeToDays(QDateTime::currentDateTime());
    // Ten seconds, as a fraction of a day, leave room for the cut to two seconds and for a slow
    // run.
    EXPECT_NEAR(properties.WriteTime, now, 10 / 86400.0);
    EXPECT_NEAR(properties.LastAccessTime, now, 10 / 86400.0);

    ASSERT_TRUE(GetFileTimes(Path("*.txt"), properties)); // wildcards: the first by name
    EXPECT_EQ(properties.FileSize, 0);

    ASSERT_TRUE(GetFileTimes(Path("sub"), properties));
    EXPECT_TRUE(properties.Attributes & faDirectory);

    // Taking away the right to write must yield exactly faReadOnly, in place of the faNormal seen
    // above.
    QFile::setPermissions(Path("b-voll.txt"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    ASSERT_TRUE(GetFileTimes(Path("b-voll.txt"), properties));
    EXPECT_EQ(properties.Attributes, std::uint32_t(faReadOnly));

    TFileProperties untouched;
    // A marker that must survive: a lookup that finds nothing returns false and leaves the
    // caller's record alone.
    untouched.FileSize = 77;
    EXPECT_FALSE(GetFileTimes(Path("fehlt.txt"), untouched));
    EXPECT_FALSE(GetFileTimes(Path("*.xyz"), untouched));
    EXPECT_EQ(untouched.FileSize, 77);
}

// The stored times are the file's own, in local time to two seconds; a link stands for its target, a
// link without one is found with nothing to describe.
TEST_F(PathFiles, GetFileTimesTakesTheTimesAndFollowsLinks)
{
    // Odd seconds on purpose, so that the cut to an even number shows: 27 becomes 26 and 9 becomes
    // 8.
    const QDateTime written(QDate(2021, 6, 15), QTime(13, 45, 27));
    const QDateTime read(QDate(2022, 1, 3), QTime(7, 5, 9));
    {
        // setFileTime needs an open file; the block closes it again before its properties are
        // read.
        QFile full(Path("b-voll.txt"));
        ASSERT_TRUE(full.open(QIODevice::ReadWrite));
        ASSERT_TRUE(full.setFileTime(written, QFileDevice::FileModificationTime));
        ASSERT_TRUE(full.setFileTime(read, QFileDevice::FileAccessTime));
    }
    ASSERT_TRUE(QFile::link(Path("b-voll.txt"), Path("verweis.txt")));
    // The target does not exist, which a symbolic link allows.
    ASSERT_TRUE(QFile::link(Path("fehlt.txt"), Path("verwaist.txt")));
    // 44362 and 44564 are the day counts of 15 June 2021 and 3 January 2022; the seconds since
    // midnight are added as a fraction of a day.
    const double writeDays = 44362 + (13 * 3600 + 45 * 60 + 26) / 86400.0;
    const double readDays = 44564 + (7 * 3600 + 5 * 60 + 8) / 86400.0;
    const struct
    {
        const char *name;
        std::uint32_t attributes;
        std::int64_t size;
        double write, read;
    } cases[] = {
        {"b-voll.txt", faNormal, 5, writeDays, readDays},
        {"verweis.txt", faSymLink, 5, writeDays, readDays},
        {"verwaist.txt", faSymLink | faReadOnly, 0, 0, 0},
    };
    // The link to b-voll.txt shows its target's size and times but carries faSymLink as its
    // attribute. The link without a target is still found, with size and times at zero.
    for (const auto &c : cases) {
        TFileProperties properties;
        ASSERT_TRUE(GetFileTimes(Path(c.name), properties)) << c.name;
        EXPECT_EQ(properties.Attributes, c.attributes) << c.name;
        EXPECT_EQ(properties.FileSize, c.size) << c.name;
        EXPECT_DOUBLE_EQ(properties.WriteTime, c.write) << c.name;
        EXPECT_DOUBLE_EQ(properties.LastAccessTime, c.read) << c.name;
    }
}

TEST_F(PathFiles, EmptyAndPlainFiles)
{
    // A directory is neither empty nor plain, and a missing file does not count as empty. The
    // pattern a-* is resolved to a-leer.txt before the test is made.
    const struct
    {
        const char *name;
        bool empty, plain;
    } cases[] = {
        {"a-leer.txt", true, true}, {"b-voll.txt", false, true}, {"sub", false, false},
        {"fehlt", false, false},    {"a-*", true, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsFileEmpty(Path(c.name)), c.empty) << c.name;
        EXPECT_EQ(IsPlainFile(Path(c.name)), c.plain) << c.name;
    }
}

/*
 * Pins down the edge cases of small base helpers: trimming and scanning text, file names and
 * sizes, comparing streams, freeing objects, converting local time and writing debug lines.
 * Several tests run through a table of inputs and expected results and add the input to the
 * failure message, so a failing row can be told apart. The tests share no data; each builds its
 * own files, buffers and objects.
 */
#include "templateproc/core/base/DebugOut.h"
#include "templateproc/core/base/FileNamesX.h"
#include "templateproc/core/base/LocalTime.h"
#include "templateproc/core/base/StreamUtils.h"
#include "templateproc/core/base/TextScan.h"
#include "testsupport/TimeZoneGuard.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace {

TEST(TextScan, TrimmedLengthsAndBlankSkipping)
{
    // The count limits how much of the text is looked at, and the length is what remains of that
    // part without the trailing characters. "1.500" with count 3 is seen as "1.5" and keeps 3;
    // count 9 is cut to the 5 characters present, and a negative count gives 0.
    const struct
    {
        char ch;
        const char *text;
        qsizetype count;
        qsizetype length;
    } trims[] = {
        {'0', "1.500", 5, 3}, {'0', "1.500", 3, 3}, {'0', "1.500", 9, 3},
        {'0', "000", 3, 0},   {'0', "1.500", 0, 0}, {'0', "1.500", -2, 0},
    };
    for (const auto &t : trims)
        EXPECT_EQ(TrimCharRightLength(QLatin1Char(t.ch), QLatin1String(t.text), t.count), t.length)
            << t.text << " " << t.count;

    EXPECT_EQ(TrimRightLength(QStringLiteral("ab \t\n"), 5), 2);
    EXPECT_EQ(TrimRightLength(QStringLiteral("ab  c"), 4), 2);
    EXPECT_EQ(TrimRightLength(QStringLiteral("ab"), 0), 0);

    // Positions count from 1, and 0 means that no non-blank was found. In "a b" the search from 2
    // passes the space and stops at 3. A start outside the text, such as 0 or 5 for "a", gives 0
    // as well.
    EXPECT_EQ(SkipBlanks(QStringLiteral("   "), 1), 0);
    EXPECT_EQ(SkipBlanks(QStringLiteral("  x"), 1), 3);
    EXPECT_EQ(SkipBlanks(QStringLiteral("a b"), 2), 3);
    EXPECT_EQ(SkipBlanks(QStringLiteral("a"), 0), 0);
    EXPECT_EQ(SkipBlanks(QStringLiteral("a"), 5), 0);
}

TEST(TextScan, CharacterSets)
{
    EXPECT_TRUE(ContainsAnyChar(QStringLiteral(";,"), QStringLiteral("a,b")));
    EXPECT_FALSE(ContainsAnyChar(QStringLiteral(";,"), QStringLiteral("ab")));
    EXPECT_FALSE(ContainsAnyChar(QString(), QStringLiteral("ab")));

    // Both letters lie outside ASCII, but "ä" has code 228 and fits into the set, while "Ł" has
    // code 321 and is dropped even though it is passed in.
    const TCharSet letters = CharSetOf(QString::fromUtf8("abcäŁ"));
    // An empty text counts as not in the set, rather than as trivially true.
    EXPECT_FALSE(AllCharsInSet(QString(), letters));
    EXPECT_TRUE(AllCharsInSet(QString::fromUtf8("cabä"), letters));
    EXPECT_FALSE(AllCharsInSet(QStringLiteral("abd"), letters));
    EXPECT_FALSE(AllCharsInSet(QString::fromUtf8("Ł"), letters)); // above 255: never in a set
}

// A dot in a folder name is no extension, and only the last dot of the file name counts.
// Backslash, slash and colon all end the folder part, whatever the platform.
TEST(FileNames, TextGoesBeforeTheExtensionOfTheFileName)
{
    const struct
    {
        const char *path;
        const char *result;
    } cases[] = {
        {"C:\\out\\page.htm", "C:\\out\\page-1.htm"},
        {"C:\\out.d\\page", "C:\\out.d\\page-1"},
        {"/out.d/page", "/out.d/page-1"},
        {"/out/a.b.c", "/out/a.b-1.c"},
        {"page", "page-1"},
        {"C:page.htm", "C:page-1.htm"},
        {"x:y", "x:y-1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(InsertBeforeExt(QLatin1String(c.path), QStringLiteral("-1")), QLatin1String(c.result))
            << c.path;
}

TEST(FileNames, SizesOfNamedAndMatchedFiles)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("data.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(123, 'x'));
    // Closing writes out the buffered bytes; before that the size on disk could be too small.
    file.close();
    EXPECT_EQ(FileSizeOf(file.fileName()), 123);
    EXPECT_EQ(FileSizeOf(dir.filePath(QStringLiteral("*.bin"))), 123);
    EXPECT_EQ(FileSizeOf(dir.filePath(QStringLiteral("d?ta.*"))), 123);
    // A mask without a match, a missing file and a folder all give 0, so the result does not tell
    // them from an empty file.
    EXPECT_EQ(FileSizeOf(dir.filePath(QStringLiteral("*.txt"))), 0);
    EXPECT_EQ(FileSizeOf(dir.filePath(QStringLiteral("missing.bin"))), 0);
    EXPECT_EQ(FileSizeOf(dir.path()), 0);
}

TEST(Streams, ComparedInBlocksFromTheStart)
{
    QByteArray bytes(300, '\0');
    // The pattern repeats only after 256 bytes, so neighbouring bytes differ and a shifted
    // comparison would be noticed.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    QByteArray changed = bytes;
    changed[299] = char(changed[299] + 1);
    QBuffer a(&bytes), b(&changed);
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    // The position is moved off the start to show that the comparison goes back there. Only the
    // last byte differs, so both streams must be read to the end.
    a.seek(100);
    EXPECT_FALSE(StreamsEqual(a, b));
    EXPECT_EQ(a.pos(), 300); // both blocks were read
    EXPECT_EQ(b.pos(), 300);

    QByteArray copy = bytes;
    QBuffer c(&copy);
    c.open(QIODevice::ReadOnly);
    // Stream a still stands at its end from the comparison above, so this holds only if it is
    // rewound.
    EXPECT_TRUE(StreamsEqual(a, c));

    QByteArray shorter = bytes.left(299);
    QBuffer d(&shorter);
    d.open(QIODevice::ReadOnly);
    // Different sizes settle the answer before any reading, which is why the position 5 must
    // survive.
    a.seek(5);
    EXPECT_FALSE(StreamsEqual(a, d));
    EXPECT_EQ(a.pos(), 5);

    QByteArray none1, none2;
    QBuffer e(&none1), f(&none2);
    e.open(QIODevice::ReadOnly);
    f.open(QIODevice::ReadOnly);
    EXPECT_TRUE(StreamsEqual(e, f));
}

// Reports its destruction through a flag owned by the test, which must outlive the object.
class Tracked : public TNoRefCountIntObject
{
public:
    explicit Tracked(bool &freed) : FFreed(freed) {}
    ~Tracked() override { FFreed = true; }

private:
    bool &FFreed;
};

// Has no relation to TNoRefCountIntObject, but is polymorphic through its virtual destructor, as a
// run-time type check requires.
struct Plain
{
    virtual ~Plain() = default;
};

TEST(Streams, FreeInstanceFreesOnlyObjectsThatFreeThemselves)
{
    bool freed = false;
    TNoRefCountIntObject *object = new Tracked(freed);
    FreeInstanceAndNil(object);
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(freed);

    // The object lives on the stack, so freeing it would be an error; the pointer must stay set
    // too.
    Plain plain;
    Plain *held = &plain;
    FreeInstanceAndNil(held);
    EXPECT_EQ(held, &plain);
}

TEST(LocalTime, DaylightSavingFollowsTheZoneRules)
{
    // The zone must be in place before local times are converted. The rule counts hours west of
    // UTC, so "-1" means UTC+1. Summer time runs from the last Sunday in March to the last Sunday
    // in October, in 2026 from March 29 to October 25.
    const TimeZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const struct
    {
        QDateTime local;
        QDateTime utc;
    } cases[] = {
        {QDateTime(QDate(2026, 1, 15), QTime(12, 0)), QDateTime(QDate(2026, 1, 15), QTime(11, 0), Qt::UTC)},
        {QDateTime(QDate(2026, 7, 1), QTime(12, 0)), QDateTime(QDate(2026, 7, 1), QTime(10, 0), Qt::UTC)},
        {QDateTime(QDate(2026, 3, 29), QTime(1, 59, 59, 999)),
         QDateTime(QDate(2026, 3, 29), QTime(0, 59, 59, 999), Qt::UTC)},
        {QDateTime(QDate(2026, 3, 29), QTime(3, 0)), QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC)},
        {QDateTime(QDate(2026, 10, 25), QTime(3, 30)), QDateTime(QDate(2026, 10, 25), QTime(2, 30), Qt::UTC)},
        {QDateTime(QDate(2026, 10, 24), QTime(23, 59, 59, 1)),
         QDateTime(QDate(2026, 10, 24), QTime(21, 59, 59, 1), Qt::UTC)},
    };
    // Both odd times are taken as standard time, one hour ahead of UTC. The skipped 02:30 becomes
    // 01:30 UTC, which is 03:30 on the local clock, so it could not pass the round trip below.
    EXPECT_EQ(LocalToUtc(QDateTime(QDate(2026, 3, 29), QTime(2, 30))),
              QDateTime(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC)); // skipped by the change
    EXPECT_EQ(LocalToUtc(QDateTime(QDate(2026, 10, 25), QTime(2, 30))),
              QDateTime(QDate(2026, 10, 25), QTime(1, 30), Qt::UTC)); // there twice
    for (const auto &c : cases) {
        EXPECT_EQ(LocalToUtc(c.local), c.utc) << c.local.toString().toStdString();
        const QDateTime back = UtcToLocal(c.utc);
        // Date and time are compared separately, which leaves open how the result marks its time
        // zone.
        EXPECT_EQ(back.date(), c.local.date());
        EXPECT_EQ(back.time(), c.local.time());
    }
}

// What the calls write to the standard error output.
QByteArray StdErrOf(const std::function<void()> &calls)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("stderr.txt"));
    QFile capture(name);
    EXPECT_TRUE(capture.open(QIODevice::WriteOnly));
    // The descriptor itself is redirected, so output is caught however the calls write it. The
    // duplicate keeps the old target for restoring and is closed afterwards so that no descriptor
    // leaks.
    const int saved = dup(STDERR_FILENO);
    dup2(capture.handle(), STDERR_FILENO);
    calls();
    dup2(saved, STDERR_FILENO);
    close(saved);
    capture.close();
    QFile read(name);
    EXPECT_TRUE(read.open(QIODevice::ReadOnly));
    return read.readAll();
}

TEST(DebugOut, OneLineOnTheStandardErrorOutput)
{
    EXPECT_EQ(StdErrOf([] { DebugOut(QString::fromUtf8("Zeile ä")); }), QByteArray("Zeile \xC3\xA4\n"));
    const QString path = QString::fromUtf8("/data/größe[2]");
    // The expected text is split before "e" because a hex escape takes in every hex digit that
    // follows, and "\x9Fe" would be read as one number.
    EXPECT_EQ(StdErrOf([&] { DebugOutFmt("  Node = %s (%d)", qUtf8Printable(path), 7); }),
              QByteArray("  Node = /data/gr\xC3\xB6\xC3\x9F"
                         "e[2] (7)\n"));
}

} // namespace

/*
 * Covers version numbers in three steps: formatting four parts as text, parsing them back, and
 * reading them from the version resource of an ELF file. The file tests use the running test
 * program itself, a small prepared module and damaged files written to a temporary directory.
 * Whatever fails to yield a version must leave zeros and empty texts.
 */
#include "foundation/base/Versions.h"

#include "foundation/base/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

// The second part is padded to two digits but never cut (123 stays). Only a zero third part is
// left out; the fourth is written even when it is 0.
TEST(Versions, VersionToStrLeavesOutAZeroRevision)
{
    const struct
    {
        TVersion version;
        const char *text;
    } cases[] = {
        {{2, 5, 0, 17}, "2.05.17"},
        {{2, 5, 1, 17}, "2.05.1.17"},
        {{10, 123, 0, 0}, "10.123.0"},
        {{0, 0, 0, 0}, "0.00.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VersionToStr(c.version), QLatin1String(c.text));
}

// Three parts fill the first, second and fourth field, which mirrors the text form without its
// zero third part. In "1.000004.2" the five characters read are all zeros, so the 4 is lost, and
// reading goes on after the next dot.
TEST(Versions, StrToVersionReadsTwoToFourParts)
{
    const struct
    {
        const char *text;
        TVersion version;
    } cases[] = {
        {"2.05.1.17", {2, 5, 1, 17}},
        {"1.02.3", {1, 2, 0, 3}}, // three parts: the third is the build
        {"3.4", {3, 4, 0, 0}},
        {"7", {7, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"1.2x.3", {1, 2, 0, 3}}, // a number ends at the first foreign character
        {"1.x.3", {1, 0, 0, 3}},
        {"1.000004.2", {1, 0, 0, 2}}, // only five characters after a dot are
                                      // read
        {"65535.1", {65535, 1, 0, 0}},
    };
    for (const auto &c : cases) {
        // Starts with nines so that parts absent from the text are seen to be set to zero.
        TVersion version{9, 9, 9, 9};
        StrToVersion(QLatin1String(c.text), version);
        EXPECT_EQ(version, c.version) << c.text;
    }
}

// Holds only for texts already in the written form; "1.2.3" would come back as "1.02.3".
TEST(Versions, TextFormsRoundTrip)
{
    for (const char *text : {"1.02.3", "2.05.1.17", "12.34.56.78"}) {
        TVersion version;
        StrToVersion(QLatin1String(text), version);
        EXPECT_EQ(VersionToStr(version), QLatin1String(text));
    }
}

TEST(Versions, PartsBeyondSixteenBitsAreARangeError)
{
    TVersion version;
    // 65535 is the largest part that fits, as the table above shows.
    EXPECT_THROW(StrToVersion(QStringLiteral("70000.1"), version), ERangeError);
}

TEST(Versions, TheTestProgramCarriesItsVersionResource)
{
    TVersion version;
    // An empty path stands for the running program.
    ASSERT_TRUE(ReadModuleVersion(QString(), version));
    EXPECT_EQ(version, (TVersion{2, 5, 1, 17}));
    EXPECT_EQ(GetFileVersionText(), QStringLiteral("2.05.1.17"));
    // The short form drops the third part even though it is 1 here.
    EXPECT_EQ(GetShortVersionText(), QStringLiteral("2.05.17"));

    TVersion exported;
    GetFileVersion(&exported);
    EXPECT_EQ(exported, version);
}

// Each test gets its own fixture object and so a fresh directory, which QTemporaryDir deletes
// afterwards.
class VersionFiles : public testing::Test
{
protected:
    // The file is closed when the function returns, so the caller can read the complete content
    // through the path.
    QString Write(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static QByteArray OwnProgram()
    {
        // On Linux this link leads to the executable of the current process.
        QFile self(QStringLiteral("/proc/self/exe"));
        EXPECT_TRUE(self.open(QIODevice::ReadOnly));
        return self.readAll();
    }

    QTemporaryDir dir;
};

TEST_F(VersionFiles, FilesWithoutVersionResourceGiveZeroAndEmptyTexts)
{
    // 64 bytes are just the ELF header, whose field at 0x28 holds the offset of the section table.
    QByteArray badTable = OwnProgram().left(64);
    qToLittleEndian<quint64>(0x7FFFFFFFFFFFFFF0ull, badTable.data() + 0x28); // section table far outside
    const QString paths[] = {
        QStringLiteral("/bin/sh"), // a real program without one
        Write("text.txt", "just text"), Write("truncated", OwnProgram().left(4096)),
        Write("badtable", badTable),    dir.filePath(QStringLiteral("missing")),
    };
    for (const QString &path : paths) {
        // The ones must be overwritten: a failed read clears the version instead of leaving old
        // values.
        TVersion version{1, 1, 1, 1};
        EXPECT_FALSE(ReadModuleVersion(path, version)) << qPrintable(path);
        EXPECT_EQ(version, TVersion{}) << qPrintable(path);
        EXPECT_TRUE(GetFileVersionText(path).isEmpty());
        EXPECT_TRUE(GetShortVersionText(path).isEmpty());
    }
}

TEST_F(VersionFiles, SmallestModuleWithAVersionResource)
{
    const QString path = QStringLiteral(MORV_TEST_DATA "/tiny_elf");
    TVersion version;
    ASSERT_TRUE(ReadModuleVersion(path, version));
    EXPECT_EQ(version, (TVersion{2, 5, 1, 17}));

    // The same file whose version section has another size is no version resource.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    // Takes the last 64 bytes as the final section header and sets its size field, at 0x20, to 7.
    qToLittleEndian<quint64>(7, bytes.data() + bytes.size() - 64 + 0x20);
    EXPECT_FALSE(ReadModuleVersion(Write("short_section", bytes), version));
}

// The version must come from the file's bytes, whatever its name and place.
TEST_F(VersionFiles, ACopyOfTheProgramKeepsItsVersion)
{
    EXPECT_EQ(GetFileVersionText(Write("copy", OwnProgram())), QStringLiteral("2.05.1.17"));
}

/*
 * Checks how the name and folder of a measurement file come from block, ident, sensor, time,
 * options and program instance, and how a wanted path is matched to a file on disk. The fixture
 * copies the process-wide instance name, number and debug flags when a test starts and writes them
 * back in its destructor, so a test may set them freely. Most tests compare strings; the last one
 * creates empty files step by step, and its later steps count on the earlier ones.
 */
#include "measurement/Files.Naming.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "measurement/Measure.Options.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The instance globals and debug flags as a test sets them, put back afterwards.
class FileNaming : public testing::Test
{
protected:
    ~FileNaming() override
    {
        InstanceName = savedName;
        InstanceNumber = savedNumber;
        SetDebugFlags(savedFlags);
    }

    static TErgebnis Ergebnis(int ident, int messung, TAuto automatic)
    {
        TErgebnis e;
        e.ID = {static_cast<std::uint8_t>(ident), static_cast<std::uint8_t>(messung)};
        e.Auto = automatic;
        // With the sensor flag set, these values give the prefix 1234.0056.B: the last number is
        // filled to four digits and the 2 does not show.
        e.Sensor = {1234, 'B', 2, 56};
        return e;
    }

    TMeasOptions options;
    const QString savedName = InstanceName;
    const int savedNumber = InstanceNumber;
    const TDebugFlags savedFlags = DebugFlags();
};

void Touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST_F(FileNaming, BaseNameFromBlockIdentSensorAndInstance)
{
    InstanceName.clear();
    InstanceNumber = 0;
    // Block 7 is filled to three digits while 1234 keeps its four. The second ident number shows
    // with aMulti as 03.02, but not with aDouble.
    EXPECT_EQ(MeasFileBaseName(7, Ergebnis(3, 1, aNone), options), "007 03");
    EXPECT_EQ(MeasFileBaseName(1234, Ergebnis(3, 2, aMulti), options), "1234 03.02");
    EXPECT_EQ(MeasFileBaseName(7, Ergebnis(3, 2, aDouble), options), "007 03");

    options.SensFlags.include(sfSnInFileName);
    EXPECT_EQ(MeasFileBaseName(7, Ergebnis(3, 1, aNone), options), "1234.0056.B 007 03");

    options.SensFlags = TSensFlags();
    InstanceNumber = 2;
    EXPECT_EQ(MeasFileBaseName(7, Ergebnis(3, 1, aNone), options), "007 03 2");
    // The instance name takes the place of the number: 2 is still set but no longer shows.
    InstanceName = QStringLiteral("Halle");
    EXPECT_EQ(MeasFileBaseName(7, Ergebnis(3, 1, aNone), options), "007 03 Halle");
}

TEST_F(FileNaming, TheInstanceNameIsMadeAValidNamePart)
{
    // The name comes from the command line ("-Instance=..."), so anybody who starts the program picks it.
    InstanceNumber = 2;
    options.SensPath = QStringLiteral("/data/mess");
    // With ../.. nothing is left of the name, and the number 2 stands in as the suffix. The whole
    // path is compared, so a separator left in the name would show as an extra folder.
    const struct
    {
        const char *instance;
        const char *fileName;
    } cases[] = {
        {"../../etc/x", "007 03 etc-x.qzdx"}, {"/etc/passwd", "007 03 etc-passwd.qzdx"},
        {"..\\..\\boot", "007 03 boot.qzdx"}, {"Halle: 2?", "007 03 Halle. 2.qzdx"},
        {"../..", "007 03 2.qzdx"},
    };
    for (const auto &c : cases) {
        InstanceName = QString::fromUtf8(c.instance);
        EXPECT_EQ(MeasFilePath(7, Ergebnis(3, 1, aNone), QString(), options),
                  QStringLiteral("/data/mess/") + QString::fromUtf8(c.fileName))
            << c.instance;
    }
}

TEST_F(FileNaming, PathWithSubFolderBlockAndDateFolders)
{
    InstanceName.clear();
    InstanceNumber = 0;
    options.SensPath = QStringLiteral("/data/mess");
    TErgebnis e = Ergebnis(3, 1, aNone);
    e.Zeitpunkt = {2021, 3, 5, 0, 30, 0, 0};
    EXPECT_EQ(MeasFilePath(12, e, QString(), options), "/data/mess/012 03.qzdx");

    options.SensFlags = {sfBlockPath, sfDatePath};
    // The folders come in the order sub folder, block filled to six digits, date; the file name
    // keeps its three-digit block.
    EXPECT_EQ(MeasFilePath(12, e, QStringLiteral("Tor"), options),
              "/data/mess/Tor/000012/2021-03-05/012 03.qzdx");

    // A box time that is no date leaves the date folder out.
    e.Zeitpunkt = TZeit();
    SetDebugFlags(TDebugFlags{debugKeinUpload_inXML});
    EXPECT_EQ(MeasFilePath(12, e, QString(), options), "/data/mess/000012/012 03.qzd");
}

TEST_F(FileNaming, ValidFileNames)
{
    const struct
    {
        const char *text;
        const char *name; // empty: no name is left
    } cases[] = {
        {"a/b:c", "a-b.c"},
        {"?x?", "x"},
        {"---", ""},
        {"A\\B|C", "A-B-C"},
        {"Tor \"1\" <West>", "Tor '1'  West"},
        {"x*\ty", "x.y"},
        {" .Halle 3. ", "Halle 3"},
    };
    for (const auto &c : cases) {
        QString text = QString::fromUtf8(c.text);
        // The text is changed in place, and the result is false when nothing is left of it, as
        // with ---.
        EXPECT_EQ(MakeValidFileName(text), *c.name != 0) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.name)) << c.text;
    }
}

TEST_F(FileNaming, SubFolderOfAName)
{
    // The folders are the names without their last three letters or digits, filled with zeros on
    // the left to four characters: AB1234 leaves AB1 and gives 0AB1, while 7-1 has nothing left.
    const struct
    {
        const char *name;
        const char *folder;
    } cases[] = {
        {"AB12-345", "AB12"}, {"7-1", "0000"}, {"Tür 12345", "Tür 12"}, {"AB1234", "0AB1"}, {"", "0000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MeasSubFolderName(QString::fromUtf8(c.name)), QString::fromUtf8(c.folder)) << c.name;
}

TEST_F(FileNaming, NamedPathGoesBesideTheDefaultPath)
{
    EXPECT_EQ(
        NamedMeasFilePath(QStringLiteral("Serie: AB12-345"), QStringLiteral("/data/mess/000012/012 03.qzdx")),
        "/data/mess/000012/Serie. AB12/Serie. AB12-345.qzdx");
    // A name with nothing valid in it gives an empty path, not a file without a name.
    EXPECT_EQ(NamedMeasFilePath(QStringLiteral("///"), QStringLiteral("/data/mess/012 03.qzdx")), QString());
    // A default path in the root or without a folder.
    EXPECT_EQ(NamedMeasFilePath(QStringLiteral("Tor 7"), QStringLiteral("/012 03.qzdx")), "/000T/Tor 7.qzdx");
    EXPECT_EQ(NamedMeasFilePath(QStringLiteral("Tor 7"), QStringLiteral("012 03.qzdx")), "000T/Tor 7.qzdx");
}

TEST_F(FileNaming, FormatFollowsTheExtensionWithFallbackToTheOther)
{
    QTemporaryDir dir;
    const QString qzd = QDir(dir.path()).filePath(QStringLiteral("m.qzd"));
    const QString qzdx = QDir(dir.path()).filePath(QStringLiteral("m.qzdx"));

    QString path = qzdx;
    // Neither file exists yet, so the extension decides and the path stays.
    EXPECT_EQ(ResolveMeasFileFormat(path), ftQzdx);
    EXPECT_EQ(path, qzdx);

    Touch(qzd);
    // Now m.qzd alone exists: the path is rewritten to it, first from the other known extension,
    // then from an unknown one.
    EXPECT_EQ(ResolveMeasFileFormat(path), ftQzd);
    EXPECT_EQ(path, qzd);
    path = QDir(dir.path()).filePath(QStringLiteral("m.txt"));
    EXPECT_EQ(ResolveMeasFileFormat(path), ftQzd);
    EXPECT_EQ(path, qzd);

    Touch(qzdx);
    path = QDir(dir.path()).filePath(QStringLiteral("M.QZD"));
    // The extension is recognised in upper case as well. With both files present, the one asked
    // for wins.
    EXPECT_EQ(ResolveMeasFileFormat(path), ftQzd);
    path = qzdx;
    EXPECT_EQ(ResolveMeasFileFormat(path), ftQzdx);
    EXPECT_EQ(path, qzdx);
}

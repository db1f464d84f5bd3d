/*
 * Exercises TIniFileX first in memory and then on files in a temporary directory. The in-memory
 * tests feed it text or single values and compare what the readers and Text() give back, so the
 * lookup rules and the written form are checked together. The file tests save with UpdateFile()
 * and load through a second object on the same path, then make the save fail to show that the
 * caller gets an exception and the old contents stay.
 */
#include "foundation/registry/IniFilesX.h"
#include "foundation/registry/tests/QtPrinters.h"
#include "testsupport/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(IniFilesX, TextInAndOut)
{
    TIniFileX ini;
    // The input mixes edge cases: a line before any section, which is dropped, and a second [box]
    // that differs only in case and is merged into [Box].
    ini.SetText(
        QStringLiteral("ignored=1\n[Box]\n Port = /dev/ttyUSB0\nRate=9600\n\n[box]\nExtra=x\n[Other]\n"));
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Box"), QStringLiteral("Other")}));
    // Only the blank at the start of the line is trimmed. The blank before the equals sign stays
    // in the name and the one after it in the value.
    EXPECT_EQ(ini.ReadString(QStringLiteral("BOX"), QStringLiteral("port "), QString()),
              QStringLiteral(" /dev/ttyUSB0"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("box"), QStringLiteral("RATE"), 0), 9600);
    // The stored text is no number, so the caller's default -1 comes back.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("box"), QStringLiteral("Port "), -1), -1);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Box"), QStringLiteral("Extra"), QString()), QStringLiteral("x"));
    // A section keeps its first spelling and is followed by an empty line, even when it has no
    // entries.
    EXPECT_EQ(ini.Text(), QStringLiteral("[Box]\nPort = /dev/ttyUSB0\nRate=9600\nExtra=x\n\n[Other]\n\n"));

    ini.WriteInteger(QStringLiteral("other"), QStringLiteral("N"), -3);
    ini.WriteString(QStringLiteral("New"), QStringLiteral("A"), QStringLiteral("b=c"));
    ini.DeleteKey(QStringLiteral("Box"), QStringLiteral("rate"));
    EXPECT_EQ(ini.Text(),
              QStringLiteral("[Box]\nPort = /dev/ttyUSB0\nExtra=x\n\n[Other]\nN=-3\n\n[New]\nA=b=c\n\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("New"), QStringLiteral("A"), QString()), QStringLiteral("b=c"));
    ini.EraseSection(QStringLiteral("box"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Box")));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Other")), QStringList{QStringLiteral("N")});
}

TEST(IniFilesX, BooleansAsWords)
{
    TIniFileX ini;
    ini.WriteBool(QStringLiteral("S"), QStringLiteral("On"), true);
    ini.WriteBool(QStringLiteral("S"), QStringLiteral("Off"), false);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("On"), QString()), QStringLiteral("True"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Off"), QString()), QStringLiteral("False"));
    // In the rows with a recognised word, dflt is the opposite of the expected result, so a reader
    // that just returned the default would fail. Unknown or empty text yields the default.
    const struct
    {
        const char *stored;
        bool dflt;
        bool expected;
    } cases[] = {{"Ja", false, true}, {"nein", true, false}, {"?x", true, true}, {"?x", false, false},
                 {"", true, true},    {"yes", false, true},  {"0", true, false}, {"Falsch", true, false}};
    for (const auto &c : cases) {
        ini.WriteString(QStringLiteral("S"), QStringLiteral("B"), QString::fromUtf8(c.stored));
        EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QStringLiteral("B"), c.dflt), c.expected) << c.stored;
    }
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("Missing"), true));
}

TEST(IniFilesX, RenameSection)
{
    TIniFileX ini;
    ini.SetText(QStringLiteral("[Seite1]\nA=1\n"));
    EXPECT_TRUE(ini.RenameSection(QStringLiteral("seite1"), QStringLiteral("Kalibrierung")));
    // The first rename took the old name away, so this one finds no section and must leave the
    // text alone.
    EXPECT_FALSE(ini.RenameSection(QStringLiteral("Seite1"), QStringLiteral("X")));
    EXPECT_EQ(ini.Text(), QStringLiteral("[Kalibrierung]\nA=1\n\n"));
}

TEST(IniFilesX, FilterNames)
{
    TIniFileX ini(QString(), QStringLiteral("TabSheet,Edit,GroupBox"));
    // A name equal to a prefix gives an empty key, and editName shows that case matters. AAA and
    // ZZZ sort before and after all the prefixes.
    const struct
    {
        const char *name;
        const char *key;
    } cases[] = {{"EditName", "Name"},     {"GroupBoxSensor", "Sensor"},
                 {"Label1", "Label1"},     {"Edit", ""},
                 {"editName", "editName"}, {"ZZZ", "ZZZ"},
                 {"AAA", "AAA"},           {"TabSheet2", "2"}};
    for (const auto &c : cases)
        EXPECT_EQ(ini.FilterName(QString::fromUtf8(c.name)), QString::fromUtf8(c.key)) << c.name;
    EXPECT_EQ(TIniFileX().FilterName(QStringLiteral("EditName")), QStringLiteral("EditName"));
}

TEST(IniFilesX, FileRoundTripAndAFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("box.ini"));
    {
        TIniFileX ini(name);
        ini.WriteString(QStringLiteral("Box"), QStringLiteral("Name"), QStringLiteral("Prüfstand"));
        ini.UpdateFile();
    }
    TIniFileX ini(name);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Box"), QStringLiteral("Name"), QString()),
              QStringLiteral("Prüfstand"));

    // The directory "missing" does not exist, so the file cannot be created.
    TIniFileX blocked(dir.filePath(QStringLiteral("missing/x.ini")));
    blocked.WriteString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
    EXPECT_THROW(blocked.UpdateFile(), Exception);
}

// A disk that fills up during the write: the save reports it and the old file stays, whether the text
// is shorter than a write buffer or longer.
TEST(IniFilesX, AFullDiskIsReportedAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("box.ini"));
    {
        // The block closes the file, which flushes its buffer before TIniFileX reads it.
        QFile old(name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("[Alt]\nWert=1\n");
    }
    for (const qsizetype size : {qsizetype(10000), qsizetype(300000)}) {
        SCOPED_TRACE(size);
        TIniFileX ini(name);
        ini.WriteString(QStringLiteral("Neu"), QStringLiteral("Text"), QString(size, QLatin1Char('x')));
        {
            // 4096 bytes is less than either text, so neither save can complete. The block ends
            // the limit object before the checks below.
            TFileSizeLimit limit(4096);
            try {
                ini.UpdateFile();
                // ADD_FAILURE, unlike FAIL, does not leave the test, so the checks on the old file
                // still run.
                ADD_FAILURE() << "saved on a full disk";
            } catch (const Exception &e) {
                EXPECT_EQ(e.message(), QStringLiteral("Die Datei '%1' kann nicht geschrieben werden: %2")
                                           .arg(name, TFileSizeLimit::Reason()));
            }
        }
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("[Alt]\nWert=1\n"));
        // A temporary file left beside the target would show up in this list.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("box.ini")});
    }
}

} // namespace

#include "foundation/registry/Hive.h"
#include "foundation/registry/Registry.h"
#include "foundation/registry/tests/HiveDump.h"
#include "foundation/registry/tests/QtPrinters.h"
#include "foundation/registry/tests/TempHives.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>

using testing::ElementsAre;

namespace {

// The first column of the first row that the statement answers on the file, through a connection of its
// own (as another process would make it), or SQLite's message when it answers no row.
QString Answer(const QString &fileName, const char *sql, int flags = SQLITE_OPEN_READONLY)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, flags, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    QString result = sqlite3_step(stmt) == SQLITE_ROW
                         ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)))
                         : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

void WriteInteger(const QString &key, const QString &name, qint32 value)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger(name, value);
}

qint32 ReadInteger(const QString &key, const QString &name)
{
    TRegistry reg(KEY_READ);
    return reg.OpenKey(key, false) ? reg.GetInteger(name, -1) : -1;
}

class HiveTest : public testing::Test
{
protected:
    QString UserHiveFile() const { return HiveLocation(HKEY_CURRENT_USER).FileName; }

    void RemoveUserHive() const
    {
        for (const QString &end : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(UserHiveFile() + end);
    }

    TempHives hives;
};

TEST_F(HiveTest, FoldersFollowTheEnvironment)
{
    EXPECT_EQ(QFileInfo(HiveLocation(HKEY_CURRENT_USER).FileName).absolutePath(), hives.UserFolder());
    EXPECT_EQ(QFileInfo(HiveLocation(HKEY_LOCAL_MACHINE).FileName).absolutePath(), hives.MachineFolder());
    EXPECT_EQ(HiveLocation(HKEY_CLASSES_ROOT).FileName, HiveLocation(HKEY_LOCAL_MACHINE).FileName);
    EXPECT_EQ(HiveLocation(HKEY_CLASSES_ROOT).KeyPrefix, QStringLiteral("Software\\Classes"));
}

TEST(HivePaths, NormalPathsHaveNoEmptyParts)
{
    const struct
    {
        const char *path;
        const char *normal;
    } cases[] = {
        {"", ""},           {"a", "a"},         {"a\\b", "a\\b"}, {"\\a\\b", "a\\b"},
        {"a\\b\\", "a\\b"}, {"a\\\\b", "a\\b"}, {"\\", ""},       {"\\\\a\\\\\\b\\\\", "a\\b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(THive::NormalPath(QString::fromLatin1(c.path)), QString::fromLatin1(c.normal)) << c.path;
}

TEST_F(HiveTest, ReadingAMissingHiveGivesNothingAndCreatesNoFile)
{
    TRegistry reg(KEY_READ);
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("Software\\Quarnetix"), true));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software")));
    EXPECT_EQ(reg.GetInteger(QStringLiteral("x"), 17), 17);
    EXPECT_FALSE(QFileInfo::exists(UserHiveFile()));
}

TEST_F(HiveTest, KeyAndValueNamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant"), true));
    reg.WriteString(QStringLiteral("Größe"), QStringLiteral("eins"));
    reg.WriteString(QStringLiteral("GRÖßE"), QStringLiteral("zwei"));
    reg.WriteInteger(QStringLiteral("Port"), 1);
    reg.WriteInteger(QStringLiteral("PORT"), 2);
    reg.CloseKey();

    ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\quarnetix\\MORVELLANT"), false));
    EXPECT_EQ(reg.GetInteger(QStringLiteral("port"), 0), 2);
    EXPECT_EQ(reg.GetString(QStringLiteral("größe"), QString()), QStringLiteral("zwei"));
    EXPECT_THAT(reg.GetValueNames(), ElementsAre(QStringLiteral("Größe"), QStringLiteral("Port")));
    EXPECT_THAT(DumpHive(HKEY_CURRENT_USER),
                testing::Contains(QStringLiteral("Software\\Quarnetix\\Morvellant")));
}

TEST_F(HiveTest, EmptyValueNameIsTheDefaultValueOfTheKey)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant"), true));
    reg.WriteString(QString(), QStringLiteral("/opt/morvellant/Morvellant"));
    reg.WriteString(QStringLiteral("Other"), QStringLiteral("x"));
    EXPECT_EQ(reg.GetString(QString(), QString()), QStringLiteral("/opt/morvellant/Morvellant"));
    EXPECT_TRUE(reg.DeleteValue(QString()));
    EXPECT_FALSE(reg.ValueExists(QString()));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("Other")));
}

TEST_F(HiveTest, DeleteKeyRemovesTheSubtreeButNotItsNeighbours)
{
    TRegistry reg;
    for (const char *key : {"A\\B\\C", "A\\B\\D", "A\\BB", "A\\B]"}) {
        ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + QLatin1String(key), true));
        reg.WriteInteger(QStringLiteral("v"), 1);
    }
    reg.CloseKey();
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("a\\b")));
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("A\\B")));
    EXPECT_THAT(DumpHive(HKEY_CURRENT_USER),
                ElementsAre(QStringLiteral("A"), QStringLiteral("A\\B]"), QStringLiteral("A\\B]:v=dword:1"),
                            QStringLiteral("A\\BB"), QStringLiteral("A\\BB:v=dword:1")));
}

TEST_F(HiveTest, SubKeysOfNamesOutsideTheBasicPlaneAreListedOneLevelDeep)
{
    // Each of these characters is one code point but two UTF-16 units; the Deseret letters also have
    // a case of their own.
    const QString clef = QString::fromUtf8("\U0001D11E");
    const QString upper = QString::fromUtf8("\U00010400\U00010401");
    const QString lower = QString::fromUtf8("\U00010428\U00010429");
    TRegistry reg;
    for (const QString &key :
         {QStringLiteral("Noten\\") + clef + clef + clef + QStringLiteral("\\a\\b"),
          QStringLiteral("Noten\\") + clef + clef + clef + QStringLiteral("\\c"),
          upper + QStringLiteral("\\x\\y"), upper + QStringLiteral("\\Zz"),
          QStringLiteral("Noten\\a") + clef + QLatin1Char('\\') + clef + QLatin1Char('\\') + clef,
          QStringLiteral("Noten\\b\\c")})
        ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + key, true));
    reg.CloseKey();

    const struct
    {
        QString path;
        QStringList subKeys;
    } cases[] = {
        {QStringLiteral("Noten\\") + clef + clef + clef, {QStringLiteral("a"), QStringLiteral("c")}},
        {lower, {QStringLiteral("x"), QStringLiteral("Zz")}},
        {QStringLiteral("Noten"), {QStringLiteral("a") + clef, QStringLiteral("b"), clef + clef + clef}},
        {QStringLiteral("Noten\\a") + clef, {clef}},
        {QString(), {QStringLiteral("Noten"), upper}},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + c.path, false)) << c.path.toStdString();
        EXPECT_EQ(reg.GetKeyNames(), c.subKeys) << c.path.toStdString();
        reg.CloseKey();
    }
}

TEST_F(HiveTest, RootsAreSeparateHivesAndClassesLieInTheMachineHive)
{
    TRegistry reg;
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("ZelApp.ZelProc"), true));
    reg.WriteString(QString(), QStringLiteral("ZelProc"));
    reg.SetRootKey(HKEY_CURRENT_USER);
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("ZelApp.ZelProc")));
    EXPECT_THAT(DumpHive(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Classes")),
                ElementsAre(QStringLiteral("Software\\Classes"),
                            QStringLiteral("Software\\Classes\\ZelApp.ZelProc"),
                            QStringLiteral("Software\\Classes\\ZelApp.ZelProc:@=sz:ZelProc")));
}

// One object keeps a hive per root: switching back and forth must never read or write the other root's.
TEST_F(HiveTest, OneObjectSwitchingRootsKeepsEachRootsValues)
{
    const QString key = QStringLiteral("Software\\Quarnetix\\Morvellant");
    TRegistry reg;
    for (const auto &[root, text] : {std::pair{HKEY_CURRENT_USER, QStringLiteral("user")},
                                     std::pair{HKEY_LOCAL_MACHINE, QStringLiteral("machine")}}) {
        reg.SetRootKey(root);
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteString(QStringLiteral("Owner"), text);
    }
    for (int round = 0; round < 2; ++round) {
        for (const auto &[root, text] : {std::pair{HKEY_LOCAL_MACHINE, QStringLiteral("machine")},
                                         std::pair{HKEY_CURRENT_USER, QStringLiteral("user")}}) {
            reg.SetRootKey(root);
            ASSERT_TRUE(reg.OpenKey(key, false));
            EXPECT_EQ(reg.GetString(QStringLiteral("Owner"), QString()), text) << round;
        }
    }
    // The classes root lies in the machine hive's file, under its own key.
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    EXPECT_FALSE(reg.KeyExists(key));
    EXPECT_THAT(DumpHive(HKEY_CURRENT_USER), testing::Contains(QStringLiteral("%1:Owner=sz:user").arg(key)));
    EXPECT_THAT(DumpHive(HKEY_LOCAL_MACHINE),
                testing::Contains(QStringLiteral("%1:Owner=sz:machine").arg(key)));
}

// A reader that found the hive missing still creates it when it writes, and reads what it wrote.
TEST_F(HiveTest, AnObjectThatFoundNoHiveCreatesItWhenItWrites)
{
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("K"), false));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("K")));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("K"), true));
    reg.WriteInteger(QStringLiteral("v"), 7);
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("K"), false));
    EXPECT_EQ(reg.GetInteger(QStringLiteral("v"), 0), 7);
    EXPECT_TRUE(QFileInfo::exists(UserHiveFile()));
}

TEST_F(HiveTest, ReadOnlyAccessNeitherCreatesNorWrites)
{
    {
        TRegistry writer;
        ASSERT_TRUE(writer.OpenKey(QStringLiteral("K"), true));
    }
    TRegistry reg(KEY_READ);
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("K\\New"), true));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("K"), true));
    EXPECT_THROW(reg.WriteInteger(QStringLiteral("v"), 1), ERegistryException);
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("\\K")));
}

TEST_F(HiveTest, AMachineHiveThatCannotBeCreatedMeansTheKeyCannotBeOpened)
{
    // Like a user without rights on the system folder: the folder cannot be made, which is no error.
    QDir().mkpath(QFileInfo(hives.MachineFolder()).absolutePath());
    QFile blocker(hives.MachineFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("Software\\Quarnetix"), true));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software")));
}

TEST_F(HiveTest, AFileThatIsNoHiveIsReportedNotOverwritten)
{
    QDir().mkpath(hives.UserFolder());
    QFile file(UserHiveFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    TRegistry reg;
    EXPECT_THROW(reg.OpenKey(QStringLiteral("K"), true), ERegistryException);
    EXPECT_EQ(QFileInfo(UserHiveFile()).size(), 4096);
}

// A reader's connection stays open for the next reader of the same file: what another connection has
// written since must reach that reader all the same.
TEST_F(HiveTest, AReaderSeesWhatAnotherConnectionWroteSinceTheLastRead)
{
    WriteInteger(QStringLiteral("K"), QStringLiteral("N"), 1);
    ASSERT_EQ(ReadInteger(QStringLiteral("K"), QStringLiteral("N")), 1);
    Answer(UserHiveFile(), "UPDATE vals SET data = X'02000000' WHERE fold = 'n'", SQLITE_OPEN_READWRITE);
    EXPECT_EQ(ReadInteger(QStringLiteral("K"), QStringLiteral("N")), 2);
}

// Inside one reading a question asked again is answered without the file: each answer must still be the
// one of its own key and name, and a reading must not carry its answers into the next.
TEST_F(HiveTest, QuestionsOfOneReadingGetTheAnswersOfTheirOwnKeyAndName)
{
    WriteInteger(QStringLiteral("K1"), QStringLiteral("A"), 1);
    WriteInteger(QStringLiteral("K1"), QStringLiteral("B"), 2);
    WriteInteger(QStringLiteral("K1"), QStringLiteral("Größe"), 5);
    WriteInteger(QStringLiteral("K2"), QStringLiteral("A"), 3);
    WriteInteger(QStringLiteral("K2"), QString(), 4); // the key's default value
    const struct
    {
        const char *key;
        const char *name;
        qint32 value; // -1: no such key or value
    } cases[] = {
        {"K1", "A", 1},  {"K1", "A", 1},  {"K1", "B", 2},  {"k1", "b", 2},     {"K2", "A", 3},
        {"K1", "A", 1},  {"K1", "C", -1}, {"K3", "A", -1}, {"K1", "GRÖßE", 5}, {"K1", "größe", 5},
        {"K2", "B", -1}, {"K2", "", 4},   {"K2", "a", 3},  {"K3", "A", -1},    {"K1", "A", 1},
    };
    TRegistry reg(KEY_READ);
    {
        const THive::TReading reading = reg.ReadTogether();
        for (const auto &c : cases) {
            const QString key = QString::fromUtf8(c.key);
            const QString name = QString::fromUtf8(c.name);
            reg.CloseKey();
            EXPECT_EQ(reg.KeyExists(key), c.key[1] != '3') << c.key;
            const qint32 value = reg.OpenKey(key, false) ? reg.GetInteger(name, -1) : -1;
            EXPECT_EQ(value, c.value) << c.key << ' ' << c.name;
        }
    }
    Answer(UserHiveFile(), "UPDATE vals SET data = X'07000000' WHERE fold = 'a'", SQLITE_OPEN_READWRITE);
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("K1"), false));
    EXPECT_EQ(reg.GetInteger(QStringLiteral("A"), -1), 7);
}

// A reading promises one state of the file and nothing written meanwhile: a change inside it fails, and its
// answers stay those of the file.
TEST_F(HiveTest, AChangeInsideAReadingFailsAndLeavesTheReadingsAnswers)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("K"), true));
    reg.WriteInteger(QStringLiteral("N"), 1);
    {
        const THive::TReading reading = reg.ReadTogether();
        ASSERT_TRUE(reg.ValueExists(QStringLiteral("N")));
        EXPECT_THROW(reg.DeleteValue(QStringLiteral("N")), ERegistryException);
        EXPECT_THROW(reg.WriteInteger(QStringLiteral("N"), 2), ERegistryException);
        EXPECT_TRUE(reg.ValueExists(QStringLiteral("N")));
        EXPECT_EQ(reg.GetInteger(QStringLiteral("N"), -1), 1);
    }
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("N")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("N")));
}

// A registry object that read a hive and then writes replaces its reading connection by a writing one:
// a reading of the hive it replaced ends with it.
TEST_F(HiveTest, AReadingEndsWithTheHiveThatARegistryObjectReplacesToWrite)
{
    WriteInteger(QStringLiteral("K"), QStringLiteral("N"), 1);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("K"), false));
    const THive::TReading reading = reg.ReadTogether();
    ASSERT_EQ(reg.GetInteger(QStringLiteral("N"), -1), 1);
    reg.WriteInteger(QStringLiteral("N"), 2);
    EXPECT_EQ(reg.GetInteger(QStringLiteral("N"), -1), 2);
    EXPECT_EQ(ReadInteger(QStringLiteral("K"), QStringLiteral("N")), 2);
}

// A hive deleted, or replaced by another file (a backup put back), is another hive for the next read,
// although a connection to the one before stays open.
TEST_F(HiveTest, AReadAfterTheHiveWasDeletedOrReplacedReadsTheFileNowThere)
{
    const QString backup = QDir(hives.UserFolder()).filePath(QStringLiteral("Sicherung.sqlite"));
    WriteInteger(QStringLiteral("K"), QStringLiteral("N"), 3);
    ASSERT_TRUE(QFile::rename(UserHiveFile(), backup));
    RemoveUserHive();
    WriteInteger(QStringLiteral("K"), QStringLiteral("N"), 1);
    ASSERT_EQ(ReadInteger(QStringLiteral("K"), QStringLiteral("N")), 1);

    // The backup takes the file's place as a copy put back does; the log files of the hive before go.
    for (const QString &end : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(UserHiveFile() + end);
    ASSERT_EQ(
        std::rename(QFile::encodeName(backup).constData(), QFile::encodeName(UserHiveFile()).constData()), 0);
    EXPECT_EQ(ReadInteger(QStringLiteral("K"), QStringLiteral("N")), 3);
    RemoveUserHive();
    EXPECT_EQ(ReadInteger(QStringLiteral("K"), QStringLiteral("N")), -1);
}

// The file alone (copied while no write is under way) holds every change this process made, as it did
// before readers kept their connections: a kept reader must not stop the writer's close from moving the
// log into the file.
TEST_F(HiveTest, AfterAWriteTheHiveFileHoldsTheChangeWithoutItsLog)
{
    WriteInteger(QStringLiteral("K"), QStringLiteral("N"), 1);
    ASSERT_EQ(ReadInteger(QStringLiteral("K"), QStringLiteral("N")), 1);
    WriteInteger(QStringLiteral("K"), QStringLiteral("N"), 2);
    const QString copy = QDir(hives.UserFolder()).filePath(QStringLiteral("Kopie.sqlite"));
    ASSERT_TRUE(QFile::copy(UserHiveFile(), copy));
    EXPECT_EQ(Answer(copy, "SELECT hex(data) FROM vals WHERE fold = 'n'"), QStringLiteral("02000000"));
}

QProcess *StartWriter(QObject *parent, const QStringList &arguments)
{
    auto *process = new QProcess(parent);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(MORV_HIVE_WRITER), arguments);
    return process;
}

TEST_F(HiveTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int Count = 150;
    QObject owner;
    QProcess *first = StartWriter(&owner, {QStringLiteral("write"), QStringLiteral("Shared\\Key"),
                                           QStringLiteral("a"), QString::number(Count)});
    QProcess *second = StartWriter(&owner, {QStringLiteral("write"), QStringLiteral("shared\\KEY"),
                                            QStringLiteral("b"), QString::number(Count)});
    for (QProcess *process : {first, second}) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }

    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Shared\\Key"), false));
    for (int i = 0; i < Count; ++i) {
        EXPECT_EQ(reg.GetInteger(QStringLiteral("a%1").arg(i), -1), i);
        EXPECT_EQ(reg.GetInteger(QStringLiteral("b%1").arg(i), -1), i);
    }
    EXPECT_EQ(reg.GetValueNames().size(), 2 * Count + 1);
    EXPECT_THAT(reg.GetString(QStringLiteral("Shared"), QString()),
                testing::AnyOf(QStringLiteral("a"), QStringLiteral("b")));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Sub"), false));
    EXPECT_EQ(reg.GetKeyNames().size(), 2 * Count);
}

TEST_F(HiveTest, AProcessKilledInTheMiddleOfAWriteLeavesAWholeValue)
{
    // The writer rewrites a large value without pause; killing it at random moments must always leave
    // one complete generation of the value and an intact file.
    constexpr int Size = 2 * 1024 * 1024;
    std::mt19937 random(20261213);
    for (int round = 0; round < 4; ++round) {
        QObject owner;
        QProcess *writer = StartWriter(&owner, {QStringLiteral("churn"), QStringLiteral("Crash"),
                                                QStringLiteral("Data"), QString::number(Size)});
        ASSERT_TRUE(writer->waitForReadyRead(60000));
        ASSERT_EQ(writer->readLine().trimmed(), QByteArray("ready"));
        QThread::msleep(std::uniform_int_distribution<int>(5, 120)(random));
        writer->kill();
        ASSERT_TRUE(writer->waitForFinished(30000));
        ASSERT_EQ(writer->exitStatus(), QProcess::CrashExit);

        TRegistry reg(KEY_READ);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Crash"), false));
        QByteArray data;
        ASSERT_EQ(reg.ReadBinary(QStringLiteral("Data"), data, Size), Size);
        EXPECT_TRUE(data == QByteArray(Size, 'A') || data == QByteArray(Size, 'B')) << "round " << round;
        EXPECT_EQ(Answer(UserHiveFile(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    }
}

} // namespace

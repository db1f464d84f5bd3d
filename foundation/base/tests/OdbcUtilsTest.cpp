/*
 * Checks the listing and reading of ODBC data sources against configuration files written for the
 * tests. SetUpTestSuite creates a temporary folder with a driver list, system data sources and
 * user data sources, then points the driver manager at them through environment variables. The
 * tests list names by scope and driver filter, read single values in user, system or combined
 * mode, and ask for a data source's driver, user and password. Expected values come straight from
 * those files.
 */
#include "foundation/base/OdbcUtils.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The driver manager reads its data sources from the files the variables ODBCSYSINI (folder of the
// system files) and ODBCINI (the user's file) name; the tests give it files of their own.
class OdbcUtilsTest : public testing::Test
{
protected:
    // Runs once before the first test of the suite; the tests only read the files, so they can
    // share them.
    static void SetUpTestSuite()
    {
        Dir = new QTemporaryDir;
        // Maps driver descriptions to libraries. A data source may name such a description or,
        // like Messdaten below, give the library's path directly.
        Write(QStringLiteral("odbcinst.ini"),
              "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
              "[MySQL ODBC 8.0 Driver]\nDriver=/opt/mysql/libmyodbc8w.so\n");
        Write(QStringLiteral("odbc.ini"),
              "[Lager]\nDriver=SQLite3\nServer=lagerhost\n"
              "[MySqlSys]\nDriver=MySQL ODBC 8.0 Driver\nServer=db1\nPort=3306\n");
        // Messdaten has both UID and User with different names, so the tests can see which one
        // wins; Nur Benutzer has User alone and no password. The third name is there for its
        // length.
        Write(QStringLiteral("user.ini"),
              "[Messdaten]\nDriver=/opt/myodbc5/libmyodbc5a.so\nUID=anna\nUser=bert\nPwd=geheim\n"
              "[Nur Benutzer]\nDriver=SQLite3\nUser=carl\n"
              "[EinSehrLangerNameEinerDatenquelleMitVierzig]\nDriver=SQLite3\n");
        setenv("ODBCSYSINI", QFile::encodeName(Dir->path()).constData(), 1);
        setenv("ODBCINI", QFile::encodeName(Dir->filePath(QStringLiteral("user.ini"))).constData(), 1);
    }
    static void TearDownTestSuite()
    {
        delete Dir;
        Dir = nullptr;
    }
    static void Write(const QString &name, const QByteArray &text)
    {
        QFile file(Dir->filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    static QStringList List(int scope, const QString &filter = QString())
    {
        // Starts with an entry that no expected result contains, so a listing that adds to the
        // names instead of replacing them is noticed.
        QStringList names = {QStringLiteral("vorher")};
        ListOdbcDataSources(names, scope, filter);
        // Sorted because the tests do not depend on the order in which the driver manager reports
        // its sources.
        names.sort();
        return names;
    }

    static QTemporaryDir *Dir;
};

QTemporaryDir *OdbcUtilsTest::Dir = nullptr;

} // namespace

TEST_F(OdbcUtilsTest, ListsTheDataSourcesOfAScope)
{
    // A name longer than 31 characters comes cut to the listing's buffer.
    const QStringList user = {QStringLiteral("EinSehrLangerNameEinerDatenquel"), QStringLiteral("Messdaten"),
                              QStringLiteral("Nur Benutzer")};
    const QStringList system = {QStringLiteral("Lager"), QStringLiteral("MySqlSys")};
    EXPECT_EQ(List(osUser), user);
    EXPECT_EQ(List(osSystem), system);
    QStringList all = user + system;
    all.sort();
    EXPECT_EQ(List(osAll), all);
    EXPECT_EQ(List(3), all);
}

TEST_F(OdbcUtilsTest, TheFilterLooksForTheDriverDescriptionIgnoringCase)
{
    // MySqlSys matches through its driver description, "MySQL ODBC 8.0 Driver".
    EXPECT_EQ(List(osAll, QStringLiteral("mySQL")), QStringList{QStringLiteral("MySqlSys")});
    // Only the Driver entry of the data source is searched: Messdaten has the path there, while
    // MySqlSys is not found although the library behind its description contains "myodbc" too.
    EXPECT_EQ(List(osAll, QStringLiteral("myodbc")), QStringList{QStringLiteral("Messdaten")});
    EXPECT_TRUE(List(osSystem, QStringLiteral("Oracle")).isEmpty());
}

// The mode decides whether user sources, system sources or both are looked at. A key that is
// missing and a source outside the mode both give an empty string, not an exception.
TEST_F(OdbcUtilsTest, ReadsTheValuesOfADataSourceInItsMode)
{
    EXPECT_EQ(ReadOdbcDsnValue(QStringLiteral("MySqlSys"), QStringLiteral("Port"), ocmSystem),
              QStringLiteral("3306"));
    EXPECT_EQ(ReadOdbcDsnValue(QStringLiteral("Lager"), QStringLiteral("Server"), ocmBoth),
              QStringLiteral("lagerhost"));
    EXPECT_EQ(ReadOdbcDsnValue(QStringLiteral("Messdaten"), QStringLiteral("UID"), ocmUser),
              QStringLiteral("anna"));
    // A user data source is not among the system ones.
    EXPECT_TRUE(ReadOdbcDsnValue(QStringLiteral("Messdaten"), QStringLiteral("UID"), ocmSystem).isEmpty());
    EXPECT_TRUE(ReadOdbcDsnValue(QStringLiteral("Lager"), QStringLiteral("Port"), ocmBoth).isEmpty());
}

TEST_F(OdbcUtilsTest, UserPasswordAndDriverTests)
{
    const QString messdaten = QStringLiteral("Messdaten");
    // Recognised by the library file named in the Driver entry of Messdaten.
    EXPECT_TRUE(IsMySqlOdbcDsn(messdaten, ocmBoth));
    // The test looks at the driver's file name, which a driver given by its description does not show.
    EXPECT_FALSE(IsMySqlOdbcDsn(QStringLiteral("MySqlSys"), ocmBoth));
    EXPECT_TRUE(OdbcDsnHasPassword(messdaten, ocmBoth));
    EXPECT_TRUE(OdbcDsnHasUser(messdaten, ocmBoth));
    // UID goes before User when a data source has both.
    EXPECT_EQ(GetOdbcDsnUser(messdaten, ocmBoth), QStringLiteral("anna"));

    const QString userOnly = QStringLiteral("Nur Benutzer");
    EXPECT_FALSE(OdbcDsnHasPassword(userOnly, ocmBoth));
    EXPECT_TRUE(OdbcDsnHasUser(userOnly, ocmBoth));
    // Without a UID the User entry is taken.
    EXPECT_EQ(GetOdbcDsnUser(userOnly, ocmBoth), QStringLiteral("carl"));

    // An unknown data source raises nothing; the tests answer false and the user is empty.
    const QString missing = QStringLiteral("Gibt es nicht");
    EXPECT_FALSE(IsMySqlOdbcDsn(missing, ocmBoth));
    EXPECT_FALSE(OdbcDsnHasPassword(missing, ocmBoth));
    EXPECT_FALSE(OdbcDsnHasUser(missing, ocmBoth));
    EXPECT_TRUE(GetOdbcDsnUser(missing, ocmBoth).isEmpty());
}

// The program as an ordinary user of the machine starts it: not root, so the machine hive and the shared
// data folder are root's and only to be read. The run command's registration of the template processor
// and the user's first result database still work: both go to the user's own places.
#include "program/tests/ProgramSteps.h"
#include "testsupport/UnprivilegedUser.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

std::string S(const QString &text)
{
    return text.toStdString();
}

} // namespace

TEST(UserProgram, AUserWhoIsNotRootRegistersTheProcessorCreatesADatabaseAndStoresItsConnection)
{
    TUnprivilegedUser user;
    if (!user.Unavailable().isEmpty())
        GTEST_SKIP() << S(user.Unavailable());
    const QString common = user.RootFolder(QStringLiteral("var-lib"));
    const QString machine = user.RootFolder(QStringLiteral("etc-xdg"));
    QProcessEnvironment environment = user.Environment();
    environment.insert(QStringLiteral("MORVELLANT_COMMON_DATA"), common);
    environment.insert(QStringLiteral("MORV_HKLM_DIR"), machine);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    QProcess session;
    session.setProcessEnvironment(environment);
    session.setWorkingDirectory(user.Home());
    session.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    session.start(
        TUnprivilegedUser::Program(),
        user.Arguments(QStringLiteral("dbus-run-session"),
                       {QStringLiteral("--"), QStringLiteral(MORV_PYTHON3),
                        QStringLiteral(MORV_FIRST_DATABASE), QStringLiteral(MORV_PROGRAM),
                        QStringLiteral(MORV_ZELCLIENT), QStringLiteral("Werk"), QStringLiteral("120")}));
    ASSERT_TRUE(session.waitForFinished(600000));
    const QByteArray output = session.readAllStandardOutput();
    const QJsonObject facts = QJsonDocument::fromJson(output.mid(output.lastIndexOf("\n{") + 1)).object();
    ASSERT_EQ(session.exitCode(), 0) << output.toStdString();
    EXPECT_EQ(facts.value(QStringLiteral("exit")).toInt(-1), 0) << output.toStdString();
    EXPECT_TRUE(
        facts.value(QStringLiteral("register")).toString().startsWith(QStringLiteral("Velmora.ZelProc -> ")))
        << output.toStdString();

    // Everything went to the user's own folders, nothing to root's.
    const QString data = user.Home(QStringLiteral(".local/share/Quarnetix/Morvellant"));
    const QString database = QDir(data).filePath(QStringLiteral("Werk.sqlite"));
    EXPECT_EQ(S(facts.value(QStringLiteral("result")).toString()),
              S(QStringLiteral("Die Datenbank \"%1\" konnte erfolgreich erstellt werden").arg(database)));
    EXPECT_EQ(SqliteScalar(database, QStringLiteral("SELECT Signature FROM Properties")).toString(),
              QStringLiteral("MorvelData"));
    EXPECT_TRUE(QFile::exists(user.Home(QStringLiteral(".config/Quarnetix/HKCU.sqlite"))));
    // The stored connection and its numbered copy.
    for (const QString &udl : {QStringLiteral("Morvellant.UDL"), QStringLiteral("Morvellant 1.udl")})
        EXPECT_TRUE(QFile::exists(QDir(data).filePath(udl))) << S(udl);
    EXPECT_TRUE(QDir(common).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_TRUE(QDir(machine).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

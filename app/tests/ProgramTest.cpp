#include "foundation/registry/Registry.h"
#include "foundation/registry/tests/TempHives.h"
#include "testsupport/WaitFor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {
// The measurement of the tests, copied into dir; empty when it could not be copied.
QString CopiedMeasurement(const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("Tuer_7.qzdx"));
    return QFile::copy(QStringLiteral(MORV_TEST_DATA "/Tuer_7.qzdx"), file) ? file : QString();
}

// Starts a server of the test that prints where it is reached on its first line (a bus address, a
// display number); that line, empty when none came.
QString AddressOf(QProcess &server, const QString &program, const QStringList &arguments)
{
    server.start(program, arguments);
    if (!WaitFor([&] { return server.canReadLine(); }, 20000))
        return QString();
    return QString::fromUtf8(server.readLine()).trimmed();
}

// The real program, offscreen: it opens the file of its command line and, ended as a session ends it,
// closes its window as the user would and keeps that file in its history.
TEST(ProgramTest, OpensTheFileOfTheCommandLineAndKeepsItInTheHistory)
{
    TempHives hives;
    QTemporaryDir dir;
    const QString file = CopiedMeasurement(dir);
    ASSERT_FALSE(file.isEmpty());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(MORV_PROGRAM), {QStringLiteral("-SafeStart"), file});
    ASSERT_TRUE(program.waitForStarted());
    // The options are written once the program handles the end of a session.
    const QString hive = QDir(hives.UserFolder()).filePath(QStringLiteral("HKCU.sqlite"));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(hive); }, 120000));
    ::kill(program.processId(), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(120000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant"), false));
    EXPECT_EQ(reg.GetInteger(QStringLiteral("FileCount"), 0), 1);
    EXPECT_EQ(reg.GetString(QStringLiteral("LastFile0"), QString()), file);
}
} // namespace

namespace {
// Two real instances on a session bus of this test alone: the second start, refused because the
// options allow one instance only, hands the file of its command line to the first, which opens it;
// an "Exit" macro ends the first through its normal close, which keeps the file in its history.
TEST(ProgramTest, SecondStartHandsItsFileToTheRunningInstance)
{
    TempHives hives;
    QTemporaryDir dir;
    const QString file = CopiedMeasurement(dir);
    ASSERT_FALSE(file.isEmpty());
    QProcess bus;
    const QString address = AddressOf(
        bus, QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_FALSE(address.isEmpty());
    const QString peerName = QStringLiteral("ProgramTestPeer");
    QDBusConnection peer = QDBusConnection::connectToBus(address, peerName);
    const auto disconnect = qScopeGuard([&] { QDBusConnection::disconnectFromBus(peerName); });
    ASSERT_TRUE(peer.isConnected());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    QProcess first;
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(QStringLiteral(MORV_PROGRAM), {QStringLiteral("-SafeStart")});
    const QString service = QStringLiteral("com.quarnetix.Morvellant");
    ASSERT_TRUE(WaitFor([&] { return peer.interface()->isServiceRegistered(service).value(); }, 120000));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QStringLiteral(MORV_PROGRAM), {QStringLiteral("-SafeStart"), file});
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // The running program names its version to DDE clients.
    QDBusMessage version = QDBusMessage::createMethodCall(
        service, QStringLiteral("/System"), QStringLiteral("com.quarnetix.Dde"), QStringLiteral("Request"));
    version << QStringLiteral("Version");
    const QDBusMessage versionReply = peer.call(version);
    ASSERT_EQ(versionReply.type(), QDBusMessage::ReplyMessage) << versionReply.errorMessage().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d\\.\\d+$"))
                    .match(versionReply.arguments().value(0).toString())
                    .hasMatch())
        << versionReply.arguments().value(0).toString().toStdString();

    // The protocol speaks the program's language, also where the machine has no German locale: its
    // date is the German one.
    const QString pdf = dir.filePath(QStringLiteral("Protokoll.pdf"));
    QDBusMessage export_ = QDBusMessage::createMethodCall(
        service, QStringLiteral("/System"), QStringLiteral("com.quarnetix.Dde"), QStringLiteral("Execute"));
    export_ << QStringLiteral("[ExportPdf(\"%1\")]").arg(pdf);
    ASSERT_TRUE(
        WaitFor([&] { return peer.call(export_).type() == QDBusMessage::ReplyMessage && QFile::exists(pdf); },
                60000));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(
        printed.contains(QStringLiteral("Erstellt am ") +
                         QLocale(QLocale::German).toString(QDate::currentDate(), QLocale::ShortFormat)))
        << printed.toStdString();

    QDBusMessage exit = QDBusMessage::createMethodCall(
        service, QStringLiteral("/System"), QStringLiteral("com.quarnetix.Dde"), QStringLiteral("Execute"));
    exit << QStringLiteral("[Exit]");
    EXPECT_EQ(peer.call(exit).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0);
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant"), false));
    EXPECT_EQ(reg.GetString(QStringLiteral("LastFile0"), QString()), file);
}
} // namespace

namespace {
// The caption as the desktop shows it: the real program on a virtual X display of its own, whose
// windows xwininfo lists with their names. The program's name stands once, in front.
TEST(ProgramTest, CaptionNamesTheProgramOnce)
{
    TempHives hives;
    QTemporaryDir dir;
    const QString file = CopiedMeasurement(dir);
    ASSERT_FALSE(file.isEmpty());
    QProcess display;
    const auto stopDisplay = qScopeGuard([&] {
        display.terminate();
        display.waitForFinished(10000);
    });
    const QString name = QLatin1Char(':') + AddressOf(display, QStringLiteral("Xvfb"),
                                                      {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                       QStringLiteral("-screen"), QStringLiteral("0"),
                                                       QStringLiteral("1024x768x24"),
                                                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_NE(name, QStringLiteral(":"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), name);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(MORV_PROGRAM), {QStringLiteral("-SafeStart"), file});
    ASSERT_TRUE(program.waitForStarted());
    const auto stopProgram = qScopeGuard([&] {
        ::kill(program.processId(), SIGTERM);
        program.waitForFinished(120000);
    });
    QString caption;
    ASSERT_TRUE(WaitFor(
        [&] {
            QProcess windows;
            windows.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), name,
                                                       QStringLiteral("-root"), QStringLiteral("-tree")});
            windows.waitForFinished(10000);
            for (const QString &line : QString::fromUtf8(windows.readAllStandardOutput()).split(u'\n'))
                if (line.contains(QStringLiteral("[Tuer_7]")))
                    caption = line;
            return !caption.isEmpty();
        },
        120000));
    // Nothing follows the measurement's name: no second program name behind it.
    EXPECT_TRUE(caption.contains(QStringLiteral("\"Morvellant  [Tuer_7]\""))) << caption.toStdString();
}
} // namespace

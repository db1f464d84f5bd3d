/*
 * Checks that EncryptPassword and DecryptPassword give a password back on two paths, told apart by
 * the first byte of the decoded text: 'F' for protection by the key file, 'K' for a token into the
 * keychain. The key file tests run in this process and delete the file first. The keychain path
 * needs a Secret Service, so a fixture starts a bus and a keyring daemon and runs this same
 * program again on that bus, with a filter that picks the disabled test. The outer test judges the
 * inner one by its exit code and its printed result.
 */
#include "database/Data.Password.h"
#include "testsupport/Caught.h"
#include "testsupport/WaitFor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// One letter, umlauts mixed with the characters ; = " and ', and 200 characters, which is enough
// to spread over more than two lines.
const QStringList Passwords{QStringLiteral("a"), QString::fromUtf8("Geheim-Äöü-ß 1;=\"'"),
                            QStringLiteral("x").repeated(200)};

QByteArray Protected(const QString &encrypted)
{
    // By default fromBase64 skips characters outside its alphabet, so the line breaks need no
    // removing. Byte 0 of the result is the kind of protection.
    return QByteArray::fromBase64(encrypted.toLatin1());
}

QStringList Lines(const QString &encrypted)
{
    return encrypted.split(QStringLiteral("\r\n"));
}

// Without a Secret Service the user's key file protects the password.
class PasswordFile : public testing::Test
{
protected:
    // No key is left over when a test begins, so its first EncryptPassword has to create the file.
    void SetUp() override { QFile::remove(PasswordKeyFile()); }
};

TEST_F(PasswordFile, RoundTripsInBase64LinesOf76)
{
    for (const QString &password : Passwords) {
        const QString encrypted = EncryptPassword(password, QStringLiteral("Verbindung"));
        EXPECT_EQ(Protected(encrypted).at(0), 'F');
        const QStringList lines = Lines(encrypted);
        // The two sides agree only if the lines before the last have exactly 76 characters and the
        // last has another length. With three lines, i = 0 and i = 1 must be 76 long and i = 2
        // must not.
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].size() == 76, i + 1 < lines.size()) << lines[i].toStdString();
        EXPECT_EQ(DecryptPassword(encrypted), password);
        // Each protection is new.
        EXPECT_NE(EncryptPassword(password, QStringLiteral("Verbindung")), encrypted);
    }
    EXPECT_GT(Lines(EncryptPassword(Passwords.last(), QStringLiteral("Verbindung"))).size(), 2);
}

TEST_F(PasswordFile, TheKeyFileIsTheUsersAloneAndHoldsNoPassword)
{
    const QString password = Passwords[1];
    EncryptPassword(password, QStringLiteral("Verbindung"));
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(PasswordKeyFile()).constData(), &status), 0);
    // The mask drops the file type bits; what is left must be read and write for the owner and
    // nothing for group and others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_size, 32);
    QFile file(PasswordKeyFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray key = file.readAll();
    EXPECT_FALSE(key.contains(password.toUtf8()));
    // A second password uses the same key.
    EncryptPassword(QStringLiteral("zwei"), QStringLiteral("Verbindung"));
    // The first readAll left the position at the end, where a second one would return nothing.
    file.seek(0);
    EXPECT_EQ(file.readAll(), key);
}

TEST_F(PasswordFile, ATextThatDoesNotResolveIsReportedAsLost)
{
    const QString encrypted = EncryptPassword(QStringLiteral("geheim"), QStringLiteral("Verbindung"));
    QByteArray bytes = Protected(encrypted);
    // Flipping one bit keeps the length, so the damage shows only in the content.
    bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) ^ 1);
    const struct
    {
        const char *why;
        QString text;
        bool keepKey;
    } cases[] = {
        {"changed tag", QString::fromLatin1(bytes.toBase64()), true},
        {"cut", QString::fromLatin1(Protected(encrypted).left(20).toBase64()), true},
        {"unknown kind", QStringLiteral("WFhYWFhY"), true},
        {"another key", encrypted, false},
        {"keychain entry missing", QString::fromLatin1(("K" + QByteArray(16, 'k')).toBase64()), true},
    };
    for (const auto &test : cases) {
        // From here on the file holds a new key, and the text encrypted above no longer resolves.
        // Rows that need the first key to fail for their own reason must therefore stand before
        // the "another key" row.
        if (!test.keepKey) {
            QFile::remove(PasswordKeyFile());
            EncryptPassword(QStringLiteral("neuer Schlüssel"), QStringLiteral("Verbindung"));
        }
        Caught<EPasswordLost>([&] { DecryptPassword(test.text); });
    }
}

TEST(Password, EmptyInputIsAnArgumentError)
{
    // The message is expected to be the bare name of the argument, which differs between the two
    // functions.
    EXPECT_EQ(Caught<EArgumentException>([] {
                  EncryptPassword(QString(), QStringLiteral("Verbindung"));
              }).message(),
              QStringLiteral("UserData"));
    EXPECT_EQ(Caught<EArgumentException>([] { DecryptPassword(QString()); }).message(),
              QStringLiteral("EncryptedData"));
}

// A session bus of its own with gnome-keyring on it (unlocked with a password on its input), and this
// program run again on it for the tests of the keychain path.
class PasswordKeychain : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "gnome-keyring-daemon is missing";
        Bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
        // One waitForReadyRead may bring only part of the address, so it waits until a whole line
        // is there. It returns false on a timeout or when the bus process ends, and the test
        // stops.
        while (!Bus.canReadLine())
            ASSERT_TRUE(Bus.waitForReadyRead(30000));
        Address = QString::fromUtf8(Bus.readLine()).trimmed();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The rest of the environment is inherited. The keyring daemon and later the child program
        // get this same one, so both meet on the private bus.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), Address);
        Keyring.setProcessEnvironment(environment);
        Keyring.start(daemon, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                               QStringLiteral("--components=secrets")});
        ASSERT_TRUE(Keyring.waitForStarted());
        Keyring.write("test-keyring");
        Keyring.waitForBytesWritten();
        // The password was written without a line break; closing the channel marks its end for the
        // daemon.
        Keyring.closeWriteChannel();
        QDBusConnection bus = QDBusConnection::connectToBus(Address, QStringLiteral("keychain-probe"));
        WaitFor(
            [&] {
                return bus.interface()
                    ->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))
                    .value();
            },
            30000);
        // Asked once more after the wait, so that a service that never came up fails here with the
        // daemon's own output.
        ASSERT_TRUE(bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")))
            << Keyring.readAllStandardError().toStdString() << Keyring.readAllStandardOutput().toStdString();
        QDBusConnection::disconnectFromBus(QStringLiteral("keychain-probe"));
        Child.setProcessEnvironment(environment);
    }
    void TearDown() override
    {
        // The keyring goes first because it is a client of the bus. TearDown also runs after a
        // skipped SetUp; the processes were not started then, and both calls return at once.
        for (QProcess *process : {&Keyring, &Bus}) {
            process->terminate();
            process->waitForFinished();
        }
    }

    QProcess Bus;
    QProcess Keyring;
    QProcess Child;
    QString Address;
};

TEST_F(PasswordKeychain, ThePasswordGoesIntoTheKeychain)
{
    Child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PasswordOnKeychain.*"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(Child.waitForFinished(180000));
    const QByteArray output = Child.readAllStandardOutput() + Child.readAllStandardError();
    EXPECT_EQ(Child.exitCode(), 0) << output.toStdString();
    // A filter that matches no test can also end with exit code 0, so the output must name the one
    // test that passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// Run by PasswordKeychain on its bus.
TEST(PasswordOnKeychain, DISABLED_StoresATokenAndReadsThePasswordBack)
{
    // Removed first, so that its absence at the end shows that no password here went the key file
    // way.
    QFile::remove(PasswordKeyFile());
    for (const QString &password : Passwords) {
        const QString encrypted = EncryptPassword(password, QStringLiteral("Verbindung"));
        const QByteArray token = Protected(encrypted);
        EXPECT_EQ(token.at(0), 'K');
        // The kind byte and 16 bytes of token, whatever the length of the password: 1 + 16 = 17.
        EXPECT_EQ(token.size(), 17);
        // A random token holds a one-letter password's byte now and then; longer ones it never holds.
        if (password.size() > 1) {
            EXPECT_FALSE(token.contains(password.toUtf8()));
        }
        EXPECT_EQ(DecryptPassword(encrypted), password);
    }
    EXPECT_FALSE(QFile::exists(PasswordKeyFile()));
    // A token whose entry the keychain does not have does not resolve.
    Caught<EPasswordLost>(
        [] { DecryptPassword(QString::fromLatin1(("K" + QByteArray(16, 'k')).toBase64())); });

    // One entry a connection: its next password replaces it, and the entries of others stay.
    const QString first = EncryptPassword(QStringLiteral("alt"), QStringLiteral("Server A"));
    const QString other = EncryptPassword(QStringLiteral("anders"), QStringLiteral("Server B"));
    const QString second = EncryptPassword(QStringLiteral("neu"), QStringLiteral("Server A"));
    // The token leads to the connection's entry and not to the password it was made for: the one
    // returned for "alt" now gives "neu".
    EXPECT_EQ(DecryptPassword(first), QStringLiteral("neu"));
    EXPECT_EQ(DecryptPassword(second), QStringLiteral("neu"));
    EXPECT_EQ(DecryptPassword(other), QStringLiteral("anders"));
}

} // namespace

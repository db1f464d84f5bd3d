/*
 * Checks the text the DDE log writes, first on single log items built by hand, then on real
 * traffic between a server in this process and an outside client program. The fixture starts a new
 * log file before a test and closes it afterwards. Traffic reaches the file while events run, so a
 * test waits for the line it expects last and only then judges the others.
 */
#include "DdePeer.h"

#include "foundation/base/Global.h"
#include "foundation/dde/DDE.Item.h"
#include "foundation/dde/DDE.Manager.h"
#include "foundation/dde/DDE.ServerConv.h"
#include "foundation/logging/DDE.Logger.h"
#include "foundation/logging/Logging.Factories.h"

#include "testsupport/WaitFor.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DdeLog;
using testing::Contains;
using testing::IsSupersetOf;
using testing::Not;

namespace {
const QString System = QStringLiteral("System");

// The DDE traffic log written to its text file while a test runs.
class DdeLogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Lines left by an earlier run could satisfy a wait at once, so the file goes before the
        // log is created.
        QFile::remove(LogPath());
        TLogFactoryDDE::Instance().CreateLog(targTextFile, true);
        // A fatal failure here skips the test body, which would otherwise use a null handler;
        // TearDown still runs.
        ASSERT_TRUE(TLogVar::Handler());
    }
    void TearDown() override { TLogFactoryDDE::Instance().CloseLog(); }

    static QString LogPath() { return QDir(CommonDataFolder()).filePath(QStringLiteral("DDE.txt")); }
    static std::vector<std::string> Std(const QStringList &lines)
    {
        std::vector<std::string> texts;
        for (const QString &line : lines)
            texts.push_back(line.toStdString());
        return texts;
    }
    static QStringList LogLines()
    {
        QFile file(LogPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArray bytes = file.readAll();
        // A byte order mark left in place would become part of the first line and spoil its
        // comparison.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        return QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // Waits until the log holds line; every line then.
    static QStringList WaitForLogLine(const QString &line)
    {
        // The result of the wait is dropped: after ten seconds without the line, the caller's
        // checks fail on the lines that did come.
        WaitFor([&] { return LogLines().contains(line); }, 10000);
        return LogLines();
    }
};

TEST_F(DdeLogTest, ATransferShowsEachCodeAndTheTextWithControlCharactersAsDots)
{
    // A code has at least two hexadecimal digits and takes more when needed: the tab is 09, while
    // Ω is the single code 3A9 and not its two UTF-8 bytes.
    const struct
    {
        const char *data;
        const char *dump;
    } cases[] = {{"Start", " 53 74 61 72 74 = 'Start'"},
                 {"a\tb\r\n", " 61 09 62 0D 0A = 'a.b..'"},
                 {"Kraft Ω", " 4B 72 61 66 74 20 3A9 = 'Kraft Ω'"},
                 {"", " = ''"}};
    for (const auto &c : cases)
        EXPECT_EQ(TTransferItem::Dump(QString::fromUtf8(c.data)), QString::fromUtf8(c.dump)) << c.data;

    // The item's name fills 13 columns, so Measuring with its 9 letters gets 4 blanks and Force
    // gets 8.
    TTransferItem poke(ltReceive, QStringLiteral("Start"), QStringLiteral("Measuring"));
    EXPECT_EQ(poke.Text(), QStringLiteral("Measuring    --> 53 74 61 72 74 = 'Start'"));
    TTransferItem advise(ltAdvise, QString(), QStringLiteral("Force"));
    EXPECT_EQ(advise.Text(), QStringLiteral("Force        <advice>"));
    TConnectItem open(ltOpen, QStringLiteral("Morvellant"), System);
    EXPECT_EQ(open.Text(), QStringLiteral(" === Open Morvellant [System] ==="));
    // Numbers of a query are hexadecimal without leading zeros, 0x1F as 1F, and begin one column
    // further right than a message.
    TQueryItem query(ltQuery, {1, 2, 0, 0x1F});
    EXPECT_EQ(query.Text(), QString(14, QLatin1Char(' ')) + QStringLiteral("1, 2, 0, 1F"));
}

// A bus message is named by its method or signal, one without by its type in eight hexadecimal digits;
// an advise start shows its flags, an acknowledgement its item.
TEST_F(DdeLogTest, MessagesAreNamedByMethodAndShowFlagsAndItems)
{
    const QString path = QStringLiteral("/System");
    const QString iface = QStringLiteral("com.quarnetix.Dde");
    QDBusMessage advise =
        QDBusMessage::createMethodCall(QStringLiteral("x.y"), path, iface, QStringLiteral("AdviseStart"));
    // The arguments are item, format and flags. Flag 8 shows as Ack=1, flag 4 below as Def=1.
    advise << QStringLiteral("Force") << 1u << 8u;
    QDBusMessage deferred =
        QDBusMessage::createMethodCall(QStringLiteral("x.y"), path, iface, QStringLiteral("AdviseStart"));
    deferred << QStringLiteral("Force") << 1u << 4u;
    QDBusMessage ack =
        QDBusMessage::createMethodCall(QStringLiteral("x.y"), path, iface, QStringLiteral("Ack"));
    // Longer than the 64 characters the log shows of an item, so the last 6 must be missing.
    ack << QString(70, QLatin1Char('i'));
    // A reply carries no method name, so its type stands in: QDBusMessage::ReplyMessage is 2.
    const QDBusMessage reply = advise.createReply();
    const QString head = QString(13, QLatin1Char(' '));
    EXPECT_EQ(TMessageItem(ltInMsg, advise).Text(), head + QStringLiteral("++> AdviseStart Def=0 Ack=1"));
    EXPECT_EQ(TMessageItem(ltInMsg, deferred).Text(), head + QStringLiteral("++> AdviseStart Def=1 Ack=0"));
    EXPECT_EQ(TMessageItem(ltInMsg, ack).Text(),
              head + QStringLiteral("++> Ack Item=") + QString(64, QLatin1Char('i')));
    EXPECT_EQ(TMessageItem(ltInMsg, reply).Text(), head + QStringLiteral("++> 00000002"));
    // The outgoing form shows the name alone, although this message carries the same flags.
    EXPECT_EQ(TMessageItemOut(ltOutMsg, advise).Text(), head + QStringLiteral("<++ AdviseStart"));
}

// A client's conversation as the log shows it: opened on "system", the advise link, the poke of "Start"
// with its echo, a later change of the program's own, and the close.
TEST_F(DdeLogTest, AConversationIsLoggedFromOpenToClose)
{
    TDdeMgr server(TestService("DdeLog"));
    ASSERT_TRUE(server.Registered());
    TDdeServerItem version(server.Topic(System), QStringLiteral("Version"), {QStringLiteral("7.0.1")});
    TDdeServerItem measuring(server.Topic(System), QStringLiteral("Measuring"));
    int pokes = 0;
    measuring.OnPokeData = [&](TDdeServerItem &) { ++pokes; };
    TDdePeer peer({QStringLiteral("traffic"), TestService("DdeLog")});
    const QJsonObject ready =
        peer.WaitForLine([](const QJsonObject &line) { return line.contains(QStringLiteral("ready")); });
    ASSERT_FALSE(ready.isEmpty()) << peer.Errors().toStdString();
    EXPECT_EQ(ready[QStringLiteral("notices")].toArray().first().toString(), QStringLiteral("Start"));
    // Changed only after the ready line, so this notice cannot mix with the echo of the poke.
    measuring.SetText(QStringLiteral("Stop"));
    ASSERT_EQ(peer.Finish(), 0) << peer.Errors().toStdString();
    const QList<QJsonObject> &lines = peer.Lines();
    EXPECT_EQ(lines.first()[QStringLiteral("topic")].toString(), System);
    EXPECT_EQ(lines.at(2)[QStringLiteral("other_format")].toString(),
              QStringLiteral("com.quarnetix.Dde.Error.NotProcessed"));
    EXPECT_EQ(lines.at(3)[QStringLiteral("measuring")].toString(), QStringLiteral("Stop"));
    EXPECT_EQ(pokes, 1);

    const QString app = TestService("DdeLog");
    const QString head = QString(13, QLatin1Char(' '));
    // The close is the last line of the conversation; once it is there, the earlier ones are too.
    const QStringList log = WaitForLogLine(QStringLiteral(" === Close %1 [System] ===").arg(app));
    // IsSupersetOf ignores the order and allows other lines between.
    EXPECT_THAT(
        Std(log),
        IsSupersetOf(Std(
            {QStringLiteral(" === Open %1 [System] ===").arg(app), head + QStringLiteral("++> Connect"),
             head + QStringLiteral("++> AdviseStart Def=0 Ack=1"), QStringLiteral("Measuring    <advice>"),
             QStringLiteral("Measuring    --> 53 74 61 72 74 = 'Start'"),
             QStringLiteral("Measuring    <·· 53 74 61 72 74 = 'Start'"),
             head + QStringLiteral("++> Ack Item=Measuring"),
             QStringLiteral("Measuring    <-- 53 74 6F 70 = 'Stop'"),
             QStringLiteral("Measuring    <<< 53 74 6F 70 = 'Stop'"), head + QStringLiteral("<++ Advise"),
             QStringLiteral(" === Close %1 [System] ===").arg(app)})));
    EXPECT_THAT(Std(log), Not(Contains("Measuring    <<< 53 74 61 72 74 = 'Start'")))
        << "the echo of a poke is not logged as a request";
    // indexOf gives -1 for a missing line, which would pass here for the poke; the superset check
    // above reports that case.
    EXPECT_EQ(log.indexOf(QStringLiteral("Measuring    --> 53 74 61 72 74 = 'Start'")) <
                  log.indexOf(QStringLiteral("Measuring    <·· 53 74 61 72 74 = 'Start'")),
              true);
    EXPECT_EQ(log.filter(QStringLiteral("Version")).size(), 0) << "a request in another format sends nothing";
}

// With the log disabled, the traffic creates no item at all: nothing reaches the file.
TEST_F(DdeLogTest, ADisabledLogGetsNothing)
{
    TDdeMgr server(TestService("DdeQuiet"));
    ASSERT_TRUE(server.Registered());
    TDdeServerItem measuring(server.Topic(System), QStringLiteral("Measuring"));
    TLogVar::Handler()->SetEnable(false);
    // Gdbus returns only after the client has ended, so this poke is over before the log is
    // enabled again.
    Gdbus(GdbusCall(server.BusName(), QStringLiteral("/System"), "Poke",
                    {QStringLiteral("Measuring"), QStringLiteral("uint32 1"), QStringLiteral("leise")}));
    TLogVar::Handler()->SetEnable(true);
    Gdbus(GdbusCall(server.BusName(), QStringLiteral("/System"), "Poke",
                    {QStringLiteral("Measuring"), QStringLiteral("uint32 1"), QStringLiteral("laut")}));
    // The second poke is the marker: once its line is there, a line for the first would have been
    // written before it.
    const QStringList log = WaitForLogLine(QStringLiteral("Measuring    --> 6C 61 75 74 = 'laut'"));
    EXPECT_THAT(Std(log), Contains("Measuring    --> 6C 61 75 74 = 'laut'"));
    EXPECT_TRUE(log.filter(QStringLiteral("leise")).isEmpty()) << log.join(QLatin1Char('\n')).toStdString();
}
} // namespace

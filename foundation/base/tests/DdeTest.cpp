#include "foundation/base/DDE.Client.h"
#include "foundation/base/DDE.Server.h"

#include "testsupport/WaitFor.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
// Test programs share the session bus: every service name carries this process's id.
QString Service(const char *name)
{
    return QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid());
}

TEST(DdeTest, BusNamesKeepOnlyWhatTheBusAllows)
{
    const struct
    {
        const char *service;
        const char *bus;
    } cases[] = {{"Morvellant", "com.quarnetix.Morvellant"},
                 {"Morvellant-2", "com.quarnetix.Morvellant-2"},
                 {"Morvellant-Prüf stand.1", "com.quarnetix.Morvellant-Pr_f_stand_1"}};
    for (const auto &c : cases)
        EXPECT_EQ(DdeBusName(QString::fromUtf8(c.service)), QLatin1String(c.bus)) << c.service;
}

// A macro sent by an outside client reaches the topic's handler with its lines, after the client got
// its answer.
TEST(DdeTest, MacroOfAnOutsideClientReachesTheTopic)
{
    TDdeServer server(Service("DdeTest"));
    ASSERT_TRUE(server.Registered());
    QList<QStringList> macros;
    server.Topic(QStringLiteral("System")).OnExecuteMacro = [&](const QStringList &lines) {
        macros.append(lines);
    };
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                 server.BusName(), QStringLiteral("--object-path"), QStringLiteral("/System"),
                 QStringLiteral("--method"), QStringLiteral("com.quarnetix.Dde.Execute"),
                 QStringLiteral("[Open(\"/tmp/a b.qzdx\")]\n[New]")});
    ASSERT_TRUE(WaitFor([&] { return gdbus.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
    ASSERT_TRUE(WaitFor([&] { return !macros.isEmpty(); }));
    EXPECT_EQ(macros.first(),
              (QStringList{QStringLiteral("[Open(\"/tmp/a b.qzdx\")]"), QStringLiteral("[New]")}));
}

TEST(DdeTest, ClientReachesTheTopicOfTheService)
{
    TDdeServer server(Service("DdeClient"));
    ASSERT_TRUE(server.Registered());
    QStringList got;
    server.Topic(QStringLiteral("System")).OnExecuteMacro = [&](const QStringList &lines) { got = lines; };
    QString error;
    ASSERT_TRUE(
        DdeExecute(Service("DdeClient"), QStringLiteral("System"), QStringLiteral("[Recalc]"), &error))
        << error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return !got.isEmpty(); }));
    EXPECT_EQ(got, QStringList{QStringLiteral("[Recalc]")});
}

TEST(DdeTest, ServiceNameIsHeldByOneServerOnly)
{
    TDdeServer first(Service("DdeTwice"));
    TDdeServer second(Service("DdeTwice"));
    EXPECT_TRUE(first.Registered());
    EXPECT_FALSE(second.Registered());
}

TEST(DdeTest, ExecuteWithoutServiceFailsWithTheBusReason)
{
    QString error;
    EXPECT_FALSE(
        DdeExecute(Service("DdeNobody"), QStringLiteral("System"), QStringLiteral("[New]"), &error, 2000));
    EXPECT_FALSE(error.isEmpty());
}

// Without the service a conversation does not open, and its pokes fail without a word.
TEST(DdeTest, ConversationWithoutServiceStaysClosed)
{
    TDdeClientConv conv(Service("DdeNobody"), QStringLiteral("Localize"), 2000);
    bool opened = false;
    conv.OnOpen = [&] { opened = true; };
    const TDdeClientItem &item = conv.Item(QStringLiteral("Update"));
    EXPECT_FALSE(conv.OpenLink());
    EXPECT_FALSE(conv.Connected());
    EXPECT_FALSE(opened);
    EXPECT_TRUE(item.Lines().isEmpty());
    EXPECT_FALSE(conv.PokeDataLines(QStringLiteral("Live"), {QStringLiteral("a"), QStringLiteral("b")}));
}
} // namespace

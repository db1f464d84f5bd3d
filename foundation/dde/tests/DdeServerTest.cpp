#include "DdePeer.h"

#include "foundation/base/Global.h"
#include "foundation/dde/DDE.Bus.h"
#include "foundation/dde/DDE.Client.h"
#include "foundation/dde/DDE.Item.h"
#include "foundation/dde/DDE.Manager.h"
#include "foundation/dde/DDE.ServerConv.h"
#include "foundation/dde/DDE.SrvrConv.h"

#include "testsupport/PrivateBus.h"
#include "testsupport/WaitFor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <utility>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {
const QString System = QStringLiteral("System");

QString Uint(unsigned value)
{
    return QStringLiteral("uint32 %1").arg(value);
}

// A service with the topic "System" and two items, a command and the answer its poke handler gives,
// watched by a client conversation of this process.
// A bus may let other users in (a shared session, a bus configured so). The service serves only the
// programs of its own user: another user's program gets the bus's access-denied error from every
// method, and nothing it asked for happens.
TEST(DdeServerTest, AnotherUsersProgramIsRefusedOnEveryMethod)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "running a client as another user needs root";
    const TPrivateBus bus(TPrivateBus::TUsers::Every);
    ASSERT_FALSE(bus.Address().isEmpty());
    // The service's connection follows the variable only while this process has not opened the session
    // bus yet, as in a test run of its own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
    const QString service = TestService("DdeForeign");
    TDdeMgr server(service);
    TDdeServerItem force(server.Topic(System), QStringLiteral("Force"));
    force.SetText(QStringLiteral("12"));
    int macros = 0;
    server.Topic(System).OnExecuteMacro = [&](const QStringList &) { ++macros; };
    {
        QDBusConnection probe = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("foreign-probe"));
        const bool there = probe.interface()->isServiceRegistered(server.BusName()).value();
        QDBusConnection::disconnectFromBus(QStringLiteral("foreign-probe"));
        if (!there)
            GTEST_SKIP() << "this process opened the session bus before the test";
    }

    QProcess client;
    client.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                             QStringLiteral("--clear-groups"), QStringLiteral(MORV_PYTHON3),
                                             QStringLiteral(MORV_DDE_PEER), QStringLiteral("foreign"),
                                             service, QStringLiteral("[Exit]")});
    ASSERT_TRUE(WaitFor([&] { return client.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    const QList<QByteArray> lines = client.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 9);
    for (const QByteArray &line : lines)
        EXPECT_EQ(QJsonDocument::fromJson(line)[QStringLiteral("answer")].toString().toStdString(),
                  "org.freedesktop.DBus.Error.AccessDenied")
            << line.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(macros, 0);
    EXPECT_EQ(force.Text(), QStringLiteral("12"));
    EXPECT_TRUE(server.Conversations().empty());
}

class DdeItemTest : public testing::Test
{
protected:
    TDdeMgr server{TestService("DdeItems")};
    TDdeServerItem command{server.Topic(System), QStringLiteral("Command")};
    TDdeServerItem answer{server.Topic(System), QStringLiteral("Answer")};
    TDdeClientConv client{TestService("DdeItems"), System};
    QList<std::pair<QString, QStringList>> advised;
    QStringList changed;

    void SetUp() override
    {
        ASSERT_TRUE(server.Registered());
        client.SetFormatChars(true);
        for (const char *name : {"Command", "Answer"}) {
            TDdeClientItem &item = client.Item(QLatin1String(name));
            item.OnChange = [this, &item] { advised.append({item.Name(), item.Lines()}); };
        }
        command.OnChange = [this](TDdeServerItem &item) { changed.append(item.Name()); };
        command.OnPokeData = [this](TDdeServerItem &item) {
            answer.SetText(item.Text() == QLatin1String("Start") ? QString() : QStringLiteral("unbekannt"));
        };
        ASSERT_TRUE(client.OpenLink());
        advised.clear();
    }
    QStringList Call(const char *method, const QStringList &arguments,
                     const QString &path = QStringLiteral("/System"))
    {
        return {Gdbus(GdbusCall(server.BusName(), path, method, arguments))};
    }
    // Waits for every announcement made so far: one last change comes after them.
    void Settle()
    {
        answer.SetText(QStringLiteral("Marke"));
        ASSERT_TRUE(WaitFor([&] {
            return !advised.isEmpty() && advised.back().second == QStringList{QStringLiteral("Marke")};
        }));
        advised.removeLast();
    }
};

TEST(DdeServerTest, BusNamesKeepOnlyWhatTheBusAllows)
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

// A window's caption is a topic too: any caption has a path, and the path gives the caption back.
TEST(DdeServerTest, EveryTopicHasAPathThatGivesItBack)
{
    const struct
    {
        const char *topic;
        const char *path;
    } cases[] = {
        {"System", "/System"}, {"Messung 1", "/Messung_00201"}, {"Tür_A", "/T_00fcr_005fA"}, {"", "/"}};
    for (const auto &c : cases) {
        const QString topic = QString::fromUtf8(c.topic);
        EXPECT_EQ(DdeTopicPath(topic), QLatin1String(c.path)) << c.topic;
        EXPECT_EQ(DdeTopicOfPath(DdeTopicPath(topic)), topic) << c.topic;
    }
    EXPECT_EQ(DdeTopicOfPath(QStringLiteral("/Kaputt_00")), QString()) << "a cut escape";
}

// A client's text splits at CR LF, LF and CR alike, each break once; the whole text joins them by CR LF.
TEST(DdeServerTest, TextsSplitIntoLinesAtEveryKindOfBreak)
{
    const struct
    {
        const char *text;
        QStringList lines;
        const char *whole;
    } cases[] = {
        {"", {QString()}, ""},
        {"eins", {QStringLiteral("eins")}, "eins"},
        {"a\r\nb\nc\rd",
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
         "a\r\nb\r\nc\r\nd"},
        {"a\r\r\nb", {QStringLiteral("a"), QString(), QStringLiteral("b")}, "a\r\n\r\nb"},
        {"a\n\rb", {QStringLiteral("a"), QString(), QStringLiteral("b")}, "a\r\n\r\nb"},
        {"\n", {QString(), QString()}, "\r\n"},
        {"a\r", {QStringLiteral("a"), QString()}, "a\r\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DdeLines(QString::fromUtf8(c.text)), c.lines) << c.text;
        EXPECT_EQ(DdeText(c.lines), QString::fromUtf8(c.whole)) << c.text;
    }
}

// A service whose items live in a static object (as a fuzz target keeps one between its inputs) ends with the
// process, after whatever the layer made at its first use. An item that goes while a client's change waits
// behind its own still announces that change on its way out, and the process ends cleanly.
TEST(DdeServerDeathTest, ItemsOfAStaticObjectEndWithTheProcessWhileChangesWait)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct TStaticService
    {
        TDdeMgr Server{TestService("DdeStatic")};
        TDdeServerItem First{Server.Topic(System), QStringLiteral("First")};
        TDdeServerItem Second{Server.Topic(System), QStringLiteral("Second")};
    };
    // This process's own bus connection advises both items and never acknowledges.
    const auto advise = [](const TDdeMgr &server, const QString &item) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(server.BusName(), DdeTopicPath(System),
                                           QLatin1String(DdeInterface), QStringLiteral("AdviseStart"));
        call.setArguments({item, DdeCfText, 0u});
        QDBusPendingCallWatcher answer(QDBusConnection::sessionBus().asyncCall(call));
        QEventLoop loop;
        QObject::connect(&answer, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        if (!answer.isFinished())
            loop.exec();
        return !answer.isError();
    };
    EXPECT_EXIT(
        {
            static TStaticService service;
            if (!service.Server.Registered() || !advise(service.Server, QStringLiteral("First")) ||
                !advise(service.Server, QStringLiteral("Second")))
                std::exit(3);
            // The second item's change goes out and waits for its acknowledgement; the first's waits behind
            // it. The second item goes first at the end.
            service.Second.SetText(QStringLiteral("2"));
            service.First.SetText(QStringLiteral("1"));
            std::exit(0);
        },
        testing::ExitedWithCode(0), testing::Not(HasSubstr("QRegularExpression")));
}

// A macro sent by an outside client reaches the topic's handler with its lines, after the client got
// its answer; it is logged nowhere when no handler takes it.
TEST(DdeServerTest, MacroOfAnOutsideClientReachesTheTopic)
{
    TDdeMgr server(TestService("DdeMacro"));
    ASSERT_TRUE(server.Registered());
    QList<QStringList> macros;
    server.Topic(System).OnExecuteMacro = [&](const QStringList &lines) { macros.append(lines); };
    EXPECT_EQ(Gdbus(GdbusCall(server.BusName(), QStringLiteral("/System"), "Execute",
                              {QStringLiteral("[Open(\"/tmp/a b.qzdx\")]\n[New]")})),
              QStringLiteral("()"));
    ASSERT_TRUE(WaitFor([&] { return !macros.isEmpty(); }));
    EXPECT_EQ(macros.first(),
              (QStringList{QStringLiteral("[Open(\"/tmp/a b.qzdx\")]"), QStringLiteral("[New]")}));
}

TEST(DdeServerTest, ClientReachesTheTopicOfTheService)
{
    TDdeMgr server(TestService("DdeClient"));
    ASSERT_TRUE(server.Registered());
    QStringList got;
    server.Topic(System).OnExecuteMacro = [&](const QStringList &lines) { got = lines; };
    QString error;
    ASSERT_TRUE(DdeExecute(TestService("DdeClient"), System, QStringLiteral("[Recalc]"), &error))
        << error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return !got.isEmpty(); }));
    EXPECT_EQ(got, QStringList{QStringLiteral("[Recalc]")});
}

TEST(DdeServerTest, ServiceNameIsHeldByOneServerOnly)
{
    TDdeMgr first(TestService("DdeTwice"));
    TDdeMgr second(TestService("DdeTwice"));
    EXPECT_TRUE(first.Registered());
    EXPECT_FALSE(second.Registered());
    second.SetAppName(QStringLiteral("/opt/prog/") + TestService("DdeOther") + QStringLiteral(".exe"));
    EXPECT_EQ(second.AppName(), TestService("DdeOther")) << "the file name up to its first '.'";
    EXPECT_TRUE(second.Registered());
}

TEST(DdeServerTest, ExecuteWithoutServiceFailsWithTheBusReason)
{
    QString error;
    EXPECT_FALSE(DdeExecute(TestService("DdeNobody"), System, QStringLiteral("[New]"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// "System" in any case reaches the topic, so does an open window's caption; other topics are refused.
TEST(DdeServerTest, TopicsMatchWithoutRegardToCaseAndWindowCaptionsAreTopics)
{
    TDdeMgr server(TestService("DdeTopics"));
    ASSERT_TRUE(server.Registered());
    server.Topic(System);
    server.FormCaptions = [] { return QStringList{QStringLiteral("Messung 1"), QStringLiteral("Optionen")}; };
    const struct
    {
        const char *asked;
        const char *answer;
    } cases[] = {{"System", "('System',)"},
                 {"system", "('System',)"},
                 {"SYSTEM", "('System',)"},
                 {"messung 1", "('Messung 1',)"},
                 {"Andere", "Das Thema \"Andere\" gibt es nicht."}};
    for (const auto &c : cases)
        EXPECT_THAT(Gdbus(GdbusCall(server.BusName(), DdeTopicPath(QLatin1String(c.asked)), "Connect", {}))
                        .toStdString(),
                    HasSubstr(c.answer))
            << c.asked;
    EXPECT_THAT(Gdbus(GdbusCall(server.BusName(), DdeTopicPath(QStringLiteral("Optionen")), "Execute",
                                {QStringLiteral("[New]")}))
                    .toStdString(),
                HasSubstr("NotProcessed"))
        << "a window takes no macros";

    const struct
    {
        const char *topic;
        QString pairs;
    } wild[] = {{"", QStringLiteral("(@a(ss) [],)")},
                {"sYsTeM", QStringLiteral("([('%1', 'System')],)").arg(TestService("DdeTopics"))},
                {"Andere", QStringLiteral("(@a(ss) [],)")}};
    for (const auto &c : wild)
        EXPECT_EQ(
            Gdbus(GdbusCall(server.BusName(), QStringLiteral("/"), "WildConnect", {QLatin1String(c.topic)})),
            c.pairs)
            << c.topic;
}

// An outside program pokes a command, reads the answer the poke handler gave, and pokes several lines;
// only text is served.
TEST_F(DdeItemTest, OutsideClientPokesAndRequestsItems)
{
    Call("Poke", {QStringLiteral("Command"), Uint(1), QStringLiteral("Stopp")});
    EXPECT_EQ(command.Text(), QStringLiteral("Stopp"));
    EXPECT_EQ(Call("Request", {QStringLiteral("Answer"), Uint(1)}),
              QStringList{QStringLiteral("('unbekannt',)")})
        << "a request after the poke's answer reads what the handler wrote";

    Call("Poke", {QStringLiteral("Command"), Uint(1), QStringLiteral("Start\r\nzwei\rdrei")});
    EXPECT_THAT(command.Lines(), ElementsAre("Start", "zwei", "drei"));
    EXPECT_EQ(command.Text(), QStringLiteral("Start"));
    EXPECT_EQ(answer.Text(), QString());
    EXPECT_EQ(Call("Request", {QStringLiteral("Command"), Uint(1)}),
              QStringList{QStringLiteral("('Start\\r\\nzwei\\r\\ndrei',)")});
    EXPECT_THAT(changed, ElementsAre("Command", "Command"));

    for (const char *method : {"Request", "Poke"}) {
        QStringList arguments{QStringLiteral("Command"), Uint(13)};
        if (method == std::string("Poke"))
            arguments << QStringLiteral("Unicode");
        EXPECT_THAT(Call(method, arguments).value(0).toStdString(), HasSubstr("NotProcessed")) << method;
    }
    EXPECT_EQ(command.Text(), QStringLiteral("Start"));
}

// Every change through the item is announced with the item's whole text, a poke's own text and what the
// handler changed; emptying the item quietly announces nothing.
TEST_F(DdeItemTest, ChangesAreAnnouncedButQuietEmptyingIsNot)
{
    ASSERT_TRUE(client.PokeData(QStringLiteral("Command"), QStringLiteral("Tara")));
    ASSERT_TRUE(WaitFor([&] { return advised.size() >= 2; }));
    EXPECT_THAT(advised,
                ElementsAre(std::pair(QStringLiteral("Command"), QStringList{QStringLiteral("Tara")}),
                            std::pair(QStringLiteral("Answer"), QStringList{QStringLiteral("unbekannt")})));
    advised.clear();

    command.SetLines({QStringLiteral("a"), QStringLiteral("b")});
    command.SetLines({QStringLiteral("a"), QStringLiteral("b")});
    answer.Clear();
    command.Clear();
    QString text;
    QString error;
    ASSERT_TRUE(DdeRequest(TestService("DdeItems"), System, QStringLiteral("Answer"), text, &error))
        << error.toStdString();
    EXPECT_EQ(text, QString()) << "emptied";
    Settle();
    const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_THAT(advised, ElementsAre(std::pair(QStringLiteral("Command"), ab),
                                     std::pair(QStringLiteral("Command"), ab)))
        << "unchanged lines are announced again";
    EXPECT_THAT(changed, ElementsAre("Command", "Command", "Command"));
}

TEST_F(DdeItemTest, ItemsTheTopicDoesNotHaveAreRefusedWithTheirName)
{
    QString error;
    QString text = QStringLiteral("vorher");
    EXPECT_FALSE(DdeRequest(TestService("DdeItems"), System, QStringLiteral("command"), text, &error))
        << "names count case";
    EXPECT_EQ(text, QStringLiteral("vorher"));
    EXPECT_EQ(error, QStringLiteral("Das Thema \"System\" hat keinen Eintrag \"command\"."));
    error.clear();
    EXPECT_FALSE(
        DdePoke(TestService("DdeItems"), System, QStringLiteral("Fehlt"), QStringLiteral("1"), &error));
    EXPECT_EQ(error, QStringLiteral("Das Thema \"System\" hat keinen Eintrag \"Fehlt\"."));
    EXPECT_FALSE(DdeRequest(TestService("DdeItems"), QStringLiteral("Andere"), QStringLiteral("Command"),
                            text, &error))
        << "no such topic";
    Settle();
    EXPECT_TRUE(advised.isEmpty());
}

// An item that goes leaves the topic: its name is unknown afterwards, and a new item may take it.
TEST_F(DdeItemTest, AnItemLeavesTheTopicWithItsLife)
{
    TDdeServerConv &topic = server.Topic(System);
    {
        TDdeServerItem passing(topic, QStringLiteral("Passing"));
        EXPECT_EQ(topic.FindItem(QStringLiteral("Passing")), &passing);
        client.Item(QStringLiteral("Passing"));
        passing.SetText(QStringLiteral("gleich weg"));
    }
    EXPECT_EQ(topic.FindItem(QStringLiteral("Passing")), nullptr);
    QString text;
    EXPECT_FALSE(DdeRequest(TestService("DdeItems"), System, QStringLiteral("Passing"), text));
    Settle();
}

// A handler that throws does not reach the bus library: the client gets the error with its text.
TEST(DdeServerTest, AHandlerThatThrowsGivesTheErrorReply)
{
    TDdeMgr server(TestService("DdeThrows"));
    ASSERT_TRUE(server.Registered());
    server.Topic(System).OnOpen = [] { throw EMorvellant(QStringLiteral("Kein Platz für Gespräche")); };
    EXPECT_THAT(Gdbus(GdbusCall(server.BusName(), QStringLiteral("/System"), "Connect", {})).toStdString(),
                HasSubstr("DDE gab einen Fehler zurück ($04009): Kein Platz für Gespräche"));
}

// Quick changes of an advised item go out one at a time: the next after the client's acknowledgement,
// without one after 200 ms; every change's own text arrives, and the timer stops once all are out.
class DdePacingTest : public testing::Test
{
protected:
    TDdeMgr server{TestService("DdePacing")};
    TDdeServerItem force{server.Topic(System), QStringLiteral("Force")};

    QList<QJsonObject> Watch(int changes, const char *ack)
    {
        TDdePeer peer({QStringLiteral("watch"), TestService("DdePacing"), QStringLiteral("system"),
                       QStringLiteral("Force"), QString::number(changes), QLatin1String(ack)});
        EXPECT_TRUE(
            peer.WaitForLine([](const QJsonObject &line) { return line.contains(QStringLiteral("ready")); })
                .contains(QStringLiteral("ready")))
            << peer.Errors().toStdString();
        for (int i = 1; i <= changes; ++i)
            force.SetText(QString::number(i));
        peer.WaitForLine([&](const QJsonObject &line) {
            return line[QStringLiteral("text")].toString() == QString::number(changes);
        });
        // The client still holds its conversation: once every change is out, the timer stops.
        const auto convs = server.Conversations();
        EXPECT_EQ(convs.size(), 1u);
        EXPECT_TRUE(!convs.empty() && WaitFor([&] { return !convs.front()->PostTimerActive(); }, 1000));
        EXPECT_EQ(peer.Finish(), 0) << peer.Errors().toStdString();
        return peer.Lines().mid(1);
    }
};

TEST_F(DdePacingTest, WithoutAcknowledgementTheNextChangeWaits200Ms)
{
    ASSERT_TRUE(server.Registered());
    const QList<QJsonObject> notices = Watch(3, "none");
    ASSERT_EQ(notices.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(notices[i][QStringLiteral("text")].toString(), QString::number(i + 1));
    for (int i = 1; i < 3; ++i)
        EXPECT_GE(notices[i][QStringLiteral("t")].toDouble() - notices[i - 1][QStringLiteral("t")].toDouble(),
                  0.15)
            << "notice " << i + 1;
}

TEST_F(DdePacingTest, AnAcknowledgementSendsTheNextChangeAtOnce)
{
    ASSERT_TRUE(server.Registered());
    const QList<QJsonObject> notices = Watch(20, "ack");
    ASSERT_EQ(notices.size(), 20);
    EXPECT_EQ(notices.last()[QStringLiteral("text")].toString(), QStringLiteral("20"));
    // The timer never sends sooner than 200 ms after the last change: a shorter gap was the
    // acknowledgement's doing. Most gaps must be such; a loaded machine's few slow round trips (which
    // the timer then covers) do not decide the test as a bound on the total time did.
    int quick = 0;
    for (int i = 1; i < notices.size(); ++i)
        quick += notices[i][QStringLiteral("t")].toDouble() - notices[i - 1][QStringLiteral("t")].toDouble() <
                 0.15;
    EXPECT_GE(quick, (notices.size() - 1) / 2);
}

// A client that never acknowledges while the item changes thousands of times holds a bounded queue.
TEST_F(DdePacingTest, TheChangesWaitingForASlowClientAreBounded)
{
    ASSERT_TRUE(server.Registered());
    TDdePeer peer({QStringLiteral("watch"), TestService("DdePacing"), QStringLiteral("system"),
                   QStringLiteral("Force"), QStringLiteral("2"), QStringLiteral("none")});
    ASSERT_TRUE(
        peer.WaitForLine([](const QJsonObject &line) { return line.contains(QStringLiteral("ready")); })
            .contains(QStringLiteral("ready")))
        << peer.Errors().toStdString();
    for (int i = 1; i <= 5000; ++i)
        force.SetText(QString::number(i));
    const auto convs = server.Conversations();
    ASSERT_EQ(convs.size(), 1u);
    EXPECT_LE(convs.front()->Info().ConvState, 1001);
    EXPECT_GE(convs.front()->Info().ConvState, 1000);
    EXPECT_EQ(peer.Finish(), 0) << peer.Errors().toStdString();
}

} // namespace

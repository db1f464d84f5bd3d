#include "foundation/base/DDE.Client.h"
#include "foundation/base/DDE.Item.h"
#include "foundation/base/DDE.Server.h"

#include "testsupport/WaitFor.h"

#include <QCoreApplication>
#include <QProcess>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

using testing::ElementsAre;
using testing::Pair;
using testing::UnorderedElementsAre;

namespace {
// Test programs share the session bus: every service name carries this process's id.
QString Service(const char *name)
{
    return QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid());
}

// Runs gdbus with arguments as an outside program would; its standard output.
QString Gdbus(const QStringList &arguments)
{
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"), arguments);
    EXPECT_TRUE(WaitFor([&] { return gdbus.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
    return QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed();
}

QStringList GdbusCall(const TDdeServer &server, const char *method, const QStringList &arguments)
{
    return QStringList{QStringLiteral("call"),
                       QStringLiteral("--session"),
                       QStringLiteral("--dest"),
                       server.BusName(),
                       QStringLiteral("--object-path"),
                       QStringLiteral("/System"),
                       QStringLiteral("--method"),
                       QStringLiteral("com.quarnetix.Dde.") + QLatin1String(method)} +
           arguments;
}

// A service with the topic "System" and two items, a command and the answer its poke handler gives,
// watched by a client in this process.
class DdeItemTest : public testing::Test
{
protected:
    TDdeServer server{Service("DdeItems")};
    TDdeServerItem command{server.Topic(QStringLiteral("System")), QStringLiteral("Command")};
    TDdeServerItem answer{server.Topic(QStringLiteral("System")), QStringLiteral("Answer")};
    TDdeAdvise advise{Service("DdeItems"), QStringLiteral("System")};
    QList<std::pair<QString, QString>> advised;
    QStringList changed;

    void SetUp() override
    {
        ASSERT_TRUE(server.Registered());
        ASSERT_TRUE(advise.Connected());
        advise.OnAdvise = [this](const QString &item, const QString &text) { advised.append({item, text}); };
        command.OnChange = [this](TDdeServerItem &item) { changed.append(item.Name()); };
        command.OnPokeData = [this](TDdeServerItem &item) {
            answer.SetText(item.Text() == QLatin1String("Start") ? QString() : QStringLiteral("unbekannt"));
        };
    }
    // Waits for every announcement made so far: one last change comes after them.
    void Settle()
    {
        TDdeServerItem marker(server.Topic(QStringLiteral("System")), QStringLiteral("Marker"));
        marker.SetText(QStringLiteral("x"));
        ASSERT_TRUE(WaitFor([&] { return !advised.isEmpty() && advised.back().first == marker.Name(); }));
        advised.removeLast();
    }
};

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
// An outside program pokes a command, reads the answer the poke handler gave, and pokes several lines.
TEST_F(DdeItemTest, OutsideClientPokesAndRequestsItems)
{
    Gdbus(GdbusCall(server, "Poke", {QStringLiteral("Command"), QStringLiteral("Stopp")}));
    EXPECT_EQ(command.Text(), QStringLiteral("Stopp"));
    EXPECT_EQ(Gdbus(GdbusCall(server, "Request", {QStringLiteral("Answer")})),
              QStringLiteral("('unbekannt',)"))
        << "a request after the poke's answer reads what the handler wrote";

    Gdbus(GdbusCall(server, "Poke", {QStringLiteral("Command"), QStringLiteral("Start\r\nzwei\rdrei")}));
    EXPECT_THAT(command.Lines(), ElementsAre("Start", "zwei", "drei"));
    EXPECT_EQ(command.Text(), QStringLiteral("Start"));
    EXPECT_EQ(answer.Text(), QString());
    EXPECT_EQ(Gdbus(GdbusCall(server, "Request", {QStringLiteral("Command")})),
              QStringLiteral("('Start\\nzwei\\ndrei',)"));
    EXPECT_THAT(changed, ElementsAre("Command", "Command"));
}

// Every change through the item is announced with the item's whole text, a poke's own text and what the
// handler changed; emptying the item quietly announces nothing.
TEST_F(DdeItemTest, ChangesAreAnnouncedButQuietEmptyingIsNot)
{
    QString error;
    ASSERT_TRUE(DdePoke(Service("DdeItems"), QStringLiteral("System"), QStringLiteral("Command"),
                        QStringLiteral("Tara"), &error))
        << error.toStdString();
    // A poke this process sends itself is handled inside the call, and its announcements may reach this
    // process in either order and after changes made later outside the call: they are awaited by
    // themselves.
    ASSERT_TRUE(WaitFor([&] { return advised.size() >= 2; }));
    EXPECT_THAT(advised, UnorderedElementsAre(Pair("Command", "Tara"), Pair("Answer", "unbekannt")));
    advised.clear();

    command.SetLines({QStringLiteral("a"), QStringLiteral("b")});
    command.SetLines({QStringLiteral("a"), QStringLiteral("b")});
    answer.Clear();
    command.Clear();
    QString text;
    ASSERT_TRUE(
        DdeRequest(Service("DdeItems"), QStringLiteral("System"), QStringLiteral("Answer"), text, &error))
        << error.toStdString();
    EXPECT_EQ(text, QString()) << "emptied";
    Settle();
    EXPECT_THAT(advised, ElementsAre(Pair("Command", "a\nb"), Pair("Command", "a\nb")))
        << "unchanged lines are announced again";
    EXPECT_THAT(changed, ElementsAre("Command", "Command", "Command"));
}

TEST_F(DdeItemTest, ItemsTheTopicDoesNotHaveAreRefusedWithTheirName)
{
    QString error;
    QString text = QStringLiteral("vorher");
    EXPECT_FALSE(
        DdeRequest(Service("DdeItems"), QStringLiteral("System"), QStringLiteral("command"), text, &error))
        << "names count case";
    EXPECT_EQ(text, QStringLiteral("vorher"));
    EXPECT_EQ(error, QStringLiteral("Das Thema \"System\" hat keinen Eintrag \"command\"."));
    error.clear();
    EXPECT_FALSE(DdePoke(Service("DdeItems"), QStringLiteral("System"), QStringLiteral("Fehlt"),
                         QStringLiteral("1"), &error));
    EXPECT_EQ(error, QStringLiteral("Das Thema \"System\" hat keinen Eintrag \"Fehlt\"."));
    EXPECT_FALSE(
        DdeRequest(Service("DdeItems"), QStringLiteral("Andere"), QStringLiteral("Command"), text, &error))
        << "no such topic";
    Settle();
    EXPECT_TRUE(advised.isEmpty());
}

// An item that goes leaves the topic: its name is unknown afterwards, and a new item may take it.
TEST_F(DdeItemTest, AnItemLeavesTheTopicWithItsLife)
{
    TDdeTopic &topic = server.Topic(QStringLiteral("System"));
    {
        TDdeServerItem passing(topic, QStringLiteral("Passing"));
        EXPECT_EQ(topic.FindItem(QStringLiteral("Passing")), &passing);
    }
    EXPECT_EQ(topic.FindItem(QStringLiteral("Passing")), nullptr);
    QString text;
    EXPECT_FALSE(DdeRequest(Service("DdeItems"), QStringLiteral("System"), QStringLiteral("Passing"), text));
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

// A conversation with a running service fetches the present texts when it opens, follows the changes
// of the items it asked for and pokes lines; closed, it follows nothing. The service has no other
// listener in this process, as a tool's service has none.
TEST(DdeTest, AConversationFollowsItsItemsWhileTheServiceRuns)
{
    TDdeServer server{Service("DdeConv")};
    ASSERT_TRUE(server.Registered());
    TDdeTopic &topic = server.Topic(QStringLiteral("System"));
    TDdeServerItem command{topic, QStringLiteral("Command")};
    TDdeServerItem answer{topic, QStringLiteral("Answer"), {QStringLiteral("bereit")}};
    command.OnPokeData = [&](TDdeServerItem &item) {
        answer.SetText(item.Text() == QLatin1String("Start") ? QString() : QStringLiteral("unbekannt"));
    };
    TDdeClientConv conv(Service("DdeConv"), QStringLiteral("System"));
    TDdeClientItem &watched = conv.Item(QStringLiteral("Answer"));
    int changes = 0;
    watched.OnChange = [&] { ++changes; };
    ASSERT_TRUE(conv.OpenLink());
    EXPECT_FALSE(conv.OpenLink()) << "already open";
    EXPECT_THAT(watched.Lines(), ElementsAre("bereit"));

    ASSERT_TRUE(
        conv.PokeDataLines(QStringLiteral("Command"), {QStringLiteral("Stopp"), QStringLiteral("2")}));
    EXPECT_THAT(command.Lines(), ElementsAre("Stopp", "2"));
    ASSERT_TRUE(WaitFor([&] { return watched.Lines() == QStringList{QStringLiteral("unbekannt")}; }));

    const int before = changes;
    command.SetText(QStringLiteral("nicht beobachtet"));
    answer.SetText(QStringLiteral("a\nb"));
    ASSERT_TRUE(WaitFor([&] { return watched.Lines().size() == 2; }));
    EXPECT_EQ(changes, before + 1) << "only the item asked for";

    conv.CloseLink();
    EXPECT_FALSE(conv.Connected());
    EXPECT_FALSE(conv.PokeData(QStringLiteral("Command"), QStringLiteral("x")));
    TDdeAdvise marker{Service("DdeConv"), QStringLiteral("System")};
    bool danach = false;
    marker.OnAdvise = [&](const QString &, const QString &text) { danach = text == QLatin1String("danach"); };
    answer.SetText(QStringLiteral("danach"));
    ASSERT_TRUE(WaitFor([&] { return danach; }));
    EXPECT_THAT(watched.Lines(), ElementsAre("a", "b")) << "a closed conversation follows nothing";
}
} // namespace

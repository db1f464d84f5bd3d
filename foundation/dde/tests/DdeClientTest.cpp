#include "DdePeer.h"

#include "foundation/dde/DDE.Client.h"
#include "foundation/dde/DDE.Item.h"
#include "foundation/dde/DDE.Manager.h"
#include "foundation/dde/DDE.ServerConv.h"

#include "foundation/base/Global.h"
#include "testsupport/Caught.h"
#include "testsupport/WaitFor.h"

#include <QElapsedTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {
const QString System = QStringLiteral("System");

// Without the service a conversation does not open, and its pokes fail without a word.
TEST(DdeClientTest, ConversationWithoutServiceStaysClosed)
{
    TDdeClientConv conv(TestService("DdeNobody"), QStringLiteral("Localize"));
    bool opened = false;
    conv.OnOpen = [&] { opened = true; };
    const TDdeClientItem &item = conv.Item(QStringLiteral("Update"));
    conv.ServiceApplication = QStringLiteral("/nonexistent/tool");
    EXPECT_FALSE(conv.OpenLink());
    EXPECT_FALSE(conv.Connected());
    EXPECT_FALSE(opened);
    EXPECT_TRUE(item.Lines().isEmpty());
    EXPECT_FALSE(conv.PokeDataLines(QStringLiteral("Live"), {QStringLiteral("a"), QStringLiteral("b")}));
}

// A conversation with a running service fetches the present texts when it opens, follows the changes
// of the items it asked for and pokes lines; closed, it follows nothing.
TEST(DdeClientTest, AConversationFollowsItsItemsWhileTheServiceRuns)
{
    TDdeMgr server{TestService("DdeConv")};
    ASSERT_TRUE(server.Registered());
    TDdeServerConv &topic = server.Topic(System);
    TDdeServerItem command{topic, QStringLiteral("Command")};
    TDdeServerItem answer{topic, QStringLiteral("Answer"), {QStringLiteral("bereit")}};
    command.OnPokeData = [&](TDdeServerItem &item) {
        answer.SetText(item.Text() == QLatin1String("Start") ? QString() : QStringLiteral("unbekannt"));
    };
    TDdeClientConv conv(TestService("DdeConv"), QStringLiteral("SYSTEM"));
    conv.SetFormatChars(true);
    TDdeClientItem &watched = conv.Item(QStringLiteral("Answer"));
    int changes = 0;
    watched.OnChange = [&] { ++changes; };
    ASSERT_TRUE(conv.OpenLink());
    EXPECT_THAT(watched.Lines(), ElementsAre("bereit"));
    EXPECT_FALSE(conv.OpenLink()) << "already open";
    EXPECT_TRUE(conv.Connected());
    EXPECT_EQ(server.Conversations().size(), 1u) << "no second conversation";

    ASSERT_TRUE(
        conv.PokeDataLines(QStringLiteral("Command"), {QStringLiteral("Stopp"), QStringLiteral("2")}));
    EXPECT_THAT(command.Lines(), ElementsAre("Stopp", "2"));
    ASSERT_TRUE(WaitFor([&] { return watched.Lines() == QStringList{QStringLiteral("unbekannt")}; }));

    const int before = changes;
    command.SetText(QStringLiteral("nicht beobachtet"));
    answer.SetLines({QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_TRUE(WaitFor([&] { return watched.Lines().size() == 2; }));
    EXPECT_EQ(changes, before + 1) << "only the item asked for";

    conv.CloseLink();
    EXPECT_FALSE(conv.Connected());
    EXPECT_FALSE(conv.PokeData(QStringLiteral("Command"), QStringLiteral("x")));
    ASSERT_TRUE(WaitFor([&] { return server.Conversations().empty(); })) << "the server hears of the end";
    answer.SetText(QStringLiteral("danach"));
    QString text;
    ASSERT_TRUE(DdeRequest(TestService("DdeConv"), System, QStringLiteral("Answer"), text));
    EXPECT_THAT(watched.Lines(), ElementsAre("a", "b")) << "a closed conversation follows nothing";
}

// Received control characters stay with FormatChars, so line breaks part lines; without it each
// becomes a blank.
TEST(DdeClientTest, FormatCharsKeepsLineBreaksElseTheyBecomeBlanks)
{
    TDdeMgr server{TestService("DdeFormat")};
    ASSERT_TRUE(server.Registered());
    TDdeServerItem item{
        server.Topic(System), QStringLiteral("Text"), {QStringLiteral("a"), QStringLiteral("b")}};
    const struct
    {
        bool formatChars;
        QStringList lines;
    } cases[] = {{true, {QStringLiteral("a"), QStringLiteral("b")}}, {false, {QStringLiteral("a  b")}}};
    for (const auto &c : cases) {
        TDdeClientConv conv(TestService("DdeFormat"), System);
        conv.SetFormatChars(c.formatChars);
        const TDdeClientItem &text = conv.Item(QStringLiteral("Text"));
        ASSERT_TRUE(conv.OpenLink());
        EXPECT_EQ(text.Lines(), c.lines) << c.formatChars;
        // A change while open fetches the item anew.
        conv.SetFormatChars(!c.formatChars);
        EXPECT_EQ(text.Lines(), cases[c.formatChars ? 1 : 0].lines) << !c.formatChars;
    }
}

// A switch to ddeAutomatic opens the conversation, and must: without the service it raises and the
// mode stays.
TEST(DdeClientTest, SwitchingToAutomaticOpensTheConversationOrRaises)
{
    TDdeClientConv absent(TestService("DdeNobody"), System);
    absent.ServiceApplication = QStringLiteral("/nonexistent/server");
    EXPECT_EQ(Caught<EMorvellant>([&] { absent.SetConnectMode(ddeAutomatic); }).message(),
              QStringLiteral("DDE-Konversation konnte nicht verbunden werden."));
    EXPECT_EQ(absent.ConnectMode(), ddeManual);

    TDdeMgr server{TestService("DdeAuto")};
    ASSERT_TRUE(server.Registered());
    TDdeServerItem item{server.Topic(System), QStringLiteral("Text"), {QStringLiteral("da")}};
    TDdeClientConv present(TestService("DdeAuto"), System);
    const TDdeClientItem &text = present.Item(QStringLiteral("Text"));
    present.SetConnectMode(ddeAutomatic);
    EXPECT_EQ(present.ConnectMode(), ddeAutomatic);
    EXPECT_TRUE(present.Connected());
    EXPECT_THAT(text.Lines(), ElementsAre("da"));
}

// Writing a client item pokes it through the queue, in order, also when the text does not change.
TEST(DdeClientTest, ClientItemsArePokedInOrderEvenUnchanged)
{
    TDdeMgr server{TestService("DdeQueue")};
    ASSERT_TRUE(server.Registered());
    TDdeServerItem target{server.Topic(System), QStringLiteral("Ziel")};
    QList<QStringList> pokes;
    target.OnPokeData = [&](TDdeServerItem &item) { pokes.append(item.Lines()); };
    TDdeClientConv conv(TestService("DdeQueue"), System);
    TDdeClientItem &item = conv.Item(QStringLiteral("Ziel"));
    ASSERT_TRUE(conv.OpenLink());
    item.SetText(QStringLiteral("eins"));
    item.SetText(QStringLiteral("eins"));
    item.SetLines({QStringLiteral("zwei"), QStringLiteral("drei")});
    EXPECT_TRUE(pokes.isEmpty()) << "nothing waits for the server";
    ASSERT_TRUE(WaitFor([&] { return pokes.size() == 3; }));
    EXPECT_EQ(pokes, (QList<QStringList>{{QStringLiteral("eins")},
                                         {QStringLiteral("eins")},
                                         {QStringLiteral("zwei"), QStringLiteral("drei")}}));
}

// A server that does not run is started with the conversation's command line; one that then leaves
// a queued poke unanswered does not hold the program, and the conversation closes with word of it.
TEST(DdeClientTest, TheServerIsStartedAndAnUnansweredPokeClosesTheConversation)
{
    TDdeClientConv conv(TestService("DdeStarted"), QStringLiteral("Localize"));
    conv.ServiceApplication =
        QStringLiteral("%1 %2 serve %3 Localize")
            .arg(QStringLiteral(MORV_PYTHON3), QStringLiteral(MORV_DDE_PEER), TestService("DdeStarted"));
    conv.SetFormatChars(true);
    const TDdeClientItem &update = conv.Item(QStringLiteral("Update"));
    int closed = 0;
    int noAnswer = 0;
    conv.OnClose = [&] { ++closed; };
    conv.OnNoAnswer = [&] {
        ++noAnswer;
        EXPECT_FALSE(conv.Connected()) << "closed before the word";
    };
    ASSERT_TRUE(conv.OpenLink());
    EXPECT_THAT(update.Lines(), ElementsAre("bereit"));

    QElapsedTimer clock;
    clock.start();
    conv.QueuePoke(QStringLiteral("Live"), QStringLiteral("eins"));
    conv.QueuePoke(QStringLiteral("Live"), QStringLiteral("zwei"));
    // A poke that waited for its answer would have found none and closed the conversation.
    EXPECT_EQ(noAnswer, 0) << "queued pokes do not wait";
    EXPECT_TRUE(conv.Connected());
    ASSERT_TRUE(WaitFor([&] { return noAnswer == 1; }, 5000));
    EXPECT_GE(clock.elapsed(), 900) << "the call limit passed first";
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(conv.Connected());
    conv.QueuePoke(QStringLiteral("Live"), QStringLiteral("drei"));
    EXPECT_FALSE(conv.PokeData(QStringLiteral("Live"), QStringLiteral("vier")));
}
} // namespace

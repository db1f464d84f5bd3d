/*
 * Checks the evaluation of expressions over a store: XPath, quoted texts and variables, how
 * failures are reported, which files, addresses and targets a stylesheet can reach, and how texts
 * become typed and formatted values. The fixture puts one small order document into the store and
 * keeps a frame with pointers to the source and the context. A test therefore steers later
 * evaluations by changing the context's node, rule or formats. Most tests go through Value and
 * that frame, while those that need another node or match call SelectText directly. The loopback
 * server and the temporary folders are real targets, so a refusal cannot be mistaken for something
 * that was not there.
 */
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/core/tests/StoreFixture.h"
#include "testsupport/Caught.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <libxml/tree.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <iterator>
#include <thread>

namespace {

// A server on the loopback that answers every connection with a small XML document and counts the
// connections. A thread of its own serves it, so that a client that blocks this thread still gets its
// answer.
class LoopbackServer
{
public:
    // The members' initialisers have run before this body, so the flag and the counter are ready
    // when the thread starts. The thread comes last because Serve needs a listening socket. The
    // socket already listens when the constructor returns, so a client can connect at once.
    LoopbackServer() : FSocket(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(FSocket, reinterpret_cast<sockaddr *>(&address), length), 0);
        EXPECT_EQ(listen(FSocket, 4), 0);
        // The address was bound with port 0, which lets the system choose a free port. Only the
        // socket knows which one it got, so it is read back here for Url.
        EXPECT_EQ(getsockname(FSocket, reinterpret_cast<sockaddr *>(&address), &length), 0);
        FPort = ntohs(address.sin_port);
        FThread = std::thread([this] { Serve(); });
    }
    // The order matters: the flag ends the loop in Serve, the join waits for it, and only then is
    // the socket closed. Closing earlier would leave the thread polling a descriptor that is gone
    // or already reused. Without the join, destroying a running std::thread would end the process.
    ~LoopbackServer()
    {
        FStop = true;
        FThread.join();
        close(FSocket);
    }
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    QString Url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(path);
    }
    int Connections() const { return FConnections; }

private:
    // Runs on the server's own thread, one client at a time. The poll waits at most 50 ms, so a
    // stop request is noticed soon even when nobody connects; a plain blocking accept would keep
    // the destructor's join waiting.
    void Serve()
    {
        pollfd waiting{FSocket, POLLIN, 0};
        while (!FStop)
            if (poll(&waiting, 1, 50) > 0) {
                const int client = accept(FSocket, nullptr, nullptr);
                if (client < 0)
                    continue;
                // Counted right after the accept, before any data is exchanged, so a client that
                // connects and sends nothing useful counts as well. The counter is atomic because
                // the test's thread reads it.
                ++FConnections;
                char request[4096];
                // The request is taken from the socket but not looked at: each path gets the same
                // answer. Closing a socket with unread data can reset the connection and lose the
                // answer.
                [[maybe_unused]] const ssize_t read = recv(client, request, sizeof request, 0);
                // The answer has no length header; under HTTP/1.0 closing the connection marks the
                // end of the body. The size sent is one less than the array's, to leave off its
                // terminating null.
                const char answer[] = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n<n>netz</n>";
                // With MSG_NOSIGNAL a client that has already hung up causes a failed send and not
                // a SIGPIPE, which would end the whole test process.
                [[maybe_unused]] const ssize_t written =
                    send(client, answer, sizeof answer - 1, MSG_NOSIGNAL);
                close(client);
            }
    }

    int FSocket;
    int FPort = 0;
    std::atomic<bool> FStop = false;
    std::atomic<int> FConnections = 0;
    std::thread FThread;
};

// ASSERT_TRUE leaves only this function, not the calling test, and requires a void return type.
// The content is flushed when the QFile is destroyed at the end, so the file is complete once the
// call returns.
void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// A store with evaluation over a small order document, the context on its "order" element.
class Source : public testing::Test
{
protected:
    // The steps depend on each other: the path is set before Init, and the order node can be
    // selected only after AddValue has put it under the store's root "source". The frame's
    // "select" is the parameter name that an error reports.
    Source()
    {
        session.TemplatePath().SetByCall(dir.path());
        source.Init();
        source.AddValue(QStringLiteral("<order id='7'><item>a</item><item>b</item><item>c</item>"
                                       "<price>12.5</price></order>"),
                        QString());
        context.Init();
        context.SourceNode = source.Document().SelectSingleNode(QStringLiteral("/source/order"));
        frame = {&source, &context, QStringLiteral("select")};
    }
    ~Source() override { source.Done(); }

    QString Value(const QString &text) { return source.Value(text, frame); }

    // The order of declaration counts: source is built from session, so session must come first.
    // Destruction runs the other way round, which removes the folder last.
    QTemporaryDir dir;
    TSession session;
    TSource source{session};
    TContext context;
    TFrame frame;
};

// Covers the ways a text can be read. A text in quotes gives its content, and TRUE gives itself,
// where XPath would look for child elements of that name and find none. The rest is XPath, with
// numbers written without needless decimals: 12.5 * 2 gives "25".
TEST_F(Source, LiteralsVariablesAndXPath)
{
    source.Variables().Add(QStringLiteral("total"), 42, 1, vAuto);
    const struct
    {
        const char *text;
        const char *value;
    } cases[] = {
        {"'abc'", "abc"},
        {"\"abc\"", "abc"},
        {"TRUE", "TRUE"},
        {"", ""},
        {"$total", "42"},
        {"@id", "7"},
        {"item[2]", "b"},
        {"count(item) > 2", "true"},
        {"count(item) < 2", "false"},
        {"'a'b'", ""},
        {"price * 2", "25"},
        {"concat($total, '-', @id)", "42-7"},
        {"/source/order/item[last()]", "c"},
    };
    for (const auto &c : cases) {
        // This text starts and ends with a quote but has a third one inside, so it is neither one
        // literal nor valid XPath. It must fail and not yield a'b; the value in its row is not
        // used.
        if (QLatin1String(c.text) == QLatin1String("'a'b'")) {
            EXPECT_THROW(Value(QLatin1String(c.text)), EValError);
            continue;
        }
        EXPECT_EQ(Value(QString::fromUtf8(c.text)), QString::fromUtf8(c.value)) << c.text;
    }
}

// An expression that calls no function is evaluated without running the stylesheet's template. On every
// kind of context node it gives what the full run gives for its string(): the template's value where the
// template matches (elements, attributes), the built-in rules where it does not (text, the document).
TEST_F(Source, PlainExpressionsGiveWhatTheFullRunGives)
{
    // The store knows the namespace as "p" while the element below carries the prefix "q". The row
    // "p:code" finds it all the same, because XPath compares the namespace's URI and not the
    // prefix.
    source.AddNamespace(QStringLiteral("p"), QStringLiteral("urn:p"));
    xmlNode *order = context.SourceNode;
    xmlNs *ns = xmlNewNs(order, BAD_CAST "urn:p", BAD_CAST "q");
    // The added element is the last child of the order, which is why the string value of "." ends
    // in X1: a, b, c, 12.5 and X1 joined give "abc12.5X1".
    xmlNewChild(order, ns, BAD_CAST "code", BAD_CAST "X1");
    source.Variables().Add(QStringLiteral("total"), 42, 1, vAuto);
    // libxml2 lets an attribute be handled as an xmlNode, since both structures begin with the
    // same fields; the document is cast below for the same reason.
    xmlNode *id = reinterpret_cast<xmlNode *>(xmlHasProp(order, BAD_CAST "id"));
    // The first child of the order is the first item, and that item's first child is its text "a".
    xmlNode *text = order->children->children;
    xmlNode *document = reinterpret_cast<xmlNode *>(order->doc);
    // The last two rows are the built-in rules at work. A text node is copied, so "@id" on it
    // gives "a" and not an empty text. From the document the rules descend to the root "source",
    // where the template matches and "order/@id" gives 7.
    const struct
    {
        xmlNode *node;
        const char *expression;
        const char *value;
    } cases[] = {
        {order, "@id", "7"},           {order, "item[2]", "b"},
        {order, "item[. = 'c']", "c"}, {order, "price * 2", "25"},
        {order, "item = 'b'", "true"}, {order, ".", "abc12.5X1"},
        {order, "p:code", "X1"},       {order, "$total + @id", "49"},
        {order, "nothing", ""},        {id, ".", "7"},
        {id, "../price", "12.5"},      {text, "@id", "a"},
        {document, "order/@id", "7"},
    };
    for (const auto &c : cases) {
        const QString expression = QString::fromUtf8(c.expression);
        EXPECT_EQ(source.SelectText(expression, c.node, QString()), QString::fromUtf8(c.value))
            << c.expression;
        // Wrapping the expression in string() adds a function call and so forces the full run.
        // Both ways must agree with the same expected value, row by row.
        EXPECT_EQ(source.SelectText(QStringLiteral("string(%1)").arg(expression), c.node, QString()),
                  QString::fromUtf8(c.value))
            << c.expression;
    }
    // SelectText is called without a frame here, so the test asks only for the general error with
    // details. The good expression that follows shows that the failure does not spoil later
    // evaluations.
    const EZelError error =
        Caught<EZelError>([&] { source.SelectText(QStringLiteral("$missing"), order, QString()); });
    EXPECT_FALSE(error.Details().isEmpty());
    EXPECT_EQ(source.SelectText(QStringLiteral("@id"), order, QString()), QStringLiteral("7"));
}

// Expressions asked for in turn, as the values of a repeated element ask for them, each keep their own
// stylesheet, whether it was used just before or long ago: forwards, backwards and in jumps of three.
TEST_F(Source, ExpressionsAskedForInTurnKeepTheirOwnValues)
{
    const struct
    {
        const char *expression;
        const char *value;
    } cases[] = {
        {"@id", "7"},      {"item[1]", "a"},     {"item[2]", "b"},      {"item[3]", "c"},
        {"price", "12.5"}, {"count(item)", "3"}, {"item[last()]", "c"},
    };
    constexpr std::size_t count = std::size(cases);
    // With seven cases, stride 6 visits 0, 6, 5, 4, 3, 2, 1 and stride 3 visits 0, 3, 6, 2, 5, 1,
    // 4. Each stride reaches every case because it shares no factor with seven. With nine cases,
    // stride 3 would only ever reach three of them, so mind this when adding rows.
    for (const std::size_t stride : {std::size_t(1), count - 1, std::size_t(3)})
        for (std::size_t i = 0; i < count; ++i) {
            const auto &c = cases[i * stride % count];
            EXPECT_EQ(Value(QString::fromUtf8(c.expression)), QString::fromUtf8(c.value))
                << c.expression << " stride " << stride;
        }
}

// The same expression under another match is another stylesheet.
TEST_F(Source, TheMatchIsPartOfTheStylesheet)
{
    xmlNode *order = context.SourceNode;
    EXPECT_EQ(source.SelectText(QStringLiteral("@id"), order, QString()), QStringLiteral("7"));
    // The order does not match: the built-in rules walk its children, the items give their empty @id.
    EXPECT_EQ(source.SelectText(QStringLiteral("@id"), order, QStringLiteral("item")),
              QStringLiteral("12.5"));
    EXPECT_EQ(source.SelectText(QStringLiteral("@id"), order, QStringLiteral("order")), QStringLiteral("7"));
}

// The expression stands in an attribute of the stylesheet, where a bare "<" would make the XML
// malformed. The empty match passed here becomes "*|@*", that is, any element or attribute.
TEST_F(Source, ComparisonIsEscapedInTheStylesheet)
{
    const QString text = source.StylesheetText(QStringLiteral("count(item) > 2 and @id < 9"), QString());
    EXPECT_NE(text.indexOf(QStringLiteral("select=\"count(item) &gt; 2 and @id &lt; 9\"")), -1)
        << text.toStdString();
    EXPECT_NE(text.indexOf(QStringLiteral("<xsl:template match=\"*|@*\">")), -1);
}

TEST_F(Source, VariableValuesWithQuotesAmpersandsAndCDataEnds)
{
    // Each row breaks a simpler way of writing the value. XPath 1.0 has no escape inside a
    // literal, so a text with both kinds of quote fits into neither, and "]]>" would end a CDATA
    // section too early.
    const struct
    {
        const char *name;
        const char *value;
        TVarType type;
    } cases[] = {
        {"apostrophe", "O'Neil", vString},
        {"quote", "say \"hi\"", vString},
        {"both", "it's \"x\"", vString},
        {"amp", "A & B", vString},
        {"cdata", "a ]]> b <c>", vAuto},
        {"lines", "one\ntwo", vAuto},
        // Program output holds tabs and carriage returns, which the parser of the stylesheet would turn into
        // a blank in an attribute and into a line feed in any text.
        {"tab", "a\tb", vString},
        {"tabAuto", "a\t\tb", vAuto},
        {"returns", "one\r\ntwo\rthree", vAuto},
        {"returnAtEnd", "a]]>\r", vAuto},
        {"returnQuoted", "it's\r\"x\"", vString},
    };
    int level = 1;
    // All variables are defined, each on a level of its own, before the first one is read. The
    // values must come back character for character.
    for (const auto &c : cases)
        source.Variables().Add(QLatin1String(c.name), QString::fromUtf8(c.value), level++, c.type);
    for (const auto &c : cases)
        EXPECT_EQ(Value(QStringLiteral("string($%1)").arg(QLatin1String(c.name))), QString::fromUtf8(c.value))
            << c.name;
    // A literal variable is taken as markup, so string() sees the element's text "bold" and not
    // the tags. Had it been escaped like the others, the tags would be part of the result.
    source.Variables().Add(QStringLiteral("markup"), QStringLiteral("<b>bold</b>"), level, vLiteral);
    EXPECT_EQ(Value(QStringLiteral("string($markup)")), QStringLiteral("bold"));
}

TEST_F(Source, ExpressionWithAmpersandAndQuotes)
{
    EXPECT_EQ(Value(QStringLiteral("concat(\"A&B\", 'x')")), QStringLiteral("A&Bx"));
}

// The inner variable takes the plain name, and the outer one, which it hides, stays reachable as
// $x2. So the expression gives "inner/outer".
TEST_F(Source, ShadowedVariablesKeepTheirNumberedNames)
{
    source.Variables().Add(QStringLiteral("x"), QStringLiteral("outer"), 1, vAuto);
    source.Variables().Add(QStringLiteral("x"), QStringLiteral("inner"), 2, vAuto);
    EXPECT_EQ(Value(QStringLiteral("concat($x, '/', $x2)")), QStringLiteral("inner/outer"));
}

// The unfinished predicate cannot be compiled. The error must carry the expression, the frame's
// parameter name and a reason. An unknown function and a missing variable end in the same error
// type, and the last line shows that evaluation still works afterwards.
TEST_F(Source, FailuresBecomeValueErrorsWithTheirReason)
{
    const EValError error = Caught<EValError>([&] { Value(QStringLiteral("item[")); });
    EXPECT_EQ(error.message(), QStringLiteral("Berechnung von \"item[\" gescheitert"));
    EXPECT_EQ(error.Value(), QStringLiteral("item["));
    EXPECT_EQ(error.Param(), QStringLiteral("select"));
    EXPECT_EQ(error.ErrorCode(), HRESULT(0x80040207u));
    EXPECT_FALSE(error.Reason().isEmpty());
    EXPECT_THROW(Value(QStringLiteral("unknown-function(1)")), EValError);
    EXPECT_THROW(Value(QStringLiteral("$missing")), EValError);
    EXPECT_EQ(Value(QStringLiteral("@id")), QStringLiteral("7"));
}

// Asking again for the same expression must not bring back the old result: after one more item is
// hung straight into the tree, the count goes from 3 to 4. Moving the context to the second item
// likewise changes what "." gives.
TEST_F(Source, RepeatedExpressionsSeeTheCurrentStore)
{
    EXPECT_EQ(Value(QStringLiteral("count(item)")), QStringLiteral("3"));
    xmlNewChild(context.SourceNode, nullptr, BAD_CAST "item", BAD_CAST "d");
    EXPECT_EQ(Value(QStringLiteral("count(item)")), QStringLiteral("4"));
    xmlNode *second = context.SourceNode->children->next;
    context.SourceNode = second;
    EXPECT_EQ(Value(QStringLiteral(".")), QStringLiteral("b"));
}

TEST_F(Source, RuleSourceReadsAMediumOfTheRun)
{
    // An earlier part of the run wrote the summary as a medium; a rule's source takes it into the store.
    session.Provider()->Add(
        std::make_unique<TTxtMedium>(QStringLiteral("summary.txt"), QStringLiteral("3 von 4 i.O.")));
    // The prefix "Medium=" makes the value name a medium of the session, not a text to import. The
    // record's name becomes the element under the root and the name of the catalogue entry, whose
    // class tells that a medium was read.
    TAddSource record;
    record.Name = QStringLiteral("summary");
    record.Value = QStringLiteral("Medium=summary.txt");
    record.Deep = true;
    source.AddIntValue(record);
    EXPECT_EQ(Value(QStringLiteral("/source/summary")), QStringLiteral("3 von 4 i.O."));
    EXPECT_EQ(Value(QStringLiteral("/source/system/toc/item[@name='summary']/@class")),
              QStringLiteral("Media"));
}

// The source folder is the fixture's temporary folder. Files in it and in its subfolders may be
// read, by plain path or by file URL, while anything that ends up outside must be refused.
TEST_F(Source, StylesheetsReadOnlyFilesOfTheSourceFolder)
{
    QDir(dir.path()).mkdir(QStringLiteral("tief"));
    WriteFile(dir.filePath(QStringLiteral("daten.xml")), "<d>innen</d>");
    WriteFile(dir.filePath(QStringLiteral("tief/daten.xml")), "<d>tiefer</d>");
    QTemporaryDir outside;
    const QString secret = outside.filePath(QStringLiteral("geheim.xml"));
    WriteFile(secret, "<d>geheim</d>");
    ASSERT_TRUE(QFile::link(secret, dir.filePath(QStringLiteral("verweis.xml"))));
    const auto read = [&](const QString &url) { return Value(QStringLiteral("document('%1')/d").arg(url)); };

    EXPECT_EQ(read(dir.filePath(QStringLiteral("daten.xml"))), QStringLiteral("innen"));
    EXPECT_EQ(read(QStringLiteral("file://") + dir.filePath(QStringLiteral("tief/daten.xml"))),
              QStringLiteral("tiefer"));
    // Four ways to the same outside file: its path, its URL, a path that climbs out through "..",
    // and a link that lies inside the folder but points out of it. The third works because both
    // temporary folders are created side by side.
    const QString refused[] = {
        secret,
        QStringLiteral("file://") + secret,
        dir.filePath(QStringLiteral("../%1/geheim.xml").arg(QFileInfo(outside.path()).fileName())),
        dir.filePath(QStringLiteral("verweis.xml")),
    };
    for (const QString &url : refused) {
        const EValError error = Caught<EValError>([&] { read(url); });
        // The reason is checked too, because a mistyped path or a broken file would also throw and
        // let the test pass without any refusal.
        EXPECT_TRUE(error.Details().join(QLatin1Char('\n')).contains(QLatin1String("read rights")))
            << url.toStdString() << ": " << error.Details().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(Source, StylesheetsReachNoNetwork)
{
    // The server would answer with well-formed XML holding an "n" element, so the failure cannot
    // come from a missing or bad reply. The count of zero shows that no connection was made at
    // all.
    LoopbackServer server;
    EXPECT_THROW(Value(QStringLiteral("document('%1')/n").arg(server.Url(QStringLiteral("/n.xml")))),
                 EValError);
    EXPECT_EQ(server.Connections(), 0);
}

// Unlike reading, writing is refused inside the source folder as well. The third target lies in a
// folder that does not exist, and the last check makes sure that this folder was not created on
// the way.
TEST_F(Source, StylesheetsWriteNothing)
{
    QTemporaryDir outside;
    const struct
    {
        const char *variable;
        QString target;
    } cases[] = {
        {"innen", dir.filePath(QStringLiteral("bericht.txt"))},
        {"aussen", outside.filePath(QStringLiteral("bericht.txt"))},
        {"ordner", outside.filePath(QStringLiteral("neu/bericht.txt"))},
    };
    // A literal variable goes into the stylesheet as it is, elements and all.
    for (const auto &c : cases)
        source.Variables().Add(
            QLatin1String(c.variable),
            QStringLiteral("<xsl:document href=\"%1\" method=\"text\">geschrieben</xsl:document>")
                .arg(c.target),
            1, vLiteral);
    EXPECT_THROW(Value(QStringLiteral("concat($innen, $aussen, $ordner)")), EValError);
    for (const auto &c : cases)
        EXPECT_FALSE(QFileInfo::exists(c.target)) << c.variable;
    EXPECT_FALSE(QFileInfo::exists(outside.filePath(QStringLiteral("neu"))));
}

TEST_F(Source, ClientHandlerAnswersFirst)
{
    struct Rule : IRule
    {
        QString GetRuleName() override { return QStringLiteral("content"); }
        QString GetFriendlyName() override { return QString(); }
        TRuleType GetRuleType() override { return ruleContent; }
        QVariant GetParameter(const QString &, const QVariant &) override { return QStringLiteral("0815"); }
    } rule;
    context.Rule = &rule;
    QStringList asked;
    // The handler sees each expression as it was written, before it is evaluated. Setting the
    // result answers it, reporting an error fails it, and doing neither, as for "@id", leaves it
    // to the normal evaluation. For "ext" the rule's parameter "0815" is read as decimal 815, and
    // one more gives 816.
    session.OnGetSource = [&](const QString &value, QVariant &result, IZelInfo *info) {
        asked << value + QLatin1Char('@') + info->GetRule();
        if (value == QLatin1String("ext"))
            result = info->Parameter(QStringLiteral("p"), QVariant()).toInt() + 1;
        if (value == QLatin1String("fail"))
            info->Error(QStringLiteral("Nein"));
    };
    EXPECT_EQ(Value(QStringLiteral("ext")), QStringLiteral("816"));
    EXPECT_EQ(Value(QStringLiteral("@id")), QStringLiteral("7"));
    EXPECT_EQ(Caught<EValError>([&] { Value(QStringLiteral("fail")); }).Reason(), QStringLiteral("Nein"));
    // Each expression is offered exactly once and in order, together with the name of the
    // context's rule.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("ext@content"), QStringLiteral("@id@content"),
                                  QStringLiteral("fail@content")}));
}

// The variable is put into the expression, so "item[$n]" selects the second item. An empty
// expression gives no node, and an unknown variable throws EVarError here, not the EValError that
// Value gives.
TEST_F(Source, NodesAfterVariableSubstitution)
{
    source.Variables().Add(QStringLiteral("n"), 2, 1, vAuto);
    xmlNode *node = source.Node(QStringLiteral("item[$n]"), frame);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char *>(node->children->content)),
              QStringLiteral("b"));
    EXPECT_EQ(source.Nodes(QStringLiteral("item"), frame).size(), 3u);
    EXPECT_EQ(source.Node(QString(), frame), nullptr);
    EXPECT_THROW(source.Node(QStringLiteral("item[$m]"), frame), EVarError);
    EXPECT_EQ(source.NodeLabel(context.SourceNode, frame), QStringLiteral("7"));
    // Without a source node, expressions that start at the root must still work, for nodes and for
    // values alike.
    context.SourceNode = nullptr;
    EXPECT_EQ(source.Nodes(QStringLiteral("/source/order/item"), frame).size(), 3u);
    EXPECT_EQ(Value(QStringLiteral("count(//order/item)")), QStringLiteral("3"));
}

// The fragment has two elements with text between them and so no single root, which XML demands;
// the wrapper element provides it. It does not mend anything else: an unclosed tag inside still
// fails.
TEST_F(Source, ParsedFragmentsLiveUntilDone)
{
    xmlNode *wrapper = source.ParseXml(QStringLiteral("<a/>text<b/>"));
    EXPECT_EQ(StoreFixture::Xml(wrapper), QStringLiteral("<temp-XML><a/>text<b/></temp-XML>"));
    EXPECT_THROW(source.ParseXml(QStringLiteral("<a>")), EDomError);
}

TEST(TextToVariant, TypesOfSourceTexts)
{
    // A comma followed by one digit is a decimal comma, so "3,5" is 3.5, while groups of three
    // digits make it a thousands separator, so "1,000" is 1000. "1,5,0" fits neither and stays
    // text, as do the impossible day 30 February and the hour 25. A number beyond the 32-bit range
    // becomes a double, and a time alone stands on 30 December 1899.
    const struct
    {
        const char *text;
        QMetaType::Type type;
        QVariant value;
    } cases[] = {
        {"2024-02-30", QMetaType::QString, QStringLiteral("2024-02-30")},
        {"2024-02-29T10:15", QMetaType::QDateTime, QDateTime(QDate(2024, 2, 29), QTime(10, 15))},
        {"2024-02-29 10:15:30", QMetaType::QDateTime, QDateTime(QDate(2024, 2, 29), QTime(10, 15, 30))},
        {"2024-02-29T10:15:30.250", QMetaType::QDateTime,
         QDateTime(QDate(2024, 2, 29), QTime(10, 15, 30, 250))},
        {"2024-02-29T10:1", QMetaType::QString, QStringLiteral("2024-02-29T10:1")},
        {"2024-02-29T10:15:30Z", QMetaType::QString, QStringLiteral("2024-02-29T10:15:30Z")},
        {"10:15:30.250", QMetaType::QDateTime, QDateTime(QDate(1899, 12, 30), QTime(10, 15, 30, 250))},
        {"25:00", QMetaType::QString, QStringLiteral("25:00")},
        {"3,5", QMetaType::Double, 3.5},
        {"3.5", QMetaType::Double, 3.5},
        {"1,000", QMetaType::Double, 1000.0},
        {"1,234,567.5", QMetaType::Double, 1234567.5},
        {"1,5,0", QMetaType::QString, QStringLiteral("1,5,0")},
        {"0815", QMetaType::Int, 815},
        {"-12", QMetaType::Int, -12},
        {"99999999999", QMetaType::Double, 99999999999.0},
        {"TRUE", QMetaType::Bool, true},
        {"False", QMetaType::Bool, false},
        {"True ", QMetaType::QString, QStringLiteral("True ")},
        {"tRUE", QMetaType::QString, QStringLiteral("tRUE")},
        {"12 Monate", QMetaType::QString, QStringLiteral("12 Monate")},
    };
    for (const auto &c : cases) {
        const QVariant value = TextToVariant(QString::fromUtf8(c.text));
        // The type needs its own check, since QVariant compares an int and a double by their
        // number: 815 and 815.0 would count as equal.
        EXPECT_EQ(value.typeId(), int(c.type)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_TRUE(TextToVariant(QString()).isNull());
}

TEST_F(Source, FormatValueByTheContextsFormats)
{
    // The expected separators are German, and the default locale holds for the whole process. It
    // is therefore set back at the end, so that later tests do not depend on this one.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    context.FormatT = QStringLiteral("dd.mm.yyyy");
    EXPECT_EQ(source.FormatValue(QStringLiteral("2024-01-05"), context), QStringLiteral("05.01.2024"));
    // Minutes are written "nn", because "mm" already stands for the month.
    context.FormatT = QStringLiteral("yyyy-mm-dd hh:nn");
    EXPECT_EQ(source.FormatValue(QStringLiteral("2024-01-05T07:08"), context),
              QStringLiteral("2024-01-05 07:08"));
    // No number format is set yet, so the number comes back as it was written, without the
    // locale's decimal comma.
    EXPECT_EQ(source.FormatValue(QStringLiteral("1234.5"), context), QStringLiteral("1234.5"));
    context.FormatN = QStringLiteral("#,##0.00");
    EXPECT_EQ(source.FormatValue(QStringLiteral("1234.5"), context), QStringLiteral("1.234,50"));
    // The sections apply to positive, negative and zero values in turn, and the negative one
    // writes its own minus sign. With one optional decimal, -3 shows none, and 2.25 is rounded up
    // to 2,3.
    context.FormatN = QStringLiteral("0.# 'kN';-0.#' kN';'null'");
    EXPECT_EQ(source.FormatValue(QStringLiteral("-3"), context), QStringLiteral("-3 kN"));
    EXPECT_EQ(source.FormatValue(QStringLiteral("0"), context), QStringLiteral("null"));
    EXPECT_EQ(source.FormatValue(QStringLiteral("2.25"), context), QStringLiteral("2,3 kN"));
    // The text for false comes first and the one for true second.
    context.FormatB = {QStringLiteral("nein"), QStringLiteral("ja")};
    EXPECT_EQ(source.FormatValue(QStringLiteral("TRUE"), context), QStringLiteral("ja"));
    EXPECT_EQ(source.FormatValue(QStringLiteral("false"), context), QStringLiteral("nein"));
    EXPECT_EQ(source.FormatValue(QStringLiteral("words"), context), QStringLiteral("words"));
    QLocale::setDefault(QLocale::c());
}

// The default format shows what the value holds: a day, a day with its time, or a time alone (which
// a certificate's "issued at" gives), never the zero day a time stands on.
TEST_F(Source, TheDefaultFormatShowsADayItsTimeOrATimeAlone)
{
    // The bare times are the delicate rows. They carry a zero day that must stay hidden, and
    // "00:00" must still show as a time although nothing in it differs from zero.
    const struct
    {
        const char *value;
        const char *shown;
    } cases[] = {{"2024-01-05", "05.01.2024"},
                 {"2024-01-05T07:08", "05.01.2024 07:08:00"},
                 {"17:11", "17:11:00"},
                 {"00:00", "00:00:00"}};
    for (const auto &c : cases)
        EXPECT_EQ(source.FormatValue(QString::fromLatin1(c.value), context), QString::fromLatin1(c.shown))
            << c.value;
}

} // namespace

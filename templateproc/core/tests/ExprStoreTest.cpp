#include "ExprTestSource.h"

#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/expr/Zep.Functs.Parser.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "testsupport/Caught.h"

#include <QTemporaryDir>

#include <libxml/tree.h>

#include <gtest/gtest.h>

using namespace Functs;

namespace {

// Expressions evaluated against a real store: an imported order document and a variable, the context on
// the order element.
class ExprStore : public ::testing::Test
{
protected:
    // The order of steps matters: the source is initialised before it receives data, and the
    // context node can be selected only once the order stands below the source element.
    ExprStore()
    {
        session.TemplatePath().SetByCall(dir.path());
        session.ZelVersion = vers30;
        source.Init();
        source.AddValue(QStringLiteral("<order id='7'><item id='a'><price>12.5</price></item>"
                                       "<item id='b'><price>3</price></item>"
                                       "<item id='c'><price>40</price></item><done>true</done></order>"),
                        QString());
        source.Variables().Add(QStringLiteral("limit"), 10, 1, vAuto);
        context.Init();
        context.SourceNode = source.Document().SelectSingleNode(QStringLiteral("/source/order"));
    }
    // Done runs in the destructor's body, while the session, the source and the trees still exist.
    ~ExprStore() override { source.Done(); }

    TFunctItem *Eval(const QString &expr, TParamName param = parValue)
    {
        const TExprFrame frame{&source.Expressions(), &context, param};
        // Evaluate returns a bare pointer, so the tree is kept for the whole test. Two results can
        // then be compared without the first one dangling.
        trees.push_back(TExplorer::Parse(expr, frame));
        return TExplorer::Evaluate(trees.back().get(), nullptr, nullptr, frame);
    }
    QString Value(const char *expr) { return Eval(QString::fromUtf8(expr))->AsValue(); }

    QTemporaryDir dir;
    TSession session;
    TSource source{session};
    TContext context;
    // Declared last and therefore destroyed first, while the source and context that the frames
    // pointed to are still there.
    std::vector<TItemPtr> trees;
};

TEST_F(ExprStore, PathsVariablesAndFormatsGoThroughTheStore)
{
    // The sum shows a variable inside a path: with limit 10 only the prices 12.5 and 40 pass,
    // which makes 52.5. The format row takes the first of three prices, and done holds the text
    // true, so if picks its first branch.
    const struct
    {
        const char *expr;
        const char *value;
    } cases[] = {
        {"@id", "7"},
        {"item[2]/price", "3"},
        {"count(item)", "3"},
        {"$limit", "10"},
        {"sum(item/price[. > $limit])", "52.5"},
        {"format{item/price||0.00}", "12.50"},
        {"if{done||'open'||'closed'}", "open"},
        {"'quoted'", "quoted"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Value(c.expr), QString::fromUtf8(c.value)) << c.expr;
}

TEST_F(ExprStore, NodesAndSortOverStoreNodes)
{
    EXPECT_EQ(Eval(QStringLiteral("item"))->AsNodeList()->length(), 3);
    // The variable is used as a position: there is no tenth item among three, so the node is null.
    EXPECT_EQ(Eval(QStringLiteral("item[$limit]"))->AsNode(), nullptr);
    // Descending by price the order is 40, 12.5, 3, so c, a, b. Comparing the prices as text would
    // give c, b, a instead.
    const TNodeListRef sorted = Eval(QStringLiteral("sort{item||price||desc}"))->AsNodeList();
    ASSERT_TRUE(sorted);
    QString ids;
    for (int i = 0; i < sorted->length(); ++i)
        ids += GetAttributeValue(sorted->item(i), QStringLiteral("id"));
    EXPECT_EQ(ids, QStringLiteral("cab"));
    EXPECT_EQ(Eval(QStringLiteral("parseXml{'<b>x</b>'}"))->AsText(), QStringLiteral("<b>x</b>"));
}

TEST_F(ExprStore, VariablesAnswerDefinedAndValue)
{
    IExprSource &expressions = source.Expressions();
    // A variable set to null: exists but has no value, so IsDefined and HasValue answer
    // differently for it.
    source.Variables().Add(QStringLiteral("gone"), QStringLiteral("null:"), 1, vAuto);
    EXPECT_TRUE(expressions.IsVariable(QStringLiteral("$limit")));
    EXPECT_FALSE(expressions.IsVariable(QStringLiteral("limit")));
    EXPECT_TRUE(expressions.IsDefined(QStringLiteral("$gone")));
    EXPECT_FALSE(expressions.IsDefined(QStringLiteral("$nope")));
    // Without the dollar sign a text is no variable, so its first character must not simply be
    // skipped.
    EXPECT_FALSE(expressions.IsDefined(QStringLiteral("xlimit")));
    EXPECT_TRUE(expressions.HasValue(QStringLiteral("$limit")));
    EXPECT_FALSE(expressions.HasValue(QStringLiteral("$gone")));
}

TEST_F(ExprStore, SessionSettingsReachTheExpressions)
{
    // The settings change after the source was initialised, so the expressions have to read them
    // from the session and not from an earlier copy.
    session.ZelVersion = vers20;
    session.SetDebug(0x20);
    EXPECT_EQ(source.Expressions().Version(), vers20);
    EXPECT_EQ(source.Expressions().DebugSwitches(), 0x20);
    EXPECT_TRUE(source.Expressions().HasReport());
    QString text;
    EXPECT_FALSE(source.Expressions().ExternRead(QStringLiteral("x"), text));
    EXPECT_TRUE(Eval(QStringLiteral("{}"))->IsNull());
    // Each call builds its own tree, yet both return the same pointer: null results share one
    // item.
    EXPECT_EQ(Eval(QStringLiteral("{}")), Eval(QStringLiteral("{}")));
}

TEST_F(ExprStore, UnknownVariableIsRefused)
{
    // AsValue stands inside the lambda so that the error is caught whether evaluating or reading
    // the value raises it.
    const EValError error = Caught<EValError>([&] { Eval(QStringLiteral("$nope"), parSelect)->AsValue(); });
    EXPECT_EQ(error.Value(), QStringLiteral("$nope"));
    EXPECT_EQ(error.Param(), QStringLiteral("select"));
}

TEST_F(ExprStore, MarkdownIsParsedBesideTheStore)
{
    // The child count is taken before evaluation, to show that parsing Markdown leaves the store's
    // document unchanged.
    const unsigned long before = xmlChildElementCount(source.Document().DocumentElement());
    TFunctItem *item = Eval(QStringLiteral("parseMd{'*x* and y'}"));
    xmlNode *node = item->GetNode();
    ASSERT_TRUE(node);
    EXPECT_STREQ(reinterpret_cast<const char *>(node->name), "markdown");
    EXPECT_NE(node->doc, source.Document().Doc()) << "not added to the store";
    EXPECT_EQ(xmlChildElementCount(source.Document().DocumentElement()), before);
    // AsNodes yields the parsed content and not the markdown element that GetNode returned.
    const TNodeListRef nodes = item->AsNodes();
    ASSERT_TRUE(nodes);
    ASSERT_EQ(nodes->length(), 2) << "the emphasis and the text after it";
    EXPECT_STREQ(reinterpret_cast<const char *>(nodes->item(0)->name), "em");
}

} // namespace

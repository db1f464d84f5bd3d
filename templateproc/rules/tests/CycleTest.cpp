#include "templateproc/rules/tests/RuleFixture.h"

#include "templateproc/rules/Zep.Cycle.h"

#include <libxml/tree.h>

namespace {

const char *const Data = "<data><name>Anna</name><price>12.5</price></data>";

class Cycle : public RuleFixture
{
protected:
    Cycle() { AddData(QString::fromUtf8(Data)); }
};

// Errors are shown in place, so a refused element holds the message and its children were not walked.
const TWalkCase CombinationCases[] = {
    {"<p zel:content=\"name\"><zel:inline>price</zel:inline><b zel:content=\"name\"/></p>",
     "<p zel:content=\"name\">Fehler bei Element \"//div/p\": Die Content-Regel kann nicht mit der "
     "Inline-Regel "
     "kombiniert werden</p>",
     "Die Content-Regel kann nicht mit der Inline-Regel kombiniert werden"},
    {"<p><zel:select>name</zel:select><zel:select>price</zel:select>x</p>",
     "<p>Fehler bei Element \"//div/p\": Die Select-Regel erscheint mehrmals in einem Element</p>",
     "Die Select-Regel erscheint mehrmals in einem Element"},
    {"<p><zel:variable name=\"a\">name</zel:variable><zel:variable name=\"b\">price</zel:variable>"
     "<zel:inline>$a</zel:inline>-<zel:inline>$b</zel:inline></p>",
     "<p>Anna-12.5</p>", nullptr},
    {"<p><zel:text>name</zel:text><zel:content>price</zel:content></p>",
     "<p>Fehler bei Element \"//div/p\": Die Text-Regel kann nicht mit der Content-Regel kombiniert "
     "werden</p>",
     "Die Text-Regel kann nicht mit der Content-Regel kombiniert werden"},
    // Two source rules may share an element.
    {"<p><zel:source/><zel:source/>x</p>", "<p>x</p>", nullptr},
    // Disabled rules take no part in the check.
    {"<p zel:content=\"name\"><zel:_inline>price</zel:_inline></p>", "<p>Anna</p>", nullptr},
};

TEST_F(Cycle, CombinationsOfRulesAreChecked)
{
    CheckWalks(CombinationCases);
}

TEST_F(Cycle, RulesRunByRankBeforeTheConditionRemovesTheElement)
{
    // select (rank 8) runs and fails before if (rank 13) removes the element; content never runs.
    output.Show = seNone;
    EXPECT_EQ(
        S(RunBody(
            "<p zel:content=\"'a'b'\" zel:if=\"false()\" zel:select=\"'x'y'\"><b zel:content=\"'c'd'\"/></p>"
            "<i>rest</i>")),
        "<i>rest</i>");
    const QStringList errors = Errors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(session.ErrorLog().Report().SelectNodes(QStringLiteral("//*[@rule='select']")).size(), 1u);
}

TEST_F(Cycle, CommentsWithTheTemplatePrefixAreDropped)
{
    const struct
    {
        const char *Prefix;
        const char *Body;
        const char *Result;
    } cases[] = {
        {"zel", "<!--zel: note--><!-- other --><!--Zel: kept--><p zel:content=\"name\"/>",
         "<!-- other --><!--Zel: kept--><p>Anna</p>"},
        {"x", "<!--x:note--><!--zel: kept--><p x:content=\"name\"/>", "<!--zel: kept--><p>Anna</p>"},
        // tidy "all" drops every comment in its range, and blank text.
        {"zel", "<p zel:tidy=\"all\"> <!-- a --><b>t</b> </p><!-- b -->", "<p><b>t</b></p><!-- b -->"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Body);
        const QString result = RunBody(c.Body, c.Prefix);
        EXPECT_EQ(S(result), c.Result);
    }
}

TEST_F(Cycle, IncludedContentIsAppendedToTheRootAndWalked)
{
    include.Load(
        QStringLiteral("<div xmlns:zel=\"urn:xslt-zel\"><p zel:content=\"name\">x</p><p>y</p></div>"));
    EXPECT_EQ(S(RunBody("<h1 zel:content=\"price\"/>")), "<h1>12.5</h1><p>Anna</p><p>y</p>");
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(Cycle, TidyingRemovesAndUnwrapsElementsAfterTheirChildren)
{
    const struct
    {
        const char *Body;
        const char *Result;
    } cases[] = {
        // An empty span goes, a span with an id stays, a span with only the attribute "zel" gives way to its
        // children.
        {"<p zel:tidy=\"empty\"><span zel:content=\"''\"/><span id=\"k\"/></p>", "<p><span id=\"k\"/></p>"},
        {"<p zel:tidy=\"idle\"><span zel=\"1\">t</span></p>", "<p>t</p>"},
        // Without tidying nothing changes.
        {"<p><span/></p>", "<p><span/></p>"},
        // The default range tidies the element and everything inside it, "self" the element alone, "child"
        // only the elements inside it.
        {"<p><span><zel:tidy>empty</zel:tidy><b/></span></p>", "<p/>"},
        {"<p><span><zel:tidy range=\"self\">empty</zel:tidy><b/></span></p>", "<p><span><b/></span></p>"},
        {"<p><span><zel:tidy range=\"child\">empty</zel:tidy><b/></span></p>", "<p><span/></p>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Body);
        EXPECT_EQ(S(RunBody(c.Body)), c.Result);
    }
}

TEST_F(Cycle, DeepNestingEndsInARuleErrorNotACrash)
{
    ASSERT_TRUE(
        doc.LoadXml(QByteArrayLiteral("<div xmlns:zel=\"urn:xslt-zel\"><p zel:content=\"name\"/></div>")));
    xmlNode *parent = doc.DocumentElement();
    for (int level = 0; level < 100000; ++level)
        parent = xmlNewChild(parent, nullptr, reinterpret_cast<const xmlChar *>("div"), nullptr);
    xmlNewChild(parent, nullptr, reinterpret_cast<const xmlChar *>("b"),
                reinterpret_cast<const xmlChar *>("end"));
    output.Show = seNone;
    session.ZelPrefix = QStringLiteral("zel");
    Walk();
    EXPECT_EQ(S(Errors()),
              S(QStringLiteral("Die Vorlage ist tiefer als %1 Ebenen verschachtelt").arg(TCycle::MaxDepth)));
    // The rules before the deep branch ran.
    EXPECT_EQ(S(Inner(doc.DocumentElement()->children)), "Anna");
}

} // namespace

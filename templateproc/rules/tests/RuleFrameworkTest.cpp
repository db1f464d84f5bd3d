/*
 * Checks how the walk finds the rules of a template, moves them to other elements, reports their
 * errors and asks for progress. Most tests send template text through the fixture's walk and
 * compare the serialised content of the root element, and mostly the error log too, with fixed
 * texts. One test leaves the walk out and drives a single rule by hand, with its own shuttle and
 * context. The expressions read the data that the fixture class adds in its constructor.
 */
#include "templateproc/rules/tests/RuleFixture.h"

#include "templateproc/rules/Zep.Rule.h"
#include "templateproc/rules/Zep.Shuttle.h"

#include <QThread>

#include <libxml/tree.h>

namespace {

const char *const Data = "<data><name>Anna</name><price>12.5</price><flag>ja</flag>"
                         "<items><item>a</item><item>b</item></items></data>";

class RuleFramework : public RuleFixture
{
protected:
    RuleFramework() { AddData(QString::fromUtf8(Data)); }
};

// Errors are not shown in place here, so the result shows what stays of the template.
const TWalkCase NameCases[] = {
    {"<p><zel:_source name=\"a\">x</zel:_source>t</p>", "<p>t</p>", nullptr},
    {"<p><zel:sources/>t</p>", "<p>t</p>", "Eine Regel mit dem Namen \"sources\" existiert nicht"},
    {"<p><zel:_sources/>t</p>", "<p>t</p>", "Eine Regel mit dem Namen \"_sources\" existiert nicht"},
    {"<p><zel:Content>name</zel:Content>t</p>", "<p>t</p>",
     "Eine Regel mit dem Namen \"Content\" existiert nicht"},
    {"<p zel:_content=\"name\">t</p>", "<p>t</p>", nullptr},
    {"<p x:content=\"name\" xmlns:x=\"urn:xslt-zel\">t</p>", "<p xmlns:x=\"urn:xslt-zel\">Anna</p>", nullptr},
    {"<p y:content=\"name\" xmlns:y=\"urn:other\">t</p>", "<p xmlns:y=\"urn:other\" y:content=\"name\">t</p>",
     nullptr},
};

// The namespace decides, not the prefix: "x" bound to urn:xslt-zel runs the rule and the attribute
// goes, while "y" bound to another namespace stays untouched. A leading underscore switches a
// known rule off without an error, but "_sources" is still reported because "sources" is no rule.
TEST_F(RuleFramework, RulesAreFoundByNamespaceAndExactName)
{
    output.Show = seNone;
    CheckWalks(NameCases);
}

const TWalkCase IdentCases[] = {
    // The copy runs when the walk reaches the target.
    {"<p><zel:content ident=\"t\">name</zel:content>keep</p><span id=\"t\">old</span>",
     "<p>keep</p><span id=\"t\">Anna</span>", nullptr},
    // An id with both quotes is found as it is written.
    {"<p><zel:content ident=\"a&quot;b'c\">name</zel:content>keep</p><span id=\"a&quot;b'c\">old</span>",
     "<p>keep</p><span id=\"a&quot;b'c\">Anna</span>", nullptr},
    // A target the walk has already passed gets the rule at once.
    {"<span id=\"t\">old</span><p><zel:content ident=\"t\">name</zel:content>keep</p>",
     "<span id=\"t\">Anna</span><p>keep</p>", nullptr},
    {"<p><zel:content ident=\"nix\">name</zel:content>keep</p>", "<p>keep</p>",
     "Ein Element mit der ID \"nix\" existiert nicht"},
    {"<ul><li>1</li><li>2</li></ul><p><zel:attribute match=\"//li\" "
     "name=\"class\">'x'</zel:attribute>keep</p>",
     "<ul><li class=\"x\">1</li><li class=\"x\">2</li></ul><p>keep</p>", nullptr},
};

// The rule element leaves its place in each case, also when its target is missing, and the text
// "keep" beside it must survive. With match the rule applies to each node found, so both li
// elements get the class.
TEST_F(RuleFramework, IdentAndMatchRelocateTheRule)
{
    output.Show = seNone;
    CheckWalks(IdentCases);
}

// The output keeps its default seAll here, so the message lands in the result. Only the start is
// compared, because the first message goes on after the part given; the Error column is not read.
TEST_F(RuleFramework, ErrorsAreShownInPlace)
{
    const TWalkCase cases[] = {
        {"<span zel:content=\"'a'b'\">old</span>",
         "<span>Fehler in Content-Regel bei Element \"//div/span\": ", nullptr},
        {"<head><zel:sources/></head>",
         "<head><p>Fehler bei der Sources-Regel: Eine Regel mit dem Namen \"sources\" existiert "
         "nicht</p></head>",
         nullptr},
    };
    for (const TWalkCase &c : cases) {
        SCOPED_TRACE(c.Body);
        EXPECT_TRUE(RunBody(c.Body).startsWith(QString::fromUtf8(c.Result)));
    }
}

// A rule that only asks one parameter whether it holds "onError".
class TBreakRule : public TRule
{
public:
    using TRule::TRule;
    // Kept by Apply so that the test can read the answer after ExecRule.
    bool Answer = false;

protected:
    void Apply(TContext &context) override
    {
        Answer = IsParamValue(context, parBreak, QStringLiteral("onError"));
    }
};

// A missing parameter answers false silently, whereas another value answers false and logs the one
// value allowed.
TEST_F(RuleFramework, IsParamValueAcceptsOnlyTheValueOrNothing)
{
    const struct
    {
        const char *Rule;
        bool Answer;
        const char *Error;
    } cases[] = {
        {"<zel:repeat break=\"onError\"/>", true, nullptr},
        {"<zel:repeat/>", false, nullptr},
        {"<zel:repeat break=\"always\"/>", false, "Ungültiger Wert für Parameter break: \"onError\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Rule);
        // The cases share one session, so an error of the case before would otherwise count here.
        session.ErrorLog().Clear();
        ASSERT_TRUE(doc.LoadXml(QStringLiteral("<div xmlns:zel=\"urn:xslt-zel\">%1</div>")
                                    .arg(QString::fromUtf8(c.Rule))
                                    .toUtf8()));
        TShuttle shuttle;
        shuttle.Source = &source;
        shuttle.Session = &session;
        shuttle.Doc = &doc;
        TContext context;
        context.Init();
        context.HtmlNode = doc.DocumentElement();
        context.SourceNode = source.Document().DocumentElement();
        // The rule element must be the first child of the root, so the template text has no blank
        // before it.
        TBreakRule rule(doc.DocumentElement()->children, ruleRepeat, 0, shuttle);
        rule.Prepare(context);
        rule.ExecRule(context);
        EXPECT_EQ(rule.Answer, c.Answer);
        if (c.Error)
            EXPECT_EQ(S(Errors()), c.Error);
        else
            EXPECT_TRUE(Errors().isEmpty());
    }
}

TEST_F(RuleFramework, ProgressIsAskedOnlyAfterTheInterval)
{
    int events = 0;
    session.OnProgress = [&events](TProgType type, const QVariant &, bool &abort) {
        EXPECT_EQ(type, progIdle);
        ++events;
        abort = true;
    };
    // A fast walk stays within the interval: no event, every rule runs.
    EXPECT_EQ(S(RunBody("<p zel:content=\"name\"/><p zel:content=\"price\"/>")), "<p>Anna</p><p>12.5</p>");
    EXPECT_EQ(events, 0);
    EXPECT_EQ(stop, TStop::sNone);

    // After the interval the first element with rules asks; the abort answer ends the walk there.
    delayBeforeWalk = 300;
    // The first element keeps its attribute, so the question comes before its rules run. One event
    // in total shows that the second element was not reached.
    EXPECT_EQ(S(RunBody("<p zel:content=\"name\">a</p><p zel:content=\"price\">b</p>")),
              "<p zel:content=\"name\">a</p><p zel:content=\"price\">b</p>");
    EXPECT_EQ(events, 1);
    EXPECT_EQ(stop, TStop::sAbort);
}

} // namespace

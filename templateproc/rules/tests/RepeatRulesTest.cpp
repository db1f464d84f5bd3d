#include "templateproc/rules/tests/RuleFixture.h"

#include "templateproc/core/xml/Zep.Report.Types.h"

#include <libxml/tree.h>

namespace {

const char *const Data = "<data><item><n>a</n></item><item><n>b</n></item><item><n>c</n></item></data>";

class RepeatRules : public RuleFixture
{
protected:
    RepeatRules() { AddData(QString::fromUtf8(Data)); }

    // The index texts of the repetitions in the transformation report, in order.
    QStringList ReportedIndexes()
    {
        QStringList indexes;
        for (xmlNode *index : session.Report()->Report().SelectNodes(QStringLiteral("//rule/@index")))
            indexes << QString::fromUtf8(reinterpret_cast<const char *>(index->children->content));
        return indexes;
    }
};

const TWalkCase IterateCases[] = {
    // Copies stand where the pattern stood; the pattern and its id are gone.
    {"<ul><li id=\"i\" class=\"c\"><zel:iterate order=\"descending\">3</zel:iterate>"
     "<zel:inline>$index</zel:inline>/<zel:inline>$position</zel:inline>/<zel:inline>$count</zel:inline>"
     "</li><li>end</li></ul>",
     "<ul><li class=\"c\">1/3/3</li><li class=\"c\">2/2/3</li><li class=\"c\">3/1/3</li><li>end</li></ul>",
     nullptr},
    {"<ul><li zel:iterate=\"2\"><zel:inline>$position</zel:inline></li></ul>",
     "<ul><li>1</li><li>2</li></ul>", nullptr},
    {"<ul><li zel:iterate=\"0\">x</li><li>y</li></ul>", "<ul><li>y</li></ul>", nullptr},
    {"<ul><li zel:iterate=\"-2\">x</li><li>y</li></ul>", "<ul><li>y</li></ul>", nullptr},
    // Each copy keeps the indentation that the pattern had.
    {"<ul>\n  <li zel:iterate=\"2\">x</li>\n</ul>", "<ul>\n  <li>x</li>\n  <li>x</li>\n</ul>", nullptr},
    // A count from the data beyond the session's limit is refused; the element then stays once.
    {"<ul><li zel:iterate=\"100001\">x</li></ul>",
     "<ul><li>Fehler in Iterate-Regel bei Element \"//div/ul/li\": Die Anzahl der Wiederholungen 100001 "
     "übersteigt die Grenze von 100000</li></ul>",
     "Die Anzahl der Wiederholungen 100001 übersteigt die Grenze von 100000"},
    // An invalid break value stops the rule before any copy; the element is walked once.
    {"<p><zel:iterate break=\"always\">2</zel:iterate><b zel:content=\"'x'\"/></p>",
     "<p>Fehler in Iterate-Regel bei Element \"//div/p\": Ungültiger Wert für Parameter break: "
     "\"onError\"</p>",
     "Ungültiger Wert für Parameter break: \"onError\""},
};

TEST_F(RepeatRules, IterateCopiesThePatternCountTimes)
{
    CheckWalks(IterateCases);
}

const TWalkCase RepeatCases[] = {
    {"<p zel:repeat=\"item\"><zel:inline>n</zel:inline>:<zel:inline>$index</zel:inline>:"
     "<zel:inline>$count</zel:inline></p>",
     "<p>a:1:3</p><p>b:2:3</p><p>c:3:3</p>", nullptr},
    {"<p zel:repeat=\"nothing\">x</p><i>y</i>", "<i>y</i>", nullptr},
    // break stops after the current copy, whose rest still runs; false changes nothing.
    {"<p><zel:repeat>item</zel:repeat><zel:break>true()</zel:break><zel:inline>n</zel:inline></p>",
     "<p>a</p>", nullptr},
    {"<p><zel:repeat>item</zel:repeat><zel:break>false()</zel:break><zel:inline>n</zel:inline></p>",
     "<p>a</p><p>b</p><p>c</p>", nullptr},
    {"<p><zel:repeat>item</zel:repeat><zel:break/><zel:inline>n</zel:inline></p>", "<p>a</p>", nullptr},
    // A break outside any repetition does nothing.
    {"<p><zel:break/>x</p>", "<p>x</p>", nullptr},
    // A break in the inner repetition stops only that one.
    {"<div zel:iterate=\"2\"><i zel:repeat=\"item\"><zel:break/><zel:inline>n</zel:inline></i></div>",
     "<div><i>a</i></div><div><i>a</i></div>", nullptr},
};

TEST_F(RepeatRules, RepeatCopiesThePatternPerNodeAndBreakEndsIt)
{
    CheckWalks(RepeatCases);
}

const TWalkCase DeclarationCases[] = {
    // A namespace declared above the pattern is not declared again in any copy.
    {"<section xmlns:a=\"urn:a\"><p a:k=\"v\" zel:repeat=\"item\"><a:i zel:content=\"n\"/></p></section>",
     "<section xmlns:a=\"urn:a\"><p a:k=\"v\"><a:i>a</a:i></p><p a:k=\"v\"><a:i>b</a:i></p>"
     "<p a:k=\"v\"><a:i>c</a:i></p></section>",
     nullptr},
    // The pattern's own declaration comes with every copy, unless the scope makes it already.
    {"<p xmlns:b=\"urn:b\" b:k=\"v\" zel:repeat=\"item\"/>",
     "<p xmlns:b=\"urn:b\" b:k=\"v\"/><p xmlns:b=\"urn:b\" b:k=\"v\"/><p xmlns:b=\"urn:b\" b:k=\"v\"/>",
     nullptr},
    {"<section xmlns:a=\"urn:a\"><p zel:repeat=\"item\"><i xmlns:a=\"urn:a\" a:k=\"v\"/></p></section>",
     "<section xmlns:a=\"urn:a\"><p><i a:k=\"v\"/></p><p><i a:k=\"v\"/></p><p><i a:k=\"v\"/></p></section>",
     nullptr},
    // The xml prefix is bound without any declaration.
    {"<p xml:lang=\"de\" zel:repeat=\"item\"/>",
     "<p xml:lang=\"de\"/><p xml:lang=\"de\"/><p xml:lang=\"de\"/>", nullptr},
    // A prefix bound anew below the scope keeps its own namespace in the copies.
    {"<section xmlns:a=\"urn:a\"><p zel:repeat=\"item\"><i xmlns:a=\"urn:other\" a:k=\"v\"/></p></section>",
     "<section xmlns:a=\"urn:a\"><p><i xmlns:a=\"urn:other\" a:k=\"v\"/></p>"
     "<p><i xmlns:a=\"urn:other\" a:k=\"v\"/></p><p><i xmlns:a=\"urn:other\" a:k=\"v\"/></p></section>",
     nullptr},
};

TEST_F(RepeatRules, CopiesUseTheDeclarationsInScope)
{
    CheckWalks(DeclarationCases);
}

// Every copy meets the same rule names again: each still makes its rule, the disabled one stays disabled
// and the name of no rule fails in every copy.
TEST_F(RepeatRules, EveryCopyDecodesItsRuleNamesAlike)
{
    output.Show = seNone;
    CheckWalk(
        {"<p zel:repeat=\"item\"><b zel:_content=\"n\">t</b><i zel:content=\"n\">t</i>"
         "<u><zel:Content>n</zel:Content>u</u></p>",
         "<p><b>t</b><i>a</i><u>u</u></p><p><b>t</b><i>b</i><u>u</u></p><p><b>t</b><i>c</i><u>u</u></p>",
         "Eine Regel mit dem Namen \"Content\" existiert nicht|"
         "Eine Regel mit dem Namen \"Content\" existiert nicht|"
         "Eine Regel mit dem Namen \"Content\" existiert nicht"});
}

TEST_F(RepeatRules, BreakOnErrorStopsAfterTheFailingCopy)
{
    const struct
    {
        const char *Break;
        int Copies;
    } cases[] = {{"onError", 1}, {"", 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Break);
        session.ErrorLog().Clear();
        const QString result = RunBody(
            QStringLiteral("<p><zel:repeat break=\"%1\">item</zel:repeat><b zel:content=\"'a'b'\"/></p>")
                .arg(QLatin1String(c.Break))
                .toUtf8()
                .constData());
        EXPECT_EQ(result.count(QStringLiteral("<p><b>Fehler in Content-Regel")), c.Copies) << S(result);
        EXPECT_EQ(Errors().size(), c.Copies);
    }
}

TEST_F(RepeatRules, RulesOfLowerRankRunOnceAndHigherOnesInEveryCopy)
{
    // select (rank 8) runs before iterate (rank 11), content (rank 26) in each of the copies.
    output.Show = seNone;
    RunBody("<p zel:select=\"'x'y'\" zel:iterate=\"2\" zel:content=\"'a'b'\"/>");
    const TXMLDOMDocument &log = session.ErrorLog().Report();
    EXPECT_EQ(log.SelectNodes(QStringLiteral("//*[@rule='select']")).size(), 1u);
    EXPECT_EQ(log.SelectNodes(QStringLiteral("//*[@rule='content']")).size(), 2u);
}

TEST_F(RepeatRules, NestedRepetitionsReportTheirIndexes)
{
    session.RequireReport();
    EXPECT_EQ(S(RunBody("<div zel:iterate=\"2\"><i zel:repeat=\"item[position() &lt; 3]\">"
                        "<zel:inline>n</zel:inline></i></div>")),
              "<div><i>a</i><i>b</i></div><div><i>a</i><i>b</i></div>");
    EXPECT_EQ(S(ReportedIndexes()), "1|1-1|1-2|2|2-1|2-2");
}

} // namespace

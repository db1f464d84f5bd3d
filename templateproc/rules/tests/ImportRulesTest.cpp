#include "templateproc/rules/tests/RuleFixture.h"

#include "templateproc/rules/Zep.Rules.Import.h"

#include <libxml/tree.h>

namespace {

const char *const Data = "<data xmlns:zel=\"urn:xslt-zel\"><name>Anna</name>"
                         "<frag><b zel:content=\"name\"/><i>x</i><u zel:content=\"$nesting\"/></frag>"
                         "<txt>plain</txt>"
                         "<self><s zel:import=\"self\"/></self>"
                         "<sourced><zel:source name=\"once\"/><b>s</b></sourced>"
                         "</data>";

class ImportRules : public RuleFixture
{
protected:
    ImportRules()
    {
        AddData(QString::fromUtf8(Data));
        session.IncludePath().SetByCall(dir.path());
    }
};

const TWalkCase ImportCases[] = {
    // The children are appended after the element's own content and their rules run one level deep.
    {"<div zel:import=\"frag\">own</div>", "<div>own<b>Anna</b><i>x</i><u>1</u></div>", nullptr},
    {"<div><zel:import>frag</zel:import>own</div>", "<div>own<b>Anna</b><i>x</i><u>1</u></div>", nullptr},
    // A text node is appended as text, without a walk.
    {"<p zel:import=\"txt/text()\">t:</p>", "<p>t:plain</p>", nullptr},
    {"<p zel:import=\"nothing\">k</p>", "<p>k</p>", nullptr},
    // exchange empties the element first; finding nothing leaves it empty and without rules.
    {"<div zel:exchange=\"frag\">own<b/></div>", "<div><b>Anna</b><i>x</i><u>1</u></div>", nullptr},
    {"<p zel:exchange=\"nothing\" zel:_inline=\"name\">old<b/></p>", "<p/>", nullptr},
    // replace puts a walked copy of the node in the element's place; its attributes and rules go.
    {"<p class=\"k\" zel:replace=\"frag\" zel:_inline=\"name\">old</p>",
     "<frag><b>Anna</b><i>x</i><u>1</u></frag>", nullptr},
    {"<p zel:replace=\"nothing\">old</p><i>y</i>", "<i>y</i>", nullptr},
    // An element that replace gives way to cannot also have attributes set.
    {"<p zel:replace=\"frag\" zel:attribute=\"'x'\">old</p>",
     "<p zel:replace=\"frag\" zel:attribute=\"'x'\">Fehler bei Element \"//div/p\": Die Replace-Regel kann "
     "nicht mit der Attribute-Regel kombiniert werden</p>",
     "Die Replace-Regel kann nicht mit der Attribute-Regel kombiniert werden"},
};

TEST_F(ImportRules, ImportExchangeAndReplaceBringNodesInAndWalkThem)
{
    CheckWalks(ImportCases);
    EXPECT_EQ(session.Nesting, 0);
}

TEST_F(ImportRules, IncludeAppendsTheRootContentOfAFile)
{
    Write(QStringLiteral("part.xml"),
          "<include xmlns:zel=\"urn:xslt-zel\"><b zel:content=\"name\"/>!</include>");
    const TWalkCase cases[] = {
        {"<p zel:include=\"part.xml\">k</p>", "<p>k<b>Anna</b>!</p>", nullptr},
        {"<p zel:include=\"\">k</p>", "<p>k</p>", nullptr},
    };
    CheckWalks(cases);
}

TEST_F(ImportRules, AnUnreadableIncludeFileIsARuleError)
{
    const QString result = RunBody("<p zel:include=\"missing.xml\">k</p><i zel:content=\"name\"/>");
    EXPECT_TRUE(result.startsWith(QStringLiteral("<p>Fehler in Include-Regel bei Element \"//div/p\": ")))
        << S(result);
    EXPECT_TRUE(result.endsWith(QStringLiteral("</p><i>Anna</i>"))) << S(result);
    const QStringList errors = Errors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Einfüge-Datei"))) << S(errors);
}

TEST_F(ImportRules, ASelfImportEndsAtTheNestingLimit)
{
    const struct
    {
        int MaxNesting;
        int Levels;
        const char *Error;
    } cases[] = {
        {100, 100, "Maximale Aufruftiefe für Rekursion erreicht"},
        {5, 5, "Maximale Aufruftiefe für Rekursion erreicht"},
        // A limit the walk cannot take is capped.
        {100000, TRecursion::MaxNestingCap,
         "Maximale Aufruftiefe für Rekursion erreicht (höchstens 400 Ebenen, die Einstellung von 100000 ist "
         "zu hoch)"},
    };
    output.Show = seNone;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.MaxNesting);
        session.ErrorLog().Clear();
        session.MaxNesting = c.MaxNesting;
        const QString result = RunBody("<div zel:import=\"self\"/>");
        EXPECT_EQ(S(Errors()), c.Error);
        // Every level left one s element in the output, and the innermost one keeps its copy unwalked.
        EXPECT_EQ(result.count(QStringLiteral("<s")), c.Levels + 1);
        EXPECT_EQ(session.Nesting, 0);
    }
}

TEST_F(ImportRules, SourcesOfAFragmentImportedTwiceAreAddedOnce)
{
    output.Show = seNone;
    EXPECT_EQ(S(RunBody("<p zel:import=\"sourced\"/><p zel:import=\"sourced\"/>")),
              "<p><b>s</b></p><p><b>s</b><once/></p>");
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors());
    // The source went where the imported XML came from, so the second import brought it along.
    EXPECT_EQ(source.Document().SelectNodes(QStringLiteral("//once")).size(), 1);
}

} // namespace

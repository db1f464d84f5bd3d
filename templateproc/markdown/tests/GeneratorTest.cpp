/*
 * Runs small documents through the parser with test generators and checks the element tree, the
 * written XML, the trace and the counters. Special generators are registered before the standard
 * ones, which would otherwise be asked first, and parsing comes after both. A kit can parse
 * several sources in a row with the same generators. Where two different trees would give the same
 * XML, the tests look at the elements themselves.
 */
#include "MdTestKit.h"

#include "templateproc/markdown/Md.Attribute.h"
#include "templateproc/markdown/Md.Parser.h"

#include <gtest/gtest.h>

using namespace MdTest;

namespace {

// Handed to TTestPaired as the function that makes its element, so one generator class can serve
// different markup characters and element types.
TElement *NewEmphasis(TGenerator_ *generator, int start)
{
    return new TEmphasis(generator, start);
}

TElement *NewStrong(TGenerator_ *generator, int start)
{
    return new TStrong(generator, start);
}

// Inline markup before the standard generators, so that it gets its characters first.
class GeneratorTest : public ::testing::Test
{
protected:
    TKit kit;
};

} // namespace

TEST_F(GeneratorTest, BlockLoopKeepsBlankLinesBetweenBlocks)
{
    kit.AddStandard();
    // Positions 1 to 3 hold "a b", 4 and 5 the two line ends. The blank line is a child of the
    // body but leaves no trace in the XML, hence three children for two paragraphs.
    TElement *body = kit.Parse(QStringLiteral("a b\n\ncd"));
    EXPECT_EQ(kit.Xml(), QStringLiteral("<body><p>a b</p><p>cd</p></body>"));
    ASSERT_EQ(body->ChildCount(), 3);
    EXPECT_TRUE(dynamic_cast<TBlankLine *>(body->Elements()->At(1)));
    EXPECT_EQ(body->Elements()->At(1)->StartPos(), 4)
        << "the blank line starts at the end of the line before";
    EXPECT_EQ(kit.Statistics.ElementCount, 5u) << "body, two paragraphs and their texts; not the blank line";
    EXPECT_LE(kit.Statistics.MissCount, kit.Statistics.SeekCount);
    EXPECT_GT(kit.Statistics.SeekCount, 0u);
}

TEST_F(GeneratorTest, InlineMarkupCases)
{
    struct TCase
    {
        const char *name;
        QString source;
        QString xml;
    };
    kit.Add<TTestPaired>(kit.Inline(), QChar('*'), NewEmphasis);
    // Makes the same element as the '_' generator and differs in gfRestart. With the flag a failed
    // element is given up and its position offered again; without it the opening markup is turned
    // into text. The XML looks alike in both cases, so the next test examines the tree.
    kit.Add<TTestPaired>(kit.Inline(), QChar('+'), NewStrong, gfRestart);
    kit.Add<TTestPaired>(kit.Inline(), QChar('_'), NewStrong);
    kit.AddStandard();
    // In "*a *b* c*" the second star opens an inner element and the third closes it, which cancels
    // the outer one. The last star then has nothing left to close, so the first and the last are
    // both written as text.
    const std::vector<TCase> cases = {
        {"closed emphasis", "a *bc* d", "<body><p>a <em>bc</em> d</p></body>"},
        {"never closed: the opening markup becomes text", "_ab", "<body><p>_ab</p></body>"},
        {"a given-up element leaves the position to the next generator", "+ab", "<body><p>+ab</p></body>"},
        {"the outer closer ends an open inner element", "*a _b*", "<body><p><em>a _b</em></p></body>"},
        {"closing cancels an enclosing element of the same class", "*a *b* c*",
         "<body><p>*a <em>b</em> c*</p></body>"},
        {"a closer after a blank closes nothing", "*a *", "<body><p>*a *</p></body>"},
    };
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.name);
        kit.Parse(test.source);
        EXPECT_EQ(kit.Xml(), test.xml);
    }
}

TEST_F(GeneratorTest, RestartBarsOnlyTheGeneratorThatGaveUp)
{
    auto *strong = kit.Add<TTestPaired>(kit.Inline(), QChar('+'), NewStrong, gfRestart);
    kit.AddStandard();
    TElement *body = kit.Parse(QStringLiteral("+ab"));
    const TElement *paragraph = body->FirstChild();
    ASSERT_TRUE(paragraph);
    ASSERT_EQ(paragraph->ChildCount(), 2);
    EXPECT_TRUE(dynamic_cast<const TSymbol *>(paragraph->FirstChild()))
        << "the character generator took the '+'";
    EXPECT_EQ(paragraph->FirstChild()->Generator(), kit.Char);
    // Position 1 is where the generator gave up during the parse, and that memory outlasts the
    // parse.
    int cursor = 1;
    EXPECT_FALSE(strong->Detection(cursor, body->FirstChild())) << "refused where it gave up";
    // Puts the second attempt at the same place whatever the first call did to the cursor, so that
    // Init is the only difference.
    cursor = 1;
    kit.Finders().Init(&kit.Session());
    EXPECT_TRUE(strong->Detection(cursor, body->FirstChild())) << "Init clears the refused position";
}

TEST_F(GeneratorTest, CodeLinesEndWithNewLinesAndTheLoopStopsWithoutProgress)
{
    kit.AddStandard();
    TElement *body = kit.Parse(QStringLiteral("    a\n\n\tb  \nc"));
    ASSERT_EQ(body->ChildCount(), 2);
    const TElement *code = body->FirstChild();
    ASSERT_TRUE(dynamic_cast<const TBlockCode *>(code));
    // Writes one entry per child as class, an optional "!" for a blank line, and the trimmed text.
    // Of the two line ends between "a" and "b" the first counts as a blank line and the second
    // does not.
    QStringList kinds;
    for (const TElement *child : *code->Elements())
        kinds.append(ClassNameOf(typeid(*child)) + (child->IsBlankLine() ? QStringLiteral("!") : QString()) +
                     QStringLiteral(":") + child->GetText().trimmed());
    EXPECT_EQ(kinds, QStringList({"TText:a", "TNewLine!:", "TNewLine:", "TText:b"}));
    EXPECT_EQ(kit.Xml(), QStringLiteral("<body><code>a&#13;\n&#13;\nb</code><p>c</p></body>"));
    // An upper bound rather than an exact count: it catches a loop that keeps asking at the same
    // position.
    EXPECT_LT(kit.Undef->Detections, 10) << "a detector that does not move may not run the loop for ever";
}

TEST_F(GeneratorTest, SingleCodeLineAtTheEndStopsAtTheSentinel)
{
    kit.AddStandard();
    // No line end follows the "a", so the code loop has to stop at the end of the source instead
    // of at an unindented line.
    kit.Parse(QStringLiteral("    a"));
    EXPECT_EQ(kit.Xml(), QStringLiteral("<body><code>a</code></body>"));
    EXPECT_LT(kit.Undef->Detections, 10);
}

TEST_F(GeneratorTest, DelegateMountsItsFirstItemWithoutDetectingAgain)
{
    // The item generator is created first because the list generator takes a pointer to it. It
    // goes into the delegate list, not into the block list.
    auto *item = kit.Add<TTestItem>(kit.Delegate());
    kit.Add<TTestList>(kit.Block(), item);
    kit.AddStandard();
    kit.Parse(QStringLiteral("- a\n- b\n\nc"));
    EXPECT_EQ(kit.Xml(), QStringLiteral("<body><ul><li><p>a</p></li><li><p>b</p></li></ul><p>c</p></body>"));
    kit.Parse(QStringLiteral("-a"));
    EXPECT_EQ(kit.Xml(), QStringLiteral("<body><p>-a</p></body>")) << "no marker space, no list";
}

TEST_F(GeneratorTest, AttributeBlockAtTheLineEnd)
{
    struct TCase
    {
        const char *name;
        QString source;
        QString xml;
    };
    kit.Add<TTestAttribs>(kit.Inline());
    kit.Add<TTestIdAttrib>(kit.Attribute());
    kit.AddStandard();
    // In "ab {#x y}" the id is read but " y" is left over, so the whole block is given up and the
    // id does not reach the paragraph. In the accepted case the blank before the brace stays in
    // the text.
    const std::vector<TCase> cases = {
        {"attributes go to the paragraph", "ab {#x}", "<body><p id=\"x\">ab </p></body>"},
        {"an unread rest cancels the block, which is read again as text", "ab {#x y}",
         "<body><p>ab {#x y}</p></body>"},
        {"one character is no block", "ab {x}", "<body><p>ab {x}</p></body>"},
        {"not at the line end", "ab {#x} c", "<body><p>ab {#x} c</p></body>"},
    };
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.name);
        kit.Parse(test.source);
        EXPECT_EQ(kit.Xml(), test.xml);
    }
}

TEST_F(GeneratorTest, ChildAttributesMoveToTheNextElement)
{
    kit.AddStandard();
    TElement *body = kit.Parse(QStringLiteral("ab"));
    auto *pending = new TChildAttribs(kit.Body, 0);
    pending->AddAttribute(new TIdAttr(QStringLiteral("n")));
    body->Add(pending);
    auto *line = kit.Block()->FindByClass<TTestLine>();
    // Not added to the body, so the test has to delete it at the end.
    TElement *paragraph = new TParagraph(line, 3);
    line->TakeChildAttributes(body, paragraph);
    ASSERT_TRUE(paragraph->Attributes());
    EXPECT_EQ(paragraph->Attributes()->front()->Value(), QStringLiteral("n"));
    // Either no attribute list or an empty one counts as moved.
    EXPECT_FALSE(pending->Attributes() && !pending->Attributes()->empty());
    delete paragraph;
}

TEST_F(GeneratorTest, TraceLinesOfBeginAndEnd)
{
    kit.AddStandard();
    QStringList trace;
    // The session has to be opened before a trace list can be set on it.
    kit.Open();
    kit.Session().SetTrace(&trace);
    kit.Parse(QStringLiteral("    a"));
    // Stops the test here if lines are missing, since at() must not be called with an index
    // outside the list.
    ASSERT_GE(trace.size(), 3);
    // Nesting is shown by four blanks per level, the number in brackets is the cursor. Code begins
    // at 5, behind its indent, and the text run at 6, behind the "a" it has already taken.
    EXPECT_EQ(trace.at(0), QStringLiteral("[1] TTestBody Begin"));
    EXPECT_EQ(trace.at(1), QStringLiteral("    [5] TTestCode Begin"));
    EXPECT_EQ(trace.at(2), QStringLiteral("        [6] TTestTextRun Begin"))
        << "the cursor behind the markup";
    EXPECT_TRUE(trace.contains(QStringLiteral("    [6] TTestCode End = False")));
}

TEST_F(GeneratorTest, RevertToTextShowsTheMarkupOfItsOwnSession)
{
    kit.AddStandard();
    TElement *body = kit.Parse(QStringLiteral("x [ref] y"));
    // The link covers "[ref]": '[' at 3, the text from 4, ']' at 7, and 8 as the end behind it.
    // The brackets are in no child element, so reverting has to fetch them from the source.
    auto *link = new THyperlink(kit.Text, 3);
    link->Add(new TString(kit.Text, 4, QStringLiteral("ref")));
    link->Close(8);
    link->Finalize();
    body->Add(link);
    kit.Text->RevertToText(link);
    EXPECT_TRUE(link->Canceled());
    EXPECT_EQ(WriteXml(link), QStringLiteral("[ref]"));
}

TEST_F(GeneratorTest, FollowsBlankAndFindPrevBlock)
{
    auto *item = kit.Add<TTestItem>(kit.Delegate());
    kit.Add<TTestList>(kit.Block(), item);
    kit.AddStandard();
    TElement *body = kit.Parse(QStringLiteral("a\n\n- b\n- c"));
    ASSERT_EQ(body->ChildCount(), 3);
    TElement *list = body->Elements()->At(2);
    TElement *first = list->Elements()->At(0);
    TElement *second = list->Elements()->At(1);

    auto *before = new TParagraph(nullptr, 0);
    // Index 1 is the blank line and 2 the list, so this lands between them. Deleting a trial
    // paragraph before the next one is inserted restores the parsed tree.
    body->AddAt(2, before);
    EXPECT_TRUE(TBlockGenerator::FollowsBlank(before)) << "its previous sibling is a blank line";
    before->Delete();
    auto *inside = new TParagraph(nullptr, 0);
    // As first child of the first item it has no sibling before it, nor has the item. The search
    // climbs to the list and looks at what stands before that.
    first->AddFirst(inside);
    EXPECT_TRUE(TBlockGenerator::FollowsBlank(inside)) << "the previous sibling of the list";
    inside->Delete();
    auto *after = new TParagraph(nullptr, 0);
    body->Add(after);
    EXPECT_FALSE(TBlockGenerator::FollowsBlank(after)) << "the list ends with text";
    after->Delete();
    auto *top = new TParagraph(nullptr, 0);
    body->AddFirst(top);
    EXPECT_TRUE(TBlockGenerator::FollowsBlank(top)) << "nothing precedes it";
    top->Delete();

    const TElement *previous = TBlockGenerator::FindPrevBlock(second, typeid(TParagraph));
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous, first->FirstChild()) << "the paragraph of the first item";
    // No list item lies below the first one, so the starting element itself is the answer.
    EXPECT_EQ(TBlockGenerator::LastDescendant(first, typeid(TListItem)), first);

    // The elements held above belong to the previous parse and are not used from here on.
    kit.Parse(QStringLiteral("a\n\n"));
    EXPECT_TRUE(TBlockGenerator::FollowsBlank(kit.Session().Body())) << "its last child is a blank line";
}

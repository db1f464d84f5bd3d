/*
 * Checks the trimmer's passes over an element tree: dropping empty elements, stripping white space
 * at the ends of lines, merging adjacent text and laying out blocks on indented lines. A test lets
 * the kit parse a short source to get a real body, then often clears it and builds the children by
 * hand to set up an exact tree. It runs a pass and looks at child counts, element pointers or the
 * written XML. The passes change the tree in place, so a second pass in a test sees what the first
 * one left.
 */
#include "MdTestKit.h"

#include "templateproc/markdown/Md.Attribute.h"
#include "templateproc/markdown/Md.Trim.h"

#include <gtest/gtest.h>

using namespace MdTest;

namespace {

// GoogleTest builds a new fixture for each test, so neither session nor trimmer state passes from
// one test to the next. The kit must be open before the trimmer is given its session.
class TrimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kit.AddStandard();
        kit.Open();
        trimmer.Init(&kit.Session());
    }
    // Adds a finished element: it is attached to the parent first, then closed and finalized. A
    // stop position of 0 is replaced by 1. The first constructor argument is null here, so texts
    // that take their characters from kit.Text are built by hand instead.
    template <class T, class... Args>
    T *Closed(TElement *parent, Args &&...args)
    {
        auto *element = new T(nullptr, std::forward<Args>(args)...);
        parent->Add(element);
        element->Close(element->StopPos() ? element->StopPos() : 1);
        element->Finalize();
        return element;
    }

    TKit kit;
    TTrimGenerator trimmer;
};

} // namespace

TEST_F(TrimTest, EmptyElementsGoBeforeWhiteSpaceIsTrimmed)
{
    TElement *body = kit.Parse(QStringLiteral("a"));
    body->Clear();
    // Has two children when the pass begins, but the text spans nothing (start and stop are both
    // 1) and the emphasis has no content, so the paragraph must go with them.
    auto *allEmpty = Closed<TParagraph>(body, 1);
    Closed<TText>(allEmpty, 1, 1);
    Closed<TEmphasis>(allEmpty, 1);
    auto *kept = Closed<TParagraph>(body, 1);
    Closed<TString>(kept, 1, QStringLiteral("x"));
    Closed<TText>(kept, 1, 1);
    auto *white = Closed<TParagraph>(body, 1);
    Closed<TBlank>(white, 1);
    auto *definition = new TMacro(nullptr, 1, QStringLiteral("m"), TAsDefinition{});
    body->Add(definition);
    auto *image = Closed<TImage>(body, 1);
    image->AddAttribute(new TSrcAttr(QStringLiteral("i.png")));

    trimmer.TrimEmpty(body);
    // Five children went in; kept, white, definition and image stay, in this order. The blank
    // still counts as content for TrimEmpty, which is why white is at index 1 afterwards.
    ASSERT_EQ(body->ChildCount(), 4);
    EXPECT_EQ(body->FirstChild(), kept);
    EXPECT_EQ(kept->ChildCount(), 1);
    EXPECT_EQ(body->Elements()->At(2), definition) << "definitions stay";
    EXPECT_EQ(body->LastChild(), image) << "an image with attributes is not empty";
    trimmer.TrimLine(body);
    EXPECT_EQ(body->Elements()->At(1), white) << "white space trimmed later leaves its element";
    EXPECT_FALSE(white->HasChildren());
}

TEST_F(TrimTest, LineTrimmingTakesStrictSpaceOnlyAndSparesFencedCode)
{
    TElement *body = kit.Parse(QStringLiteral("a"));
    body->Clear();
    // The leading new line and blank and the trailing blank line go; the non-breaking space stays
    // although it is last.
    auto *paragraph = Closed<TParagraph>(body, 1);
    Closed<TNewLine>(paragraph, 1);
    Closed<TBlank>(paragraph, 1);
    Closed<TString>(paragraph, 1, QStringLiteral("x"));
    Closed<TNbSpace>(paragraph, 1);
    Closed<TBlankLine>(paragraph, 1);
    auto *breaking = Closed<TParagraph>(body, 1);
    Closed<TBreak>(breaking, 1);
    Closed<TString>(breaking, 1, QStringLiteral("y"));
    // The new lines at both ends would go in a paragraph; here they belong to the code.
    auto *fenced = Closed<TFencedBlockCode>(body, 1);
    Closed<TNewLine>(fenced, 1);
    Closed<TString>(fenced, 1, QStringLiteral("code"));
    Closed<TNewLine>(fenced, 1);
    auto *blankFirst = Closed<TBlankLine>(body, 1);

    trimmer.TrimLine(body);
    EXPECT_NE(body->FirstChild(), blankFirst);
    EXPECT_EQ(body->ChildCount(), 3) << "the trailing blank line of the body went";
    EXPECT_EQ(WriteXml(paragraph), QStringLiteral("<p>x\u00A0</p>"));
    EXPECT_EQ(breaking->ChildCount(), 2) << "a line break is no strict space";
    EXPECT_EQ(fenced->ChildCount(), 3);
}

TEST_F(TrimTest, AdjacentTextPiecesMerge)
{
    TElement *body = kit.Parse(QStringLiteral("ab cd"));
    TElement *paragraph = body->FirstChild();
    paragraph->Clear();
    // Positions count from 1 and the stop is exclusive: in "ab cd", 1 to 3 is "ab", the blank is
    // at 3, and 4 to 6 is "cd".
    auto *first = new TText(kit.Text, 1, 3);
    paragraph->Add(first);
    first->Close(3);
    Closed<TBlank>(paragraph, 3);
    // Canceled, so its "gone" must not show up in the merged value, yet its stop of 4 becomes the
    // stop of the merged string.
    auto *canceled = Closed<TString>(paragraph, 3, QStringLiteral("gone"));
    canceled->Cancel();
    canceled->Close(4);
    auto *emphasis = Closed<TEmphasis>(paragraph, 4);
    Closed<TSymbol>(emphasis, 4, QChar('c'));
    auto *last = new TText(kit.Text, 4, 6);
    paragraph->Add(last);
    last->Close(6);
    Closed<TSymbol>(paragraph, 6, QChar('!'));
    // The second string makes this a definition, which must not be drawn into the run before it,
    // so "cd!" ends there.
    paragraph->Add(new TString(nullptr, 6, QStringLiteral("def"), QStringLiteral("v")));

    trimmer.TrimText(body);
    ASSERT_EQ(paragraph->ChildCount(), 4);
    auto *merged = dynamic_cast<TString *>(paragraph->FirstChild());
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->Value(), QStringLiteral("ab "));
    EXPECT_EQ(merged->StartPos(), 1);
    EXPECT_EQ(merged->StopPos(), 4) << "the stop of the last member, though it gives no text";
    EXPECT_EQ(merged->Parent(), paragraph);
    EXPECT_EQ(paragraph->Elements()->At(1), emphasis);
    EXPECT_TRUE(dynamic_cast<TSymbol *>(emphasis->FirstChild())) << "a single text child stays";
    auto *tail = dynamic_cast<TString *>(paragraph->Elements()->At(2));
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->Value(), QStringLiteral("cd!"));
    EXPECT_TRUE(paragraph->LastChild()->IsDefinition());
}

// A paragraph of many runs between other elements (a line of unclosed strong openers leaves one) merges
// each pair of runs into one. Its time, which grows with the runs alone since the merge is one pass, is
// markdown_bench's figure (the unclosed strong openers).
TEST_F(TrimTest, MergingManyRunsLeavesOneRunBetweenTwoElements)
{
    constexpr int Runs = 40000;
    TElement *body = kit.Parse(QStringLiteral("a"));
    TElement *paragraph = body->FirstChild();
    paragraph->Clear();
    // The emphasis keeps neighbouring pairs apart: three children per round become two, the merged
    // "xy" and the emphasis, so 120000 children shrink to 80000.
    for (int index = 0; index < Runs; ++index) {
        Closed<TSymbol>(paragraph, 1, QChar('x'));
        Closed<TSymbol>(paragraph, 1, QChar('y'));
        Closed<TEmphasis>(paragraph, 1);
    }
    trimmer.TrimText(body);
    EXPECT_EQ(paragraph->ChildCount(), 2 * Runs);
    EXPECT_EQ(paragraph->FirstChild()->GetText(), QStringLiteral("xy"));
}

TEST_F(TrimTest, FormattingPutsBlocksOnIndentedLines)
{
    TElement *body = kit.Parse(QStringLiteral("a\nb"));
    // TrimFormat puts in the line ends and two spaces per level; TrimText then runs over the tree
    // with these pieces in it. The carriage return of each line end is written as &#13; in the
    // XML.
    trimmer.TrimFormat(body, 0);
    trimmer.TrimText(body);
    EXPECT_EQ(WriteXml(body), QStringLiteral("<body>&#13;\n  <p>a</p>&#13;\n  <p>b</p>&#13;\n</body>"));

    kit.Parse(QStringLiteral("a"));
    // Takes the body from the session again, since the second Parse makes the earlier pointer
    // unfit to rely on.
    trimmer.TrimFormat(kit.Session().Body(), 0);
    EXPECT_EQ(kit.Xml(), QStringLiteral("<body><p>a</p></body>")) << "a single block needs no lines";
}

TEST_F(TrimTest, FormattingReindentsLinesExceptInFencedCode)
{
    TElement *body = kit.Parse(QStringLiteral("    a\n    b"));
    TElement *code = body->FirstChild();
    trimmer.TrimFormat(body, 0);
    // The code block is at level one, so its closing tag is indented by two spaces and its lines
    // by four.
    EXPECT_EQ(WriteXml(code), QStringLiteral("<code>&#13;\n    a&#13;\n    b&#13;\n  </code>"));

    auto *fenced = new TFencedBlockCode(nullptr, 1);
    body->Add(fenced);
    fenced->Close(1);
    Closed<TString>(fenced, 1, QStringLiteral("x"));
    Closed<TNewLine>(fenced, 1);
    Closed<TString>(fenced, 1, QStringLiteral("y"));
    // Level 3 would show as indentation if it were applied; the lone line end between x and y
    // proves that it is not.
    EXPECT_EQ(trimmer.TrimFormat(fenced, 3), trNone);
    EXPECT_EQ(WriteXml(fenced), QStringLiteral("<code>x&#13;\ny</code>"));
}

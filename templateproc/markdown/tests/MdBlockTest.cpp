/*
 * Checks how lines are grouped into paragraphs, lists, rules, headings, quotes and code, by
 * converting short texts and comparing the complete body. One parameterized test serves a table
 * for each kind of block. A separate test builds deeply nested sources from the depth limit, and a
 * second suite repeats the conversion with element classes switched on. Many cases come in pairs
 * that differ by a single character or blank line, which marks where one block kind gives way to
 * another.
 */
#include "MdConvert.h"

#include "templateproc/markdown/Md.Depth.h"

#include <gtest/gtest.h>

namespace {

class MdBlockTest : public ::testing::TestWithParam<TMdCase>
{
};

// Expected texts hold the body alone, with plain newlines between the lines of a block.
TEST_P(MdBlockTest, Converts)
{
    EXPECT_EQ(MdToXhtml(GetParam().Markdown), GetParam().Body);
}

// Makes the first column of a table the name of the test, so a failing case can be found and run
// by itself. Two rows of one table must not share a name.
std::string CaseName(const ::testing::TestParamInfo<TMdCase> &Info)
{
    return Info.param.Name;
}

// Paragraphs: a paragraph ended by a blank line keeps "p", one ended by another block or the only one
// of the body is written without it; lines without a block marker continue it.
const TMdCase Paragraphs[] = {
    {"SingleParagraphUnwrapped", "Hello world", "<body>Hello world</body>"},
    {"BlankLineKeepsBoth", "one\n\ntwo", "<body><p>one</p><p>two</p></body>"},
    {"LinesContinue", "one\ntwo", "<body>one\ntwo</body>"},
    {"TrailingBlanksVanish", "ab   \ncd  ", "<body>ab\ncd</body>"},
    {"IndentedLineContinues", "one\n  two", "<body>one\ntwo</body>"},
    {"EmptySource", "", "<body></body>"},
};
// Blanks at both ends of a line are dropped while the line break stays: "one\n  two" and
// "one\ntwo" give the same body.
INSTANTIATE_TEST_SUITE_P(Paragraphs, MdBlockTest, ::testing::ValuesIn(Paragraphs), CaseName);

// Lists: the three bullets continue one list, numbers make another kind; tight items lose "p".
const TMdCase Lists[] = {
    {"ThreeBulletsOneList", "- item\n* item\n+ item",
     "<body><ul><li>item</li><li>item</li><li>item</li></ul></body>"},
    {"NumbersOneList", "1. a\n2) b", "<body><ol><li>a</li><li>b</li></ol></body>"},
    {"NumberWithPointAndBracket", "1.) x", "<body><ol><li><p>x</p></li></ol></body>"},
    {"MarkerWithoutSpaceIsText", "-item", "<body>-item</body>"},
    {"MarkerWithoutTextIsText", "- ", "<body>-</body>"},
    {"NumberWithoutDelimiterIsText", "12 apples", "<body>12 apples</body>"},
    {"LooseItemsKeepParagraphs", "- a\n\n- b", "<body><ul><li><p>a</p></li><li><p>b</p></li></ul></body>"},
    {"NestedList", "- a\n    - b\n    - c", "<body><ul><li>a<ul><li>b</li><li>c</li></ul></li></ul></body>"},
    {"ContinuationNeedsBlockIndent", "- a\n\n    more\n\nafter",
     "<body><ul><li><p>a</p><p>more</p></li></ul><p>after</p></body>"},
    {"LazyLineContinuesItem", "- a\nb", "<body><ul><li><p>a\nb</p></li></ul></body>"},
    {"ListInterruptsParagraph", "text\n- a", "<body>text<ul><li><p>a</p></li></ul></body>"},
    {"BulletAfterNumbersStartsNewList", "1. a\n- b",
     "<body><ol><li>a</li></ol><ul><li><p>b</p></li></ul></body>"},
};
// A lone item keeps its "p", as in "text\n- a", while in "1. a\n2) b" both items lose theirs. A
// blank line between items keeps it for both. A nested marker or a further paragraph of an item is
// indented by four blanks here; a line without indent can still continue the item's paragraph.
INSTANTIATE_TEST_SUITE_P(Lists, MdBlockTest, ::testing::ValuesIn(Lists), CaseName);

// Rules need a blank line before them; under a paragraph line '---' and '===' underline a heading.
const TMdCase Rules[] = {
    {"AsterisksAtStart", "***", "<body><hr></hr></body>"},
    {"DashesWithBlanks", "- - -", "<body><hr></hr></body>"},
    {"UnderlinesTwoBlanks", "_  _  _", "<body><hr></hr></body>"},
    {"TabsBetween", "*\t*\t*", "<body><hr></hr></body>"},
    {"AfterBlankLine", "a\n\n---", "<body><p>a</p><hr></hr></body>"},
    {"ThreeBlanksIsNoRule", "-   -   -", "<body><ul><li><ul><li><p>-</p></li></ul></li></ul></body>"},
    {"TwoCharactersIsNoRule", "**", "<body>**</body>"},
    {"MixedCharactersIsNoRule", "*-*", "<body><em>-</em></body>"},
    {"DashesUnderParagraphMakeH2", "Title\n---", "<body><h2>Title</h2></body>"},
    {"EqualsUnderParagraphMakeH1", "Title\n===", "<body><h1>Title</h1></body>"},
    {"SpacedDashesUnderParagraphMakeList", "a\n- - -",
     "<body>a<ul><li><ul><li><p>-</p></li></ul></li></ul></body>"},
    {"UnderlineAfterBlankLineIsNoHeading", "a\n\n===", "<body><p>a</p><p>===</p></body>"},
};
// One or two blanks, or a tab, may stand between the characters. With three blanks "-   -   -" is
// read from the left instead: the first dash opens a list, the second a list inside its item, and
// the third has nothing behind it and stays text. The same reading applies to "a\n- - -", where no
// blank line comes before.
INSTANTIATE_TEST_SUITE_P(Rules, MdBlockTest, ::testing::ValuesIn(Rules), CaseName);

// Headings with '#': up to six levels, a closing run of '#' dropped, nothing but '#' is text.
const TMdCase Headings[] = {
    {"LevelOne", "# Title", "<body><h1>Title</h1></body>"},
    {"LevelThree", "### Three", "<body><h3>Three</h3></body>"},
    {"EighthHashStaysText", "######## x", "<body><h6># x</h6></body>"},
    {"NoSpaceNeeded", "#x", "<body><h1>x</h1></body>"},
    {"ClosingHashesDropped", "# Title ##", "<body><h1>Title</h1></body>"},
    {"OnlyHashesIsParagraph", "###", "<body>###</body>"},
    {"HashAloneBeforeTextIsParagraph", "#\nnext", "<body>#\nnext</body>"},
    {"AtxUnderlinedKeepsHash", "# A\n===", "<body><h1># A</h1></body>"},
    {"InterruptsParagraph", "text\n# Head", "<body>text<h1>Head</h1></body>"},
    {"OneLineOnly", "# Head\ntext", "<body><h1>Head</h1><p>text</p></body>"},
};
// Of the eight '#' in EighthHashStaysText six give the level, the seventh disappears and the
// eighth is left in the text. An underline takes precedence over a leading '#', which then belongs
// to the title: "# A\n===" becomes a first-level heading reading "# A".
INSTANTIATE_TEST_SUITE_P(Headings, MdBlockTest, ::testing::ValuesIn(Headings), CaseName);

// Quotes: every line carries '>', paragraph lines may continue lazily; a blank line ends the quote.
const TMdCase Quotes[] = {
    {"LazyLineContinues", "> a\nb", "<body><blockquote><p>a\nb</p></blockquote></body>"},
    {"MarkedLineContinues", "> a\n> b", "<body><blockquote><p>a\nb</p></blockquote></body>"},
    {"BlankLineEnds", "> a\n\nb", "<body><blockquote>a</blockquote><p>b</p></body>"},
    {"Nested", "> > a", "<body><blockquote><blockquote><p>a</p></blockquote></blockquote></body>"},
    {"HoldsList", "> - a\n> - b", "<body><blockquote><ul><li>a</li><li>b</li></ul></blockquote></body>"},
    {"OnlyMarkerIsText", ">", "<body>&gt;</body>"},
};
// A '>' with nothing behind it opens no quote and is written as an escaped character. In HoldsList
// the second line repeats the quote marker before its own list marker, and both items end up in
// one list.
INSTANTIATE_TEST_SUITE_P(Quotes, MdBlockTest, ::testing::ValuesIn(Quotes), CaseName);

// Code: indented lines or lines between fences of '~', read as text without markup.
const TMdCase Code[] = {
    {"FourBlanks", "    code *x*", "<body><pre><code>code *x*</code></pre></body>"},
    {"Tab", "\tcode", "<body><pre><code>code</code></pre></body>"},
    {"ThreeBlanksAndTab", "   \tcode", "<body><pre><code>code</code></pre></body>"},
    {"EndsParagraph", "a\n    b", "<body>a<pre><code>b</code></pre></body>"},
    {"BlankLineInside", "    a\n\n    b", "<body><pre><code>a\n\nb</code></pre></body>"},
    {"EndsAtUnindentedLine", "    a\nb", "<body><pre><code>a</code></pre><p>b</p></body>"},
    {"Fenced", "~~~\nx *y*\n~~~\nafter", "<body><pre><code>x *y*\n</code></pre><p>after</p></body>"},
    {"FenceLengthsDiffer", "~~~~~\nx\n~~~", "<body><pre><code>x\n</code></pre></body>"},
    {"FencedKeepsBlankLines", "~~~\n\nx\n\n~~~", "<body><pre><code>\nx\n\n</code></pre></body>"},
    {"FencedEmpty", "~~~\n~~~\nafter", "<body><p>after</p></body>"},
    {"FenceAloneIsText", "~~~", "<body>~~~</body>"},
    {"TwoTildesIsText", "~~\nx", "<body>~~x</body>"},
    {"FencedInterruptsParagraph", "a\n~~~\nx\n~~~", "<body>a<pre><code>x\n</code></pre></body>"},
};
// Indented code is written without its last line end, fenced code with it: compare "a" with "x\n".
// The closing fence may be shorter than the opening one, as five tildes closed by three show. A
// fence pair with nothing between them writes no code element at all.
INSTANTIATE_TEST_SUITE_P(Code, MdBlockTest, ::testing::ValuesIn(Code), CaseName);

// Nesting as deep as the block depth limit allows is read, on every line with the markers of all levels.
TEST(MdBlockDepthTest, DeepQuotesAndListsNest)
{
    // One below the limit, so the source goes nearly as deep as allowed without reaching it.
    const int quoteDepth = Markdown::MaxBlockDepth - 1;
    // For a depth of 3 the source would be ">>> a\n>>> b". The second line has to find its way
    // back through all the open quotes; if it opened new ones, the tag count would be too high,
    // and the two lines would not share a paragraph.
    const QString quotes = MdToXhtml(QString(quoteDepth, QChar(u'>')) + QStringLiteral(" a\n") +
                                     QString(quoteDepth, QChar(u'>')) + QStringLiteral(" b"));
    EXPECT_EQ(quotes.count(QStringLiteral("<blockquote>")), quoteDepth);
    EXPECT_TRUE(quotes.contains(QStringLiteral("<p>a\nb</p>")));
    // A list level nests two elements, "ul" and "li", so half the limit is used here.
    const int listDepth = Markdown::MaxBlockDepth / 2;
    QString items;
    // Level 0 has no indent, level 1 four blanks, level 2 eight. An item thus sits inside the one
    // on the line before and opens a list of its own.
    for (int level = 0; level < listDepth; ++level)
        items += QString(4 * level, QChar(u' ')) + QStringLiteral("- x\n");
    const QString lists = MdToXhtml(items);
    // Exactly one list and one item per level: a line read as a sibling or as plain text would
    // lower one of the counts.
    EXPECT_EQ(lists.count(QStringLiteral("<ul>")), listDepth);
    EXPECT_EQ(lists.count(QStringLiteral("<li>")), listDepth);
}

// The element-class switch names the marker of each item, rule and heading.
const TMdCase Classes[] = {
    {"BulletMarkers", "* a\n+ b\n- c",
     "<body><ul><li class=\"asterisk\">a</li><li class=\"plus\">b</li><li class=\"dash\">c</li></ul></body>"},
    {"NumberDelimiters", "1.) x\n2) y",
     "<body><ol><li class=\"point\">x</li><li class=\"bracket\">y</li></ol></body>"},
    {"RuleCharacters", "***\n\n---\n\n___",
     "<body><hr class=\"asterisk\"></hr><hr class=\"dash\"></hr><hr class=\"underline\"></hr></body>"},
    {"HeadingKinds", "# A\n\nB\n===", "<body><h1 class=\"atx\">A</h1><h1 class=\"setex\">B</h1></body>"},
};

// A suite of its own, because its test passes an option to the conversion and the tables above
// expect output without classes.
class MdElementClassTest : public ::testing::TestWithParam<TMdCase>
{
};

// The option text is the second argument; the other test leaves it out.
TEST_P(MdElementClassTest, NamesMarker)
{
    EXPECT_EQ(MdToXhtml(GetParam().Markdown, QStringLiteral("AddElementClass")), GetParam().Body);
}

// Items of one list can carry different classes, since the class follows the marker of the single
// item. With "1.)" both delimiters are present and the point decides the name.
INSTANTIATE_TEST_SUITE_P(Classes, MdElementClassTest, ::testing::ValuesIn(Classes), CaseName);

} // namespace

/*
 * Converts short Markdown texts and compares the complete body, for attribute blocks at line ends
 * and for definitions of links, abbreviations, footnotes and macros. The cases stand in tables and
 * run through one parameterized test, so a new case needs just a table row. The macro tests at the
 * end use a converter directly, because they depend on what it keeps from one conversion to the
 * next.
 */
#include "MdConvert.h"

#include "templateproc/markdown/Md.Markdown.h"

#include <gtest/gtest.h>

namespace {

class MdAttribDefineTest : public ::testing::TestWithParam<TMdCase>
{
};

// The whole body is compared, so a definition that leaked into the output would fail the case as
// surely as a wrong attribute.
TEST_P(MdAttribDefineTest, Converts)
{
    EXPECT_EQ(MdToXhtml(GetParam().Markdown), GetParam().Body);
}

// Supplies the last part of the test name. GoogleTest wants such names unique within an
// instantiation and made of letters, digits and underscores, which binds the first column of the
// tables. The unnamed namespace keeps this function apart from its namesake in the block tests.
std::string CaseName(const ::testing::TestParamInfo<TMdCase> &Info)
{
    return Info.param.Name;
}

// Attribute blocks at the end of a line: id, class, any name, commands; anything incomplete is text.
const TMdCase AttributeBlocks[] = {
    {"HeadingIdAndClass", "# Title {#top .main}", "<body><h1 id=\"top\" class=\"main\">Title</h1></body>"},
    {"ParagraphAnyAttribute", "Para {lang=de}\n\nnext", "<body><p lang=\"de\">Para</p><p>next</p></body>"},
    {"NameAloneIsItsValue", "Para {hidden}\n\nnext", "<body><p hidden=\"hidden\">Para</p><p>next</p></body>"},
    {"QuotedTextsUnchanged", "Para {title=\"x y\" #'q r'}\n\nnext",
     "<body><p title=\"x y\" id=\"q r\">Para</p><p>next</p></body>"},
    {"OneCharacterIsText", "a {x}", "<body>a {x}</body>"},
    {"DoubleBracesAreText", "a {{x}}", "<body>a {{x}}</body>"},
    {"NotAtLineEndIsText", "Text {#a} more", "<body>Text {#a} more</body>"},
    {"DashEndsNameSoBlockIsText", "a {data-x=1}", "<body>a {data-x=1}</body>"},
    {"NameNotAllowedInXmlIsText", "a {#b 8x .c}", "<body>a {#b 8x .c}</body>"},
    {"AtSignInNameIsText", "a {x@y}", "<body>a {x@y}</body>"},
    {"ClassesAddUp", "Para {.a .b}\n\nnext", "<body><p class=\"a b\">Para</p><p>next</p></body>"},
    {"LastIdCounts", "Para {#a #b}\n\nnext", "<body><p id=\"b\">Para</p><p>next</p></body>"},
    {"IgnoreDropsParagraph", "a {:IGNORE}\n\nb", "<body><p>b</p></body>"},
    {"CommentDropsParagraph", "a {:comment}\n\nb", "<body><p>b</p></body>"},
    {"OtherCommandIsDropped", "a {:other}\n\nb", "<body><p>a</p><p>b</p></body>"},
    {"FenceAttributesGoToPre", "~~~ {.lang}\ncode\n~~~",
     "<body><pre class=\"lang\"><code>code\n</code></pre></body>"},
    {"RuleAttributes", "*** {#r}", "<body><hr id=\"r\"></hr></body>"},
    {"SetextUnderlineAttributes", "Title\n=== {#t}", "<body><h1 id=\"t\">Title</h1></body>"},
    {"UnderlinedAtxHeadingAttributesOnce", "# A\n=== {#x}", "<body><h1 id=\"x\"># A</h1></body>"},
    {"GridTableAttributes", "|---| {.t}\n| a |\n|---|",
     "<body><table class=\"t\"><tr><td>a</td></tr></table></body>"},
    {"LaterSeparatorAttributesGoToRow", "|---|\n| a |\n|---| {.r}\n| b |\n|---|",
     "<body><table><tr><td>a</td></tr><tr class=\"r\"><td>b</td></tr></table></body>"},
};
// Several paragraph cases add a second paragraph because an only paragraph is written without its
// "p", as in OneCharacterIsText. Classes collect, ".a .b" giving "a b", while a later id replaces
// an earlier one. One bad name spoils the whole block: in "{#b 8x .c}" the name starting with a
// digit turns the valid id and class into text as well. In a grid table the first separator's
// attributes go to the table, a later one's to the row below it.
INSTANTIATE_TEST_SUITE_P(Attributes, MdAttribDefineTest, ::testing::ValuesIn(AttributeBlocks), CaseName);

// Definitions are not written; the references that use them are.
const TMdCase Definitions[] = {
    {"LinkWithTitleOnLine", "[a]: <page.html> \"T\"\n\n[x][a]",
     "<body><p><a href=\"page.html\" title=\"T\">x</a></p></body>"},
    {"LinkTitleOnNextLine", "[a]: page.html\n  'T'\n\n[x][a]",
     "<body><p><a href=\"page.html\" title=\"T\">x</a></p></body>"},
    {"LinkTitleAloneOnNextLine", "[a]: page.html\n\"T\"\n\n[x][a]",
     "<body><p><a href=\"page.html\" title=\"T\">x</a></p></body>"},
    {"NoTitleAfterBlankLine", "[a]: page.html\n\n\"T\"\n\n[x][a]",
     QStringLiteral("<body><p>\u201CT\u201D</p><p><a href=\"page.html\">x</a></p></body>")},
    {"LinkTitleInParentheses", "[a]: page.html (T)\n\n[x][a]",
     "<body><p><a href=\"page.html\" title=\"T\">x</a></p></body>"},
    {"LinkWithoutTitle", "[a]: page.html\n\n[x][a]", "<body><p><a href=\"page.html\">x</a></p></body>"},
    {"ControlCharacterLeavesTheTitle", "[a]: page.html \"T\x01U\"\n\n[x][a]",
     "<body><p><a href=\"page.html\" title=\"TU\">x</a></p></body>"},
    {"TextAfterUrlIsParagraph", "[a]: page.html more", "<body><p>more</p></body>"},
    {"LinkNamesIgnoreCase", "[Ab]: one.html\n\n[x][aB]", "<body><p><a href=\"one.html\">x</a></p></body>"},
    {"Abbreviation", "*[HTML]: Hyper Text\n\n*[HTML]",
     "<body><p><abbr title=\"Hyper Text\">HTML</abbr></p></body>"},
    {"AbbreviationWithoutExpansionIsText", "*[HTML]:", "<body>*[HTML]:</body>"},
    {"Footnote", "Text[^n]\n\n[^n]: Note",
     QStringLiteral(
         "<body><p>Text<a href=\"#fn-n\" role=\"doc-footref\" id=\"fb-n\"><sup>[n]</sup></a></p><hr></hr>"
         "<ul><li id=\"fn-n\" role=\"doc-footnote\">n: <a href=\"#fb-n\">\u2191</a> "
         "<p>Note</p></li></ul></body>")},
    {"FootnotesInOrderOfDefinition", "[^b]: B\n[^a]: A",
     QStringLiteral(
         "<body><hr></hr><ul><li id=\"fn-b\" role=\"doc-footnote\">b: <a href=\"#fb-b\">\u2191</a> B</li>"
         "<li id=\"fn-a\" role=\"doc-footnote\">a: <a href=\"#fb-a\">\u2191</a> <p>A</p></li></ul></body>")},
    {"MacroDefinitionAndUse", "[[m]]: *hi*\n\n[[m]]", "<body><em>hi</em></body>"},
    {"MacroOverBlockIndentedLines", "[[m]]: one\n\n    two\n\n[[m]]", "<body><p>one</p><p>two</p></body>"},
};
// In ControlCharacterLeavesTheTitle the escape ends before the 'U', which is no hexadecimal digit;
// a letter from A to F there would become part of it. A title may follow on the next line but not
// after a blank line, where it turns into a paragraph of its own. A footnote links both ways: the
// reference has the id "fb-n" and points to "fn-n", and the list entry points back.
INSTANTIATE_TEST_SUITE_P(Definitions, MdAttribDefineTest, ::testing::ValuesIn(Definitions), CaseName);

// Macros given from outside stay in force across conversions until they are cleared.
TEST(MdMacroTest, MacroFromOutsideUntilCleared)
{
    Markdown::TMarkdown converter;
    converter.SetOptions(QStringLiteral("OmitXmlDecl"));
    // Takes the text as Markdown, not as finished XHTML: the stars come out as "em".
    converter.AddMacro(QStringLiteral("m"), QStringLiteral("*hi*"));
    EXPECT_EQ(converter.Transform(QStringLiteral("[[m]]")), QStringLiteral("<body><em>hi</em></body>"));
    // The macro is not given again before this second conversion; it is still there from the
    // first.
    EXPECT_EQ(converter.Transform(QStringLiteral("say\n\n[[m]]")),
              QStringLiteral("<body><p>say</p><em>hi</em></body>"));
    converter.ClearMacros();
    // Without a definition the reference is ordinary text, brackets included.
    EXPECT_EQ(converter.Transform(QStringLiteral("[[m]]")), QStringLiteral("<body>[[m]]</body>"));
}

// A macro text gets no footnote list of its own, even after a document with footnotes.
TEST(MdMacroTest, MacroBodyHasNoFootnoteList)
{
    Markdown::TMarkdown converter;
    converter.SetOptions(QStringLiteral("OmitXmlDecl"));
    // The result is not needed. The conversion only puts a footnote into the converter, so that
    // the next one would show a list if anything of it were carried over.
    converter.Transform(QStringLiteral("[^n]: Note"));
    // Added between the two conversions, so the macro text is read by a converter that has already
    // handled a footnote.
    converter.AddMacro(QStringLiteral("m"), QStringLiteral("hi"));
    EXPECT_EQ(converter.Transform(QStringLiteral("[[m]]")), QStringLiteral("<body>hi</body>"));
}

} // namespace

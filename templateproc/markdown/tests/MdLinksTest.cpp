#include "templateproc/markdown/tests/MdInlineCaseTable.h"

#include "templateproc/markdown/Md.Elements.h"

namespace Markdown::Testing {
namespace {

using InlineLinks = InlineCases;

TEST_F(InlineLinks, InlineLinksTakeUrlAndTitle)
{
    ExpectAll({
        {u"[a b](http://x/y)"_qs, u"<a href=\"http://x/y\">a b</a>"_qs},
        {u"[ab](u \"T t\")"_qs, u"<a href=\"u\" title=\"T t\">ab</a>"_qs},
        {u"[ab](u 'T')"_qs, u"<a href=\"u\" title=\"T\">ab</a>"_qs},
        {u"[ab](<u v>)"_qs, u"<a href=\"u v\">ab</a>"_qs},
        // Control characters cannot be written in XML: they leave the title.
        {u"[ab](u \"T\u0001t\")"_qs, u"<a href=\"u\" title=\"Tt\">ab</a>"_qs},
        {u"[a *b*](u)"_qs, u"<a href=\"u\">a <em>b</em></a>"_qs},
        // Without visible text the URL is the text.
        {u"[](http://x)"_qs, u"<a href=\"http://x\">http://x</a>"_qs},
        {u"[ ](u)"_qs, u"<a href=\"u\">u</a>"_qs},
    });
}

TEST_F(InlineLinks, BracketsWithoutALinkPartStayText)
{
    ExpectAll({
        {u"[ab] c"_qs, u"[ab] c"_qs},
        {u"[ab]()"_qs, u"[ab]()"_qs},
        {u"[ab]((u))"_qs, u"[ab]((u))"_qs},
        {u"[ab"_qs, u"[ab"_qs},
        // A link text may not begin with punctuation or a tab (which becomes a blank).
        {u"[.a](u)"_qs, u"[.a](u)"_qs},
        {u"[*ab*](u)"_qs, u"[<em>ab</em>](u)"_qs},
        {u"[\ta](u)"_qs, u"[ a](u)"_qs},
    });
}

TEST_F(InlineLinks, ReferenceLinksAreResolvedByNameWithoutLetterCase)
{
    DefineLink(u"Ref"_qs, u"http://r"_qs, u"Title"_qs);
    DefineLink(u"ab"_qs, u"http://ab"_qs);
    ExpectAll({
        {u"[ab][ref]"_qs, u"<a href=\"http://r\" title=\"Title\">ab</a>"_qs},
        {u"[ab] [REF]"_qs, u"<a href=\"http://r\" title=\"Title\">ab</a>"_qs},
        // Empty second brackets: the text is the name.
        {u"[AB][]"_qs, u"<a href=\"http://ab\">AB</a>"_qs},
        // A name without definition keeps its source text.
        {u"[ab][none]"_qs, u"[ab][none]"_qs},
        {u"[x *y*][]"_qs, u"[x *y*][]"_qs},
    });
}

TEST_F(InlineLinks, TheDefinitionEnteredLastWins)
{
    DefineLink(u"r"_qs, u"first"_qs);
    DefineLink(u"R"_qs, u"second"_qs);
    EXPECT_EQ(Render(u"[ab][r]"_qs), u"<body><a href=\"second\">ab</a></body>"_qs);
}

TEST_F(InlineLinks, ImagesTakeTheirPlainTextAsAlt)
{
    DefineLink(u"pic"_qs, u"p.png"_qs, u"P"_qs);
    ExpectAll({
        {u"![ab](p.png)"_qs, u"<img src=\"p.png\" alt=\"ab\"></img>"_qs},
        {u"![](p.png \"T\")"_qs, u"<img src=\"p.png\" title=\"T\"></img>"_qs},
        // Only the direct text pieces count: the emphasis is left out of the alt text.
        {u"![ab *c* d](p.png)"_qs, u"<img src=\"p.png\" alt=\"ab  d\"></img>"_qs},
        {u"![ab][pic]"_qs, u"<img src=\"p.png\" title=\"P\" alt=\"ab\"></img>"_qs},
        {u"![ab][none]"_qs, u"![ab][none]"_qs},
        {u"! [ab](p)"_qs, u"! <a href=\"p\">ab</a>"_qs},
        // An image without its closing keeps its text with the markup inside; its "[" opens no link,
        // which could not close either.
        {u"![a [b](u) *c*"_qs, u"![a <a href=\"u\">b</a> <em>c</em>"_qs},
        {u"![a ![b](u) c"_qs, u"![a <img src=\"u\" alt=\"b\"></img> c"_qs},
        {u"*![a* b"_qs, u"<em>![a</em> b"_qs},
        {u"![a [b](u) c](v)"_qs, u"<img src=\"v\" alt=\"a  c\"></img>"_qs},
        {u"![a ![b [c"_qs, u"![a ![b [c"_qs},
    });
}

TEST_F(InlineLinks, InlineHtmlKeepsTheTagNameAndReadsMarkdownInside)
{
    ExpectAll({
        {u"<b>ab</b>"_qs, u"<b>ab</b>"_qs},
        {u"<span class=\"c\">*ab*</span>"_qs, u"<span><em>ab</em></span>"_qs},
        {u"a<br/>b"_qs, u"a<br></br>b"_qs},
        // Nested elements of one tag do not cancel each other.
        {u"<i>a <i>b</i> c</i>"_qs, u"<i>a <i>b</i> c</i>"_qs},
        // Without its end tag (names compare with letter case) the tag is text.
        {u"<b>ab</B>"_qs, u"&lt;b&gt;ab&lt;/B&gt;"_qs},
        {u"<br />ab"_qs, u"&lt;br /&gt;ab"_qs},
        {u"a < b"_qs, u"a &lt; b"_qs},
        {u"<<b>>"_qs, u"&lt;&lt;b&gt;&gt;"_qs},
        // Tags that name no XML element are text, so the output stays XML.
        {u"<3/>"_qs, u"&lt;3/&gt;"_qs},
        {u"<//>"_qs, u"&lt;//&gt;"_qs},
        {u"<a=b/>"_qs, u"&lt;a=b/&gt;"_qs},
        {u"</b>"_qs, u"&lt;/b&gt;"_qs},
        // A control character in the tag keeps it text, which drops the character as XML cannot carry it.
        {u"<g \u0002>"_qs, u"&lt;g &gt;"_qs},
        {u"<g \u0002>x</g>"_qs, u"&lt;g &gt;x&lt;/g&gt;"_qs},
        {u"<h\u000B>"_qs, u"&lt;h&gt;"_qs},
    });
}

TEST_F(InlineLinks, FootnoteReferencesPointToTheFootnoteList)
{
    ExpectAll({
        {u"x[^n]"_qs, u"x<a href=\"#fn-n\" role=\"doc-footref\" id=\"fb-n\"><sup>[n]</sup></a>"_qs},
        {u"[^12]"_qs, u"<a href=\"#fn-12\" role=\"doc-footref\" id=\"fb-12\"><sup>[12]</sup></a>"_qs},
        {u"[^]"_qs, u"[^]"_qs},
        {u"[^n"_qs, u"[^n"_qs},
    });
}

TEST_F(InlineLinks, AbbreviationsTakeTheTitleOfTheirDefinition)
{
    DefineAbbr(u"html"_qs, u"Hyper Text"_qs);
    ExpectAll({
        {u"*[HTML]"_qs, u"<abbr title=\"Hyper Text\">HTML</abbr>"_qs},
        {u"a *[CSS] b"_qs, u"a <abbr>CSS</abbr> b"_qs},
        // A colon makes a definition, a text in brackets a reference link inside an emphasis.
        {u"*[HTML]:"_qs, u"*[HTML]:"_qs},
        {u"*[HTML] [x]*"_qs, u"<em>[HTML] [x]</em>"_qs},
        {u"*[]"_qs, u"*[]"_qs},
        {u"*[A\u0001B]"_qs, u"*[AB]"_qs},
    });
}

TEST_F(InlineLinks, InlineMacrosAreReplacedByACopyOfTheirBody)
{
    DefineMacro(u"Greet"_qs, u"Hello"_qs);
    ExpectAll({
        {u"a [[greet]] b"_qs, u"a Hello b"_qs},
        {u"[[GREET]][[greet]]"_qs, u"HelloHello"_qs},
        {u"[[other]]"_qs, u"[[other]]"_qs},
        // Followed by a colon it is a macro definition, not a use.
        {u"[[greet]]:"_qs, u"[[greet]]:"_qs},
        {u"[[]]"_qs, u"[[]]"_qs},
    });
}

TEST_F(InlineLinks, AnExpandedMacroIsACopy)
{
    DefineMacro(u"m"_qs, u"Hello"_qs);
    TElement *body = Parse(u"[[m]]"_qs);
    ASSERT_EQ(body->ChildCount(), 1);
    TElement *use = body->FirstChild();
    ASSERT_EQ(use->ChildCount(), 1);
    EXPECT_NE(use->FirstChild(), FDefinitions.back()->FirstChild());
    use->Clear();
    EXPECT_EQ(FDefinitions.back()->ChildCount(), 1);
}

} // namespace
} // namespace Markdown::Testing

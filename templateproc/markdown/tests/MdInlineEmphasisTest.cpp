#include "templateproc/markdown/tests/MdInlineCaseTable.h"

#include "templateproc/markdown/Md.Elements.h"

namespace Markdown::Testing {
namespace {

using InlineEmphasis = InlineCases;

TEST_F(InlineEmphasis, PairedMarkupMakesItsElement)
{
    ExpectAll({
        {u"*a*"_qs, u"<em>a</em>"_qs},
        {u"_a_"_qs, u"<em>a</em>"_qs},
        {u"**ab**"_qs, u"<strong>ab</strong>"_qs},
        {u"__ab__"_qs, u"<strong>ab</strong>"_qs},
        {u"\u00B4ab\u00B4"_qs, u"<b>ab</b>"_qs},
        {u"~~ab~~"_qs, u"<del>ab</del>"_qs},
        {u"''ab''"_qs, u"<ins>ab</ins>"_qs},
        {u"\u00B0ab\u00B0"_qs, u"<cite>ab</cite>"_qs},
        {u"\"ab\""_qs, u"\u201Cab\u201D"_qs},
        {u"`ab`"_qs, u"<code>ab</code>"_qs},
    });
}

TEST_F(InlineEmphasis, MarkupThatDoesNotOpenOrCloseStaysText)
{
    ExpectAll({
        // An opening followed by a blank is a character.
        {u"* a*"_qs, u"* a*"_qs},
        {u"\u00B0 a\u00B0"_qs, u"\u00B0 a\u00B0"_qs},
        {u"\" a\""_qs, u"\" a\""_qs},
        // A closing after a blank closes nothing: the opening is written with the content.
        {u"*a *"_qs, u"*a *"_qs},
        {u"\"ab"_qs, u"\"ab"_qs},
        {u"~~ab"_qs, u"~~ab"_qs},
        // Elements that must not be empty do not close right after their opening.
        {u"~~~~"_qs, u"~~~~"_qs},
        {u"''''"_qs, u"''''"_qs},
    });
}

TEST_F(InlineEmphasis, StrongIsGivenUpAndReadAgainByTheOtherGenerators)
{
    ExpectAll({
        {u"**a*"_qs, u"*<em>a</em>"_qs},
        {u"**ab"_qs, u"**ab"_qs},
        {u"__a_"_qs, u"_<em>a</em>"_qs},
    });
}

TEST_F(InlineEmphasis, NestingClosesInnerElementsFirstAndCancelsOuterOnesOfTheSameClass)
{
    ExpectAll({
        {u"*a **b** c*"_qs, u"<em>a <strong>b</strong> c</em>"_qs},
        {u"**a *b* c**"_qs, u"<strong>a <em>b</em> c</strong>"_qs},
        {u"~~a ''b'' c~~"_qs, u"<del>a <ins>b</ins> c</del>"_qs},
        // The inner emphasis closes first and cancels the open emphasis around it.
        {u"*a _b_ c*"_qs, u"*a <em>b</em> c*"_qs},
        // The outer closing ends the inner element, which keeps its opening as text.
        {u"*a _b*"_qs, u"<em>a _b</em>"_qs},
        {u"\"a *b\""_qs, u"\u201Ca *b\u201D"_qs},
    });
}

// An outer element that closes while two or more are open inside it ends all of them at once: none of
// those inside reads on after the outer closing, though its own closing comes later.
TEST_F(InlineEmphasis, AnOuterClosingEndsEveryElementOpenInsideIt)
{
    ExpectAll({
        {u"*a _b ~~c* d~~ e_"_qs, u"<em>a _b ~~c</em> d~~ e_"_qs},
        {u"*a **b _c* d_ e** f"_qs, u"<em>a *</em>b <em>c* d</em> e** f"_qs},
        {u"**a ~~b** c~~"_qs, u"<strong>a ~~b</strong> c~~"_qs},
        {u"~~a **b~~ c**"_qs, u"<del>a **b</del> c**"_qs},
        {u"<i>a *b </i> c*"_qs, u"<i>a *b </i> c*"_qs},
        {u"[a <b>b ](u) c</b>"_qs, u"<a href=\"u\">a &lt;b&gt;b </a> c&lt;/b&gt;"_qs},
        {u"[a *b ~~c](u) d~~ e*"_qs, u"<a href=\"u\">a *b ~~c</a> d~~ e*"_qs},
        {u"~~a <i>b *c~~ d</i> e*"_qs, u"<del>a &lt;i&gt;b *c</del> d&lt;/i&gt; e*"_qs},
        {u"*a <i>b _c* d</i> e_ f"_qs, u"<em>a &lt;i&gt;b _c</em> d&lt;/i&gt; e_ f"_qs},
        {u"''a [b ~~c''](u) d~~"_qs, u"<ins>a <a href=\"u\">b ~~c</a></ins> d~~"_qs},
        // A tag that closes itself ends at once, wherever it stands.
        {u"*a <br/> b*"_qs, u"<em>a <br></br> b</em>"_qs},
    });
}

TEST_F(InlineEmphasis, UnderscoreInsideAWordOpensAnEmphasis)
{
    ExpectAll({
        {u"snake_case_name"_qs, u"snake<em>case</em>name"_qs},
    });
}

TEST_F(InlineEmphasis, CodeReadsNoMarkupInside)
{
    ExpectAll({
        {u"`*a* [b](c)`"_qs, u"<code>*a* [b](c)</code>"_qs},
        {u"`a``b`"_qs, u"<code>a`b</code>"_qs},
        {u"`a\\*b`"_qs, u"<code>a\\*b</code>"_qs},
        // Empty, white and unclosed code is given up: its grave accent is a character.
        {u"``"_qs, u"``"_qs},
        {u"` `"_qs, u"` `"_qs},
        {u"`ab"_qs, u"`ab"_qs},
        // Outside code, two grave accents are no escape.
        {u"a``b"_qs, u"a``b"_qs},
    });
}

TEST_F(InlineEmphasis, LineEndsInsideAnOpenElementWriteNothing)
{
    ExpectAll({
        {u"*ab\ncd*"_qs, u"<em>abcd</em>"_qs},
        {u"`ab\r\ncd`"_qs, u"<code>abcd</code>"_qs},
    });
}

TEST_F(InlineEmphasis, ElementClassesFollowTheMarkupWhenSwitchedOn)
{
    ElementClassEnabled = true;
    const QString html = Render(u"*a* _b_ **c** __d__ ~~e~~"_qs);
    ElementClassEnabled = false;
    EXPECT_EQ(html, u"<body><em class=\"asterisk\">a</em> <em class=\"underline\">b</em> "
                    u"<strong class=\"asterisk\">c</strong> <strong class=\"underline\">d</strong> "
                    u"<del>e</del></body>"_qs);
}

TEST_F(InlineEmphasis, AGivenUpStrongLeavesNoElementBehind)
{
    TElement *body = Parse(u"**a*"_qs);
    ASSERT_EQ(body->ChildCount(), 2);
    EXPECT_NE(dynamic_cast<TSymbol *>(body->FirstChild()), nullptr);
    EXPECT_NE(dynamic_cast<TEmphasis *>(body->LastChild()), nullptr);
    EXPECT_TRUE(body->LastChild()->Terminated());
}

} // namespace
} // namespace Markdown::Testing

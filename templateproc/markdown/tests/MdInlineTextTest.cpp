/*
 * Checks what plain characters, blanks and typographic signs turn into when no markup element
 * encloses them. Tables pair a source with the markup expected for it, and the last test looks at
 * the element tree itself. Several results depend on how far a text run reaches before another
 * generator gets its turn.
 */
#include "templateproc/markdown/tests/MdInlineCaseTable.h"

#include "templateproc/markdown/Md.Elements.h"

namespace Markdown::Testing {
namespace {

using InlineText = InlineCases;

// Hyphens are taken from the left: in "a---b" the first two make the em dash and the third stays a
// hyphen.
TEST_F(InlineText, DashesEllipsisAndSignsReplaceTheirMarkup)
{
    ExpectAll({
        {u"a - b"_qs, u"a \u2013 b"_qs},
        {u"a -- b"_qs, u"a \u2014 b"_qs},
        {u"a--b"_qs, u"a\u2014b"_qs},
        {u"a---b"_qs, u"a\u2014-b"_qs},
        // An en dash needs a blank on both sides, and the first position has none before it.
        {u"a -b"_qs, u"a -b"_qs},
        {u"- b"_qs, u"- b"_qs},
        {u"Wait..."_qs, u"Wait\u2026"_qs},
        {u"a.. b"_qs, u"a.. b"_qs},
        {u"(C) (TM) (R)"_qs, u"\u00A9 \u2122 \u00AE"_qs},
        {u"(c) (tm) (r)"_qs, u"(c) (tm) (r)"_qs},
    });
}

// In "3 x 4" one text run covers the x. The backslash splits off the 3, so the x is read on its
// own and becomes a sign before " 4", but not before " ." or "y".
TEST_F(InlineText, TimesSignOnlyWhereATextRunDoesNotGoOnOverTheX)
{
    ExpectAll({
        {u"3 x 4"_qs, u"3 x 4"_qs},
        {u"\\3 x 4"_qs, u"3 \u00D7 4"_qs},
        {u"\\3 x ."_qs, u"3 x ."_qs},
        {u"\\3 xy"_qs, u"3 xy"_qs},
    });
}

// In the last case the first backslash masks the second, so one is written; before q, which is no
// markup character, the backslash stays.
TEST_F(InlineText, BackslashMasksOnlyMarkupCharacters)
{
    ExpectAll({
        {u"\\*a\\*"_qs, u"*a*"_qs},
        {u"\\[a](u)"_qs, u"[a](u)"_qs},
        {u"\\`a`"_qs, u"`a`"_qs},
        {u"\\q"_qs, u"\\q"_qs},
        {u"a\\\\b"_qs, u"a\\b"_qs},
    });
}

// Three blanks between letters stay, as they belong to the text run; between ";" and ":" they
// shrink to one.
TEST_F(InlineText, BlanksBetweenCharactersBecomeOneAndVanishAtTheLineEnd)
{
    ExpectAll({
        {u";   :"_qs, u"; :"_qs},
        {u";\t \t:"_qs, u"; :"_qs},
        {u"a   b"_qs, u"a   b"_qs},
        {u"a,   "_qs, u"a,"_qs},
        {u"ab   \ncd"_qs, u"abcd"_qs},
    });
}

TEST_F(InlineText, BreakSignAtTheLineEndOnly)
{
    ExpectAll({
        {u"ab\u00AC"_qs, u"ab<br></br>"_qs},
        {u"ab\u00AC  "_qs, u"ab<br></br>"_qs},
        {u"a\u00ACb"_qs, u"a\u00ACb"_qs},
    });
}

TEST_F(InlineText, ControlCharactersVanishAndCharactersAbove255AreText)
{
    ExpectAll({
        {u"a\u0001b\u0007c"_qs, u"abc"_qs},
        {u"\u0101\u0102 \u4E2D"_qs, u"\u0101\u0102 \u4E2D"_qs},
        {u"\u00E4"_qs, u"\u00E4"_qs},
    });
}

TEST_F(InlineText, TextRunsSymbolsAndBlanksBecomeTheirElements)
{
    TElement *body = Parse(u"ab; c"_qs);
    // A wrong count stops the test here, before the fixed indexes below could reach past the end
    // of the list.
    ASSERT_EQ(body->ChildCount(), 4);
    const TElementList &children = *body->Elements();
    EXPECT_NE(dynamic_cast<TText *>(children.At(0)), nullptr);
    EXPECT_EQ(children.At(0)->GetText(), u"ab"_qs);
    EXPECT_NE(dynamic_cast<TSymbol *>(children.At(1)), nullptr);
    EXPECT_NE(dynamic_cast<TBlank *>(children.At(2)), nullptr);
    // A single letter is no text run: the character generator takes it.
    EXPECT_NE(dynamic_cast<TSymbol *>(children.At(3)), nullptr);
    for (const TElement *child : children)
        EXPECT_TRUE(child->Terminated()) << child->ToString().toStdString();
}

} // namespace
} // namespace Markdown::Testing

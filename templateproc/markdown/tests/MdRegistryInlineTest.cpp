/*
 * Pins down the inline generators of a session: their order in the list, the fallbacks the finders
 * keep, the candidates for each tested character and the characters a backslash can mask. Normal
 * inline content and code have a finder each, with a table of its own, so one character can offer
 * different generators in the two. The tests look at these tables directly and parse nothing; a
 * change of order here can change which element a markup becomes.
 */
#include "templateproc/markdown/tests/MdInlineFixture.h"

#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Generators.h"
#include "templateproc/markdown/Md.Inline.Text.h"

#include <QStringList>

namespace Markdown::Testing {
namespace {

using InlineRegistry = InlineFixture;

// Handles both forms of a table entry, a list of several generators or an item with one. An absent
// entry gives an empty list, which then fails against the expected names.
QStringList NamesOf(const THashBox *Entry)
{
    QStringList names;
    if (const auto *list = dynamic_cast<const THashList *>(Entry))
        for (const TGenerator_F *generator : list->Generators())
            names << ClassNameOf(typeid(*generator));
    else if (const auto *item = dynamic_cast<const THashItem *>(Entry))
        names << ClassNameOf(typeid(*item->Generator()));
    return names;
}

TEST_F(InlineRegistry, TheInlineListHoldsTheGeneratorsInPrecedenceOrder)
{
    const TGenerators &list = *FSession.Finders().GeneratorsList->InlineGenerators;
    QStringList names;
    for (const auto &generator : list)
        names << ClassNameOf(typeid(*generator));
    // The text and character generators head this list although the table offers them as the last
    // resort, and the two detectors close it. The next test relies on these places.
    EXPECT_EQ(names,
              QStringList({
                  u"TTextGenerator"_qs,      u"TCharGenerator"_qs,         u"TSpaceGenerator"_qs,
                  u"TBreakGenerator"_qs,     u"TEnDashGenerator"_qs,       u"TEmDashGenerator"_qs,
                  u"TEllipsisGenerator"_qs,  u"TAbbrGenerator"_qs,         u"TEmph1Generator"_qs,
                  u"TEmph2Generator"_qs,     u"TStrong1Generator"_qs,      u"TStrong2Generator"_qs,
                  u"TBoldGenerator"_qs,      u"TDeletedGenerator"_qs,      u"TInsertedGenerator"_qs,
                  u"TMaskedGenerator"_qs,    u"TGravisGenerator"_qs,       u"TCiteGenerator"_qs,
                  u"TQuoteGenerator"_qs,     u"TCodeGenerator"_qs,         u"TTimesGenerator"_qs,
                  u"TCopyrightGenerator"_qs, u"TTrademarkGenerator"_qs,    u"TRegisteredGenerator"_qs,
                  u"THyperlinkGenerator"_qs, u"TImageGenerator"_qs,        u"THtmlGenerator"_qs,
                  u"TFootnoteGenerator"_qs,  u"TTInlineMacroGenerator"_qs, u"TAttribsInlineGenerator"_qs,
                  u"TLostSpaceDetector"_qs,  u"TUndefDetector"_qs,
              }));
}

TEST_F(InlineRegistry, TheFindersHoldTheFallbacksOfTheInlineList)
{
    const TFinders_ &finders = FSession.Finders();
    const TGenerators &list = *finders.GeneratorsList->InlineGenerators;
    // Pointers are compared, not classes: the finders must refer to the very objects in the list.
    // The text generator is expected at index 0, the character generator at 1 and the undefined
    // detector at the end, so a generator inserted before or after these breaks the test.
    EXPECT_EQ(finders.TextGenerator, list.At(0));
    EXPECT_EQ(finders.CharGenerator, list.At(1));
    EXPECT_EQ(finders.UndefDetector, list.At(list.Count() - 1));
    // The code-text generator of code blocks is a class of its own, not found for the text generator.
    EXPECT_EQ(list.FindByClass<TTextRunGenerator>(), nullptr);
}

// Specific generators come first, in list order, and the fallbacks follow. For 'x' that is the
// times sign, then the text run, then the single character, although text and character stand
// first in the list. Blanks end with the lost-space detector instead of the character generator,
// and a line feed offers just the undefined detector.
TEST_F(InlineRegistry, EachCharacterOffersItsGeneratorsInListOrderThenTheFallbacks)
{
    auto &inlineFinder = static_cast<THashFinder &>(*FSession.Finders().InlineFinder);
    // In code a grave accent offers the generator for the doubled accent instead of the one that
    // opens code, while '*' and '[' are left with the character generator, so markup there stays
    // text.
    auto &codeFinder = static_cast<THashFinder &>(*FSession.Finders().InlineCodeFinder);
    const struct
    {
        THashFinder *Finder;
        char16_t Key;
        QStringList Expected;
    } cases[] = {
        {&inlineFinder, u' ', {u"TSpaceGenerator"_qs, u"TLostSpaceDetector"_qs}},
        {&inlineFinder, u'\t', {u"TSpaceGenerator"_qs, u"TLostSpaceDetector"_qs}},
        {&inlineFinder, u'-', {u"TEnDashGenerator"_qs, u"TEmDashGenerator"_qs, u"TCharGenerator"_qs}},
        {&inlineFinder,
         u'*',
         {u"TAbbrGenerator"_qs, u"TEmph1Generator"_qs, u"TStrong1Generator"_qs, u"TCharGenerator"_qs}},
        {&inlineFinder, u'_', {u"TEmph2Generator"_qs, u"TStrong2Generator"_qs, u"TCharGenerator"_qs}},
        {&inlineFinder,
         u'[',
         {u"THyperlinkGenerator"_qs, u"TFootnoteGenerator"_qs, u"TTInlineMacroGenerator"_qs,
          u"TCharGenerator"_qs}},
        {&inlineFinder,
         u'(',
         {u"TCopyrightGenerator"_qs, u"TTrademarkGenerator"_qs, u"TRegisteredGenerator"_qs,
          u"TCharGenerator"_qs}},
        {&inlineFinder, u'x', {u"TTimesGenerator"_qs, u"TTextGenerator"_qs, u"TCharGenerator"_qs}},
        {&inlineFinder, u'`', {u"TCodeGenerator"_qs, u"TCharGenerator"_qs}},
        {&inlineFinder, u'!', {u"TImageGenerator"_qs, u"TCharGenerator"_qs}},
        {&inlineFinder, u'<', {u"THtmlGenerator"_qs, u"TCharGenerator"_qs}},
        {&inlineFinder, u'{', {u"TAttribsInlineGenerator"_qs, u"TCharGenerator"_qs}},
        {&inlineFinder, u'\\', {u"TMaskedGenerator"_qs, u"TCharGenerator"_qs}},
        {&inlineFinder, u'"', {u"TQuoteGenerator"_qs, u"TCharGenerator"_qs}},
        {&inlineFinder, u'\u00AC', {u"TBreakGenerator"_qs, u"TCharGenerator"_qs}},
        {&inlineFinder, u'a', {u"TTextGenerator"_qs, u"TCharGenerator"_qs}},
        {&inlineFinder, u'#', {u"TCharGenerator"_qs}},
        {&inlineFinder, u'\n', {u"TUndefDetector"_qs}},
        // Inside code only the generators marked for code are offered.
        {&codeFinder, u'`', {u"TGravisGenerator"_qs, u"TCharGenerator"_qs}},
        {&codeFinder, u'*', {u"TCharGenerator"_qs}},
        {&codeFinder, u'[', {u"TCharGenerator"_qs}},
        {&codeFinder, u' ', {u"TSpaceGenerator"_qs, u"TLostSpaceDetector"_qs}},
    };
    for (const auto &c : cases) {
        // The key is traced as a number, because a line feed, a tab or a character beyond ASCII
        // would be hard to read in a failure message.
        SCOPED_TRACE(int(c.Key));
        EXPECT_EQ(NamesOf(c.Finder->Table().Entry(c.Key)), c.Expected);
    }
}

// The set of maskable characters decides where a backslash disappears. The letter x belongs to it
// because the times sign starts with it; q starts no markup, so in "\q" the backslash is kept.
TEST_F(InlineRegistry, TheMarkupCharactersOfInlineGeneratorsCanBeMasked)
{
    const TCharSet &maskable = FSession.Finders().MaskableChars;
    // The literal holds a backslash and a double quote, both escaped, among the markup characters,
    // and ends with the acute accent, the degree sign and the break sign.
    for (const QChar key : u"*_-.`[]!<(\\\"'~{x\u00B4\u00B0\u00AC"_qs)
        EXPECT_TRUE(InSet(maskable, key)) << int(key.unicode());
    EXPECT_FALSE(InSet(maskable, QChar(u'q')));
}

} // namespace
} // namespace Markdown::Testing

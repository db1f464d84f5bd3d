/*
 * Pins down which block generators a new session holds, in what order, and which of them are tried
 * for a given first character. The tests read the generator lists and the hash table of the block
 * finder directly and parse no source. Generators are compared by class name, so a changed order
 * or a class put in another's place shows up as a differing list. Each test builds its own
 * session, because asking for the macro generator changes the block list.
 */
#include "templateproc/markdown/Md.Block.List.h"
#include "templateproc/markdown/Md.Element.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Generators.h"
#include "templateproc/markdown/Md.Registry.h"
#include "templateproc/markdown/Md.Session.Main.h"
#include "templateproc/markdown/Md.Table.Flat.h"

#include "foundation/registry/tests/QtPrinters.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace Markdown {
namespace {

// Dereferencing inside typeid yields the class of the object itself rather than the base class of
// the list, so a derived generator appears under its own name.
QStringList NamesOf(const TGenerators &List)
{
    QStringList names;
    for (const auto &generator : List)
        names << ClassNameOf(typeid(*generator));
    return names;
}

// The generators the block finder tries for a line beginning with Key, in their order.
QStringList CandidatesFor(TMainSession &Session, char16_t Key)
{
    QStringList names;
    // The cast is unchecked: it relies on the block finder being a THashFinder, whose table is
    // looked up by the first character.
    const THashBox *entry = static_cast<THashFinder &>(*Session.Finders().BlockFinder).Table().Entry(Key);
    // An entry is either a list of generators or an item with a single one. If there is no entry,
    // both casts give null and the result stays empty, which is what the case for 'a' expects.
    if (const auto *list = dynamic_cast<const THashList *>(entry))
        for (const TGenerator_F *generator : list->Generators())
            names << ClassNameOf(typeid(*generator));
    else if (const auto *item = dynamic_cast<const THashItem *>(entry))
        names << ClassNameOf(typeid(*item->Generator()));
    return names;
}

TEST(MdBlockRegistry, BlockListHoldsTheGeneratorsInPrecedenceOrder)
{
    TMainSession session(std::make_unique<TFinders>());
    // The comparison is sensitive to order and length. The paragraph stands last, behind the
    // blocks with a markup of their own, and the two cell generators are listed here although no
    // first character offers them.
    EXPECT_EQ(
        NamesOf(*session.Finders().GeneratorsList->BlockGenerators),
        QStringList({u"TBreakDetector"_qs,        u"TAtxHeadGenerator"_qs,    u"TSetexHeadGenerator"_qs,
                     u"TSetexHeadGenerator2"_qs,  u"THorRuleGenerator"_qs,    u"TListGenerator"_qs,
                     u"TNumListGenerator"_qs,     u"TFlatTableGenerator"_qs,  u"TGridTableGenerator"_qs,
                     u"TFlatCellGenerator"_qs,    u"TGridCellGenerator"_qs,   u"TPreCodeGenerator"_qs,
                     u"TPreFencedGenerator"_qs,   u"TBlockQuoteGenerator"_qs, u"TBlockMacroGenerator"_qs,
                     u"TDefineFootGenerator"_qs,  u"TDefineLinkGenerator"_qs, u"TDefineAbbrGenerator"_qs,
                     u"TDefineMacroGenerator"_qs, u"TParagrahGenerator"_qs}));
    EXPECT_EQ(NamesOf(*session.Finders().GeneratorsList->BlockCodeGenerators),
              QStringList({u"TTextRunGenerator"_qs}));
    EXPECT_EQ(NamesOf(*session.Finders().GeneratorsList->AttributeGenerators),
              QStringList({u"TIdAttribGenerator"_qs, u"TClassAttribGenerator"_qs, u"TAnyAttribGenerator"_qs,
                           u"TCmdAttribGenerator"_qs}));
    // The flat and grid cell generators appear here as well as in the block list.
    EXPECT_EQ(NamesOf(*session.Finders().GeneratorsList->DelegateGenerators),
              QStringList({u"TListItemGenerator"_qs, u"TNumListItemGenerator"_qs, u"TFlatCellGenerator"_qs,
                           u"TFlatRowGenerator"_qs, u"TGridCellGenerator"_qs, u"TGridRowGenerator"_qs,
                           u"TBlockCodeGenerator"_qs, u"TFencedCodeGenerator"_qs}));
}

// Delegated generators (items, cells, rows, code) are never offered; the paragraph has no start
// character and takes what no generator of the table takes.
TEST(MdBlockRegistry, FirstCharacterOffersTheBlocksInListOrder)
{
    // The candidates keep the order of the block list. For '*' these are the horizontal rule, the
    // list and the abbreviation definition, at indexes 4, 5 and 17 of that list; for '-' the two
    // setext headings come before the rule and the list, so they are offered first.
    TMainSession session(std::make_unique<TFinders>());
    const std::pair<char16_t, QStringList> cases[] = {
        {u'#', {u"TAtxHeadGenerator"_qs}},
        {u'-',
         {u"TSetexHeadGenerator"_qs, u"TSetexHeadGenerator2"_qs, u"THorRuleGenerator"_qs,
          u"TListGenerator"_qs}},
        {u'=', {u"TSetexHeadGenerator"_qs, u"TSetexHeadGenerator2"_qs}},
        {u'*', {u"THorRuleGenerator"_qs, u"TListGenerator"_qs, u"TDefineAbbrGenerator"_qs}},
        {u'+', {u"TListGenerator"_qs}},
        {u'_', {u"THorRuleGenerator"_qs}},
        {u'7', {u"TNumListGenerator"_qs}},
        {u'%', {u"TFlatTableGenerator"_qs}},
        {u'|', {u"TGridTableGenerator"_qs}},
        {u'~', {u"TPreFencedGenerator"_qs}},
        {u'>', {u"TBlockQuoteGenerator"_qs}},
        {u'[',
         {u"TBlockMacroGenerator"_qs, u"TDefineFootGenerator"_qs, u"TDefineLinkGenerator"_qs,
          u"TDefineMacroGenerator"_qs}},
        {u'a', {}},
    };
    // The keys are all ASCII, so narrowing them to char for the message loses nothing.
    for (const auto &[key, expected] : cases)
        EXPECT_EQ(CandidatesFor(session, key), expected) << "first character " << char(key);
}

// Two related item classes stand side by side in the delegate list, so a search by class must
// return the very class asked for. The null checks come first because typeid on a dereferenced
// null pointer would throw.
TEST(MdBlockRegistry, ItemGeneratorsAreFoundByTheirExactClass)
{
    TMainSession session(std::make_unique<TFinders>());
    const TGeneratorsList_ &lists = *session.Finders().GeneratorsList;
    TGenerator_F *bullet = lists.DelegateGenerators->FindByClass<TListItemGenerator>();
    TGenerator_F *number = lists.DelegateGenerators->FindByClass<TNumListItemGenerator>();
    ASSERT_NE(bullet, nullptr);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(typeid(*bullet), typeid(TListItemGenerator));
    EXPECT_NE(bullet, number);
    // The cell generators of the block list only take part in the paragraph test; cells are read by the
    // instances of the delegate list.
    EXPECT_NE(lists.BlockGenerators->FindByClass<TFlatCellGenerator>(),
              lists.DelegateGenerators->FindByClass<TFlatCellGenerator>());
}

TEST(MdBlockRegistry, MacroGeneratorIsAppendedOnceAndNeverOffered)
{
    TMainSession session(std::make_unique<TFinders>());
    TFinders_ &finders = session.Finders();
    // The count is taken before the first request, since that request is what makes the list grow.
    const int count = finders.GeneratorsList->BlockGenerators->Count();
    TGenerator_F *macro = finders.MacroGenerator();
    EXPECT_EQ(ClassNameOf(typeid(*macro)), u"TMacroGenerator"_qs);
    // The second request returns the same object, and the list has grown by one in total, not by
    // one per call.
    EXPECT_EQ(finders.MacroGenerator(), macro);
    EXPECT_EQ(finders.GeneratorsList->BlockGenerators->Count(), count + 1);
    // The old count is the index of the new last entry: with the 20 generators listed in the first
    // test, the macro generator lands at index 20, behind the paragraph.
    EXPECT_EQ(finders.GeneratorsList->BlockGenerators->At(count), macro);
    EXPECT_EQ(ClassNameOf(typeid(*finders.BodyGenerator)), u"TBodyGenerator"_qs);
    EXPECT_EQ(ClassNameOf(typeid(*finders.AttribsDetectGenerator)), u"TAttribsDetectGenerator"_qs);
}

} // namespace
} // namespace Markdown

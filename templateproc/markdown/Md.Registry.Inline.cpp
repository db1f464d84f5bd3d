/*
 * Fills the inline list with one instance of each generator and then sets the direct fields of the
 * finders from that same list. The second step looks its generators up by class, so the lists must
 * exist before it runs, and the direct fields and the list share their instances.
 */
#include "templateproc/markdown/Md.Registry.h"

#include "templateproc/markdown/Md.Attrib.Blocks.h"
#include "templateproc/markdown/Md.Block.Detectors.h"
#include "templateproc/markdown/Md.Inline.Code.h"
#include "templateproc/markdown/Md.Inline.Emphasis.h"
#include "templateproc/markdown/Md.Inline.Html.h"
#include "templateproc/markdown/Md.Inline.References.h"
#include "templateproc/markdown/Md.Inline.Symbols.h"
#include "templateproc/markdown/Md.Inline.Text.h"
#include "templateproc/markdown/Md.Links.h"
#include "templateproc/markdown/Md.Macros.h"

namespace Markdown {

// The order decides which generator gets a character first.
TInlineGenerators::TInlineGenerators()
{
    Add(new TTextGenerator);
    Add(new TCharGenerator);
    Add(new TSpaceGenerator);
    Add(new TBreakGenerator);
    Add(new TEnDashGenerator);
    Add(new TEmDashGenerator);
    Add(new TEllipsisGenerator);
    Add(new TAbbrGenerator);
    Add(new TEmph1Generator);
    Add(new TEmph2Generator);
    Add(new TStrong1Generator);
    Add(new TStrong2Generator);
    Add(new TBoldGenerator);
    Add(new TDeletedGenerator);
    Add(new TInsertedGenerator);
    Add(new TMaskedGenerator);
    Add(new TGravisGenerator);
    Add(new TCiteGenerator);
    Add(new TQuoteGenerator);
    Add(new TCodeGenerator);
    Add(new TTimesGenerator);
    Add(new TCopyrightGenerator);
    Add(new TTrademarkGenerator);
    Add(new TRegisteredGenerator);
    Add(new THyperlinkGenerator);
    Add(new TImageGenerator);
    Add(new THtmlGenerator);
    Add(new TFootnoteGenerator);
    // Starts at "[" and stands behind the hyperlink and image generators, which are therefore
    // asked first wherever they take the same character.
    Add(new TTInlineMacroGenerator);
    Add(new TAttribsInlineGenerator);
    Add(new TLostSpaceDetector);
    // Stays last, so the other generators are asked before a character counts as undefined.
    Add(new TUndefDetector);
}

void CreateInlineExtras(TFinders &Finders)
{
    // A reference, not a copy: the lookups must yield the instances the list itself uses.
    const TGenerators &inlineGenerators = *Finders.GeneratorsList->InlineGenerators;
    Finders.TextGenerator = inlineGenerators.FindByClass<TTextGenerator>();
    Finders.CharGenerator = inlineGenerators.FindByClass<TCharGenerator>();
    Finders.UndefDetector = inlineGenerators.FindByClass<TUndefDetector>();
}

} // namespace Markdown

/*
 * Assembles the generator lists and connects the finders to them; the macro generator joins the
 * block list on first demand and is reused afterwards.
 */
#include "templateproc/markdown/Md.Registry.h"

#include "templateproc/markdown/Md.Finders.h"

namespace Markdown {

TGeneratorsList::TGeneratorsList()
{
    InlineGenerators = Append(new TInlineGenerators());
    BlockGenerators = Append(new TBlockGenerators());
    BlockCodeGenerators = Append(new TBlockCodeGenerators());
    AttributeGenerators = Append(new TAttributeGenerators());
    DelegateGenerators = Append(new TDelegateGenerators());
}

TFinders::TFinders()
{
    // Must come first, because CreateInlineExtras searches the lists made here.
    CreateFinders(std::make_unique<TGeneratorsList>());
    CreateBlockExtras(*this);
    CreateInlineExtras(*this);
}

TGenerator_F *TFinders::MacroGenerator()
{
    if (!FMacroGenerator) {
        TGenerator_F *generator = CreateMacroGenerator();
        if (generator)
            FMacroGenerator = GeneratorsList->BlockGenerators->Add(generator);
    }
    return FMacroGenerator;
}

} // namespace Markdown

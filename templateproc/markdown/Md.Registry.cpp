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
    GeneratorsList = std::make_unique<TGeneratorsList>();
    InlineFinder = Append(new TInlineFinder(*this));
    InlineCodeFinder = Append(new TInlineCodeFinder(*this));
    BlockFinder = Append(new TBlockFinder(*this));
    ParaFinder = Append(new TParaFinder(*this));
    BlockCodeFinder = Append(new TBlockCodeFinder(*this));
    AttributeFinder = Append(new TAttributeFinder(*this));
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

#include "templateproc/markdown/Md.Registry.h"

namespace Markdown {

TBlockGenerators::TBlockGenerators()
{}

TBlockCodeGenerators::TBlockCodeGenerators()
{}

TAttributeGenerators::TAttributeGenerators()
{}

TDelegateGenerators::TDelegateGenerators()
{}

void CreateBlockExtras(TFinders &)
{}

TGenerator_F *CreateMacroGenerator()
{
    return nullptr;
}

} // namespace Markdown

#include "templateproc/markdown/Md.Registry.h"

namespace Markdown {

TInlineGenerators::TInlineGenerators()
{}

void CreateInlineExtras(TFinders &)
{}

} // namespace Markdown

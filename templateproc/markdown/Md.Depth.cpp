#include "templateproc/markdown/Md.Depth.h"

#include "templateproc/markdown/Md.Element.h"

namespace Markdown {

bool InlineDepthExhausted(const TElement *Parent)
{
    int depth = 0;
    for (const TElement *element = Parent; element && element->IsInline(); element = element->Parent())
        if (++depth >= MaxInlineDepth)
            return true;
    return false;
}

bool BlockDepthExhausted(const TElement *Parent)
{
    int depth = 0;
    for (const TElement *element = Parent; element; element = element->Parent())
        if (++depth >= MaxBlockDepth)
            return true;
    return false;
}

} // namespace Markdown

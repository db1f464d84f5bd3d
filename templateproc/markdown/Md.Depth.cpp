/*
 * Measures how deep an element lies by following the parent links outwards, stopping at the limit
 * so that a deep tree costs no more than 64 steps.
 */
#include "templateproc/markdown/Md.Depth.h"

#include "templateproc/markdown/Md.Element.h"

namespace Markdown {

int InlineDepth(const TElement *Element)
{
    int depth = 0;
    for (const TElement *element = Element; element && element->IsInline() && depth < MaxInlineDepth;
         element = element->Parent())
        ++depth;
    return depth;
}

bool BlockDepthExhausted(const TElement *Parent)
{
    int depth = 0;
    // Parent itself counts as the first level: a chain of 63 elements is still accepted, one of 64
    // is exhausted.
    for (const TElement *element = Parent; element; element = element->Parent())
        if (++depth >= MaxBlockDepth)
            return true;
    return false;
}

} // namespace Markdown

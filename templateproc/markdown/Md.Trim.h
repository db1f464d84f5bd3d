#pragma once

#include "templateproc/markdown/Md.Element.h"
#include "templateproc/markdown/Md.Generator.Block.h"

namespace Markdown {

// Cleans the parsed tree before it is written; the generator of the texts and format lines it creates.
// Never registered with a finder.
class TTrimGenerator final : public TBlockGenerator
{
public:
    // The generators' hooks, deepest elements first; Element itself is not given to its own hook.
    void TrimElement(TElement *Element) override;
    // Removes empty elements that are no definitions, children before parents.
    void TrimEmpty(TElement *Element);
    // Removes leading and trailing white space (blanks, new lines, blank lines).
    void TrimLine(TElement *Element);
    // Merges runs of adjacent text pieces into one text.
    void TrimText(TElement *Element);
    // Puts in line breaks and indentation (Level is the element's depth in the output).
    TTrimResult TrimFormat(TElement *Element, int Level);
};

} // namespace Markdown

#pragma once

#include "templateproc/markdown/Md.Generator.Attribute.h"

namespace Markdown {

// An attribute block at the end of a line of inline content: its attributes go to the element that
// contains it (paragraph, heading, inline element). A block whose inside cannot be read is given up and
// its characters are read as text.
class TAttribsInlineGenerator : public TAttributesGenerator
{
public:
    TElement *CreateElement(int StartPos) override;
    bool IsValidElement(TElement *Element) override;
    void CloseElement(int &Cursor, TElement *Element) override;
};

// An attribute block after a block marker: its attributes wait in the container for the next element
// created there. A block whose inside cannot be read vanishes.
class TAttribsDetectGenerator : public TAttributesGenerator
{
public:
    TElement *CreateElement(int StartPos) override;
    void CloseElement(int &Cursor, TElement *Element) override;
};

} // namespace Markdown

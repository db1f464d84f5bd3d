/*
 * Settles what becomes of an attribute block when it is closed: its attributes move to the parent
 * element, or the element is deleted.
 */
#include "templateproc/markdown/Md.Attrib.Blocks.h"

#include "templateproc/markdown/Md.Elements.h"

namespace Markdown {

TElement *TAttribsInlineGenerator::CreateElement(int StartPos)
{
    return new TAttribs(this, StartPos);
}

bool TAttribsInlineGenerator::IsValidElement(TElement *Element)
{
    return !Element->Canceled();
}

void TAttribsInlineGenerator::CloseElement(int &Cursor, TElement *Element)
{
    // The base class closes the element first, and the state tested next is the one it leaves.
    TAttributesGenerator::CloseElement(Cursor, Element);
    if (Element->Terminated())
        Element->MoveAttributes(Element->Parent());
}

TElement *TAttribsDetectGenerator::CreateElement(int StartPos)
{
    return new TChildAttribs(this, StartPos);
}

void TAttribsDetectGenerator::CloseElement(int &Cursor, TElement *Element)
{
    TAttributesGenerator::CloseElement(Cursor, Element);
    // Only a cancelled element is deleted; otherwise it stays in place.
    if (Element->Canceled())
        Element->Delete();
}

} // namespace Markdown

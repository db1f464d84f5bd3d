/*
 * Creates the cell, row and table elements of both table syntaxes and tidies cells and rows as
 * they close.
 */
#include "templateproc/markdown/Md.Table.h"

#include "templateproc/markdown/Md.Elements.h"

#include <algorithm>

namespace Markdown {

TElement *TCellGenerator::CreateElement(int StartPos)
{
    return new TCell(this, StartPos);
}

void TCellGenerator::CloseElement(int &Cursor, TElement *Element)
{
    TBlockGenerator::CloseElement(Cursor, Element);
    // Judged only after the base close, on the content the cell ends up with.
    if (!Element->IsWhite())
        return;
    Element->Clear();
    AddClosed(Element, new TNbSpace(this, Element->StartPos()));
}

TElement *TRowGenerator::CreateElement(int StartPos)
{
    return new TRow(this, StartPos);
}

void TRowGenerator::CloseElement(int &Cursor, TElement *Element)
{
    const auto isCell = [](const TElement *child) { return dynamic_cast<const TCell *>(child) != nullptr; };
    // HasChildren() guards the dereference of Elements(); children that are not cells do not save
    // the row.
    if (!Element->HasChildren() ||
        std::none_of(Element->Elements()->begin(), Element->Elements()->end(), isCell)) {
        // The row leaves the tree here, so the base close is skipped.
        Element->Delete();
        return;
    }
    TDelegateGenerator::CloseElement(Cursor, Element);
}

TElement *TTableGenerator::CreateElement(int StartPos)
{
    return new TTable(this, StartPos);
}

} // namespace Markdown

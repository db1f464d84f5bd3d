#pragma once

#include "templateproc/markdown/Md.Generator.Block.h"

namespace Markdown {

// What the cells, rows and tables of both table syntaxes share: "td" (or "th" in a header row) holding
// blocks, "tr" holding cells, "table" holding rows.
class TCellGenerator : public TBlockGenerator
{
public:
    TElement *CreateElement(int StartPos) override;
    // A cell of only white space holds a non-breaking space, so that it keeps its place.
    void CloseElement(int &Cursor, TElement *Element) override;
};

class TRowGenerator : public TDelegateGenerator
{
public:
    TElement *CreateElement(int StartPos) override;
    // A row without cells is dropped.
    void CloseElement(int &Cursor, TElement *Element) override;
};

class TTableGenerator : public TDelegateGenerator
{
public:
    TElement *CreateElement(int StartPos) override;
};

} // namespace Markdown

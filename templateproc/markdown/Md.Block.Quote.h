#pragma once

#include "templateproc/markdown/Md.Generator.Block.h"

namespace Markdown {

// "blockquote": lines beginning with '>'; every continuation line needs the '>' of every enclosing
// quote, except lazily continued paragraph lines. A quote of only white space is given up.
class TBlockQuoteGenerator : public TBlockGenerator
{
public:
    TGeneratorFlags Flags() const override;
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    bool CheckInner(int &Cursor, TElement *Element) override;
    TElement *CreateElement(int StartPos) override;
};

} // namespace Markdown

#pragma once

#include "templateproc/markdown/Md.Generator.Inline.h"

#include <optional>

namespace Markdown {

// An HTML tag in inline text: the element keeps only the tag's name (attributes written in the tag are
// dropped); its content up to the end tag of exactly that name is read as Markdown. A tag whose name is
// followed directly by "/" closes itself; a tag whose name is no XML name is text.
class THtmlGenerator : public TInlineGenerator
{
public:
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    bool MayOpenAt(int Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
    bool CheckEnd(int &Cursor, TElement *Element) override;
    TEndChars EndChars(const TElement *Element) const override;

protected:
    // The text of the opening tag at the cursor, which moves behind it; none where no tag opens.
    std::optional<QString> TagAt(int &Cursor, TElement *Parent) const;
    // Whether the element's tag closes itself ("/" right after its name).
    bool SelfClosing(const TElement *Element) const;
    // The text of the last opening tag read.
    QString FTag;
};

} // namespace Markdown

#pragma once

#include "templateproc/markdown/Md.Generator.Inline.h"
#include "templateproc/markdown/Md.Inline.GiveUp.h"

namespace Markdown {

// Text between grave accents: "code". Inside, only the generators marked for code are asked, so no other
// markup is recognised; code that stays open, is empty or holds only white space is given up and its
// grave accent read as a character.
class TCodeGenerator : public TGiveUpOnce<TInlineGenerator>
{
public:
    TGeneratorFlags Flags() const override;
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TGenerator_F *SeekChild(int &Cursor, TElement *Element) override;
    TElement *CreateElement(int StartPos) override;
    // A grave accent not followed by another one, after some content.
    bool CheckEnd(int &Cursor, TElement *Element) override;
    TEndChars EndChars(const TElement *Element) const override;

protected:
    bool NeverCloses(int Start) override;
};

} // namespace Markdown

#pragma once

#include "templateproc/markdown/Md.Generator.Inline.h"

namespace Markdown {

// "[^name]": a footnote reference, written as "a" around "sup" holding "[name]", linked to the footnote
// list that the body builds at its end.
class TFootnoteGenerator : public TSingleGenerator
{
public:
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    // Where "[^" stands.
    bool MayOpenAt(int Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
    void CloseElement(int &Cursor, TElement *Element) override;

protected:
    QString FName;
};

// "*[name]": an abbreviation, written as "abbr" holding the name; the resolve pass gives it the title of
// the abbreviation definition of that name when there is one.
class TAbbrGenerator : public TSingleGenerator
{
public:
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    // Where "*[" stands and a "]" after it.
    bool MayOpenAt(int Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
    void Resolve(TElement *Element) override;

protected:
    QString FName;
};

} // namespace Markdown

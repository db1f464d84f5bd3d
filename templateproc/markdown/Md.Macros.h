#pragma once

#include "templateproc/markdown/Md.Generator.Block.h"
#include "templateproc/markdown/Md.Generator.Inline.h"

namespace Markdown {

// "[[name]]" in inline text: replaced in the resolve pass by a copy of the macro's body (definitions of
// the document first, then macros given from outside); without a macro of that name the source text.
class TTInlineMacroGenerator : public TSingleGenerator
{
public:
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    // Where "[" stands and a "]" after it.
    bool MayOpenAt(int Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
    void Resolve(TElement *Element) override;

protected:
    QString FName;
};

// A line "[[name]]", "[[name]] <path>" or "[[]] <path>": a copy of the macro of that name, else of the
// file the link definition of that name points to, or of the file at the path, read through the session.
// Without a path the name is the file-name part of the path.
class TBlockMacroGenerator : public TSingleBlockGenerator
{
public:
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
    void CloseElement(int &Cursor, TElement *Element) override;
    // Raises the file error when the file cannot be read.
    void Resolve(TElement *Element) override;

protected:
    QString FUrl;
    QString FName;
};

} // namespace Markdown

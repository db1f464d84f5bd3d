#pragma once

#include "templateproc/markdown/Md.Generator.Block.h"

namespace Markdown {

// A footnote definition '[^name]: text' whose blocks go on over block-indented lines. Its content is
// listed at the end of the document, led by the name and a link back to the reference.
class TDefineFootGenerator : public TBlockGenerator
{
public:
    TGeneratorFlags Flags() const override;
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
    void CloseElement(int &Cursor, TElement *Element) override;

private:
    QString FName;
};

// A macro definition '[[name]]:' whose blocks follow on the line and on block-indented lines.
class TDefineMacroGenerator : public TBlockGenerator
{
public:
    TGeneratorFlags Flags() const override;
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
    // The definition also goes into the session's definitions.
    void MountElement(TElement *Parent, TElement *Element) override;

private:
    QString FName;
};

} // namespace Markdown

#pragma once

#include "templateproc/markdown/Md.Generator.h"

namespace Markdown {

class TAttribute;

// An attribute block in braces at the end of a line; its inside is read by the attribute finder.
class TAttributesGenerator : public TGenerator
{
public:
    TGeneratorFlags Flags() const override;
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TGenerator_F *SeekChild(int &Cursor, TElement *Element) override;
    void Generate(int &Cursor, TElement *Element) override;

protected:
    // Where the last detection ended (behind the closing brace).
    int FDetectEnd = 0;
};

// One attribute inside a block: adds CreateAttribute's result to the parent's attributes.
class TAttributeGenerator : public TGenerator
{
public:
    void MountAndRun(int &Cursor, TElement *Parent) override;

    // The attribute to add (owned by the caller), or null.
    virtual TAttribute *CreateAttribute() = 0;
};

} // namespace Markdown

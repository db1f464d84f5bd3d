#pragma once

#include "templateproc/markdown/Md.Generator.Inline.h"

namespace Markdown {

// A run of text characters (at least two); blanks and tabs that end the run stay outside.
class TTextGenerator : public TSingleGenerator
{
public:
    TGeneratorFlags Flags() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
};

// A run of code text up to a control character or a delimiter of the parent; the line of a code block.
class TTextRunGenerator : public TTextGenerator
{
public:
    bool Detect(int &Cursor, TElement *Parent) override;
};

// Any one printable character, written as it is.
class TCharGenerator : public TSingleGenerator
{
public:
    TGeneratorFlags Flags() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
};

// Blanks and tabs inside a line become one blank; those before the end of the range are left to the
// lost-space detector.
class TSpaceGenerator : public TSingleGenerator
{
public:
    TGeneratorFlags Flags() const override;
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
};

// "¬" at the end of a line: a line break.
class TBreakGenerator : public TSingleGenerator
{
public:
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
};

} // namespace Markdown

#pragma once

#include "templateproc/markdown/Md.Generator.Inline.h"

namespace Markdown {

// A run of text characters (at least two); blanks and tabs that end the run stay outside, but for one
// blank that the run takes where the blank generator would make one, the element around going on there.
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

// Any one printable character, written as it is. Where the element around goes on after it, the text that
// follows it is read with it as one run, as the text generator reads it: a text of markup that opens nothing
// ("[z [z") would otherwise make an element for each character and each word.
class TCharGenerator : public TSingleGenerator
{
public:
    TGeneratorFlags Flags() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;

private:
    // The end of the run the last detection read.
    int FRunEnd = 0;
};

// Blanks and tabs inside a line become one blank; those before the end of the range are left to the
// lost-space detector. A single blank goes on as a run of the character generator does, a text that begins
// with the blank.
class TSpaceGenerator : public TSingleGenerator
{
public:
    TGeneratorFlags Flags() const override;
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;

    // Whether Element, a text, is such a run.
    static bool MadeRun(const TElement *Element);

private:
    // The end of the run the last detection read, 0 for a blank alone.
    int FRunEnd = 0;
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

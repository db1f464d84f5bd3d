#pragma once

#include "templateproc/markdown/Md.Generator.Block.h"

namespace Markdown {

// Indented code: lines with a block indent, read as code text line by line. Never interrupts a
// paragraph (an indented line ends one anyway, as it lacks the normal indent).
class TBlockCodeGenerator : public TCodeBlockGenerator
{
public:
    TGeneratorFlags Flags() const override;
    bool CanDetect(int &Cursor, TElement *Parent) override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
};

// Fenced code: a line of at least three '~' (with an optional attribute block for the "pre"), the code
// lines, and a closing line of at least three '~' (the lengths need not match).
class TFencedCodeGenerator : public TCodeBlockGenerator
{
public:
    TGeneratorFlags Flags() const override;
    TCharSet StartChars() const override;
    bool CanDetect(int &Cursor, TElement *Parent) override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
    void Generate(int &Cursor, TElement *Element) override;
    bool CheckCodeEnd(int &Cursor, TElement *Element) override;

private:
    bool CheckFence(int &Cursor);
};

// "pre" around one indented code block; tried only for lines without normal indent.
class TPreCodeGenerator : public TDelegateOneGenerator
{
public:
    TGeneratorFlags Flags() const override;
    TElement *CreateElement(int StartPos) override;
    TGenerator *CreateItemGenerator() override;
};

// "pre" around one fenced code block.
class TPreFencedGenerator : public TPreCodeGenerator
{
public:
    TGeneratorFlags Flags() const override;
    TGenerator *CreateItemGenerator() override;
};

} // namespace Markdown

#pragma once

#include "templateproc/markdown/Md.Generator.Inline.h"

namespace Markdown {

// Swallows the blanks and tabs at the end of a line: trailing white space produces nothing.
class TLostSpaceDetector : public TPseudoGenerator
{
public:
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
};

// Swallows a control character that no generator takes (line ends included); at the end of the text it
// succeeds without moving, which ends the loop that asked.
class TUndefDetector : public TPseudoGenerator
{
public:
    bool Detect(int &Cursor, TElement *Parent) override;
};

// Takes an empty rest of a line in a block loop, so that the loop reaches its end test there.
class TBreakDetector : public TPseudoGenerator
{
public:
    TGeneratorFlags Flags() const override;
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
};

} // namespace Markdown

#pragma once

#include "templateproc/markdown/Md.Generator.Block.h"

namespace Markdown {

class THeader;

// "h1".."h6" from one to six leading '#' (a seventh is consumed as well); the heading is one line, a
// closing run of '#' is dropped. A heading without visible content is given up: the line becomes a
// paragraph.
class TAtxHeadGenerator : public TSectionGenerator
{
public:
    QString ElementClass() const override;
    TGeneratorFlags Flags() const override;
    bool BlockEnd(int &Cursor, TElement *Element) override;
    TCharSet StartChars() const override;
    bool CanDetect(int &Cursor, TElement *Parent) override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
    void Generate(int &Cursor, TElement *Element) override;
    bool IsValidElement(TElement *Element) override;
    void CloseElement(int &Cursor, TElement *Element) override;

private:
    int FStyle = 1;
};

// An underline of at least three '=' (level 1) or '-' (level 2) that turns the paragraph right above it
// into a heading; the underline itself produces nothing.
class TSetexHeadGenerator : public TSingleBlockGenerator
{
public:
    QString ElementClass() const override;
    TCharSet StartChars() const override;
    bool CanDetect(int &Cursor, TElement *Parent) override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
    // The heading takes the place, the content and the attributes of the block above.
    void MountElement(TElement *Parent, TElement *Element) override;

    // Whether the block above the underline (FElement) may become the heading.
    virtual bool AcceptsPrevious();

protected:
    bool CheckPrevious(int Cursor, TElement *Parent);
    bool CheckUnderline(int &Cursor);

    int FStyle = 1;
    THeader *FHeader = nullptr;
    TElement *FElement = nullptr;
};

// An underline below an ATX heading: the heading is given up, so that its line is read again as a
// paragraph, which the underline then turns into a heading that keeps the '#' as text.
class TSetexHeadGenerator2 : public TSetexHeadGenerator
{
public:
    void MountAndRun(int &Cursor, TElement *Parent) override;
    bool AcceptsPrevious() override;
};

} // namespace Markdown

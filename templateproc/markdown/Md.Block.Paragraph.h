#pragma once

#include "templateproc/markdown/Md.Generator.Block.h"

namespace Markdown {

// The paragraph: takes every line at normal indent that no other block generator takes, and goes on
// over the following lines while no block can start on them (also lazily, without the nesting of its
// containers). A paragraph that ends at anything but a blank line is unwrapped: written without "p".
class TParagrahGenerator : public TSectionGenerator
{
public:
    bool BlockEnd(int &Cursor, TElement *Element) override;
    bool IsBlockEnd(int Cursor, TElement *Element) override;
    // The content loop goes on wherever the range does not end.
    bool NothingEndsAt(int Cursor, TElement *Element) override;
    bool EndsOnlyAtMarkup(TElement *Element) override;
    void TrimElement(TElement *Element) override;
    void Init(TSession *Session) override;
    bool CanDetect(int &Cursor, TElement *Parent) override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
    void CloseElement(int &Cursor, TElement *Element) override;

    // Whether the line at the cursor continues the paragraph; the cursor moves past the normal indent
    // only on success. Nested tells that the line carries the markers of the paragraph's containers.
    bool IsValid(int &Cursor, TElement *Element, bool Nested);
    // Whether no block generator can start at the cursor in the paragraph's parent (one-entry cache).
    bool IsValidContent(int Cursor, TElement *Element);

private:
    // Cancels the paragraph so that only its content is written; its attributes go to its parent.
    static void Unwrap(TElement *Element);

    bool FValidContent = false;
    int FValidCursor = 0;
};

} // namespace Markdown

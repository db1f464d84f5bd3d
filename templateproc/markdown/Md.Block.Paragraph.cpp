/*
 * Collects the lines that no other block claims into a paragraph and decides at each line end
 * whether the next line continues it. A line continues the paragraph if it is not blank, has
 * normal indent and ParaFinder finds no block starting there. BlockEnd makes this decision and
 * adds the line break; IsBlockEnd gives the answer without touching the tree. A paragraph that
 * should appear without its own element is unwrapped: cancelled, with its attributes handed to the
 * parent.
 */
#include "templateproc/markdown/Md.Block.Paragraph.h"

#include "foundation/base/TimeLogging.h"
#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Generators.h"
#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.Statistics.h"

namespace Markdown {

bool TParagrahGenerator::BlockEnd(int &Cursor, TElement *Element)
{
    const int lineEnd = Cursor;
    int next = Cursor;
    if (!CheckNextLine(next, Element))
        return false;
    int nested = next;
    bool blank = false;
    const bool isNested = CheckNesting(nested, Element, blank);
    if (!isNested) {
        // A line outside the container may still be blank; this is tested on a copy, so that next
        // stays at the line start.
        int probe = next;
        blank = CheckRangeBegin(probe, Element) && CheckRangeEnd(probe, Element);
    }
    // Added whether or not the paragraph goes on: a setex underline later checks the last child
    // for a blank line.
    AddClosed(Element, blank ? TNewLine::CreateBlank(this, lineEnd) : new TNewLine(this, lineEnd));
    int valid = isNested ? nested : next;
    if (!blank && IsValid(valid, Element, isNested)) {
        Cursor = valid;
        return false;
    }
    // The containers read the new line again from its start, with their own markers.
    Cursor = next;
    // Just a blank line within the container keeps the paragraph wrapped; an end caused by another
    // block makes it tight.
    if (!(blank && isNested))
        Unwrap(Element);
    return true;
}

bool TParagrahGenerator::IsBlockEnd(int Cursor, TElement *Element)
{
    if (!CheckNextLine(Cursor, Element))
        return false;
    bool blank = false;
    if (!CheckNesting(Cursor, Element, blank) || blank)
        return true;
    return !IsValid(Cursor, Element, true);
}

bool TParagrahGenerator::NothingEndsAt(int Cursor, TElement *Element)
{
    return !CheckRangeEnd(Cursor, Element);
}

bool TParagrahGenerator::EndsOnlyAtMarkup(TElement *Element)
{
    return ParentRangeEndsAtLineEnds(Element);
}

void TParagrahGenerator::TrimElement(TElement *Element)
{
    TElement *parent = Element->Parent();
    if (!Element->Canceled() && parent && parent->NoSingleParagraph() && parent->ChildCount() == 1)
        Unwrap(Element);
}

void TParagrahGenerator::Init(TSession *Session)
{
    TSectionGenerator::Init(Session);
    // The remembered answer belongs to a position in one text and would be wrong for the next
    // session.
    FValidContent = false;
    FValidCursor = 0;
}

bool TParagrahGenerator::CanDetect(int &, TElement *)
{
    return false;
}

bool TParagrahGenerator::Detect(int &, TElement *)
{
    return true;
}

TElement *TParagrahGenerator::CreateElement(int StartPos)
{
    // The start of a new paragraph counts as valid content without a search.
    FValidCursor = StartPos;
    FValidContent = true;
    return new TParagraph(this, StartPos);
}

void TParagrahGenerator::CloseElement(int &Cursor, TElement *Element)
{
    TSectionGenerator::CloseElement(Cursor, Element);
    // A list whose first item is tight stays tight: the previous paragraph of the same level decides.
    const TElement *previous = FindPrevBlock(Element, typeid(TParagraph));
    if (!previous || typeid(*previous) != typeid(TParagraph) || !previous->Canceled())
        return;
    const TElement *parent = Element->Parent();
    const TElement *previousParent = previous->Parent();
    // Either both paragraphs share a parent, or their parents are siblings, as with two items of
    // one list.
    if (previousParent == parent ||
        (previousParent && parent && previousParent->Parent() == parent->Parent()))
        Unwrap(Element);
}

bool TParagrahGenerator::IsValid(int &Cursor, TElement *Element, bool Nested)
{
    int probe = Cursor;
    // A line without the nesting of the container may continue the paragraph too, but has to start
    // at a range begin.
    if (!Nested && !CheckRangeBegin(probe, Element))
        return false;
    if (!Parser().CheckNormalIndent(probe, Delimiter(Element)))
        return false;
    if (!IsValidContent(probe, Element))
        return false;
    Cursor = probe;
    return true;
}

bool TParagrahGenerator::IsValidContent(int Cursor, TElement *Element)
{
    // Remembers one position, so that IsBlockEnd and BlockEnd asking about the same line cost one
    // search.
    if (Cursor == FValidCursor)
        return FValidContent;
    FValidCursor = Cursor;
    TStopwatch *stopwatch = SeekStopwatch();
    // A stopwatch already running belongs to an outer call, which must be the one to stop it.
    const bool timed = stopwatch && !stopwatch->Running();
    if (timed)
        stopwatch->Start();
    int probe = Cursor;
    FValidContent = Finders().ParaFinder->Seek(probe, Element->Parent()) == nullptr;
    if (timed)
        stopwatch->Stop();
    return FValidContent;
}

void TParagrahGenerator::Unwrap(TElement *Element)
{
    Element->Cancel();
    if (Element->Parent())
        Element->MoveAttributes(Element->Parent());
}

} // namespace Markdown

#pragma once

#include "templateproc/markdown/Md.CharSet.h"

#include <QFlags>
#include <QString>

namespace Markdown {

class TElement;
class TSession_;

enum TGeneratorFlag : unsigned
{
    gfNormal = 1u << 0,
    gfInnerBlockIndent = 1u << 1,
    gfIsDelegated = 1u << 2,
    gfRestart = 1u << 3,
    gfWhiteRestart = 1u << 4,
    gfNoBlankLines = 1u << 5,
    gfFullNesting = 1u << 6,
    gfIsGrid = 1u << 7,
    gfCodeOnly = 1u << 8,
    gfInCode = 1u << 9,
};
Q_DECLARE_FLAGS(TGeneratorFlags, TGeneratorFlag)

// A generator as the element tree sees it. Cursors are 1-based positions in the session's source.
class TGenerator_
{
public:
    virtual ~TGenerator_() = default;

    // The session whose source the generator reads; the generator's own class answers the whole session.
    virtual TSession_ *Session() const = 0;
    virtual QString ElementClass() const = 0;
    virtual TGeneratorFlags Flags() const = 0;
    // Characters that end plain text inside the element.
    virtual TCharSet Delimiter(TElement *Element) = 0;
    virtual bool CheckNesting(int &Cursor, TElement *Element) = 0;
    virtual bool CheckNesting(int &Cursor, TElement *Element, bool &IsBlank) = 0;
    virtual bool CheckNextLine(int &Cursor, TElement *Element) = 0;
    virtual bool CheckRangeBegin(int &Cursor, TElement *Element) = 0;
    virtual bool CheckRangeEnd(int &Cursor, TElement *Element) = 0;
    virtual bool CheckInlineEnd(int &Cursor, TElement *Element) = 0;
    // Whether the content loop of Element, standing at Cursor, would read a child there for certain: no
    // element ends there. Asked without effect, so that a run of text may step over Cursor.
    virtual bool NothingEndsAt(int Cursor, TElement *Element) = 0;
    // Whether NothingEndsAt holds in Element's content at every character that begins a word and at every
    // blank that a printable character follows: no closing markup around begins with such a character and
    // the range ends only at the end of a line. Asked once for a run, which then asks only at the others.
    virtual bool EndsOnlyAtMarkup(TElement *Element) = 0;
    virtual void MountAndRun(int &Cursor, TElement *Parent) = 0;
    virtual bool BlockEnd(int &Cursor, TElement *Element) = 0;
    virtual bool IsBlockEnd(int Cursor, TElement *Element) = 0;
    virtual void Restart(int &Cursor, TElement *Element) = 0;
    virtual void TrimElement(TElement *Element) = 0;
    virtual void Resolve(TElement *Element) = 0;

    // Whether the generator's elements decide themselves where their range ends; the others' ranges end
    // where the element around them says. A member rather than a virtual call: the question is asked at
    // every level of blocks nested in blocks, for nearly every element read.
    bool OwnsRangeEnd() const { return FOwnsRangeEnd; }
    // Whether the range of the elements of a generator that owns it ends only at the end of a line (after
    // blanks and tabs).
    bool RangeEndsAtLineEnds() const { return FRangeEndsAtLineEnds; }

protected:
    bool FOwnsRangeEnd = false;
    bool FRangeEndsAtLineEnds = false;
};

} // namespace Markdown

Q_DECLARE_OPERATORS_FOR_FLAGS(Markdown::TGeneratorFlags)

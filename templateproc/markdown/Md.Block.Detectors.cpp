/*
 * Takes characters that produce no element: blanks before a line end, control characters and the
 * empty rest of a line.
 */
#include "templateproc/markdown/Md.Block.Detectors.h"

#include "templateproc/markdown/Md.Element.h"
#include "templateproc/markdown/Md.Parser.h"

namespace Markdown {

TCharSet TLostSpaceDetector::StartChars() const
{
    return CharsOf(QStringLiteral("\t "));
}

bool TLostSpaceDetector::Detect(int &Cursor, TElement *)
{
    TParser &parser = Parser();
    int probe = Cursor;
    // Blanks at the beginning of a line are refused, as they may be indent. CheckSpace moves the
    // probe first, so IsEoL looks behind the blanks.
    if (parser.IsBoL(probe) || !parser.CheckSpace(probe) || !parser.IsEoL(probe))
        return false;
    Cursor = probe;
    return true;
}

bool TUndefDetector::Detect(int &Cursor, TElement *)
{
    const char16_t key = Parser().AsKey(Cursor).unicode();
    // Success without a step, so that Cursor does not pass the end.
    if (key == EndSentinel)
        return true;
    if (key >= 32)
        return false;
    ++Cursor;
    return true;
}

TGeneratorFlags TBreakDetector::Flags() const
{
    return {};
}

TCharSet TBreakDetector::StartChars() const
{
    return CharsOf(QStringLiteral("\n\r"));
}

bool TBreakDetector::Detect(int &Cursor, TElement *Parent)
{
    return Parent->Generator()->CheckRangeEnd(Cursor, Parent);
}

} // namespace Markdown

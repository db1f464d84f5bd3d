/*
 * Recognizes a block quote by its leading '>' and asks a later line for the same marker through
 * CheckInner. CheckInner demands the marker behind a normal indent.
 */
#include "templateproc/markdown/Md.Block.Quote.h"

#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Parser.h"

namespace Markdown {

TGeneratorFlags TBlockQuoteGenerator::Flags() const
{
    return gfNormal | gfWhiteRestart | gfFullNesting;
}

TCharSet TBlockQuoteGenerator::StartChars() const
{
    return CharsOf(QStringLiteral(">"));
}

bool TBlockQuoteGenerator::Detect(int &Cursor, TElement *)
{
    return Parser().CheckKey(Cursor, QChar(u'>'));
}

// Scans on a copy of the cursor, so a line with a fitting indent but no '>' leaves the caller's
// position as it was.
bool TBlockQuoteGenerator::CheckInner(int &Cursor, TElement *Element)
{
    int probe = Cursor;
    if (!Parser().CheckNormalIndent(probe, Delimiter(Element)) || !Parser().CheckKey(probe, QChar(u'>')))
        return false;
    Cursor = probe;
    return true;
}

TElement *TBlockQuoteGenerator::CreateElement(int StartPos)
{
    return new TBlockQuote(this, StartPos);
}

} // namespace Markdown

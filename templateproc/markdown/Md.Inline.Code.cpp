#include "templateproc/markdown/Md.Inline.Code.h"

#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Generators.h"
#include "templateproc/markdown/Md.Inline.Chain.h"
#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.Session.h"

namespace Markdown {

TGeneratorFlags TCodeGenerator::Flags() const
{
    return TGeneratorFlags(gfRestart) | gfWhiteRestart;
}

TCharSet TCodeGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("`"));
}

bool TCodeGenerator::Detect(int &Cursor, TElement *Parent)
{
    return !InlineDepthExhausted(Session()->InlineChain, Parent) && Parser().CheckKey(Cursor, QChar(u'`'));
}

TGenerator_F *TCodeGenerator::SeekChild(int &Cursor, TElement *Element)
{
    return Finders().InlineCodeFinder->Seek(Cursor, Element);
}

TElement *TCodeGenerator::CreateElement(int StartPos)
{
    return new TCode(this, StartPos);
}

TEndChars TCodeGenerator::EndChars(const TElement *) const
{
    return TEndChars::At(QStringLiteral("`"));
}

bool TCodeGenerator::CheckEnd(int &Cursor, TElement *Element)
{
    if (Parser().At(Cursor) != u'`' || Parser().At(Cursor + 1) == u'`' || Element->Empty())
        return false;
    ++Cursor;
    return true;
}

bool TCodeGenerator::NeverCloses(int Start)
{
    // Inside code only a pair of grave accents is read as one sign, so the cursor stands at the first accent
    // of every later run, takes the run pair by pair and closes at its last accent when the run is odd. Of
    // the accents that follow the opening in its own run, a single one meets the still empty element. The
    // later openings of the block, read as text with this one, may stand at any accent of a later run: only
    // pairs cannot close after any of them. Only where the rest of the text is one line: an element given up
    // at a line end that ends its block for the element but not for the elements around it would leave the
    // openings after that line end to be read again.
    const TParser &parser = Parser();
    int runEnd = Start + 1;
    while (parser.At(runEnd) == u'`')
        ++runEnd;
    const int following = runEnd - Start - 1;
    return (following <= 1 || following % 2 == 0) && Session()->LastRunOtherThan(QChar(u'`'), 2) <= Start &&
           NoneAfter(Start, {QStringLiteral("\n"), QStringLiteral("\r")});
}

} // namespace Markdown

#include "templateproc/markdown/Md.Inline.Text.h"

#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Parser.h"

namespace Markdown {

namespace {

inline constexpr char16_t BreakSign = 0x00AC;

// Whether the range of Parent ends at the cursor, asked without moving it.
bool RangeEndsAt(int Cursor, TElement *Parent)
{
    return Parent->Generator()->CheckRangeEnd(Cursor, Parent);
}

} // namespace

TGeneratorFlags TTextGenerator::Flags() const
{
    return gfInCode;
}

bool TTextGenerator::Detect(int &Cursor, TElement *)
{
    return Parser().CheckText(Cursor);
}

TElement *TTextGenerator::CreateElement(int StartPos)
{
    // The detection that just succeeded left the run's end in the scanner's span.
    return new TText(this, StartPos, Parser().EndText());
}

bool TTextRunGenerator::Detect(int &Cursor, TElement *Parent)
{
    return Parser().CheckCodeText(Cursor, Parent->Generator()->Delimiter(Parent));
}

TGeneratorFlags TCharGenerator::Flags() const
{
    return gfInCode;
}

bool TCharGenerator::Detect(int &Cursor, TElement *)
{
    if (Parser().At(Cursor).unicode() <= 32)
        return false;
    ++Cursor;
    return true;
}

TElement *TCharGenerator::CreateElement(int StartPos)
{
    return new TSymbol(this, StartPos, Parser().At(StartPos));
}

TGeneratorFlags TSpaceGenerator::Flags() const
{
    return gfInCode;
}

TCharSet TSpaceGenerator::StartChars() const
{
    return TParser::BlankSet();
}

bool TSpaceGenerator::Detect(int &Cursor, TElement *Parent)
{
    int probe = Cursor;
    if (!Parser().SkipSpace(probe) || RangeEndsAt(probe, Parent))
        return false;
    Cursor = probe;
    return true;
}

TElement *TSpaceGenerator::CreateElement(int StartPos)
{
    return new TBlank(this, StartPos);
}

TCharSet TBreakGenerator::StartChars() const
{
    return CharsOf(QString(QChar(BreakSign)));
}

bool TBreakGenerator::Detect(int &Cursor, TElement *Parent)
{
    if (Parser().At(Cursor) != QChar(BreakSign) || !RangeEndsAt(Cursor + 1, Parent))
        return false;
    ++Cursor;
    return true;
}

TElement *TBreakGenerator::CreateElement(int StartPos)
{
    return new TBreak(this, StartPos);
}

} // namespace Markdown

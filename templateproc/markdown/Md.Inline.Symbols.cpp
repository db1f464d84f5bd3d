/*
 * Turns short markup in inline text into single typographic signs and resolves backslash escapes.
 * The shared base offers the first character of a markup as start character, compares the whole
 * markup at the cursor and creates a symbol element with the sign. The en dash and the
 * multiplication sign test the neighbouring characters instead, and the escape takes its sign from
 * the source. Nothing is stored between detection and creation.
 */
#include "templateproc/markdown/Md.Inline.Symbols.h"

#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Generators.h"
#include "templateproc/markdown/Md.Parser.h"

namespace Markdown {

namespace {

bool IsWordChar(QChar Ch)
{
    static const TCharSet wordChars = TInlineFinder::WordChars();
    return Ch.unicode() > 255 || InSet(wordChars, Ch);
}

} // namespace

TCharSet TSymbolGenerator::StartChars() const
{
    // Generators can share a start character, as "(C)", "(TM)" and "(R)" share "(", so only Detect
    // tells them apart.
    return CharsOf(Markup().left(1));
}

bool TSymbolGenerator::Detect(int &Cursor, TElement *)
{
    return Parser().CheckEqual(Cursor, Markup());
}

TElement *TSymbolGenerator::CreateElement(int StartPos)
{
    return new TSymbol(this, StartPos, Sign());
}

bool TEnDashGenerator::Detect(int &Cursor, TElement *)
{
    const TParser &parser = Parser();
    // In "a - b" the "-" stands at 2 between the blanks at 1 and 3; the cursor moves to 3, so the
    // second blank is still to be read. Neither half of "--" has a blank on both sides, which
    // leaves it to the em dash.
    if (Cursor < 2 || parser.At(Cursor) != u'-' || parser.At(Cursor - 1) != u' ' ||
        parser.At(Cursor + 1) != u' ')
        return false;
    ++Cursor;
    return true;
}

QString TEnDashGenerator::Markup() const
{
    return QStringLiteral("-");
}

QChar TEnDashGenerator::Sign() const
{
    return QChar(0x2013);
}

QString TEmDashGenerator::Markup() const
{
    return QStringLiteral("--");
}

QChar TEmDashGenerator::Sign() const
{
    return QChar(0x2014);
}

QString TEllipsisGenerator::Markup() const
{
    return QStringLiteral("...");
}

QChar TEllipsisGenerator::Sign() const
{
    return QChar(0x2026);
}

bool TTimesGenerator::Detect(int &Cursor, TElement *)
{
    const TParser &parser = Parser();
    // In "\3 x 4" the "x" stands at 3, with blanks at 2 and 4 and word characters at 1 and 5. The
    // bound is tested first because Cursor - 2 is read.
    if (Cursor < 3 || parser.At(Cursor) != u'x' || parser.At(Cursor - 1) != u' ' ||
        parser.At(Cursor + 1) != u' ' || !IsWordChar(parser.At(Cursor - 2)) ||
        !IsWordChar(parser.At(Cursor + 2)))
        return false;
    ++Cursor;
    return true;
}

QString TTimesGenerator::Markup() const
{
    return QStringLiteral("x");
}

QChar TTimesGenerator::Sign() const
{
    return QChar(0x00D7);
}

QString TCopyrightGenerator::Markup() const
{
    return QStringLiteral("(C)");
}

QChar TCopyrightGenerator::Sign() const
{
    return QChar(0x00A9);
}

QString TTrademarkGenerator::Markup() const
{
    return QStringLiteral("(TM)");
}

QChar TTrademarkGenerator::Sign() const
{
    return QChar(0x2122);
}

QString TRegisteredGenerator::Markup() const
{
    return QStringLiteral("(R)");
}

QChar TRegisteredGenerator::Sign() const
{
    return QChar(0x00AE);
}

TGeneratorFlags TGravisGenerator::Flags() const
{
    return TGeneratorFlags(gfCodeOnly) | gfInCode;
}

QString TGravisGenerator::Markup() const
{
    return QStringLiteral("``");
}

QChar TGravisGenerator::Sign() const
{
    return QChar(u'`');
}

TCharSet TMaskedGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("\\"));
}

bool TMaskedGenerator::Detect(int &Cursor, TElement *)
{
    const TParser &parser = Parser();
    if (parser.At(Cursor) != u'\\' || !InSet(Finders().MaskableChars, parser.At(Cursor + 1)))
        return false;
    Cursor += 2;
    return true;
}

TElement *TMaskedGenerator::CreateElement(int StartPos)
{
    // StartPos is the backslash, so "\*" gives the "*" behind it.
    return new TSymbol(this, StartPos, Parser().At(StartPos + 1));
}

} // namespace Markdown

#include "templateproc/markdown/Md.Inline.Text.h"

#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Generators.h"
#include "templateproc/markdown/Md.Parser.h"

namespace Markdown {

namespace {

inline constexpr char16_t BreakSign = 0x00AC;

// Whether the range of Parent ends at the cursor, asked without moving it.
bool RangeEndsAt(int Cursor, TElement *Parent)
{
    return Parent->Generator()->CheckRangeEnd(Cursor, Parent);
}

// Whether Parent's content loop reads a child at the cursor for certain, asked without effect.
bool GoesOnAt(int Cursor, TElement *Parent)
{
    TGenerator_ *generator = Parent->Generator();
    return generator && generator->NothingEndsAt(Cursor, Parent);
}

// The end of a run that goes on at End over the words, the characters that open nothing and the single
// blanks it takes, which the generators would read one by one with the content loop's checks between them.
//
// A single blank that a printable character follows is taken where the blank generator would make an
// element of it (the range not ending after it) and Parent's loop goes on at it: written the same, and the
// white-space pass cuts it off the start or end of an element (TText) as it deletes a blank element there.
// A hostile text of markup that opens nothing has a blank after every few characters.
int RunEnd(const TFinders_ &Finders, TParser &Parser, int End, TElement *Parent)
{
    // Where nothing ends at words and blanks, the loop is asked only at the other characters.
    TGenerator_ *generator = Parent->Generator();
    const bool markupOnly = generator && generator->EndsOnlyAtMarkup(Parent);
    // Whether the loop is known to go on at End: asked after a blank, which settles that the range does not
    // end there either.
    bool goesOn = false;
    for (;;) {
        const QChar next = Parser.At(End);
        if (next == QChar(' ')) {
            if (Parser.At(End + 1).unicode() <= 32)
                return End;
            if (!markupOnly) {
                if (!GoesOnAt(End, Parent))
                    return End;
                goesOn = GoesOnAt(End + 1, Parent);
                if (!goesOn && RangeEndsAt(End + 1, Parent))
                    return End;
            }
            ++End;
            continue;
        }
        const bool here = goesOn;
        goesOn = false;
        if (next.unicode() <= 32)
            return End;
        // Characters above 255 are read as "A" is, by the text generator.
        if (InSet(Finders.PlainChars, next.unicode() < 256 ? next : QChar(u'A'))) {
            if (!(markupOnly || here || GoesOnAt(End, Parent)))
                return End;
            Parser.SkipText(End);
        } else if ((here || GoesOnAt(End, Parent)) &&
                   (InSet(Finders.InertChars, next) ||
                    (Finders.InlineFinder && Finders.InlineFinder->OpensNothingAt(End, Parent)))) {
            ++End;
        } else {
            return End;
        }
    }
}

} // namespace

TGeneratorFlags TTextGenerator::Flags() const
{
    return gfInCode;
}

bool TTextGenerator::Detect(int &Cursor, TElement *Parent)
{
    TParser &parser = Parser();
    if (!parser.CheckText(Cursor))
        return false;
    parser.ExtendText(Cursor, RunEnd(Finders(), parser, Cursor, Parent));
    return true;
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

bool TCharGenerator::Detect(int &Cursor, TElement *Parent)
{
    TParser &parser = Parser();
    if (parser.At(Cursor).unicode() <= 32)
        return false;
    Cursor = RunEnd(Finders(), parser, Cursor + 1, Parent);
    FRunEnd = Cursor;
    return true;
}

TElement *TCharGenerator::CreateElement(int StartPos)
{
    if (FRunEnd > StartPos + 1)
        return new TText(this, StartPos, FRunEnd);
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
    TParser &parser = Parser();
    int probe = Cursor;
    if (!parser.SkipSpace(probe) || RangeEndsAt(probe, Parent))
        return false;
    // A single blank goes on as a run where a character generator's would.
    Cursor = probe == Cursor + 1 && parser.At(Cursor) == QChar(' ') ? RunEnd(Finders(), parser, probe, Parent)
                                                                    : probe;
    FRunEnd = probe < Cursor ? Cursor : 0;
    return true;
}

TElement *TSpaceGenerator::CreateElement(int StartPos)
{
    if (FRunEnd > 0)
        return new TText(this, StartPos, FRunEnd);
    return new TBlank(this, StartPos);
}

bool TSpaceGenerator::MadeRun(const TElement *Element)
{
    const TGenerator_ *generator = Element->Generator();
    return generator && IsExactly<TSpaceGenerator>(*generator);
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

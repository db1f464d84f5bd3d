/*
 * Reads inline elements that open and close with the same text, such as "*a*" or "__a__".
 * TMarkupGenerator holds the shared tests for opening and closing, and the derived classes supply
 * the markup, two yes-or-no rules and the element to create. Init caches these answers, so it has
 * to run before the tests that read the cached members. Strong text narrows the closing test and
 * can also tell that an opening will find no closing markup, while quotes add their typographic
 * marks on closing.
 */
#include "templateproc/markdown/Md.Inline.Emphasis.h"

#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Inline.Chain.h"
#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.Session.h"

namespace Markdown {

namespace {

bool IsWhite(QChar Ch)
{
    return InSet(TParser::EmptySet(), Ch);
}

} // namespace

TCharSet TMarkupGenerator::StartChars() const
{
    return CharsOf(Markup().left(1));
}

// Works on a copy of the cursor, so a refused opening leaves Cursor where it was. After a match
// the copy stands behind the markup, on the character that must not be white: "*a" at 0 tests
// position 1.
bool TMarkupGenerator::Detect(int &Cursor, TElement *Parent)
{
    const TParser &parser = Parser();
    int probe = Cursor;
    if (!parser.CheckEqual(probe, FMarkup) || (FTextAfterOpening && IsWhite(parser.At(probe))) ||
        InlineDepthExhausted(Session()->InlineChain, Parent))
        return false;
    Cursor = probe;
    return true;
}

void TMarkupGenerator::Init(TSession *Session)
{
    // The virtual functions are asked here because a constructor of this class could not reach the
    // overrides. FMarkup is set before FEndChars, which is built from it.
    TInlineGenerator::Init(Session);
    FMarkup = Markup();
    FTextAfterOpening = TextAfterOpening();
    FEndChars = TEndChars::AfterTextAt(FMarkup);
}

bool TMarkupGenerator::MayOpenAt(int Cursor, TElement *Parent)
{
    int probe = Cursor;
    // Detect is virtual, so stricter rules of derived classes count here too, and it moves only
    // the copy.
    return Cursor != FWrongCursor && Detect(probe, Parent);
}

bool TMarkupGenerator::TextAfterOpening() const
{
    return false;
}

bool TMarkupGenerator::ClosesEmpty() const
{
    return false;
}

bool TMarkupGenerator::CheckEnd(int &Cursor, TElement *Element)
{
    // The test of the content, which walks it, comes last.
    const TParser &parser = Parser();
    int probe = Cursor;
    // The start of the source is tested first, since the next test reads the character before the
    // cursor. In "*a *" the last asterisk follows a blank and closes nothing.
    if (parser.IsBoF(Cursor) || IsWhite(parser.At(Cursor - 1)) || !parser.CheckEqual(probe, FMarkup) ||
        (!ClosesEmpty() && Element->Empty()))
        return false;
    Cursor = probe;
    return true;
}

// The chain relies on this to skip positions, so it must admit every place where CheckEnd can
// succeed. An override of CheckEnd may refuse more, but not accept more.
TEndChars TMarkupGenerator::EndChars(const TElement *) const
{
    return FEndChars;
}

QString TEmph1Generator::ElementClass() const
{
    return QStringLiteral("asterisk");
}

bool TEmph1Generator::Detect(int &Cursor, TElement *Parent)
{
    // "**" belongs to strong; when strong gives up, its first "*" falls to the character generator.
    return Parser().At(Cursor + 1) != FMarkup.at(0) && TMarkupGenerator::Detect(Cursor, Parent);
}

TElement *TEmph1Generator::CreateElement(int StartPos)
{
    return new TEmphasis(this, StartPos);
}

QString TEmph1Generator::Markup() const
{
    return QStringLiteral("*");
}

bool TEmph1Generator::TextAfterOpening() const
{
    return true;
}

// Detect has already refused white or a second markup character after the opening, so the walk
// over the content can be spared.
bool TEmph1Generator::ClosesEmpty() const
{
    return true;
}

QString TEmph2Generator::ElementClass() const
{
    return QStringLiteral("underline");
}

QString TEmph2Generator::Markup() const
{
    return QStringLiteral("_");
}

TGeneratorFlags TStrong1Generator::Flags() const
{
    return gfRestart;
}

bool TStrong1Generator::Detect(int &Cursor, TElement *Parent)
{
    // Not the emphasis test, which refuses a doubled opening.
    return TMarkupGenerator::Detect(Cursor, Parent);
}

TElement *TStrong1Generator::CreateElement(int StartPos)
{
    return new TStrong(this, StartPos);
}

// In "**a ***b" the pair at 5 follows an asterisk, which the inherited test would accept as text.
bool TStrong1Generator::CheckEnd(int &Cursor, TElement *Element)
{
    // Markup characters inside a run that follows a blank, a line end or the start of the source belong to
    // the run, which opens: they close nothing, even where the run's first character was read as text.
    return !Session()->InsideRunAfterWhite(Cursor, FMarkup.at(0)) &&
           TEmph1Generator::CheckEnd(Cursor, Element);
}

// Both tests compare with Start inclusively, so the opening itself does not count as a later pair.
bool TStrong1Generator::NeverCloses(int Start)
{
    return Session()->LastPairAfterText(Markup().at(0)) <= Start && NoneOpensAfter(Start);
}

bool TStrong1Generator::NoneOpensAfter(int Start)
{
    // Later openings of the same markup need no test here, because a refusal covers them too.
    const QString other = Markup() == QLatin1String("**") ? QStringLiteral("__") : QStringLiteral("**");
    // A "[" with no "]" after it opens no link.
    return (NoneAfter(Start, {QStringLiteral("[")}) || Session()->LastAt(u']') <= Start) &&
           NoneAfter(Start, {other, QStringLiteral("`"), QStringLiteral("{")});
}

QString TStrong1Generator::Markup() const
{
    return QStringLiteral("**");
}

bool TStrong1Generator::TextAfterOpening() const
{
    return false;
}

// In "a****" the pair at 3 does not close the one at 1, as nothing stands between them.
bool TStrong1Generator::ClosesEmpty() const
{
    return false;
}

QString TStrong2Generator::ElementClass() const
{
    return QStringLiteral("underline");
}

QString TStrong2Generator::Markup() const
{
    return QStringLiteral("__");
}

TElement *TBoldGenerator::CreateElement(int StartPos)
{
    return new TBold(this, StartPos);
}

QString TBoldGenerator::Markup() const
{
    return QString(QChar(0x00B4));
}

bool TBoldGenerator::TextAfterOpening() const
{
    return true;
}

TElement *TDeletedGenerator::CreateElement(int StartPos)
{
    return new TDeleted(this, StartPos);
}

QString TDeletedGenerator::Markup() const
{
    return QStringLiteral("~~");
}

TElement *TInsertedGenerator::CreateElement(int StartPos)
{
    return new TInserted(this, StartPos);
}

QString TInsertedGenerator::Markup() const
{
    return QStringLiteral("''");
}

TElement *TCiteGenerator::CreateElement(int StartPos)
{
    return new TCite(this, StartPos);
}

QString TCiteGenerator::Markup() const
{
    return QString(QChar(0x00B0));
}

// In "20° C" the sign is followed by a blank and stays text.
bool TCiteGenerator::TextAfterOpening() const
{
    return true;
}

TElement *TQuoteGenerator::CreateElement(int StartPos)
{
    return new TQuote(this, StartPos);
}

void TQuoteGenerator::CloseElement(int &Cursor, TElement *Element)
{
    TMarkupGenerator::CloseElement(Cursor, Element);
    // A quote that ended without its closing mark gets neither typographic mark.
    if (!Element->Terminated())
        return;
    AddClosed(Element, new TSymbol(this, Element->StartPos(), QChar(0x201C)), true);
    AddClosed(Element, new TSymbol(this, Cursor, QChar(0x201D)));
}

QString TQuoteGenerator::Markup() const
{
    return QStringLiteral("\"");
}

bool TQuoteGenerator::TextAfterOpening() const
{
    return true;
}

// Two adjacent quotes form an empty quotation, which still receives both marks.
bool TQuoteGenerator::ClosesEmpty() const
{
    return true;
}

} // namespace Markdown

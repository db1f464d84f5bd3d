/*
 * Gives the nodes of the Markdown tree their text, their tag names and their state rules. Text
 * leaves report a length through IsTextOnly, copy themselves into a buffer through WriteText and
 * write characters through BuildNode, and these have to agree on what the text is. Containers
 * mostly supply a tag name through ElementName, while inline ones also need Finalize before they
 * count as terminated. Assign passes copying up the class chain first and then takes over its own
 * fields if the source is of a matching class.
 */
#include "templateproc/markdown/Md.Elements.h"

#include "foundation/xml/SaxWriter.h"
#include "templateproc/markdown/Md.CharSet.h"
#include "templateproc/markdown/Md.Source.h"

namespace Markdown {

namespace {

// The text abc comes out as a blank, an equals sign, a blank and "abc" in quotes, ready to follow
// a name. Quotes inside the text are not escaped, so this is for traces only.
QString Quoted(const QString &text)
{
    return QStringLiteral(" = \"") + text + QStringLiteral("\"");
}

} // namespace

bool TTxt::Empty() const
{
    return GetText().isEmpty();
}

// Uses the same state test as BuildNode. A terminated definition passes here too, but BuildNode
// then writes nothing for it.
bool TTxt::CanBuildNode() const
{
    return Terminated();
}

bool TTxt::IsTextOnly(int &Len) const
{
    // A canceled leaf still answers true, with length 0, so it adds nothing to a sum of lengths.
    // Subclasses override this to give the same number without building the string.
    Len = FCanceled ? 0 : int(GetText().size());
    return true;
}

QString TTxt::TraceText() const
{
    return Quoted(GetText());
}

void TTxt::BuildNode(TSAXWriter &Writer) const
{
    // Source text reaches the document here without the scanner's filter of control characters (a tag given
    // up stays text as written), so what XML cannot carry is dropped where it is written.
    if (Terminated() && !FIsDefinition)
        Writer.Characters(WithoutXmlForbidden(GetText()));
}

// Counts as a space whatever the argument, unlike TNbSpace and TBreak, which agree only when the
// caller asks for any kind of space.
bool TSpace::Space(bool) const
{
    return true;
}

QString TSpace::TraceText() const
{
    return QString();
}

bool TBlock::IsCancelExempt() const
{
    return true;
}

bool TBlock::IsBlock() const
{
    return true;
}

void TInline::Assign(const TElement *Source)
{
    TElement::Assign(Source);
    // A source that is not an inline fails the cast, and the flag of this element stays as it was.
    if (const auto *source = dynamic_cast<const TInline *>(Source))
        FFinalized = source->FFinalized;
}

void TInline::Finalize()
{
    FFinalized = true;
}

// Being closed is not enough: until Finalize has run, the inline counts as unterminated even if
// the base class is satisfied.
bool TInline::Terminated() const
{
    return TComplex::Terminated() && FFinalized;
}

// Canceling takes this answer back without clearing the flag, so IsFinalized can still return true
// where this returns false.
bool TInline::Finalized() const
{
    return FFinalized && !FCanceled;
}

void TInline::Restart(int Cursor)
{
    TComplex::Restart(Cursor);
    // Without this reset a restarted inline would keep the mark of its earlier run and could count
    // as terminated before Finalize is called again.
    FFinalized = false;
}

bool TInline::IsInline() const
{
    return true;
}

bool TPseudo::Empty() const
{
    return true;
}

void TPseudo::BuildNode(TSAXWriter &) const
{}

QString TBody::ElementName() const
{
    return QStringLiteral("body");
}

bool TBody::NoSingleParagraph() const
{
    return true;
}

void TBody::ToStrings(QStringList &Strings) const
{
    // The listing starts afresh at the body, so whatever the caller had in the list is lost.
    Strings.clear();
    TBlock::ToStrings(Strings);
}

// One blank, asked without making a text of it: a hostile text has a blank for every few characters.
bool TBlank::Empty() const
{
    return false;
}

bool TBlank::IsTextOnly(int &Len) const
{
    // Must match the single character that GetText and WriteText deliver.
    Len = FCanceled ? 0 : 1;
    return true;
}

QString TBlank::GetText() const
{
    return QStringLiteral(" ");
}

// Out is the next free place and End lies one past the buffer. A full buffer returns Out
// unchanged; otherwise the result is the place after the blank, where the next piece goes on.
QChar *TBlank::WriteText(QChar *Out, const QChar *End) const
{
    if (Out == End)
        return Out;
    *Out = QLatin1Char(' ');
    return Out + 1;
}

// The range is half open: start 3 and stop 7 cover positions 3 to 6, a length of 4.
TText::TText(TGenerator_ *Generator, int StartPos, int StopPos) : TElementOf(Generator, StartPos)
{
    FStopPos = StopPos;
}

// Only the range shrinks; the source is not touched. With start 3, stop 7 and a blank at 6, the
// stop becomes 6. One call takes off one blank at most, and an empty range is left alone so that
// the stop cannot pass the start.
void TText::CutTrailingBlank()
{
    if (FSession && FStopPos > FStartPos && FSession->TextView(FStopPos - 1, 1) == u" ")
        --FStopPos;
}

void TText::CutLeadingBlank()
{
    // Moves the start position of the element itself, so later reads of the range begin after the
    // blank.
    if (FSession && FStopPos > FStartPos && FSession->TextView(FStartPos, 1) == u" ")
        ++FStartPos;
}

// The cursor is ignored because the end is already known from the constructor or from Extend.
void TText::Close(int)
{
    FClosed = true;
}

bool TText::Empty() const
{
    // Decided by the positions alone, so neither a session nor a copy of the text is needed. A
    // stop before the start counts as empty too.
    return FStartPos >= FStopPos;
}

bool TText::IsTextOnly(int &Len) const
{
    Len = FCanceled ? 0 : FStopPos - FStartPos;
    return true;
}

QString TText::GetText() const
{
    if (!FSession || FStopPos <= FStartPos)
        return QString();
    return FSession->AsText(FStartPos, FStopPos - FStartPos);
}

QChar *TText::WriteText(QChar *Out, const QChar *End) const
{
    if (!FSession || FStopPos <= FStartPos)
        return Out;
    return WriteView(FSession->TextView(FStartPos, FStopPos - FStartPos), Out, End);
}

void TText::BuildNode(TSAXWriter &Writer) const
{
    if (!Terminated() || FIsDefinition || !FSession || FStopPos <= FStartPos)
        return;
    const QStringView text = FSession->TextView(FStartPos, FStopPos - FStartPos);
    // Looks before it copies: text with nothing to drop goes out as a view of the source, and only
    // text with forbidden characters pays for a string.
    if (HoldsXmlForbidden(text))
        Writer.Characters(WithoutXmlForbidden(text.toString()));
    else
        Writer.Characters(text);
}

TNewLine *TNewLine::CreateBlank(TGenerator_ *Generator, int StartPos)
{
    auto *line = new TNewLine(Generator, StartPos);
    line->FIsBlankLine = true;
    return line;
}

void TNewLine::Assign(const TElement *Source)
{
    TSpace::Assign(Source);
    if (const auto *source = dynamic_cast<const TNewLine *>(Source)) {
        FIndent = source->FIndent;
        FIsBlankLine = source->FIsBlankLine;
    }
}

bool TNewLine::IsBlankLine() const
{
    return FIsBlankLine;
}

// Only the direct parent is asked whether the line may be trimmed. If it agrees, the nesting level
// is kept for GetText to turn into blanks.
TTrimResult TNewLine::TrimFormat(int Level)
{
    if (FParent && FParent->CanTrimLine()) {
        FIndent = Level;
        return trLine;
    }
    // Clears an indent set earlier, which GetText would otherwise still write into text that must
    // keep its own layout.
    FIndent = 0;
    return trNone;
}

QString TNewLine::GetText() const
{
    const QString lineEnd = QStringLiteral("\r\n");
    if (FIndent < 1)
        return lineEnd;
    // Level 3 gives 6 blanks; level 45 would give 90 but stops at 80, so deep nesting cannot widen
    // lines without limit.
    return lineEnd + QString(std::min(2 * FIndent, 80), QChar(' '));
}

QString TNewLine::TraceText() const
{
    return FIsBlankLine ? QStringLiteral("blank") : QString();
}

TFormatLine *TFormatLine::CreateIndent(TGenerator_ *Generator, int Indent)
{
    // The line has no place in the source, so position 0 is only a filler and says nothing about
    // where the line belongs.
    auto *line = new TFormatLine(Generator, 0);
    line->FIndent = Indent;
    return line;
}

// Counts as a space although, as a pseudo element, it is empty and writes nothing.
bool TBlankLine::Space(bool) const
{
    return true;
}

bool TBlankLine::IsBlankLine() const
{
    return true;
}

TString::TString(TGenerator_ *Generator, int StartPos, const QString &Text)
    : TElementOf(Generator, StartPos), FValue(Text)
{}

// The tag argument selects the base constructor that takes a name. BuildNode skips elements marked
// as definitions, but GetText still returns the value.
TString::TString(TGenerator_ *Generator, int StartPos, const QString &Name, const QString &Value)
    : TElementOf(Generator, StartPos, Name, TAsDefinition{}), FValue(Value)
{}

void TString::Assign(const TElement *Source)
{
    TTxt::Assign(Source);
    if (const auto *source = dynamic_cast<const TString *>(Source))
        FValue = source->FValue;
}

// The text's own length, without the copy GetText hands out: asked of every piece by the trimming passes.
bool TString::Empty() const
{
    return FValue.isEmpty();
}

bool TString::IsTextOnly(int &Len) const
{
    Len = FCanceled ? 0 : int(FValue.size());
    return true;
}

QString TString::GetText() const
{
    return FValue;
}

QChar *TString::WriteText(QChar *Out, const QChar *End) const
{
    return WriteView(FValue, Out, End);
}

void TBlockCode::Ignore()
{
    TBlock::Ignore();
    // The class of the parent is not checked: whichever element holds the code is ignored with it.
    if (FParent)
        FParent->Ignore();
}

QString TBlockCode::ElementName() const
{
    return QStringLiteral("code");
}

bool TFencedBlockCode::CanTrimLine() const
{
    return false;
}

bool TNbSpace::Space(bool Any) const
{
    return Any;
}

// Goes against the rest of the space family: a no-break space is not white, though Space still
// accepts it when any space will do.
bool TNbSpace::IsWhite() const
{
    return false;
}

QString TNbSpace::GetText() const
{
    return QString(QChar(0x00A0));
}

bool TBreak::Space(bool Any) const
{
    return Any;
}

QString TBreak::ElementName() const
{
    return QStringLiteral("br");
}

TSymbol::TSymbol(TGenerator_ *Generator, int StartPos, QChar Value)
    : TElementOf(Generator, StartPos), FValue(Value)
{}

void TSymbol::Assign(const TElement *Source)
{
    TTxt::Assign(Source);
    if (const auto *source = dynamic_cast<const TSymbol *>(Source))
        FValue = source->FValue;
}

// One character, never empty: asked without making a string of it, as a hostile text has a symbol for
// nearly every other character.
bool TSymbol::Empty() const
{
    return false;
}

bool TSymbol::IsTextOnly(int &Len) const
{
    Len = FCanceled ? 0 : 1;
    return true;
}

QString TSymbol::GetText() const
{
    return QString(FValue);
}

QChar *TSymbol::WriteText(QChar *Out, const QChar *End) const
{
    if (Out == End)
        return Out;
    *Out = FValue;
    return Out + 1;
}

bool TParagraph::Terminated() const
{
    // A paragraph with only white content stays unterminated however it was closed.
    return TBlock::Terminated() && !IsWhite();
}

QString TParagraph::ElementName() const
{
    return QStringLiteral("p");
}

QString TBlockQuote::ElementName() const
{
    return QStringLiteral("blockquote");
}

QString TCode::ElementName() const
{
    return QStringLiteral("code");
}

QString TPre::ElementName() const
{
    return QStringLiteral("pre");
}

QString TCite::ElementName() const
{
    return QStringLiteral("cite");
}

bool THorRule::IsBlock() const
{
    return true;
}

QString THorRule::ElementName() const
{
    return QStringLiteral("hr");
}

THeader::THeader(TGenerator_ *Generator, int StartPos, int Style)
    : TElementOf(Generator, StartPos), FStyle(Style)
{}

void THeader::Assign(const TElement *Source)
{
    TBlock::Assign(Source);
    if (const auto *source = dynamic_cast<const THeader *>(Source))
        FStyle = source->FStyle;
}

QString THeader::ToString() const
{
    // Shows the style as stored, so a header of style 0 is traced as (0) although its tag is h1.
    return TBlock::ToString() + QStringLiteral(" (%1)").arg(FStyle);
}

QString THeader::ElementName() const
{
    // Only the low end is bounded: styles -1, 0 and 1 all give h1, and style 3 gives h3.
    return QStringLiteral("h%1").arg(FStyle < 1 ? 1 : FStyle);
}

void TLink::Assign(const TElement *Source)
{
    TInline::Assign(Source);
    // Any kind of link matches, so an image can take the address and title of a hyperlink. Other
    // sources leave both unchanged.
    if (const auto *source = dynamic_cast<const TLink *>(Source)) {
        FUrl = source->FUrl;
        FTitle = source->FTitle;
    }
}

QString TLink::ToString() const
{
    return TInline::ToString() + QStringLiteral(" (") + FUrl + QStringLiteral(")");
}

void TLink::SetLink(const QString &Url, const QString &Title)
{
    FUrl = Url;
    FTitle = Title;
}

void TLink::GetLink(QString &Url, QString &Title) const
{
    Url = FUrl;
    Title = FTitle;
}

QString THyperlink::ElementName() const
{
    return QStringLiteral("a");
}

bool TImage::Empty() const
{
    // An image can consist of attributes alone, so missing content does not make it empty as long
    // as one attribute is present.
    return TLink::Empty() && (!Attributes() || Attributes()->empty());
}

QString TImage::ElementName() const
{
    return QStringLiteral("img");
}

THtml::THtml(TGenerator_ *Generator, int StartPos, const QString &Tag)
    : TElementOf(Generator, StartPos), FTag(Tag)
{
    // The slash has to be looked for before the cut at the blank, which would remove it. The tag
    // "br /" sets the flag, becomes "br " and is then cut to "br".
    if (FTag.endsWith(QChar('/'))) {
        FNoEndTag = true;
        FTag.chop(1);
    }
    // The search starts at 1, so a blank in first place never cuts the tag down to nothing. A tag
    // without a blank gives -1 and stays whole.
    const qsizetype blank = FTag.indexOf(QChar(' '), 1);
    if (blank > 0)
        FTag.truncate(blank);
}

void THtml::Assign(const TElement *Source)
{
    TInline::Assign(Source);
    if (const auto *source = dynamic_cast<const THtml *>(Source)) {
        FTag = source->FTag;
        FNoEndTag = source->FNoEndTag;
    }
}

bool THtml::IsCancelExempt() const
{
    return true;
}

bool THtml::Empty() const
{
    // An element without an end tag has no content by nature, so it must not be taken for an empty
    // one.
    return !FNoEndTag && TInline::Empty();
}

QString THtml::ElementName() const
{
    return FTag;
}

QString TAbbreviation::ElementName() const
{
    return QStringLiteral("abbr");
}

QString TEmphasis::ElementName() const
{
    return QStringLiteral("em");
}

QString TStrong::ElementName() const
{
    return QStringLiteral("strong");
}

QString TBold::ElementName() const
{
    return QStringLiteral("b");
}

QString TDeleted::ElementName() const
{
    return QStringLiteral("del");
}

QString TInserted::ElementName() const
{
    return QStringLiteral("ins");
}

QString TSup::ElementName() const
{
    return QStringLiteral("sup");
}

QString TList::ElementName() const
{
    return QStringLiteral("ul");
}

QString TNumList::ElementName() const
{
    return QStringLiteral("ol");
}

QString TListItem::ElementName() const
{
    return QStringLiteral("li");
}

QString TFootnote::ElementName() const
{
    return QStringLiteral("li");
}

QString TTable::ElementName() const
{
    return QStringLiteral("table");
}

QString TRow::ElementName() const
{
    return QStringLiteral("tr");
}

QString TCell::ElementName() const
{
    // Asked of the parent at each call, not stored, so the cell follows the present state of its
    // row. A cell without a parent is a plain one.
    return FParent && FParent->TabHeader() ? QStringLiteral("th") : QStringLiteral("td");
}

bool TCell::NoSingleParagraph() const
{
    return true;
}

void TAttribs::Ignore()
{}

QString TMacro::GetString() const
{
    // Children "a" and "b" give "a b". An empty child still adds its separator, and a macro
    // without a child list gives an empty string.
    QStringList texts;
    if (FElements)
        for (const TElement *child : *FElements)
            texts.append(child->GetString());
    return texts.join(QChar(' '));
}

bool TInlineMacro::NoSingleParagraph() const
{
    return true;
}

void TBlockMacro::Assign(const TElement *Source)
{
    TBlock::Assign(Source);
    if (const auto *source = dynamic_cast<const TBlockMacro *>(Source))
        FUrl = source->FUrl;
}

QString TBlockMacro::ToString() const
{
    const QString text = TBlock::ToString();
    // The brackets appear only if there is an address, while TLink writes them even around an
    // empty one.
    return FUrl.isEmpty() ? text : text + QStringLiteral(" (") + FUrl + QStringLiteral(")");
}

bool TBlockMacro::NoSingleParagraph() const
{
    return true;
}

// The title is dropped, as a block macro has no field for it.
void TBlockMacro::SetLink(const QString &Url, const QString &)
{
    FUrl = Url;
}

void TBlockMacro::GetLink(QString &Url, QString &Title) const
{
    Url = FUrl;
    // Clears the caller's variable so that a title from an earlier call is not taken for one of
    // this macro.
    Title.clear();
}

} // namespace Markdown

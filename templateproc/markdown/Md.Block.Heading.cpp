/*
 * Turns lines into headings in two ways. The ATX generator reads the level from the leading '#'
 * run, parses the rest of the line as content and trims the closing run when the element is
 * closed. The setex generators work backwards: detection remembers the block above in FElement,
 * and mounting converts that block. For an ATX heading above, the second setex generator restarts
 * that heading's line instead. FStyle and FElement carry the result of a detection to the creation
 * and mounting that follow it.
 */
#include "templateproc/markdown/Md.Block.Heading.h"

#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Parser.h"

namespace Markdown {

namespace {

const QString Hash = QStringLiteral("#");

// Whether the element shows something besides blanks and '#' characters.
bool IsVisible(const TElement *Element)
{
    // A leaf is compared with a single '#', so a run counts as invisible when each '#' is a leaf
    // of its own.
    if (!Element->HasChildren())
        return !Element->Space(false) && Element->GetText() != Hash;
    for (const TElement *child : *Element->Elements())
        if (IsVisible(child))
            return true;
    return false;
}

} // namespace

QString TAtxHeadGenerator::ElementClass() const
{
    return QStringLiteral("atx");
}

TGeneratorFlags TAtxHeadGenerator::Flags() const
{
    return gfNormal | gfWhiteRestart;
}

bool TAtxHeadGenerator::BlockEnd(int &Cursor, TElement *Element)
{
    // The range end alone decides, without a look at the next line: a heading has no continuation
    // lines.
    return CheckRangeEnd(Cursor, Element);
}

TCharSet TAtxHeadGenerator::StartChars() const
{
    return CharsOf(Hash);
}

bool TAtxHeadGenerator::CanDetect(int &Cursor, TElement *)
{
    return Parser().CheckKey(Cursor, QChar(u'#'));
}

bool TAtxHeadGenerator::Detect(int &Cursor, TElement *Parent)
{
    int probe = Cursor;
    if (!CanDetect(probe, Parent))
        return false;
    // CanDetect has taken the first '#', and the loop takes a character before it compares the
    // level: "###" gives 3, while a seventh '#' is taken with the level left at 6.
    int level = 1;
    while (Parser().CheckKey(probe, QChar(u'#')) && level < 6)
        ++level;
    FStyle = level;
    Cursor = probe;
    return true;
}

TElement *TAtxHeadGenerator::CreateElement(int StartPos)
{
    return new THeader(this, StartPos, FStyle);
}

void TAtxHeadGenerator::Generate(int &Cursor, TElement *Element)
{
    // A marker that ends its line heads nothing: the inline loop would read on into the next line.
    int probe = Cursor;
    if (!CheckRangeEnd(probe, Element))
        TSectionGenerator::Generate(Cursor, Element);
}

bool TAtxHeadGenerator::IsValidElement(TElement *Element)
{
    return IsVisible(Element);
}

void TAtxHeadGenerator::CloseElement(int &Cursor, TElement *Element)
{
    TSectionGenerator::CloseElement(Cursor, Element);
    // The closing run may lie inside the last inline element, so the search starts at the deepest
    // last leaf.
    TElement *last = Element;
    while (last->HasChildren())
        last = last->LastChild();
    if (last == Element)
        return;
    while (last && (dynamic_cast<TAttribs *>(last) || last->Space(false)))
        last = last->PrevSibling();
    // Each pass removes one '#' element and goes on with what DeleteBack returns, until another
    // text or the beginning is reached.
    while (last && last->GetText() == Hash)
        last = last->DeleteBack();
}

QString TSetexHeadGenerator::ElementClass() const
{
    return QStringLiteral("setex");
}

TCharSet TSetexHeadGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("-="));
}

bool TSetexHeadGenerator::CheckPrevious(int Cursor, TElement *Parent)
{
    // Kept for the mounting step. AcceptsPrevious dereferences it, so the null test below has to
    // stay in front of that call.
    FElement = Parent->LastChild();
    return Parser().IsEqual(Cursor, StartChars()) && FElement && !FElement->Empty() && AcceptsPrevious();
}

bool TSetexHeadGenerator::CheckUnderline(int &Cursor)
{
    const QChar key = Parser().AsKey(Cursor);
    int probe = Cursor;
    // Just the character found at Cursor is counted: "==-" gives 2 and fails, "===" gives level 1.
    if (Parser().SkipAll(probe, key) < 3)
        return false;
    FStyle = key == u'=' ? 1 : 2;
    Cursor = probe;
    return true;
}

bool TSetexHeadGenerator::AcceptsPrevious()
{
    if (typeid(*FElement) != typeid(TParagraph))
        return false;
    const TElement *last = FElement->LastChild();
    return !last || !last->IsBlankLine();
}

bool TSetexHeadGenerator::CanDetect(int &Cursor, TElement *Parent)
{
    int probe = Cursor;
    if (!CheckPrevious(probe, Parent) || !CheckUnderline(probe) || !CheckLineRest(probe, Parent))
        return false;
    Cursor = probe;
    return true;
}

bool TSetexHeadGenerator::Detect(int &Cursor, TElement *Parent)
{
    int probe = Cursor;
    // MountLineRest has to come last: it mounts the attribute block of the line, which a failed
    // detection must not leave behind.
    if (!CheckPrevious(probe, Parent) || !CheckUnderline(probe) || !MountLineRest(probe, Parent))
        return false;
    Cursor = probe;
    return true;
}

TElement *TSetexHeadGenerator::CreateElement(int StartPos)
{
    FHeader = new THeader(this, StartPos, FStyle);
    return FHeader;
}

void TSetexHeadGenerator::MountElement(TElement *, TElement *Element)
{
    FElement->Convert(Element);
    FElement = nullptr;
}

bool TSetexHeadGenerator2::AcceptsPrevious()
{
    // Setex headings are THeader elements too; the generator tells them apart, so a second
    // underline does not restart them.
    return typeid(*FElement) == typeid(THeader) && dynamic_cast<TAtxHeadGenerator *>(FElement->Generator());
}

void TSetexHeadGenerator2::MountAndRun(int &Cursor, TElement *Parent)
{
    // The attribute block of the underline is read again when the underline is detected anew.
    if (TElement *pending = Parent->LastChild(); pending && typeid(*pending) == typeid(TChildAttribs))
        pending->Delete();
    // Cleared before the restart, which gives up the very element it points to.
    TElement *heading = FElement;
    FElement = nullptr;
    heading->Generator()->Restart(Cursor, heading);
}

} // namespace Markdown

/*
 * Supplies simple generators and a harness that runs the Markdown framework on them. The harness
 * first owns the finders and fills their lists, then hands the finders to a main session when it
 * opens; parsing, XML output and dumps go through that session from then on. Generators therefore
 * have to be added before the first parse. Detectors report a match by returning true and leave
 * the cursor where it was when they refuse, and the matching create method builds the element.
 */
#include "MdTestKit.h"

#include "foundation/xml/SaxWriter.h"
#include "templateproc/markdown/Md.Attribute.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Parser.h"

#include <QStringDecoder>

namespace MdTest {

namespace {

bool IsWhite(QChar ch)
{
    return InSet(TParser::EmptySet(), ch);
}

} // namespace

bool TTestLine::Detect(int &, TElement *)
{
    // Accepts any position and leaves the cursor alone, so the paragraph starts with the first
    // character of the line.
    return true;
}

TElement *TTestLine::CreateElement(int StartPos)
{
    return new TParagraph(this, StartPos);
}

bool TTestLine::BlockEnd(int &Cursor, TElement *Element)
{
    // The range check runs on a copy, so asking whether the block ends never moves the caller's
    // cursor.
    int probe = Cursor;
    return CheckRangeEnd(probe, Element);
}

TGeneratorFlags TTestCode::Flags() const
{
    return gfInnerBlockIndent;
}

bool TTestCode::Detect(int &Cursor, TElement *)
{
    int probe = Cursor;
    // An indent with nothing behind it is refused, so a line of blanks does not open a code block.
    if (!Parser().CheckBlockIndent(probe) || Parser().IsLineEnd(probe))
        return false;
    Cursor = probe;
    return true;
}

TElement *TTestCode::CreateElement(int StartPos)
{
    return new TBlockCode(this, StartPos);
}

TGeneratorFlags TTestItem::Flags() const
{
    return gfInnerBlockIndent | gfIsDelegated;
}

TCharSet TTestItem::StartChars() const
{
    return CharsOf(QStringLiteral("-"));
}

bool TTestItem::Detect(int &Cursor, TElement *Parent)
{
    int probe = Cursor;
    // Both checks advance the probe, not the cursor: for "-x" the key matches but the marker space
    // fails, and the cursor still stands on the hyphen.
    if (!Parser().CheckKey(probe, QChar('-')) || !CheckMarkerSpace(probe, Parent))
        return false;
    Cursor = probe;
    return true;
}

TElement *TTestItem::CreateElement(int StartPos)
{
    return new TListItem(this, StartPos);
}

TElement *TTestList::CreateElement(int StartPos)
{
    return new TList(this, StartPos);
}

bool TTestTextRun::Detect(int &Cursor, TElement *Parent)
{
    // The cursor is passed on without a probe because CheckCodeText itself leaves it unmoved when
    // it fails, for example on a run of blanks before the delimiter.
    return Parser().CheckCodeText(Cursor, Delimiter(Parent));
}

TGeneratorFlags TTestSpace::Flags() const
{
    return gfInCode;
}

TCharSet TTestSpace::StartChars() const
{
    return CharsOf(QStringLiteral(" \t"));
}

bool TTestSpace::Detect(int &Cursor, TElement *)
{
    int probe = Cursor;
    // CheckSpace takes the whole run first, so the second test looks at the character behind it:
    // blanks before a line end are refused and yield no blank element.
    if (!Parser().CheckSpace(probe) || Parser().IsEoL(probe))
        return false;
    Cursor = probe;
    return true;
}

TElement *TTestSpace::CreateElement(int StartPos)
{
    return new TBlank(this, StartPos);
}

bool TTestUndef::Detect(int &Cursor, TElement *)
{
    // Counted before the outcome is known, so refused positions are included.
    ++Detections;
    const QChar ch = Parser().At(Cursor);
    // Has to come before the control character test: the end sentinel is itself a code below 32
    // (U+001C), and swallowing it would carry the cursor past the end of the source.
    if (Parser().IsEoF(Cursor))
        return true;
    if (ch.unicode() >= 32)
        return false;
    ++Cursor;
    return true;
}

TTestPaired::TTestPaired(QChar Key, TFactory Factory, TGeneratorFlags Flags, const QString &ElementClass)
    : FKey(Key), FFactory(std::move(Factory)), FFlags(Flags), FElementClass(ElementClass)
{}

TGeneratorFlags TTestPaired::Flags() const
{
    return FFlags;
}

QString TTestPaired::ElementClass() const
{
    return FElementClass;
}

TCharSet TTestPaired::StartChars() const
{
    return CharsOf(QString(FKey));
}

bool TTestPaired::Detect(int &Cursor, TElement *)
{
    // Looks one character ahead. "*a" opens and leaves the cursor on "a"; "* a" does not open, and
    // "**a" does not open at its first star.
    const QChar next = Parser().At(Cursor + 1);
    if (Parser().At(Cursor) != FKey || IsWhite(next) || next == FKey)
        return false;
    ++Cursor;
    return true;
}

bool TTestPaired::CheckEnd(int &Cursor, TElement *)
{
    // Positions count from 1, so a closer at position 1 could have no character before it. In
    // "*a*" the closer at 3 is accepted because "a" stands at 2.
    if (Cursor < 2 || IsWhite(Parser().At(Cursor - 1)) || Parser().At(Cursor) != FKey)
        return false;
    ++Cursor;
    return true;
}

TElement *TTestPaired::CreateElement(int StartPos)
{
    return FFactory(this, StartPos);
}

TElement *TTestAttribs::CreateElement(int StartPos)
{
    return new TAttribs(this, StartPos);
}

bool TTestAttribs::IsValidElement(TElement *Element)
{
    return !Element->Canceled();
}

void TTestAttribs::CloseElement(int &Cursor, TElement *Element)
{
    // The base class closes the block first, and the attributes move up only afterwards. A
    // canceled block hands nothing over, so its parent is unchanged when IsValidElement refuses
    // it.
    TAttributesGenerator::CloseElement(Cursor, Element);
    if (!Element->Canceled() && Element->Parent())
        Element->MoveAttributes(Element->Parent());
}

TCharSet TTestIdAttrib::StartChars() const
{
    return CharsOf(QStringLiteral("#"));
}

bool TTestIdAttrib::Detect(int &Cursor, TElement *)
{
    int probe = Cursor;
    if (!Parser().CheckKey(probe, QChar('#')) || !Parser().CheckAttribName(probe))
        return false;
    // Kept for CreateAttribute, which has to be called before the next successful Detect
    // overwrites it. The name ends at a hyphen, so "#data-x" leaves the cursor on the "-".
    FValue = Parser().AsText();
    Cursor = probe;
    return true;
}

TAttribute *TTestIdAttrib::CreateAttribute()
{
    return new TIdAttr(FValue);
}

TTestLists::TTestLists()
{
    InlineGenerators = Append(new TGenerators());
    BlockGenerators = Append(new TGenerators());
    BlockCodeGenerators = Append(new TGenerators());
    AttributeGenerators = Append(new TGenerators());
    DelegateGenerators = Append(new TGenerators());
}

TTestFinders::TTestFinders()
{
    CreateFinders(std::make_unique<TTestLists>());
}

TKit::TKit() : FOwnFinders(std::make_unique<TTestFinders>())
{
    // This plain pointer keeps naming the same object after Open has moved the owning pointer into
    // the session, so the list accessors go on working.
    FFinders = FOwnFinders.get();
    Body = new TTestBody();
    // The finders take ownership of the body generator; Body is just a way for tests to reach it.
    FFinders->BodyGenerator.reset(Body);
}

TKit::~TKit()
{
    // Resets the stopwatch that a test may have set, so that it is not left in place for the next
    // test.
    SetSeekStopwatch(nullptr);
}

void TKit::AddStandard()
{
    Add<TTestCode>(Block());
    // TTestLine accepts every position, whereas TTestCode, added before it, asks for an indent
    // with text behind it.
    Add<TTestLine>(Block());
    Add<TTestTextRun>(BlockCode());
    Add<TTestSpace>(Inline());
    Text = Add<TTestText>(Inline());
    Char = Add<TTestChar>(Inline());
    Undef = Add<TTestUndef>(Inline());
    // The finders refer to the very objects that were added to the inline list, so a counter such
    // as Undef->Detections covers both ways of reaching a generator.
    FFinders->TextGenerator = Text;
    FFinders->CharGenerator = Char;
    FFinders->UndefDetector = Undef;
}

void TKit::Open()
{
    // Gives the finders away, so a kit can be opened just once; Parse tests FSession for that
    // reason.
    FSession = std::make_unique<TMainSession>(std::move(FOwnFinders));
    FSession->Statistics = &Statistics;
}

TElement *TKit::Parse(const QString &Source)
{
    if (!FSession)
        Open();
    // Clear comes before SetSource because it also empties the source. It discards the previous
    // document, so elements from an earlier Parse must not be used after this.
    FSession->Clear();
    FSession->SetSource(Source);
    FSession->Finders().BodyGenerator->Start(QString());
    return FSession->Body();
}

QString TKit::Xml() const
{
    // Needs an open session, as Dump does: call Parse first.
    return WriteXml(FSession->Body());
}

QStringList TKit::Dump() const
{
    QStringList lines;
    FSession->Body()->ToStrings(lines);
    return lines;
}

QString WriteXml(const TElement *Element)
{
    TSAXWriter writer(true, true);
    writer.StartDocument();
    Element->BuildNode(writer);
    writer.EndDocument();
    // The writer delivers UTF-8 bytes; decoding them lets tests compare letters outside ASCII as
    // QString.
    QStringDecoder decoder(QStringConverter::Utf8);
    return decoder(writer.output());
}

} // namespace MdTest

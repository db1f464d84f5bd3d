/*
 * Reads an attribute block in braces in two passes: Detect finds the closing brace and requires
 * the range to end behind it, then Generate goes back and reads the inside through the attribute
 * finder. Each attribute found is added to the parent instead of becoming an element.
 */
#include "templateproc/markdown/Md.Generator.Attribute.h"

#include "templateproc/markdown/Md.Attribute.h"
#include "templateproc/markdown/Md.Element.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Generators.h"
#include "templateproc/markdown/Md.Parser.h"

namespace Markdown {

TGeneratorFlags TAttributesGenerator::Flags() const
{
    return TGeneratorFlags();
}

TCharSet TAttributesGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("{"));
}

bool TAttributesGenerator::Detect(int &Cursor, TElement *Parent)
{
    TParser &parser = Parser();
    // Both checks work on copies, so a refused block leaves Cursor where it was.
    int probe = Cursor;
    parser.CheckAnyIndent(probe);
    if (!parser.CheckParenthesed(probe, QStringLiteral("{}")) || parser.TextLength() < 2)
        return false;
    int rest = probe;
    TGenerator_ *generator = Parent->Generator();
    if (!(generator ? generator->CheckRangeEnd(rest, Parent) : parser.CheckLineEnd(rest)))
        return false;
    FDetectEnd = probe;
    Cursor = probe;
    return true;
}

TGenerator_F *TAttributesGenerator::SeekChild(int &Cursor, TElement *Element)
{
    return Finders().AttributeFinder->Seek(Cursor, Element);
}

void TAttributesGenerator::Generate(int &Cursor, TElement *Element)
{
    TParser &parser = Parser();
    // Copied because the field belongs to the generator, not the element, and another detection
    // while the children run would overwrite it.
    const int detectEnd = FDetectEnd;
    Cursor = Element->StartPos();
    parser.SkipSpace(Cursor);
    ++Cursor;
    const TContentLoop loop(*this);
    do
        parser.SkipSpace(Cursor);
    while (SeekAndRun(Cursor, Element));
    // Steps over the closing brace. With braces at 10 and 13 detection ended at 14; children that
    // stop at 12 leave the cursor at 13, so the element is cancelled.
    ++Cursor;
    if (Cursor != detectEnd)
        Element->Cancel();
}

void TAttributeGenerator::MountAndRun(int &Cursor, TElement *Parent)
{
    TraceBegin(Cursor, Parent);
    if (TAttribute *attribute = CreateAttribute())
        Parent->AddAttribute(attribute);
}

} // namespace Markdown

#include "templateproc/markdown/Md.Block.Code.h"

#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Parser.h"

namespace Markdown {

TGeneratorFlags TBlockCodeGenerator::Flags() const
{
    return gfInnerBlockIndent | gfIsDelegated;
}

bool TBlockCodeGenerator::CanDetect(int &, TElement *)
{
    return false;
}

bool TBlockCodeGenerator::Detect(int &Cursor, TElement *Parent)
{
    int probe = Cursor;
    if (!Parser().CheckBlockIndent(probe))
        return false;
    int rest = probe;
    if (Parent->Generator()->CheckRangeEnd(rest, Parent))
        return false;
    Cursor = probe;
    return true;
}

TElement *TBlockCodeGenerator::CreateElement(int StartPos)
{
    return new TBlockCode(this, StartPos);
}

TGeneratorFlags TFencedCodeGenerator::Flags() const
{
    return gfNormal | gfIsDelegated;
}

TCharSet TFencedCodeGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("~"));
}

bool TFencedCodeGenerator::CheckFence(int &Cursor)
{
    int probe = Cursor;
    if (Parser().SkipAll(probe, QChar(u'~')) < 3)
        return false;
    Cursor = probe;
    return true;
}

bool TFencedCodeGenerator::CanDetect(int &Cursor, TElement *Parent)
{
    int probe = Cursor;
    if (!CheckFence(probe) || !CheckLineRest(probe, Parent))
        return false;
    Cursor = probe;
    return true;
}

bool TFencedCodeGenerator::Detect(int &Cursor, TElement *Parent)
{
    int probe = Cursor;
    if (!CheckFence(probe))
        return false;
    // The whole line is checked before its attribute block is mounted, so that a fence without a
    // following line leaves no pending attributes behind.
    int rest = probe;
    if (!CheckLineRest(rest, Parent) || !Parent->Generator()->CheckNextLine(rest, Parent))
        return false;
    MountLineRest(probe, Parent);
    Parent->Generator()->CheckNextLine(probe, Parent);
    Cursor = probe;
    return true;
}

TElement *TFencedCodeGenerator::CreateElement(int StartPos)
{
    return new TFencedBlockCode(this, StartPos);
}

void TFencedCodeGenerator::Generate(int &Cursor, TElement *Element)
{
    // The code loop asks for the end only after a line: a closing fence right after the opening one
    // would be read as code, and blank first lines would leave no line break behind.
    if (CheckCodeEnd(Cursor, Element))
        return;
    if (Parser().IsLineEnd(Cursor) && BlockEnd(Cursor, Element))
        return;
    TCodeBlockGenerator::Generate(Cursor, Element);
}

bool TFencedCodeGenerator::CheckCodeEnd(int &Cursor, TElement *Element)
{
    int probe = Cursor;
    if (!CheckFence(probe))
        return false;
    // A closing fence on the last line of the text closes as well.
    if (!CheckNextLine(probe, Element) && !Parser().IsEoF(probe))
        return false;
    Cursor = probe;
    return true;
}

TGeneratorFlags TPreCodeGenerator::Flags() const
{
    return {};
}

TElement *TPreCodeGenerator::CreateElement(int StartPos)
{
    return new TPre(this, StartPos);
}

TGenerator *TPreCodeGenerator::CreateItemGenerator()
{
    return Finders().GeneratorsList->DelegateGenerators->FindByClass<TBlockCodeGenerator>();
}

TGeneratorFlags TPreFencedGenerator::Flags() const
{
    return gfNormal;
}

TGenerator *TPreFencedGenerator::CreateItemGenerator()
{
    return Finders().GeneratorsList->DelegateGenerators->FindByClass<TFencedCodeGenerator>();
}

} // namespace Markdown

#include "templateproc/markdown/Md.Inline.Code.h"

#include "templateproc/markdown/Md.Depth.h"
#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Finder.h"
#include "templateproc/markdown/Md.Generators.h"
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

} // namespace Markdown

#include "templateproc/markdown/Md.Block.Body.h"

#include "templateproc/markdown/Md.Define.h"
#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.Session.Main.h"

namespace Markdown {

TGeneratorFlags TBodyGenerator::Flags() const
{
    return {};
}

TCharSet TBodyGenerator::Delimiter(TElement *)
{
    TCharSet end;
    end.set(EndSentinel);
    return end;
}

bool TBodyGenerator::CheckNesting(int &Cursor, TElement *)
{
    return !Parser().IsEoF(Cursor);
}

bool TBodyGenerator::CheckNesting(int &Cursor, TElement *, bool &IsBlank)
{
    const bool nested = !Parser().IsEoF(Cursor);
    IsBlank = nested && Parser().IsLineEnd(Cursor);
    return nested;
}

bool TBodyGenerator::CheckRangeBegin(int &Cursor, TElement *)
{
    return Parser().IsBoL(Cursor);
}

bool TBodyGenerator::RangeEnd(int &Cursor, TElement *)
{
    // Asked at nearly every element of a paragraph, which mostly stands before a character that is neither
    // a blank nor a line end: that one character settles it.
    TParser &parser = Parser();
    return InSet(TParser::EmptySet(), parser.At(Cursor)) && parser.CheckLineEnd(Cursor);
}

bool TBodyGenerator::BlockEnd(int &Cursor, TElement *Element)
{
    return Parser().IsEoF(Cursor) || TBlockGenerator::BlockEnd(Cursor, Element);
}

void TBodyGenerator::Resolve(TElement *Element)
{
    if (!Element->HasChildren())
        return;
    // A resolved child may get or lose children of its own, never siblings: the list stays as it is.
    for (TElement *child : *Element->Elements()) {
        if (!child->Name().isEmpty() && !child->IsDefinition())
            child->Generator()->Resolve(child);
        if (child->HasChildren())
            Resolve(child);
    }
}

void TBodyGenerator::Start(const QString &)
{
    FStartPos = 1;
    int cursor = 1;
    MountAndRun(cursor, nullptr);
}

TElement *TBodyGenerator::CreateElement(int StartPos)
{
    return new TBody(this, StartPos);
}

void TBodyGenerator::MountElement(TElement *, TElement *Element)
{
    Session()->SetBody(Element);
}

void TBodyGenerator::CloseElement(int &Cursor, TElement *Element)
{
    TBlockGenerator::CloseElement(Cursor, Element);
    // Included files and macro texts are parsed by sub-sessions that share the document's definitions:
    // only the document itself lists the footnotes.
    if (dynamic_cast<TMainSession *>(Session()))
        AppendFootnotes(Element);
}

void TBodyGenerator::AppendFootnotes(TElement *Body)
{
    const TDefines *footnotes = Session()->DefineStore().Footnotes();
    if (!footnotes || !footnotes->HasChildren())
        return;
    AddClosed(Body, new THorRule(this, 0));
    TElement *list = AddClosed(Body, new TList(this, 0));
    for (const TElement *definition : *footnotes->Elements()) {
        TElement *item = AddClosed(list, new TFootnote(definition->Generator(), 0));
        item->Expand(definition);
    }
}

void TMacroGenerator::Start(const QString &Name)
{
    FName = Name;
    TBodyGenerator::Start(Name);
}

TElement *TMacroGenerator::CreateElement(int StartPos)
{
    return new TMacro(this, StartPos, FName, TAsDefinition{});
}

} // namespace Markdown

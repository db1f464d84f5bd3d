/*
 * Reads macro calls written "[[name]]", inside a line or as a block of their own, and puts the
 * content of their definition in their place. Detect only records the name, and for a block also a
 * path in angle brackets; these are stored on the element, because the fields serve the next call
 * too. The replacement waits for Resolve, which looks up the definition and expands it, or turns
 * the call back into text when there is none.
 */
#include "templateproc/markdown/Md.Macros.h"

#include "templateproc/markdown/Md.Define.h"
#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.Session.h"

namespace Markdown {

namespace {

const QString SquareBrackets = QStringLiteral("[]");

// The text after the last "/", "\" or ":".
QString FileNamePart(const QString &Path)
{
    // For "inc/foot.md" the index runs back from 11 to 4, behind the "/", which gives "foot.md". A
    // path without a separator is returned whole.
    qsizetype index = Path.size();
    while (index > 0 && Path.at(index - 1) != u'/' && Path.at(index - 1) != u'\\' &&
           Path.at(index - 1) != u':')
        --index;
    return Path.mid(index);
}

} // namespace

TCharSet TTInlineMacroGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("["));
}

bool TTInlineMacroGenerator::MayOpenAt(int Cursor, TElement *)
{
    // A quick test before any name is decoded: without a later "]" the brackets cannot close.
    return Parser().At(Cursor) == u'[' && Session()->LastAt(u']') > Cursor;
}

bool TTInlineMacroGenerator::Detect(int &Cursor, TElement *Parent)
{
    if (!MayOpenAt(Cursor, Parent))
        return false;
    TParser &parser = Parser();
    int probe = Cursor;
    QString name;
    // A colon after the brackets makes the line a macro definition.
    if (!parser.CheckKey(probe, QChar(u'[')) || !parser.DecodeParenthesedName(probe, SquareBrackets, name) ||
        !parser.CheckKey(probe, QChar(u']')) || parser.At(probe) == u':')
        return false;
    FName = name;
    Cursor = probe;
    return true;
}

TElement *TTInlineMacroGenerator::CreateElement(int StartPos)
{
    auto *macro = new TInlineMacro(this, StartPos);
    macro->SetName(FName);
    macro->Cancel();
    return macro;
}

void TTInlineMacroGenerator::Resolve(TElement *Element)
{
    if (TElement *definition = Session()->FindDefinition(refMacros, Element->Name()))
        Element->Expand(definition);
    else
        RevertToText(Element);
}

TCharSet TBlockMacroGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("["));
}

bool TBlockMacroGenerator::Detect(int &Cursor, TElement *)
{
    TParser &parser = Parser();
    // Cleared before the first test, so a failed detection leaves no name or path of an earlier
    // macro behind.
    FName.clear();
    FUrl.clear();
    int probe = Cursor;
    QString name;
    if (!parser.CheckKey(probe, QChar(u'[')) || !parser.DecodeParenthesed(probe, SquareBrackets, name) ||
        !parser.CheckKey(probe, QChar(u']')) || parser.At(probe) == u':')
        return false;
    // The path is probed with a position of its own. If no "<...>" follows, probe still stands
    // right behind the "]]", and a blank there is not consumed.
    int path = probe;
    if (parser.IsEqual(path, TParser::BlankSet()))
        ++path;
    QString url;
    if (parser.CheckParenthesed(path, QStringLiteral("<>"), url))
        probe = path;
    // An empty name is accepted only with a path: "[[]]<inc/foot.md>" gets the name "foot.md",
    // while "[[]]" alone is no macro.
    if (name.isEmpty() && url.isEmpty())
        return false;
    FName = name.isEmpty() ? FileNamePart(url) : name;
    FUrl = url;
    Cursor = probe;
    return true;
}

TElement *TBlockMacroGenerator::CreateElement(int StartPos)
{
    return new TBlockMacro(this, StartPos);
}

void TBlockMacroGenerator::CloseElement(int &Cursor, TElement *Element)
{
    TSingleBlockGenerator::CloseElement(Cursor, Element);
    Element->SetName(FName);
    // The path travels as the element's link, without a title, and Resolve reads it back with
    // GetLink.
    Element->SetLink(FUrl, QString());
    Element->Cancel();
}

void TBlockMacroGenerator::Resolve(TElement *Element)
{
    QString url;
    QString title;
    Element->GetLink(url, title);
    TElement *definition = nullptr;
    // A path given in the call goes straight to the include, even if a macro of that name is
    // defined. Without one, a macro definition comes first, and then a link definition of the same
    // name can supply the URL to include.
    if (url.isEmpty()) {
        definition = Session()->FindDefinition(refMacros, Element->Name());
        if (!definition)
            if (TElement *link = Session()->FindDefinition(refLinks, Element->Name()))
                link->GetLink(url, title);
    }
    if (!definition && !url.isEmpty())
        definition = Session()->Include(url);
    // Also reached with no definition when the include yields none; the call is then shown as it
    // was written.
    if (definition)
        Element->Expand(definition);
    else
        RevertToText(Element);
}

} // namespace Markdown

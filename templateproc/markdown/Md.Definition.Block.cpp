/*
 * Reads the heads of footnote and macro definitions and enters the elements in the session's
 * store. Detect leaves the name in FName and CreateElement hands it to the new element, so
 * creation has to follow its own detection. A macro is entered when it is mounted, a footnote only
 * when it closes, because the footnote list takes over as parent.
 */
#include "templateproc/markdown/Md.Definition.Block.h"

#include "templateproc/markdown/Md.Attribute.h"
#include "templateproc/markdown/Md.Define.h"
#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.Session.h"

namespace Markdown {

namespace {

// The arrow that leads from a footnote back to its reference.
constexpr char16_t UpwardsArrow = 0x2191;

} // namespace

TGeneratorFlags TDefineFootGenerator::Flags() const
{
    return gfNormal | gfInnerBlockIndent;
}

TCharSet TDefineFootGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("["));
}

bool TDefineFootGenerator::Detect(int &Cursor, TElement *)
{
    TParser &parser = Parser();
    int probe = Cursor;
    QString name;
    // The scan runs on a copy, and the name goes to a local first; FName and Cursor change only
    // once the whole head has matched. An empty name is refused.
    if (!parser.CheckEqual(probe, QStringLiteral("[^")) || !parser.CheckIdent(probe, name) ||
        name.isEmpty() || !parser.CheckKey(probe, QChar(u']')) || !parser.DecodeDefinition(probe))
        return false;
    FName = name;
    Cursor = probe;
    return true;
}

TElement *TDefineFootGenerator::CreateElement(int StartPos)
{
    return new TFootnote(this, StartPos, FName, TAsDefinition{});
}

void TDefineFootGenerator::CloseElement(int &Cursor, TElement *Element)
{
    TBlockGenerator::CloseElement(Cursor, Element);
    // Entered only now: the footnote list becomes the parent of what it holds, and the content needs
    // its real container while it is read.
    Session()->DefineStore().EnterDefinition(refFoots, Element);
    // A canceled or ignored footnote is already in the list at this point but gets neither an id
    // nor the lead-in.
    if (!Element->Terminated())
        return;
    const QString &name = Element->Name();
    Element->AddAttribute(new TIdAttr(QStringLiteral("fn-") + name));
    Element->AddAttribute(new TRoleAttr(QStringLiteral("doc-footnote")));
    // The lead-in is inserted in front of the content already read, each part one index further.
    // For the name "a" the footnote begins with "a: ", then the arrow linking to "#fb-a", then a
    // blank.
    InsertClosed(Element, new TString(this, 0, name + QStringLiteral(": ")), 0);
    TElement *back = InsertClosed(Element, new THyperlink(this, 0), 1);
    back->AddAttribute(new THrefAttr(QStringLiteral("#fb-") + name));
    AddClosed(back, new TString(this, 0, QString(QChar(UpwardsArrow))));
    back->Finalize();
    InsertClosed(Element, new TBlank(this, 0), 2);
}

TGeneratorFlags TDefineMacroGenerator::Flags() const
{
    return gfNormal | gfInnerBlockIndent;
}

TCharSet TDefineMacroGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("["));
}

bool TDefineMacroGenerator::Detect(int &Cursor, TElement *)
{
    TParser &parser = Parser();
    int probe = Cursor;
    QString name;
    // The outer brackets are checked here and the inner pair by DecodeParenthesedName, so a
    // single-bracket link definition does not match.
    if (!parser.CheckKey(probe, QChar(u'[')) ||
        !parser.DecodeParenthesedName(probe, QStringLiteral("[]"), name) ||
        !parser.CheckKey(probe, QChar(u']')) || !parser.DecodeDefinition(probe))
        return false;
    FName = name;
    Cursor = probe;
    return true;
}

TElement *TDefineMacroGenerator::CreateElement(int StartPos)
{
    return new TMacro(this, StartPos, FName, TAsDefinition{});
}

// Entering the macro this early does no harm to its container, since TDefineSet leaves the parent
// of an element unchanged.
void TDefineMacroGenerator::MountElement(TElement *Parent, TElement *Element)
{
    TBlockGenerator::MountElement(Parent, Element);
    Session()->DefineStore().EnterDefinition(refMacros, Element);
}

} // namespace Markdown

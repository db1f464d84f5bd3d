#include "templateproc/markdown/Md.Inline.References.h"

#include "templateproc/markdown/Md.Attribute.h"
#include "templateproc/markdown/Md.Define.h"
#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.Session.h"

#include <algorithm>

namespace Markdown {

namespace {

const QString SquareBrackets = QStringLiteral("[]");

} // namespace

TCharSet TFootnoteGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("["));
}

bool TFootnoteGenerator::Detect(int &Cursor, TElement *)
{
    TParser &parser = Parser();
    // Asked at every "[" of a link: the two characters of the opening are looked at before anything else.
    if (parser.At(Cursor) != u'[' || parser.At(Cursor + 1) != u'^')
        return false;
    int probe = Cursor + 2;
    QString name;
    if (!parser.CheckIdent(probe, name) || name.isEmpty() || !parser.CheckKey(probe, QChar(u']')))
        return false;
    FName = name;
    Cursor = probe;
    return true;
}

bool TFootnoteGenerator::MayOpenAt(int Cursor, TElement *)
{
    const TParser &parser = Parser();
    return parser.At(Cursor) == u'[' && parser.At(Cursor + 1) == u'^';
}

TElement *TFootnoteGenerator::CreateElement(int StartPos)
{
    auto *link = new TFootLink(this, StartPos);
    link->SetName(FName);
    TElement *sup = AddClosed(link, new TSup(this, StartPos));
    sup->Finalize();
    AddClosed(sup, new TString(this, StartPos, QLatin1Char('[') + FName + QLatin1Char(']')));
    return link;
}

void TFootnoteGenerator::CloseElement(int &Cursor, TElement *Element)
{
    TSingleGenerator::CloseElement(Cursor, Element);
    const QString &name = Element->Name();
    if (Element->Terminated())
        Element->AddAttribute(new THrefAttr(QStringLiteral("#fn-") + name));
    Element->AddAttribute(new TRoleAttr(QStringLiteral("doc-footref")));
    Element->AddAttribute(new TIdAttr(QStringLiteral("fb-") + name));
}

TCharSet TAbbrGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("*"));
}

bool TAbbrGenerator::Detect(int &Cursor, TElement *)
{
    TParser &parser = Parser();
    // Asked at every "*" of emphasis and strong text: the two characters of the opening are looked at before
    // a name is decoded.
    if (!MayOpenAt(Cursor, nullptr))
        return false;
    int probe = Cursor + 1;
    QString name;
    // The name is written as text, so a control character in it (which XML cannot carry) makes it none.
    if (!parser.DecodeParenthesedName(probe, SquareBrackets, name) || parser.At(probe) == u':' ||
        std::any_of(name.cbegin(), name.cend(), IsControlChar))
        return false;
    // With a second text in brackets, "*[text][name]" opens an emphasis around a reference link.
    int next = probe;
    if (parser.IsEqual(next, TParser::BlankSet()))
        ++next;
    if (parser.CheckParenthesed(next, SquareBrackets))
        return false;
    FName = name;
    Cursor = probe;
    return true;
}

bool TAbbrGenerator::MayOpenAt(int Cursor, TElement *)
{
    const TParser &parser = Parser();
    return parser.At(Cursor) == u'*' && parser.At(Cursor + 1) == u'[' && Session()->LastAt(u']') > Cursor;
}

TElement *TAbbrGenerator::CreateElement(int StartPos)
{
    auto *abbreviation = new TAbbreviation(this, StartPos);
    abbreviation->SetName(FName);
    AddClosed(abbreviation, new TString(this, StartPos, FName));
    return abbreviation;
}

void TAbbrGenerator::Resolve(TElement *Element)
{
    if (TElement *definition = Session()->FindDefinition(refAbbrs, Element->Name()))
        Element->AddAttribute(new TTitleAttr(definition->GetText()));
}

} // namespace Markdown

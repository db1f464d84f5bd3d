#include "templateproc/markdown/Md.Inline.Html.h"

#include "templateproc/markdown/Md.CharSet.h"
#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Inline.Chain.h"
#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.Session.h"

#include <algorithm>

namespace Markdown {

namespace {

const QString AngleBrackets = QStringLiteral("<>");

// The element name the tag text leaves (without a closing "/", cut before the first blank) must be an XML
// name; "<3>" or "<//>" would otherwise make the output unreadable as XML, so they stay text. The tag's text
// is written as it stands, so a control character in it (which XML cannot carry) keeps it text as well.
bool NamesXmlElement(QString Tag)
{
    if (std::any_of(Tag.cbegin(), Tag.cend(), IsControlChar))
        return false;
    if (Tag.endsWith(u'/'))
        Tag.chop(1);
    const qsizetype blank = Tag.indexOf(u' ', 1);
    if (blank >= 0)
        Tag.truncate(blank);
    return IsXmlName(Tag);
}

} // namespace

TCharSet THtmlGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("<"));
}

std::optional<QString> THtmlGenerator::TagAt(int &Cursor, TElement *Parent) const
{
    int probe = Cursor;
    QString tag;
    if (InlineDepthExhausted(Session()->InlineChain, Parent) ||
        !Parser().DecodeParenthesed(probe, AngleBrackets, tag) || !NamesXmlElement(tag))
        return std::nullopt;
    Cursor = probe;
    return tag;
}

bool THtmlGenerator::Detect(int &Cursor, TElement *Parent)
{
    std::optional<QString> tag = TagAt(Cursor, Parent);
    if (!tag)
        return false;
    FTag = std::move(*tag);
    return true;
}

bool THtmlGenerator::MayOpenAt(int Cursor, TElement *Parent)
{
    return TagAt(Cursor, Parent).has_value();
}

TElement *THtmlGenerator::CreateElement(int StartPos)
{
    return new THtml(this, StartPos, FTag);
}

bool THtmlGenerator::SelfClosing(const TElement *Element) const
{
    const QString &name = static_cast<const THtml *>(Element)->Tag();
    return Parser().At(Element->StartPos() + 1 + int(name.size())) == u'/';
}

TEndChars THtmlGenerator::EndChars(const TElement *Element) const
{
    return SelfClosing(Element) ? TEndChars::Anywhere() : TEndChars::At(QStringLiteral("</"));
}

bool THtmlGenerator::CheckEnd(int &Cursor, TElement *Element)
{
    TParser &parser = Parser();
    const QString &name = static_cast<THtml *>(Element)->Tag();
    if (SelfClosing(Element))
        return true;
    if (parser.At(Cursor) != u'<' || parser.At(Cursor + 1) != u'/')
        return false;
    int probe = Cursor;
    QString closing;
    if (!parser.DecodeParenthesed(probe, AngleBrackets, closing) || closing.mid(1) != name)
        return false;
    Cursor = probe;
    return true;
}

} // namespace Markdown

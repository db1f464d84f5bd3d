#include "templateproc/markdown/Md.Inline.Html.h"

#include "templateproc/markdown/Md.Depth.h"
#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Parser.h"

namespace Markdown {

namespace {

const QString AngleBrackets = QStringLiteral("<>");

// The element name the tag text leaves (without a closing "/", cut before the first blank) must be an XML
// name; "<3>" or "<//>" would otherwise make the output unreadable as XML, so they stay text.
bool NamesXmlElement(QString Tag)
{
    if (Tag.endsWith(u'/'))
        Tag.chop(1);
    const qsizetype blank = Tag.indexOf(u' ', 1);
    if (blank >= 0)
        Tag.truncate(blank);
    if (Tag.isEmpty() || !(Tag.front().isLetter() || Tag.front() == u'_' || Tag.front() == u':'))
        return false;
    for (const QChar ch : Tag)
        if (!ch.isLetterOrNumber() && ch != u'_' && ch != u':' && ch != u'-' && ch != u'.')
            return false;
    return true;
}

} // namespace

TCharSet THtmlGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("<"));
}

bool THtmlGenerator::Detect(int &Cursor, TElement *Parent)
{
    int probe = Cursor;
    QString tag;
    if (InlineDepthExhausted(Parent) || !Parser().DecodeParenthesed(probe, AngleBrackets, tag) ||
        !NamesXmlElement(tag))
        return false;
    FTag = tag;
    Cursor = probe;
    return true;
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

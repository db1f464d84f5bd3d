/*
 * Turns RTF into an XML document by way of a QTextDocument. Encode walks the text blocks and
 * creates one paragraph or list item element for each, and AddRun adds the formatted text pieces
 * inside it. The format at the start of the text serves as the plain look, and font, size and
 * colour are written only where a piece differs from it. New nodes are attached to the tree at
 * once, which then owns them.
 */
#include "templateproc/core/xml/RtfToXml.h"

#include "richtext/RtfReader.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <libxml/tree.h>

namespace {

xmlNode *AddChild(xmlNode *parent, const char *name)
{
    // The node is created for the parent's document, so parent must already belong to one.
    xmlNode *element = xmlNewDocNode(parent->doc, nullptr, BAD_CAST name, nullptr);
    xmlAddChild(parent, element);
    return element;
}

void SetAttr(xmlNode *element, const char *name, const QString &value)
{
    // The UTF-8 bytes are a temporary that lives until the end of this statement, which is enough
    // because xmlSetProp copies the value.
    xmlSetProp(element, BAD_CAST name, BAD_CAST value.toUtf8().constData());
}

QString AlignmentName(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (alignment & Qt::AlignRight)
        return QStringLiteral("right");
    if (alignment & Qt::AlignJustify)
        return QStringLiteral("justify");
    // Left or unset alignment gives an empty name, and Encode then writes no attribute.
    return QString();
}

QString ListStyleName(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal:
        return QStringLiteral("decimal");
    case QTextListFormat::ListLowerAlpha:
        return QStringLiteral("lower-alpha");
    case QTextListFormat::ListUpperAlpha:
        return QStringLiteral("upper-alpha");
    case QTextListFormat::ListLowerRoman:
        return QStringLiteral("lower-roman");
    case QTextListFormat::ListUpperRoman:
        return QStringLiteral("upper-roman");
    // The unnumbered styles, such as disc, circle and square, all end up here.
    default:
        return QStringLiteral("bullet");
    }
}

// The elements of one run of equally formatted text, innermost last; the text goes into the innermost.
void AddRun(xmlNode *parent, const QTextFragment &fragment, const QTextCharFormat &defaults)
{
    const QTextCharFormat format = fragment.charFormat();
    xmlNode *holder = parent;
    const QString face = format.fontFamilies().toStringList().value(0);
    const QString defaultFace = defaults.fontFamilies().toStringList().value(0);
    const bool otherFace = !face.isEmpty() && face != defaultFace;
    const bool otherSize =
        format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() != defaults.fontPointSize();
    const bool otherColor = format.hasProperty(QTextFormat::ForegroundBrush) &&
                            format.foreground().color() != defaults.foreground().color();
    // One font element carries all differences, with an attribute only for those that apply.
    if (otherFace || otherSize || otherColor) {
        holder = AddChild(holder, "font");
        if (otherFace)
            SetAttr(holder, "face", face);
        if (otherSize)
            SetAttr(holder, "size", QString::number(format.fontPointSize(), 'g', 4));
        if (otherColor)
            SetAttr(holder, "color", format.foreground().color().name());
    }
    // The order fixes the nesting: a bold italic run always becomes b around i, never the reverse.
    // Unlike the font, these are absolute and not compared with the defaults.
    const std::pair<bool, const char *> wraps[] = {
        {format.fontWeight() >= QFont::Bold, "b"},
        {format.fontItalic(), "i"},
        {format.fontUnderline(), "u"},
        {format.fontStrikeOut(), "s"},
        {format.verticalAlignment() == QTextCharFormat::AlignSuperScript, "sup"},
        {format.verticalAlignment() == QTextCharFormat::AlignSubScript, "sub"},
    };
    for (const auto &[on, name] : wraps)
        if (on)
            holder = AddChild(holder, name);
    // Line breaks inside a paragraph arrive as U+2028.
    const QString text = fragment.text().replace(QChar(0x2028), QLatin1Char('\n'));
    // xmlNewDocText takes the text literally, so characters such as "<" need no escaping here.
    // xmlAddChild may merge the node into a preceding text node and free it, so the new node must
    // not be used afterwards.
    xmlAddChild(holder, xmlNewDocText(parent->doc, BAD_CAST text.toUtf8().constData()));
}

} // namespace

std::unique_ptr<TXMLDOMDocument> TRtfToXml::Encode(const QByteArray &rtf, const QString &name) const
{
    QTextDocument text;
    ReadRtf(rtf, text);
    auto document = std::make_unique<TXMLDOMDocument>();
    xmlNode *root = document->CreateElement(name.isEmpty() ? QStringLiteral("RichText") : name);
    document->SetDocumentElement(root);
    // The look the text starts with is the plain one; formats are written where a run differs from it.
    const QTextBlock first = text.begin();
    // An empty first block has no fragment to ask, so the block's own character format stands in.
    const QTextCharFormat defaults =
        first.begin().atEnd() ? first.charFormat() : first.begin().fragment().charFormat();
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        // List items sit directly under the root without a surrounding list element; the level and
        // style attributes carry the structure instead. A block without text still yields an empty
        // element, so blank lines are kept.
        xmlNode *paragraph = AddChild(root, block.textList() ? "li" : "p");
        if (const QTextList *list = block.textList()) {
            SetAttr(paragraph, "level", QString::number(list->format().indent()));
            SetAttr(paragraph, "style", ListStyleName(list->format().style()));
        }
        const QString align = AlignmentName(block.blockFormat().alignment());
        if (!align.isEmpty())
            SetAttr(paragraph, "align", align);
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid())
                AddRun(paragraph, it.fragment(), defaults);
    }
    return document;
}

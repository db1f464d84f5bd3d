#include "templateproc/core/xml/XmlUtils.Naming.h"

#include <libxml/tree.h>

namespace {

QString FromXml(const xmlChar *text)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text));
}

// An attribute by its qualified name as written ("zel:name"), whatever namespace the prefix stands for.
bool FindAttribute(const xmlNode *node, const QString &qualifiedName, QString &value)
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return false;
    for (const xmlAttr *attr = node->properties; attr; attr = attr->next) {
        if (NodeName(reinterpret_cast<const xmlNode *>(attr)) != qualifiedName)
            continue;
        xmlChar *text = xmlNodeListGetString(node->doc, attr->children, 1);
        value = FromXml(text);
        xmlFree(text);
        return true;
    }
    return false;
}

bool IsNameStart(QChar ch)
{
    const char16_t c = ch.unicode();
    return c == u':' || (c >= u'A' && c <= u'Z') || c == u'_' || (c >= u'a' && c <= u'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6);
}

bool IsNameChar(QChar ch)
{
    const char16_t c = ch.unicode();
    return IsNameStart(ch) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == 0xB7;
}

// 1-based position among the element siblings of the same name; 0 when the name is unique among them.
int SiblingPosition(const xmlNode *element)
{
    const QString name = NodeName(element);
    int position = 0;
    int count = 0;
    for (const xmlNode *sibling = element->parent ? element->parent->children : element; sibling;
         sibling = sibling->next) {
        if (sibling->type != XML_ELEMENT_NODE || NodeName(sibling) != name)
            continue;
        ++count;
        if (sibling == element)
            position = count;
    }
    return count > 1 ? position : 0;
}

QString ParentPath(const xmlNode *node)
{
    const xmlNode *parent = node->parent;
    if (!parent || parent->type == XML_DOCUMENT_NODE || parent->type == XML_HTML_DOCUMENT_NODE)
        return QStringLiteral("/");
    return GetNodePath(parent);
}

} // namespace

QString NodeName(const xmlNode *node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: {
        const QString local = FromXml(node->name);
        return node->ns && node->ns->prefix ? FromXml(node->ns->prefix) + QLatin1Char(':') + local : local;
    }
    case XML_TEXT_NODE:
        return QStringLiteral("#text");
    case XML_CDATA_SECTION_NODE:
        return QStringLiteral("#cdata-section");
    case XML_COMMENT_NODE:
        return QStringLiteral("#comment");
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return QStringLiteral("#document");
    case XML_DOCUMENT_FRAG_NODE:
        return QStringLiteral("#document-fragment");
    default:
        return FromXml(node->name);
    }
}

QString GetNodePath(const xmlNode *node)
{
    if (!node)
        return QStringLiteral("nil");
    if (node->type == XML_ELEMENT_NODE) {
        QString path = ParentPath(node) + QLatin1Char('/') + NodeName(node);
        if (const int position = SiblingPosition(node))
            path += QStringLiteral("[%1]").arg(position);
        return path;
    }
    if (node->type == XML_ATTRIBUTE_NODE)
        return ParentPath(node) + QStringLiteral("/@") + NodeName(node);
    return NodeName(node);
}

QString NodeDisplayName(const xmlNode *node)
{
    const QString name = NodeName(node);
    QString value;
    if (FindAttribute(node, QStringLiteral("id"), value))
        return name + QStringLiteral(" #") + value;
    if (FindAttribute(node, QStringLiteral("name"), value) ||
        FindAttribute(node, QStringLiteral("zel:name"), value))
        return name + QStringLiteral(" [") + value + QLatin1Char(']');
    return name;
}

QString NodeLabel(const xmlNode *node)
{
    QString value;
    for (const char *name : {"id", "label", "name", "zel:name"})
        if (FindAttribute(node, QLatin1String(name), value))
            return value;
    return QString();
}

QString MakeXmlName(const QString &text, const QString &dflt)
{
    // A reader splits a name at its colon into prefix and local name, each of which must be a name of its
    // own: a colon stays only as the first one between two such parts ("a:b"), never first or before a
    // character that cannot start a name (":-x" became a document that did not read again).
    const auto startsName = [](QChar ch) { return IsNameStart(ch) && ch != QLatin1Char(':'); };
    qsizetype start = 0;
    while (start < text.size() && !startsName(text[start]))
        ++start;
    QString name;
    bool colon = false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar ch = text[i] == QLatin1Char(' ') ? QLatin1Char('-') : text[i];
        if (ch == QLatin1Char(':')) {
            colon = colon || !name.contains(ch);
            continue;
        }
        if (colon && startsName(ch))
            name += QLatin1Char(':');
        colon = false;
        if (IsNameChar(ch))
            name += ch;
    }
    return name.isEmpty() ? dflt : name;
}

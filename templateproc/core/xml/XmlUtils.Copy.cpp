/*
 * Copies, renames, moves and unwraps libxml2 nodes, rebuilding namespace references where names
 * are set anew. CopyNodeNs decides each name with CopyName, applies it to elements with ApplyName
 * and recurses through CopySiblingsNs; NamespaceFor, which RenameElement uses as well, reuses a
 * declaration found upwards from the node or makes one there. That search follows parent links, so
 * a node that has a parent is linked into its tree before its namespace is looked up.
 * RenameElement and RemoveNodeKeepChildren free the node they are given.
 */
#include "templateproc/core/xml/XmlUtils.Copy.h"

#include "foundation/xml/XmlDom.h"
#include "templateproc/core/xml/XmlUtils.Blanks.h"
#include "templateproc/core/xml/XmlUtils.Namespaces.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"

#include <QCoreApplication>

#include <libxml/tree.h>

namespace {

QString FromXml(const xmlChar *text)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text));
}

// The namespace and name a copy gets (see CopyNodeNs).
struct TCopyName
{
    QString Uri;
    QString Prefix;
    QString Local;
};

TCopyName CopyName(const xmlNode *source, const TNamespaces &namespaces, const QString &defaultUri)
{
    const QString uri = source->ns ? FromXml(source->ns->href) : QString();
    const QString local = FromXml(source->name);
    // An element x:a in a listed namespace stays x:a; in an unlisted one that is not defaultUri it
    // becomes a plain "a" in defaultUri. A node without a namespace is compared as an empty URI.
    if (uri == defaultUri || namespaces.IsMember(uri))
        return {uri, source->ns && source->ns->prefix ? FromXml(source->ns->prefix) : QString(), local};
    return {defaultUri, QString(), local};
}

// The namespace declaration in scope at node for prefix and uri; declared on node when there is none.
xmlNs *NamespaceFor(xmlNode *node, xmlDoc *document, const QString &prefix, const QString &uri)
{
    if (uri.isEmpty())
        return nullptr;
    const QByteArray href = uri.toUtf8();
    const QByteArray pre = prefix.toUtf8();
    const xmlChar *prefixText = prefix.isEmpty() ? nullptr : BAD_CAST pre.constData();
    xmlNs *ns = xmlSearchNs(document, node, prefixText);
    if (ns && xmlStrEqual(ns->href, BAD_CAST href.constData()))
        return ns;
    // Also reached when the prefix is bound to another namespace further up; the new declaration
    // then hides the outer one below node.
    return xmlNewNs(node, BAD_CAST href.constData(), prefixText);
}

void ApplyName(xmlNode *copy, xmlDoc *document, const TCopyName &name, const QString &newName)
{
    QString prefix = name.Prefix;
    QString local = name.Local;
    if (!newName.isEmpty()) {
        // "w:p" sets prefix and local name, while "p" changes only the local name and keeps the
        // prefix. The namespace stays name.Uri either way.
        const qsizetype colon = newName.indexOf(QLatin1Char(':'));
        prefix = colon < 0 ? prefix : newName.left(colon);
        local = newName.mid(colon + 1);
    }
    xmlNodeSetName(copy, BAD_CAST local.toUtf8().constData());
    xmlSetNs(copy, NamespaceFor(copy, document, prefix, name.Uri));
}

} // namespace

xmlNode *CopyNodeNs(const xmlNode *source, xmlNode *parent, xmlDoc *document, const TNamespaces &namespaces,
                    const QString &defaultUri, const QString &newName, bool deep)
{
    xmlNode *copy = nullptr;
    if (source->type == XML_ELEMENT_NODE) {
        // "x" is a placeholder that ApplyName replaces. The copy is linked before that, so that
        // the search for declarations can see those of parent and its ancestors.
        copy = xmlNewDocNode(document, nullptr, BAD_CAST "x", nullptr);
        if (parent)
            xmlAddChild(parent, copy);
        ApplyName(copy, document, CopyName(source, namespaces, defaultUri), newName);
        for (const xmlAttr *attr = source->properties; attr; attr = attr->next) {
            // The cast works because xmlAttr and xmlNode hold name and ns at the same positions.
            const TCopyName name = CopyName(reinterpret_cast<const xmlNode *>(attr), namespaces, defaultUri);
            xmlChar *value = xmlNodeListGetString(source->doc, attr->children, 1);
            xmlSetNsProp(copy, NamespaceFor(copy, document, name.Prefix, name.Uri),
                         BAD_CAST name.Local.toUtf8().constData(), value);
            xmlFree(value);
        }
        // Children follow the name and attributes so that they can reuse the declarations just
        // made on copy.
        if (deep && source->children)
            CopySiblingsNs(source->children, copy, document, namespaces, defaultUri, deep);
        return copy;
    }
    copy = xmlDocCopyNode(const_cast<xmlNode *>(source), document, 0);
    if (!copy)
        throw std::bad_alloc();
    if (source->type == XML_PI_NODE && !newName.isEmpty())
        xmlNodeSetName(copy, BAD_CAST newName.toUtf8().constData());
    if (parent)
        xmlAddChild(parent, copy);
    return copy;
}

void CopySiblingsNs(const xmlNode *first, xmlNode *parent, xmlDoc *document, const TNamespaces &namespaces,
                    const QString &defaultUri, bool deep)
{
    for (const xmlNode *node = first; node; node = node->next)
        CopyNodeNs(node, parent, document, namespaces, defaultUri, QString(), deep);
}

void DropRedundantDeclarations(xmlNode *node)
{
    // libxml2's option of xmlDOMWrapReconcileNamespaces that drops redundant declarations; its name is
    // not in the public header.
    constexpr int ReconcileRemoveRedundant = 1;
    if (node && node->type == XML_ELEMENT_NODE)
        xmlDOMWrapReconcileNamespaces(nullptr, node, ReconcileRemoveRedundant);
}

xmlNode *CopyInScope(xmlNode *node, xmlNode *parent)
{
    xmlNode *copy = nullptr;
    if (xmlDOMWrapCloneNode(nullptr, node->doc, node, &copy, node->doc, parent, 1, 0) != 0 || !copy)
        throw std::bad_alloc();
    return copy;
}

bool DeclaresNamespaces(const xmlNode *node)
{
    if (node->type != XML_ELEMENT_NODE)
        return false;
    if (node->nsDef)
        return true;
    for (const xmlNode *child = node->children; child; child = child->next)
        if (DeclaresNamespaces(child))
            return true;
    return false;
}

std::vector<xmlNode *> CopyChildNodes(const xmlNode *source, xmlNode *target)
{
    std::vector<xmlNode *> copies;
    // source and target must differ, or the loop would keep meeting the copies it appends.
    for (xmlNode *child = source->children; child; child = child->next) {
        xmlNode *copy = xmlDocCopyNode(child, target->doc, 1);
        if (!copy)
            throw std::bad_alloc();
        // xmlAddChild may merge a text copy into the text node at the end of target and free the
        // copy, so its answer is stored instead.
        copies.push_back(xmlAddChild(target, copy));
    }
    return copies;
}

xmlNode *RenameElement(xmlNode *element, const QString &newName)
{
    // newName is taken whole as the local name, with no split at a colon as in ApplyName; the
    // prefix comes from the old namespace.
    xmlNode *renamed = xmlNewDocNode(element->doc, nullptr, BAD_CAST newName.toUtf8().constData(), nullptr);
    if (!renamed)
        throw std::bad_alloc();
    if (element->parent)
        xmlReplaceNode(element, renamed);
    // The declarations move along: descendants may refer to them.
    renamed->nsDef = element->nsDef;
    // Otherwise freeing element would also free the declarations that renamed now owns.
    element->nsDef = nullptr;
    if (element->ns)
        xmlSetNs(renamed, NamespaceFor(renamed, element->doc, FromXml(element->ns->prefix),
                                       FromXml(element->ns->href)));
    while (xmlNode *child = element->children) {
        xmlUnlinkNode(child);
        xmlAddChild(renamed, child);
    }
    while (xmlAttr *attr = element->properties) {
        xmlChar *value = xmlNodeListGetString(element->doc, attr->children, 1);
        const QByteArray name = FromXml(attr->name).toUtf8();
        xmlNs *ns =
            attr->ns ? NamespaceFor(renamed, element->doc, FromXml(attr->ns->prefix), FromXml(attr->ns->href))
                     : nullptr;
        // This frees attr, so its value, name and namespace are fetched before.
        xmlRemoveProp(attr);
        xmlSetNsProp(renamed, ns, BAD_CAST name.constData(), value);
        xmlFree(value);
    }
    xmlFreeNode(element);
    return renamed;
}

void RemoveAttrsByValue(xmlNode *node, const QString &value)
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return;
    xmlAttr *attr = node->properties;
    while (attr) {
        xmlAttr *next = attr->next;
        xmlChar *text = xmlNodeListGetString(node->doc, attr->children, 1);
        if (FromXml(text) == value)
            xmlRemoveProp(attr);
        xmlFree(text);
        attr = next;
    }
}

// The root element cannot give way to its children: a document holds one element only.
void RemoveNodeKeepChildren(xmlNode *node, bool fixWhitespace)
{
    if (!node->parent || node->parent->type == XML_DOCUMENT_NODE)
        throw EXmlDom(
            QCoreApplication::translate("XmlDom", "der XML-Knoten \"%1\" kann nicht entfernt werden")
                .arg(NodeName(node)));
    if (fixWhitespace) {
        // Both trims depend on node's own child list, so they run before the children move out.
        if (StartsWithLineBreak(node))
            RemovePrecedingWhitespace(node, node->parent);
        TrimLastChildIndent(node);
    }
    while (xmlNode *child = node->children) {
        xmlUnlinkNode(child);
        // Each child lands directly before node, which keeps their order; text nodes stay
        // separate, as InsertBefore does not merge.
        InsertBefore(child, node);
    }
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

void VisitChildNodes(xmlNode *node, const std::function<void(xmlNode *)> &visitor)
{
    // For a holding b, followed by c, the order is a, c, b. The visitor must not unlink or free
    // the node it gets, since its next pointer is read afterwards; it may change that node's
    // children, which are read in the second loop.
    for (xmlNode *child = node->children; child; child = child->next)
        visitor(child);
    for (xmlNode *child = node->children; child; child = child->next)
        VisitChildNodes(child, visitor);
}

void MoveNodeTo(xmlNode *node, xmlNode *parent)
{
    if (!node)
        throw std::bad_alloc();
    xmlUnlinkNode(node);
    if (node->doc != parent->doc)
        xmlDOMWrapAdoptNode(nullptr, node->doc, node, parent->doc, parent, 0);
    // Merging frees node, so a caller must not use a moved text node afterwards.
    xmlAddChild(parent, node);
}

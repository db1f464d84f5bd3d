#include "templateproc/core/xml/XmlUtils.SiblingCopy.h"

#include "templateproc/core/xml/XmlUtils.Copy.h"

#include <libxml/tree.h>

#include <memory>
#include <new>

namespace {

// An attribute whose value is one text node or nothing: its value is then that text as it is.
bool PlainAttribute(const xmlAttr *attr)
{
    const xmlNode *value = attr->children;
    return !value || (value->type == XML_TEXT_NODE && !value->next);
}

bool CopiesDirectly(const xmlNode *node)
{
    switch (node->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        return true;
    case XML_ELEMENT_NODE:
        if (node->nsDef)
            return false;
        for (const xmlAttr *attr = node->properties; attr; attr = attr->next)
            if (!PlainAttribute(attr))
                return false;
        for (const xmlNode *child = node->children; child; child = child->next)
            if (!CopiesDirectly(child))
                return false;
        return true;
    default:
        return false;
    }
}

// Links child after the last child of parent as it is: xmlAddChild would merge neighbouring texts, which
// the original keeps apart.
void Append(xmlNode *parent, xmlNode *child)
{
    child->parent = parent;
    child->prev = parent->last;
    if (parent->last)
        parent->last->next = child;
    else
        parent->children = child;
    parent->last = child;
}

xmlNode *CopyLeaf(const xmlNode *node, xmlDoc *doc)
{
    switch (node->type) {
    case XML_TEXT_NODE: {
        xmlNode *copy = xmlNewDocText(doc, node->content);
        // Text written without escaping keeps its mark (a static name, never freed).
        if (copy)
            copy->name = node->name;
        return copy;
    }
    case XML_CDATA_SECTION_NODE:
        return xmlNewCDataBlock(doc, node->content, node->content ? xmlStrlen(node->content) : 0);
    case XML_COMMENT_NODE:
        return xmlNewDocComment(doc, node->content);
    default:
        return xmlNewDocPI(doc, node->name, node->content);
    }
}

// The copy of node and its descendants, namespace references shared with the original.
xmlNode *CopyDirectly(const xmlNode *node, xmlDoc *doc)
{
    if (node->type != XML_ELEMENT_NODE) {
        xmlNode *copy = CopyLeaf(node, doc);
        if (!copy)
            throw std::bad_alloc();
        return copy;
    }
    std::unique_ptr<xmlNode, decltype(&xmlFreeNode)> copy(xmlNewDocNode(doc, node->ns, node->name, nullptr),
                                                          &xmlFreeNode);
    if (!copy)
        throw std::bad_alloc();
    for (const xmlAttr *attr = node->properties; attr; attr = attr->next)
        // Also registers an ID attribute, as every other way of making an attribute does.
        if (!xmlNewNsProp(copy.get(), attr->ns, attr->name,
                          attr->children ? attr->children->content : nullptr))
            throw std::bad_alloc();
    for (const xmlNode *child = node->children; child; child = child->next)
        Append(copy.get(), CopyDirectly(child, doc));
    return copy.release();
}

} // namespace

TSiblingCopier::TSiblingCopier(xmlNode *original) : FOriginal(original), FDirect(CopiesDirectly(original))
{}

xmlNode *TSiblingCopier::Copy() const
{
    return FDirect ? CopyDirectly(FOriginal, FOriginal->doc) : CopyInScope(FOriginal, FOriginal->parent);
}

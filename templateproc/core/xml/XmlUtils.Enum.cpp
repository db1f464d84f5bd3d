/*
 * Walks the attributes of an element as if they were sibling nodes, and keeps plain lists of node
 * pointers. A map stores nothing but its node, so each loop or count reads the attributes afresh.
 * A list is filled from single nodes, vectors or such a map.
 */
#include "templateproc/core/xml/XmlUtils.Enum.h"

#include <libxml/tree.h>

#include <algorithm>

namespace {

bool HasAttributeMap(const xmlNode *node)
{
    return node && node->type == XML_ELEMENT_NODE;
}

} // namespace

// libxml2 lays an attribute out like a node up to its sibling links, so attributes walk as nodes.
TXmlSiblingIterator TEnumNodeMap::begin() const
{
    return TXmlSiblingIterator(HasAttributeMap(FNode) ? reinterpret_cast<xmlNode *>(FNode->properties)
                                                      : nullptr);
}

int TEnumNodeMap::Count() const
{
    int count = 0;
    for (xmlNode *attr : *this) {
        Q_UNUSED(attr);
        ++count;
    }
    return count;
}

void TEnumNodeMap::Remove(xmlNode *node)
{
    if (!HasAttributeMap(FNode) || !node)
        return;
    // The match is by local name and namespace URI, so node may belong to another element.
    // xmlRemoveProp frees the attribute it is given, so pointers to it must not be used
    // afterwards.
    xmlAttr *attr = xmlHasNsProp(FNode, node->name, node->ns ? node->ns->href : nullptr);
    if (attr)
        xmlRemoveProp(attr);
}

void TXMLDOMNodeList::AddNodes(const std::vector<xmlNode *> &nodes)
{
    FNodeList.insert(FNodeList.end(), nodes.begin(), nodes.end());
}

void TXMLDOMNodeList::AddNodeMap(xmlNode *node)
{
    for (xmlNode *attr : TEnumNodeMap(node))
        FNodeList.push_back(attr);
}

xmlNode *TXMLDOMNodeList::RemoveNode(xmlNode *node)
{
    const auto found = std::find(FNodeList.begin(), FNodeList.end(), node);
    if (found == FNodeList.end())
        return nullptr;
    FNodeList.erase(found);
    return node;
}

xmlNode *TXMLDOMNodeList::item(int index) const
{
    return index >= 0 && index < length() ? FNodeList[std::size_t(index)] : nullptr;
}

xmlNode *TXMLDOMNodeList::nextNode()
{
    // With two entries the cursor goes from -1 to 0, 1 and then 2, where item answers nullptr;
    // further calls leave it there.
    if (FIndex >= length())
        return nullptr;
    ++FIndex;
    return item(FIndex);
}

#pragma once

#include "foundation/xml/XmlDom.h"

#include <QMetaType>

#include <memory>
#include <vector>

// Loops over the attributes of a node, and a node list of its own that values of expressions carry.

// Every attribute of a node in document order, as nodes: for (xmlNode *attr : TEnumNodeMap(element)).
// A missing node or one of another type than element has none.
class TEnumNodeMap
{
public:
    explicit TEnumNodeMap(xmlNode *node) : FNode(node) {}
    TXmlSiblingIterator begin() const;
    TXmlSiblingIterator end() const { return TXmlSiblingIterator(nullptr); }
    int Count() const;
    // Removes the attribute with the name of node (in node's namespace); nothing without node or map.
    void Remove(xmlNode *node);

private:
    xmlNode *FNode;
};

using TEnumAttributes = TEnumNodeMap;

// A list of nodes held apart from their documents (the nodes stay the documents'), with the cursor of
// the DOM node-list interface.
class TXMLDOMNodeList
{
public:
    void AddNode(xmlNode *node) { FNodeList.push_back(node); }
    void AddNodes(const std::vector<xmlNode *> &nodes);
    // Every attribute of node.
    void AddNodeMap(xmlNode *node);
    // Takes the node out of the list and answers it; nullptr when it is not there.
    xmlNode *RemoveNode(xmlNode *node);

    // The node at index; nullptr at or beyond the end.
    xmlNode *item(int index) const;
    int length() const { return int(FNodeList.size()); }
    // The node after the cursor, moving the cursor there; nullptr past the end.
    xmlNode *nextNode();
    void reset() { FIndex = -1; }

private:
    std::vector<xmlNode *> FNodeList;
    int FIndex = -1;
};

// How a node and a node list travel in a QVariant.
Q_DECLARE_OPAQUE_POINTER(xmlNode *)
Q_DECLARE_METATYPE(xmlNode *)
using TNodeListRef = std::shared_ptr<TXMLDOMNodeList>;
Q_DECLARE_METATYPE(TNodeListRef)

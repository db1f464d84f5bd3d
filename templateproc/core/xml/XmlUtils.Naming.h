#pragma once

#include <QString>

struct _xmlNode;
typedef struct _xmlNode xmlNode;

// Names of nodes for traces and logs, and XML names made from free text.

// An XPath-like place of the node: "//data/item[2]" for the second of two sibling elements "item",
// "//data/@id" for an attribute, the node name alone ("#text") for other nodes, "nil" for none.
QString GetNodePath(const xmlNode *node);
// The node name with " #" and its "id", else " [" + its "name" or "zel:name" + "]", else alone.
QString NodeDisplayName(const xmlNode *node);
// The first of the attributes "id", "label", "name", "zel:name" that the node has; empty for none.
QString NodeLabel(const xmlNode *node);
// The node name as the DOM gives it: qualified for elements and attributes, "#text", "#comment" ...
QString NodeName(const xmlNode *node);
// An XML name made of the text: leading characters that cannot start a name dropped, blanks turned
// into "-", other characters that cannot stand in a name dropped; only characters up to U+00FF are
// kept. dflt when nothing remains.
QString MakeXmlName(const QString &text, const QString &dflt);

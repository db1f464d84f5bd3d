#pragma once

#include <QString>
#include <QVariant>

#include <vector>

struct _xmlNode;
typedef struct _xmlNode xmlNode;
class TXMLDOMNodeList;

// Short texts of values, nodes and indexes for trace and report logs.

// The text, or "ø" when it is empty.
QString NullText(const QString &text);
// "<" + NodeDisplayName + ">"; "<ø>" for no node.
QString NodeLogText(const xmlNode *node);
// "<[count]>"; "<ø>" for no list.
QString NodeListLogText(const TXMLDOMNodeList *list);
QString NodeListLogText(const std::vector<xmlNode *> &nodes);
// "[index]"
QString IndexLogText(int index);
// Empty for an empty or null value; a node or node list as above, any other object pointer "▪" (empty
// when it is null); a Boolean "false" or "true"; anything else as QVariant converts it to text.
QString VariantToLogText(const QVariant &value);

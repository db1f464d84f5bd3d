/*
 * Keeps an ordered list of prefixes with their URIs, and beside it the same list as declaration
 * text. Add extends both together, so the text never has to be rebuilt for a reader. SetNamespaces
 * writes the list onto an element as real declarations.
 */
#include "templateproc/core/xml/XmlUtils.Namespaces.h"

#include <QStringList>

#include <libxml/tree.h>

int TNamespaces::Add(const QString &prefix, const QString &value)
{
    for (std::size_t i = 0; i < FList.size(); ++i)
        if (FList[i].Prefix == prefix)
            return FList[i].Value == value ? int(i) : -1;
    FList.push_back({prefix, value});
    if (!FSelection.isEmpty())
        FSelection += QLatin1Char(' ');
    FSelection += QStringLiteral("xmlns:%1=\"%2\"").arg(prefix, value);
    return int(FList.size()) - 1;
}

// The pointer leads into the vector, so a later Add or Clear can invalidate it.
const TNamespace *TNamespaces::Find(const QString &prefix) const
{
    for (const TNamespace &entry : FList)
        if (entry.Prefix == prefix)
            return &entry;
    return nullptr;
}

bool TNamespaces::IsMember(const QString &value) const
{
    for (const TNamespace &entry : FList)
        if (entry.Value == value)
            return true;
    return false;
}

// Like setting the attribute "xmlns:PREFIX": a declaration of the prefix on the element takes the new URI.
void TNamespaces::SetNamespaces(xmlNode *element) const
{
    for (const TNamespace &entry : FList) {
        const QByteArray uri = entry.Value.toUtf8();
        const QByteArray prefix = entry.Prefix.toUtf8();
        // libxml2 marks the default namespace by a null prefix, not by an empty one.
        const xmlChar *prefixText = entry.Prefix.isEmpty() ? nullptr : BAD_CAST prefix.constData();
        xmlNs *declared = element->nsDef;
        while (declared && !xmlStrEqual(declared->prefix, prefixText))
            declared = declared->next;
        if (!declared) {
            xmlNewNs(element, BAD_CAST uri.constData(), prefixText);
            continue;
        }
        // The URI is replaced inside the existing declaration, which owns the string. Nodes that
        // refer to this declaration therefore change their namespace with it.
        xmlFree(const_cast<xmlChar *>(declared->href));
        declared->href = xmlStrdup(BAD_CAST uri.constData());
    }
}

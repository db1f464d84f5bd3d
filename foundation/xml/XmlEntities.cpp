#include "foundation/xml/XmlEntities.h"

#include <QCoreApplication>

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace {

constexpr qint64 MinimumLimit = 1'000'000;
constexpr qint64 LimitFactor = 5;
constexpr qint64 Saturation = std::numeric_limits<qint64>::max() / 4;

qint64 Sum(qint64 left, qint64 right)
{
    return std::min(Saturation, left + right);
}

// Sizes of the entities met so far, each computed once.
class TExpansion
{
public:
    explicit TExpansion(const xmlDoc *doc) : FDoc(doc) {}

    // The characters that the references among the nodes and their descendants stand for. Inside an
    // entity a reference replaces its own text there.
    qint64 References(const xmlNode *first, bool inEntity)
    {
        qint64 total = 0;
        for (const xmlNode *node = first; node && total < Saturation; node = node->next)
            switch (node->type) {
            case XML_ENTITY_REF_NODE:
                total = Sum(total, EntitySize(node->name));
                if (inEntity)
                    total -= xmlStrlen(node->name) + 2;
                break;
            case XML_ELEMENT_NODE:
                total = Sum(total, References(reinterpret_cast<const xmlNode *>(node->properties), inEntity));
                total = Sum(total, References(node->children, inEntity));
                break;
            case XML_ATTRIBUTE_NODE:
                total = Sum(total, References(node->children, inEntity));
                break;
            default:
                break;
            }
        return total;
    }

private:
    // The length of an entity's replacement text, markup included, with the references in it expanded.
    qint64 EntitySize(const xmlChar *name)
    {
        xmlEntity *entity = xmlGetDocEntity(FDoc, name);
        if (!entity || !entity->content)
            return 0;
        if (const auto known = FSizes.find(entity); known != FSizes.end())
            return known->second;
        // The parser refuses entities that refer to themselves; should one slip through, it counts as its
        // own text the second time instead of recursing without end.
        FSizes.emplace(entity, entity->length);
        const qint64 size = Sum(entity->length, References(entity->children, true));
        FSizes[entity] = size;
        return size;
    }

    const xmlDoc *FDoc;
    std::unordered_map<const xmlEntity *, qint64> FSizes;
};

} // namespace

qint64 EntityExpansionLimit(qint64 size)
{
    return std::max(MinimumLimit, LimitFactor * size);
}

qint64 EntityExpansion(const xmlDoc *doc)
{
    // Without a document type there are no entities to refer to.
    if (!doc || (!doc->intSubset && !doc->extSubset))
        return 0;
    return TExpansion(doc).References(doc->children, false);
}

QString EntityExpansionFault(const xmlDoc *doc, qint64 size)
{
    const qint64 limit = EntityExpansionLimit(size);
    if (EntityExpansion(doc) <= limit)
        return QString();
    return QCoreApplication::translate("XmlEntities",
                                       "Die Entitäten des Dokuments stehen für mehr als %1 Zeichen")
        .arg(limit);
}

xmlDoc *ReadBoundedXml(const QByteArray &bytes, const char *encoding, int options)
{
    xmlDoc *doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, encoding, options);
    if (doc && EntityExpansion(doc) > EntityExpansionLimit(bytes.size())) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    return doc;
}

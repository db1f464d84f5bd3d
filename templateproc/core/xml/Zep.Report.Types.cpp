/*
 * Turns values, nodes and node lists into short log texts. VariantToLogText looks at the type held
 * by the variant and hands nodes and lists to the functions above it. An empty list shows as
 * <[0]>, which keeps it apart from a missing one.
 */
#include "templateproc/core/xml/Zep.Report.Types.h"

#include "templateproc/core/base/Zep.Types.h"
#include "templateproc/core/xml/XmlUtils.Enum.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"

QString NullText(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("ø") : text;
}

QString NodeLogText(const xmlNode *node)
{
    return QLatin1Char('<') + (node ? NodeDisplayName(node) : QStringLiteral("ø")) + QLatin1Char('>');
}

namespace {

QString CountLogText(qsizetype count)
{
    return QStringLiteral("<[%1]>").arg(count);
}

} // namespace

QString NodeListLogText(const TXMLDOMNodeList *list)
{
    return list ? CountLogText(list->length()) : QStringLiteral("<ø>");
}

QString NodeListLogText(const std::vector<xmlNode *> &nodes)
{
    return CountLogText(qsizetype(nodes.size()));
}

QString IndexLogText(int index)
{
    return QStringLiteral("[%1]").arg(index);
}

QString VariantToLogText(const QVariant &value)
{
    // In Qt 6 isNull also holds for a null pointer, so a null node in a variant gives an empty
    // text here and not the mark of NodeLogText.
    if (!value.isValid() || value.isNull())
        return QString();
    const QMetaType type = value.metaType();
    // Must precede the general pointer test below, which would reduce a node to the plain object
    // mark.
    if (type == QMetaType::fromType<xmlNode *>())
        return NodeLogText(value.value<xmlNode *>());
    if (type == QMetaType::fromType<TNodeListRef>())
        return NodeListLogText(value.value<TNodeListRef>().get());
    // constData points to the stored pointer, so this reads the pointer's value without touching
    // the object.
    if (type.flags().testAnyFlags(QMetaType::IsPointer | QMetaType::PointerToQObject))
        return *static_cast<void *const *>(value.constData()) ? QStringLiteral("▪") : QString();
    if (type == QMetaType::fromType<bool>())
        return DefaultBoolStrings()[value.toBool() ? 1 : 0];
    return value.toString();
}

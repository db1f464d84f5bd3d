/*
 * Edits context.HtmlNode, the output element, through libxml2 after evaluating the rule's values.
 * Strings pass through Utf8Bytes, and libxml2 copies them, so the buffers only have to live until
 * the call returns. Inline and comment rules share Place for positioning, and attribute and style
 * rules share SetEntry for changing one part of a value. Children being dropped go through
 * ClearChildren or Discard instead of being freed here, because rules may still hold nodes among
 * them.
 */
#include "templateproc/rules/Zep.Rules.Content.h"

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/xml/XmlUtils.Blanks.h"
#include "templateproc/core/xml/Zep.Base.h"
#include "templateproc/rules/Zep.EntryList.h"
#include "templateproc/rules/Zep.Rules.Names.h"
#include "templateproc/rules/Zep.Shuttle.h"
#include "templateproc/rules/Zint.XmlUtils.h"

#include <libxml/tree.h>

namespace {

// xmlNodeGetContent returns an allocated copy that the caller owns, so it is converted to a
// QString before xmlFree releases it.
QString AttributeText(xmlNode *attribute)
{
    xmlChar *value = xmlNodeGetContent(attribute);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(value));
    xmlFree(value);
    return text;
}

} // namespace

void TRuleContent::Apply(TContext &context)
{
    QString text = Rule() == ruleText ? MainValue(context)->AsText() : MainValue(context)->AsFinal();
    // The default is inserted as it stands; the formatting of AsFinal is not applied to it.
    if (text.isEmpty())
        text = context.Default;
    const TUtf8Bytes utf8 = Utf8Bytes(text);
    const auto *value = reinterpret_cast<const xmlChar *>(utf8.constData());
    // The buffer counts its terminating NUL: "abc" has size 4 and length 3.
    const int length = int(utf8.size() - 1);
    xmlNode *only = context.HtmlNode->children;
    // A lone text (the usual placeholder) takes the value in place unless it is marked to be written
    // without escaping, which the new text is not. Children are otherwise discarded and kept until the run
    // ends because rules may hold nodes inside them, but no rule holds a text.
    if (only && !only->next && only->type == XML_TEXT_NODE &&
        !xmlStrEqual(only->name, reinterpret_cast<const xmlChar *>("textnoenc")))
        xmlNodeSetContentLen(only, value, length);
    else {
        // Clearing comes first so that the new text ends up as the only child. Either branch
        // stores the characters literally, so an "&" in the value is not read as an entity
        // reference.
        ClearChildren(context.HtmlNode);
        xmlAddChild(context.HtmlNode, xmlNewDocTextLen(context.HtmlNode->doc, value, length));
    }
    LogValue(text);
}

void TRuleInline::Place(TContext &context, xmlNode *node)
{
    // An attribute rule has no position among the children, so it uses the first child. Two such
    // rules therefore end up in reverse: placing a, then b, before x gives b, a, x. An element
    // without children, or a rule element no longer linked to a parent, leads to appending
    // instead.
    xmlNode *before = IsElementRule() ? Node() : context.HtmlNode->children;
    if (before && before->parent)
        InsertBefore(node, before);
    else
        xmlAddChild(context.HtmlNode, node);
}

void TRuleInline::Apply(TContext &context)
{
    xmlNode *value = MainValue(context)->AsFinalNode();
    if (!value)
        return;
    // The copy is deep and belongs to the output document, so the source tree keeps its own node.
    Place(context, xmlDocCopyNode(value, context.HtmlNode->doc, 1));
}

void TRuleComment::Apply(TContext &context)
{
    const QString text = MainValue(context)->AsValue();
    LogValue(text);
    if (text.isEmpty())
        return;
    Place(context, xmlNewDocComment(context.HtmlNode->doc,
                                    reinterpret_cast<const xmlChar *>(Utf8Bytes(text).constData())));
}

void TRuleAttribute::SetEntry(xmlNode *attribute, const QString &key, const QString &value)
{
    // The whole list is read, changed at one key and written back, so the other entries have to
    // survive the round trip through SetListEntry.
    QString text = AttributeText(attribute).trimmed();
    SetListEntry(text, key, value);
    xmlNodeSetContent(attribute, reinterpret_cast<const xmlChar *>(Utf8Bytes(text).constData()));
}

void TRuleAttribute::Apply(TContext &context)
{
    const QString value = MainValue(context)->AsFinal();
    const QString name = AssignParam(context, parName, QStringLiteral("class"));
    const QString property = AssignParam(context, parProperty, QString());
    LogValues(name, property.isEmpty() ? value : property + QLatin1Char(':') + value);
    xmlNode *attribute = FindAttribute(context.HtmlNode, name, TZelBase::XhtmlNamespace);
    // An empty value means removal: without "property" the whole attribute goes, with it only that
    // entry, and the attribute itself stays. If the attribute does not exist, an empty value
    // changes nothing.
    if (!value.isEmpty()) {
        const TUtf8Bytes utf8 = Utf8Bytes(value);
        // Setting the content reads entity references ("&..;") in it; a new attribute whose value has none
        // is made with the value at once, the text that setting it would make (the lookup above found
        // none, so it is not looked for again).
        if (!attribute && !name.isEmpty() && property.isEmpty() && !value.contains(QLatin1Char('&'))) {
            NewAttribute(name, context.HtmlNode, utf8.constData());
            return;
        }
        // Reached for a new attribute when "property" is given or the value contains "&". It
        // starts empty and is filled below.
        if (!attribute && !name.isEmpty())
            attribute = NewAttribute(name, context.HtmlNode);
        if (property.isEmpty())
            xmlNodeSetContent(attribute, reinterpret_cast<const xmlChar *>(utf8.constData()));
        else
            SetEntry(attribute, property, value);
    } else if (attribute) {
        if (property.isEmpty())
            RemoveAttribute(context.HtmlNode, name, TZelBase::XhtmlNamespace);
        else
            SetEntry(attribute, property, value);
    }
}

void TRuleStyle::Apply(TContext &context)
{
    const QString value = MainValue(context)->AsFinal();
    const QString name = AssignParam(context, parName, QStringLiteral("color"));
    LogValues(name, value);
    xmlNode *style = FindAttribute(context.HtmlNode, QStringLiteral("style"), TZelBase::XhtmlNamespace);
    // Leaves early so that removing an entry does not create an empty style attribute.
    if (value.isEmpty() && !style)
        return;
    if (!style)
        style = ForceAttribute(QStringLiteral("style"), context.HtmlNode);
    SetEntry(style, name, value);
}

void TRuleBarcode::Apply(TContext &context)
{
    TZintBarcodeXml barcode;
    const QString type = AssignParam(context, parType, QStringLiteral("EXCODE39"));
    QString data = MainValue(context)->AsValue();
    // Empty data is replaced, so the element still receives a barcode.
    if (data.isEmpty())
        data = QStringLiteral("04");
    LogValues(type, data);
    barcode.SetData(data);
    barcode.SetBarcodeType(TZintTypeStrings::Decode(type));
    barcode.SetHeight(HasParam(parHeight) ? float(Param(context, parHeight)->AsFloat()) : 20.0F);
    barcode.SetScale(HasParam(parScale) ? float(Param(context, parScale)->AsFloat()) : 1.0F);
    // A "square" that is present but reads as false leaves option 3 untouched, just like a missing
    // one.
    if (HasParam(parSquare) && Param(context, parSquare)->AsBool())
        barcode.SetOption3(100);
    barcode.GetSvgBarcode(context.HtmlNode);
}

void TRuleRemove::Apply(TContext &context)
{
    // The value is evaluated only for the log, yet an error in it throws before RemoveElement and
    // the element stays.
    LogValue(MainValue(context)->AsText());
    RemoveElement(context);
}

void TRuleTrim::Apply(TContext &context)
{
    const QString value = MainValue(context)->AsText();
    // Any other value is ignored without a log entry.
    if (value != QLatin1String("space"))
        return;
    LogValue(value);
    xmlNode *child = context.HtmlNode->children;
    while (child) {
        // Fetched before Discard, after which the child's sibling link can no longer be relied on.
        // Only direct children are examined, not deeper descendants.
        xmlNode *next = child->next;
        if (child->type == XML_COMMENT_NODE || IsBlankTextNode(child))
            Shuttle().Discard(child);
        child = next;
    }
}

void TRuleTidy::Apply(TContext &context)
{
    const QString value = MainValue(context)->AsText();
    context.SetTidy(TTidyStrings::Decode(value));
    // Without "range" an empty text is decoded, so the range is set anew each time instead of
    // keeping the context's earlier one.
    context.TidyRange = TRangeStrings::Decode(AssignParam(context, parRange, QString()));
    LogValue(value);
}

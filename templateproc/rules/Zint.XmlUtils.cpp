/*
 * Builds the SVG form of a barcode directly as libxml2 nodes. The base class encodes the symbol
 * into vector form, then the lists of rectangles and strings become elements of one group, with
 * coordinates and sizes multiplied by the scale.
 */
#include "templateproc/rules/Zint.XmlUtils.h"

#include <libxml/tree.h>

#include <zint.h>

namespace {

const xmlChar *Xml(const char *text)
{
    return reinterpret_cast<const xmlChar *>(text);
}

xmlNode *AddElement(xmlNode *parent, xmlNs *ns, const char *name)
{
    return xmlNewChild(parent, ns, Xml(name), nullptr);
}

void SetNumber(xmlNode *element, const char *name, double value)
{
    // The temporary UTF-8 buffer lives until the call ends, which suffices because xmlSetProp
    // copies the value.
    xmlSetProp(element, Xml(name), Xml(QString::number(value).toUtf8().constData()));
}

} // namespace

void TZintBarcodeXml::GetSvgBarcode(xmlNode *element)
{
    // Comes before any node is made, so a failed encode leaves element unchanged.
    Encode(true);
    const zint_vector *vector = Symbol()->vector;
    const double s = Scale();
    // Created without a namespace, because xmlNewNs needs the node that will carry the
    // declaration.
    xmlNode *svg = xmlNewDocNode(element->doc, nullptr, Xml("svg"), nullptr);
    xmlNs *ns = xmlNewNs(svg, Xml("http://www.w3.org/2000/svg"), nullptr);
    xmlSetNs(svg, ns);
    SetNumber(svg, "width", s * vector->width);
    SetNumber(svg, "height", s * vector->height);
    xmlAddChild(element, svg);
    xmlNode *group = AddElement(svg, ns, "g");
    for (const zint_vector_rect *rect = vector->rectangles; rect; rect = rect->next) {
        xmlNode *bar = AddElement(group, ns, "rect");
        SetNumber(bar, "x", s * rect->x);
        SetNumber(bar, "y", s * rect->y);
        SetNumber(bar, "width", s * rect->width);
        SetNumber(bar, "height", s * rect->height);
    }
    for (const zint_vector_string *text = vector->strings; text; text = text->next) {
        xmlNode *node = AddElement(group, ns, "text");
        SetNumber(node, "x", s * text->x);
        SetNumber(node, "y", s * text->y);
        xmlSetProp(node, Xml("text-anchor"), Xml(ZintAnchor(text->halign)));
        SetNumber(node, "font-size", s * text->fsize);
        xmlSetProp(node, Xml("font-family"), Xml("Helvetica, sans-serif"));
        // Takes raw text; markup characters are escaped when the document is serialized.
        xmlAddChild(node, xmlNewDocText(element->doc, text->text));
    }
}

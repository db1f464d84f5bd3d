/*
 * Wraps one libxml2 document that is parsed from bytes, a file or a URL, queried by XPath and
 * written back out. Load fetches the content and hands it to LoadXml, which replaces FDoc only
 * after parsing and the entity check have succeeded, so a failed load leaves the earlier document
 * in place and its reason in FParseError. FDoc is set from the constructor on and freed in the
 * destructor. Nodes selected from it belong to it and become invalid when a later load succeeds.
 */
#include "templateproc/core/xml/XmlUtils.Document.h"

#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlEntities.h"
#include "templateproc/core/base/Zep.Types.h"

#include <QCoreApplication>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>

namespace {

// Collects every fault the parser reports while it lives; the handler is the calling thread's own.
class TFaultCollector
{
public:
    // The destructor clears the handler instead of restoring an earlier one, so two collectors
    // must not overlap on a thread.
    TFaultCollector() { xmlSetStructuredErrorFunc(this, &TFaultCollector::Report); }
    ~TFaultCollector() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    TFaultCollector(const TFaultCollector &) = delete;
    TFaultCollector &operator=(const TFaultCollector &) = delete;

    std::vector<TDomParseFault> Faults;

private:
    static void Report(void *self, xmlErrorPtr error)
    {
        if (!error || error->level == XML_ERR_WARNING)
            return;
        // For parser errors int2 holds the column.
        static_cast<TFaultCollector *>(self)->Faults.push_back(
            {QString::fromUtf8(error->message ? error->message : ""), error->line, error->int2});
    }
};

int ParseOptions(bool preserveWhiteSpace, bool longTexts)
{
    // XML_PARSE_NONET forbids network access while parsing, XML_PARSE_NOBLANKS drops ignorable
    // blank text nodes, and XML_PARSE_HUGE lifts the parser's built-in size limits.
    return XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR |
           (preserveWhiteSpace ? 0 : XML_PARSE_NOBLANKS) | (longTexts ? XML_PARSE_HUGE : 0);
}

} // namespace

TTextEncoding EncodingOfPreamble(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return teUtf8;
    if (bytes.startsWith("\xFF\xFE"))
        return teUtf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return teUtf16BE;
    // Bytes without a preamble answer teAnsi, whatever encoding an XML declaration names.
    return teAnsi;
}

TXMLDOMDocument::TXMLDOMDocument() : FDoc(xmlNewDoc(BAD_CAST "1.0"))
{
    if (!FDoc)
        throw std::bad_alloc();
}

TXMLDOMDocument::~TXMLDOMDocument()
{
    xmlFreeDoc(FDoc);
}

void TXMLDOMDocument::Fail(const QString &reason, bool notFound)
{
    FParseError.Failed = true;
    FParseError.NotFound = notFound;
    FParseError.Reason = reason;
}

bool TXMLDOMDocument::LoadXml(const QByteArray &text, const QString &baseUrl)
{
    FParseError = TDomParseError();
    const QByteArray base = baseUrl.toUtf8();
    TFaultCollector collector;
    xmlDoc *doc =
        xmlReadMemory(text.constData(), int(text.size()), baseUrl.isEmpty() ? nullptr : base.constData(),
                      nullptr, ParseOptions(FPreserveWhiteSpace, FLongTexts));
    if (!doc || !xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        // Stored before Fail is called so that the first fault can serve as the reason; when none
        // was reported, the message says that there is no element.
        FParseError.Faults = std::move(collector.Faults);
        Fail(FParseError.Faults.empty()
                 ? QCoreApplication::translate("XmlUtils.Document", "Das Dokument enthält kein Element")
                 : FParseError.Faults.front().Reason,
             false);
        return false;
    }
    // A refused document is freed here, and FDoc and FEncoding keep their earlier values.
    if (const QString fault = EntityExpansionFault(doc, text.size()); !fault.isEmpty()) {
        xmlFreeDoc(doc);
        Fail(fault, false);
        return false;
    }
    // The earlier document's nodes are gone from here on, so pointers to them must not be kept
    // across a load.
    xmlFreeDoc(FDoc);
    FDoc = doc;
    FEncoding = EncodingOfPreamble(text.left(3));
    return true;
}

bool TXMLDOMDocument::Load(const QString &fileNameOrUrl)
{
    const TUrlContent content =
        IsUrlName(fileNameOrUrl) ? ReadUrl(fileNameOrUrl, FUrlTimeout) : ReadLocalFile(fileNameOrUrl);
    if (!content.Ok) {
        FParseError = TDomParseError();
        Fail(content.Error, content.NotFound);
        return false;
    }
    return LoadXml(content.Data, fileNameOrUrl);
}

xmlNode *TXMLDOMDocument::DocumentElement() const
{
    return xmlDocGetRootElement(FDoc);
}

void TXMLDOMDocument::SetDocumentElement(xmlNode *root)
{
    // The document takes root over; the old root comes back unlinked and is freed with everything
    // below it.
    if (xmlNode *old = xmlDocSetRootElement(FDoc, root))
        xmlFreeNode(old);
}

xmlNode *TXMLDOMDocument::CreateElement(const QString &name, const QString &uri) const
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    const QByteArray local = (colon < 0 ? name : name.mid(colon + 1)).toUtf8();
    xmlNode *element = xmlNewDocNode(FDoc, nullptr, BAD_CAST local.constData(), nullptr);
    if (!element)
        throw std::bad_alloc();
    // "a:b" with a uri gives the local name b and declares prefix a on the element; without a uri
    // the prefix is dropped. "b" with a uri declares a default namespace.
    if (!uri.isEmpty()) {
        const QByteArray prefix = name.left(std::max<qsizetype>(colon, 0)).toUtf8();
        const QByteArray href = uri.toUtf8();
        xmlSetNs(element, xmlNewNs(element, BAD_CAST href.constData(),
                                   colon < 0 ? nullptr : BAD_CAST prefix.constData()));
    }
    return element;
}

std::vector<xmlNode *> TXMLDOMDocument::SelectNodes(const QString &xpath, xmlNode *context) const
{
    // Without a context the search starts at the document node, so a relative path begins at the
    // root element.
    return SelectNodesOf(context ? context : reinterpret_cast<xmlNode *>(FDoc), xpath, FNamespaces);
}

std::vector<xmlNode *> SelectNodesOf(xmlNode *context, const QString &xpath, const TNamespaces &namespaces)
{
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> query(xmlXPathNewContext(context->doc),
                                                                           xmlXPathFreeContext);
    if (!query)
        throw std::bad_alloc();
    query->node = context;
    // Prefixes in the expression resolve through this list, not through the document's own
    // declarations; an unprefixed element name matches only elements without a namespace.
    for (const TNamespace &entry : namespaces.List())
        xmlXPathRegisterNs(query.get(), BAD_CAST entry.Prefix.toUtf8().constData(),
                           BAD_CAST entry.Value.toUtf8().constData());
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(BAD_CAST xpath.toUtf8().constData(), query.get()), xmlXPathFreeObject);
    if (!result)
        throw EXmlDom(
            QCoreApplication::translate("XmlUtils.Document", "Ungültiger XPath-Ausdruck \"%1\"").arg(xpath));
    std::vector<xmlNode *> nodes;
    // The pointers are copied because result frees its table at the end; an expression that yields
    // a number, string or boolean gives an empty list.
    if (result->type == XPATH_NODESET && result->nodesetval)
        nodes.assign(result->nodesetval->nodeTab, result->nodesetval->nodeTab + result->nodesetval->nodeNr);
    return nodes;
}

xmlNode *TXMLDOMDocument::SelectSingleNode(const QString &xpath, xmlNode *context) const
{
    const std::vector<xmlNode *> nodes = SelectNodes(xpath, context);
    return nodes.empty() ? nullptr : nodes.front();
}

QByteArray TXMLDOMDocument::Xml() const
{
    return DocumentXml(FDoc);
}

void TXMLDOMDocument::Save(const QString &fileName) const
{
    SaveDocument(FDoc, fileName);
}

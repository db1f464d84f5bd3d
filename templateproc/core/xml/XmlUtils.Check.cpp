/*
 * Finds out whether a file or URL holds XML by running a libxml2 push parser over it and stopping
 * at the first element. Scan reads the content, ties the static callbacks of TScan to one local
 * scan through the parser's _private pointer, and returns the flags they set. Both public scans
 * then need IsXml set and Fatal clear. LooksLikeXml judges a string by its ends without parsing.
 */
#include "templateproc/core/xml/XmlUtils.Check.h"

#include "templateproc/core/base/Zep.Types.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <memory>

namespace {

// What one scan saw. The parser is stopped at the first element, or when the handler asks for it.
struct TScan
{
    IProcInstrHandler *Handler = nullptr;
    // Usable only while Scan runs: the context is freed on return, so callers read just the flags.
    xmlParserCtxt *Parser = nullptr;
    bool IsXml = false;
    bool Fatal = false;

    static TScan &Of(void *context)
    {
        return *static_cast<TScan *>(static_cast<xmlParserCtxt *>(context)->_private);
    }

    static void StartElement(void *context, const xmlChar *, const xmlChar *, const xmlChar *, int,
                             const xmlChar **, int, int, const xmlChar **)
    {
        TScan &scan = Of(context);
        scan.IsXml = true;
        xmlStopParser(scan.Parser);
    }

    static void ProcessingInstruction(void *context, const xmlChar *target, const xmlChar *data)
    {
        TScan &scan = Of(context);
        if (!scan.Handler)
            return;
        // One instruction is enough to count as XML when a handler listens; the XML declaration is
        // not one and does not arrive here.
        scan.IsXml = true;
        if (scan.Handler->ProcessingInstruction(QString::fromUtf8(reinterpret_cast<const char *>(target)),
                                                QString::fromUtf8(reinterpret_cast<const char *>(data))))
            xmlStopParser(scan.Parser);
    }

    static void Error(void *context, xmlErrorPtr error)
    {
        if (error && error->level == XML_ERR_FATAL && error->code != XML_ERR_USER_STOP)
            Of(context).Fatal = true;
    }
};

TScan Scan(const QString &fileNameOrUrl, IProcInstrHandler *handler, int timeoutMs)
{
    TScan scan;
    scan.Handler = handler;
    const TUrlContent content =
        IsUrlName(fileNameOrUrl) ? ReadUrl(fileNameOrUrl, timeoutMs) : ReadLocalFile(fileNameOrUrl);
    if (!content.Ok) {
        scan.Fatal = true;
        return scan;
    }
    xmlSAXHandler sax;
    // Callbacks left null are skipped by the parser. The magic number below makes it use the SAX2
    // members startElementNs and serror.
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &TScan::StartElement;
    sax.processingInstruction = &TScan::ProcessingInstruction;
    sax.serror = &TScan::Error;
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> parser(
        xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr), xmlFreeParserCtxt);
    if (!parser)
        throw std::bad_alloc();
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Must be set before parsing, since the callbacks reach the scan through it.
    parser->_private = &scan;
    scan.Parser = parser.get();
    xmlParseChunk(parser.get(), content.Data.constData(), int(content.Data.size()), 1);
    return scan;
}

} // namespace

bool LooksLikeXml(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Nothing is trimmed: "<a/>" passes, but with a line feed after it the last test fails.
    return text.startsWith(QLatin1String("<?xml")) || text.startsWith(QLatin1String("<!--")) ||
           (text.front() == QLatin1Char('<') && text.back() == QLatin1Char('>'));
}

bool IsXmlFile(const QString &fileNameOrUrl, int timeoutMs)
{
    const TScan scan = Scan(fileNameOrUrl, nullptr, timeoutMs);
    return scan.IsXml && !scan.Fatal;
}

bool ScanProcInstructions(const QString &fileNameOrUrl, IProcInstrHandler &handler, int timeoutMs)
{
    const TScan scan = Scan(fileNameOrUrl, &handler, timeoutMs);
    // The handler may already have taken instructions when a later fatal error makes the answer
    // false.
    return scan.IsXml && !scan.Fatal;
}

QString SaxText(const char16_t *characters, int count)
{
    return QString::fromUtf16(characters, count);
}

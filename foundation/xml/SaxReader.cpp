#include "foundation/xml/SaxReader.h"

#include "foundation/base/Exceptions.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QIODevice>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <exception>
#include <memory>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;

// What the callbacks share during one parse. An exception thrown by a handler is parked here and the
// parser is halted, because it must not unwind through libxml2's C frames.
struct TParseContext
{
    TVBSAXContentHandler &content;
    TVBSAXErrorHandler &errors;
    xmlParserCtxtPtr parser = nullptr;
    TSAXAttributes attributes;
    std::exception_ptr exception;
    bool faulty = false;
};

QString FromXml(const xmlChar *text)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text));
}

QString FromXml(const xmlChar *text, int length)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text), length);
}

template <class TAction>
void Guarded(void *userData, TAction &&action)
{
    auto &context = *static_cast<TParseContext *>(userData);
    if (context.exception)
        return;
    try {
        action(context);
    } catch (...) {
        context.exception = std::current_exception();
        xmlStopParser(context.parser);
    }
}

void OnStartDocument(void *userData)
{
    Guarded(userData, [](TParseContext &c) { c.content.startDocument(); });
}

void OnEndDocument(void *userData)
{
    Guarded(userData, [](TParseContext &c) { c.content.endDocument(); });
}

// Without entity substitution libxml2 hands an ampersand inside an attribute value on as the
// character reference "&#38;" (every other reference is already resolved); it is the only one left.
QString AttributeValue(const xmlChar *value, const xmlChar *end)
{
    QString text = FromXml(value, static_cast<int>(end - value));
    if (text.contains(QLatin1Char('&')))
        text.replace(QLatin1String("&#38;"), QLatin1String("&"));
    return text;
}

QString QualifiedName(const xmlChar *prefix, const xmlChar *localName)
{
    if (!prefix)
        return FromXml(localName);
    return FromXml(prefix) + QLatin1Char(':') + FromXml(localName);
}

// Namespace declarations become ordinary attributes ahead of the others, so that a copied element
// declares what it declared before.
void OnStartElement(void *userData, const xmlChar *localName, const xmlChar *prefix, const xmlChar *,
                    int namespaceCount, const xmlChar **namespaces, int attributeCount, int,
                    const xmlChar **attributes)
{
    Guarded(userData, [&](TParseContext &c) {
        c.attributes.clear();
        for (int i = 0; i < namespaceCount; ++i) {
            const xmlChar *nsPrefix = namespaces[2 * i];
            c.attributes.addAttribute(nsPrefix ? QStringLiteral("xmlns:") + FromXml(nsPrefix)
                                               : QStringLiteral("xmlns"),
                                      FromXml(namespaces[2 * i + 1]));
        }
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar **attribute = attributes + 5 * i; // local name, prefix, URI, value, value end
            c.attributes.addAttribute(QualifiedName(attribute[1], attribute[0]),
                                      AttributeValue(attribute[3], attribute[4]));
        }
        c.content.startElement(QualifiedName(prefix, localName), c.attributes);
    });
}

void OnEndElement(void *userData, const xmlChar *localName, const xmlChar *prefix, const xmlChar *)
{
    Guarded(userData, [&](TParseContext &c) { c.content.endElement(QualifiedName(prefix, localName)); });
}

void OnCharacters(void *userData, const xmlChar *chars, int length)
{
    Guarded(userData, [&](TParseContext &c) { c.content.characters(FromXml(chars, length)); });
}

void OnProcessingInstruction(void *userData, const xmlChar *target, const xmlChar *data)
{
    Guarded(userData,
            [&](TParseContext &c) { c.content.processingInstruction(FromXml(target), FromXml(data)); });
}

// A document type declaration is where entities would be declared or an outside subset named;
// the files of this program never carry one, so it ends the parse before anything inside it is read.
void OnInternalSubset(void *userData, const xmlChar *, const xmlChar *, const xmlChar *)
{
    Guarded(userData, [](TParseContext &c) {
        c.faulty = true;
        const TSAXParseError fault{QCoreApplication::translate(
                                       "SaxReader", "Dokumenttyp-Deklarationen (DOCTYPE) sind nicht erlaubt"),
                                   XML_ERR_USER_STOP, xmlSAX2GetLineNumber(c.parser),
                                   xmlSAX2GetColumnNumber(c.parser)};
        xmlStopParser(c.parser);
        c.errors.fatalError(fault);
    });
}

void OnError(void *userData, xmlErrorPtr error)
{
    Guarded(userData, [&](TParseContext &c) {
        const TSAXParseError fault{FromXml(reinterpret_cast<const xmlChar *>(error->message)).trimmed(),
                                   error->code, error->line, error->int2};
        switch (error->level) {
        case XML_ERR_WARNING:
            c.errors.ignorableWarning(fault);
            break;
        case XML_ERR_ERROR:
            c.faulty = true;
            c.errors.error(fault);
            break;
        default:
            c.faulty = true;
            c.errors.fatalError(fault);
            break;
        }
    });
}

xmlSAXHandler MakeHandler()
{
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.startDocument = OnStartDocument;
    handler.endDocument = OnEndDocument;
    handler.startElementNs = OnStartElement;
    handler.endElementNs = OnEndElement;
    handler.characters = OnCharacters;
    handler.ignorableWhitespace = OnCharacters;
    handler.cdataBlock = OnCharacters;
    handler.processingInstruction = OnProcessingInstruction;
    handler.internalSubset = OnInternalSubset;
    handler.serror = OnError;
    return handler;
}

bool Halted(xmlParserCtxtPtr parser)
{
    return parser->disableSAX != 0 || parser->instate == XML_PARSER_EOF;
}

} // namespace

TSAXReader::TSAXReader(TVBSAXContentHandler &contentHandler, TVBSAXErrorHandler &errorHandler)
    : m_content(contentHandler), m_errors(errorHandler)
{}

bool TSAXReader::parse(QIODevice &source)
{
    xmlInitParser();
    static xmlSAXHandler handler = MakeHandler();
    TParseContext context{m_content, m_errors, nullptr, {}, {}, false};

    const auto readChunk = [&source](QByteArray &buffer) {
        const qint64 count = source.read(buffer.data(), buffer.size());
        if (count < 0)
            throw Exception(
                QCoreApplication::translate("SaxReader", "Das XML-Dokument kann nicht gelesen werden: %1")
                    .arg(source.errorString()));
        return static_cast<int>(count);
    };

    QByteArray buffer(ChunkSize, Qt::Uninitialized);
    // The first bytes go to the context's creation, where libxml2 detects the encoding from them.
    QByteArray head(4, Qt::Uninitialized);
    const int headCount = readChunk(head);
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> parser(
        xmlCreatePushParserCtxt(&handler, &context, head.constData(), headCount, nullptr), xmlFreeParserCtxt);
    if (!parser)
        throw std::bad_alloc();
    context.parser = parser.get();
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET);

    int result = 0;
    for (bool last = false; !last && !Halted(parser.get());) {
        const int count = readChunk(buffer);
        last = count == 0;
        result = xmlParseChunk(parser.get(), buffer.constData(), count, last ? 1 : 0);
    }
    // Some faults (of the input's encoding, for one) end the parse without reaching the error
    // callback; a parse that did not finish cleanly must not pass for a complete document.
    if (!context.exception && !context.faulty && (result != 0 || !parser->wellFormed)) {
        context.faulty = true;
        const TSAXParseError fault{
            QCoreApplication::translate("SaxReader",
                                        "Das Dokument kann nicht vollständig gelesen werden (Fehler %1)")
                .arg(result),
            result, xmlSAX2GetLineNumber(parser.get()), xmlSAX2GetColumnNumber(parser.get())};
        try {
            m_errors.fatalError(fault);
        } catch (...) {
            context.exception = std::current_exception();
        }
    }
    parser.reset();
    if (context.exception)
        std::rethrow_exception(context.exception);
    return !context.faulty;
}

bool TSAXReader::parse(const QByteArray &document)
{
    QBuffer source;
    source.setData(document);
    source.open(QIODevice::ReadOnly);
    return parse(source);
}

#include "foundation/xml/SaxReader.h"

#include "foundation/base/Exceptions.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QIODevice>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <array>
#include <cstring>
#include <exception>
#include <memory>

namespace {

QString FromXml(const xmlChar *text)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text));
}

// The texts of the names the parser hands over, each converted once per parse. libxml2 keeps every
// name once in the dictionary of its parser and hands over the same pointer each time it meets that name;
// the dictionary lives as long as the parser, so within one parse a pointer never names another text,
// and the pointer alone finds the text (comparing the bytes as well cost a twentieth of a document's
// read).
class TNameTexts
{
public:
    const QString &Text(const xmlChar *name)
    {
        // The dictionary packs its names tightly: every bit of the pointer takes part in the place.
        const std::uint64_t mixed = reinterpret_cast<std::uintptr_t>(name) * 0x9E3779B97F4A7C15ULL;
        TEntry &entry = FEntries[static_cast<std::size_t>(mixed >> 56)];
        if (entry.key != name) {
            entry.key = name;
            entry.text = QString::fromUtf8(reinterpret_cast<const char *>(name));
        }
        return entry.text;
    }

    // Valid until the next call: the handlers take it as a reference for the one callback.
    const QString &Qualified(const xmlChar *prefix, const xmlChar *localName)
    {
        if (!prefix)
            return Text(localName);
        // Both may share a place of the table: the prefix is copied before the name is looked up.
        FQualified = Text(prefix);
        FQualified += QLatin1Char(':');
        FQualified += Text(localName);
        return FQualified;
    }

private:
    struct TEntry
    {
        const xmlChar *key = nullptr;
        QString text;
    };
    std::array<TEntry, 256> FEntries; // as many as the top byte of the mixed pointer can name
    QString FQualified;
};

// The blank runs between elements (a writer's line breaks and indentation) come again and again with
// the same few lengths: each length keeps the text of its last run.
class TBlankTexts
{
public:
    // nullptr for anything but a short run of blanks.
    const QString *Text(const xmlChar *chars, int length)
    {
        if (length <= 0 || static_cast<std::size_t>(length) >= FEntries.size())
            return nullptr;
        for (int i = 0; i < length; ++i)
            if (chars[i] != ' ' && chars[i] != '\r' && chars[i] != '\n' && chars[i] != '\t')
                return nullptr;
        TEntry &entry = FEntries[static_cast<std::size_t>(length)];
        if (entry.bytes.size() != length || std::memcmp(entry.bytes.constData(), chars, length) != 0) {
            entry.bytes = QByteArray(reinterpret_cast<const char *>(chars), length);
            entry.text = QString::fromLatin1(entry.bytes);
        }
        return &entry.text;
    }

private:
    struct TEntry
    {
        QByteArray bytes;
        QString text;
    };
    std::array<TEntry, 64> FEntries;
};

// What the callbacks share during one parse. An exception thrown by a handler is parked here and the
// parser is halted, because it must not unwind through libxml2's C frames.
struct TParseContext
{
    TVBSAXContentHandler &content;
    TVBSAXErrorHandler &errors;
    QIODevice &source;
    xmlParserCtxtPtr parser = nullptr;
    TSAXAttributes attributes;
    TNameTexts names;
    TBlankTexts blanks;
    std::exception_ptr exception;
    bool faulty = false;
};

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

// libxml2 ends a document it stopped at a fatal error too: such a document has no end.
void OnEndDocument(void *userData)
{
    Guarded(userData, [](TParseContext &c) {
        if (c.parser && c.parser->disableSAX == 0)
            c.content.endDocument();
    });
}

// Without entity substitution libxml2 hands an ampersand inside an attribute value on as the
// character reference "&#38;" (every other reference is already resolved); it is the only one left.
void SetAttribute(TSAXAttributes &attributes, int index, const QString &qName, const xmlChar *value,
                  const xmlChar *end)
{
    const QByteArrayView text(value, end);
    attributes.setUtf8(index, qName, text);
    if (text.contains('&')) {
        QString replaced = attributes.getValue(index);
        replaced.replace(QLatin1String("&#38;"), QLatin1String("&"));
        attributes.setValue(index, replaced);
    }
}

// Namespace declarations become ordinary attributes ahead of the others, so that a copied element
// declares what it declared before.
void OnStartElement(void *userData, const xmlChar *localName, const xmlChar *prefix, const xmlChar *,
                    int namespaceCount, const xmlChar **namespaces, int attributeCount, int,
                    const xmlChar **attributes)
{
    Guarded(userData, [&](TParseContext &c) {
        c.attributes.resize(namespaceCount + attributeCount);
        for (int i = 0; i < namespaceCount; ++i) {
            const xmlChar *nsPrefix = namespaces[2 * i];
            const xmlChar *uri = namespaces[2 * i + 1];
            c.attributes.setUtf8(
                i, nsPrefix ? QStringLiteral("xmlns:") + c.names.Text(nsPrefix) : QStringLiteral("xmlns"),
                QByteArrayView(uri, uri ? std::strlen(reinterpret_cast<const char *>(uri)) : 0));
        }
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar **attribute = attributes + 5 * i; // local name, prefix, URI, value, value end
            SetAttribute(c.attributes, namespaceCount + i, c.names.Qualified(attribute[1], attribute[0]),
                         attribute[3], attribute[4]);
        }
        c.content.startElement(c.names.Qualified(prefix, localName), c.attributes);
    });
}

void OnEndElement(void *userData, const xmlChar *localName, const xmlChar *prefix, const xmlChar *)
{
    Guarded(userData, [&](TParseContext &c) { c.content.endElement(c.names.Qualified(prefix, localName)); });
}

void OnCharacters(void *userData, const xmlChar *chars, int length)
{
    Guarded(userData, [&](TParseContext &c) {
        if (const QString *blanks = c.blanks.Text(chars, length))
            c.content.characters(*blanks);
        else
            c.content.utf8Characters(QByteArrayView(reinterpret_cast<const char *>(chars), length));
    });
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
            // The parse ends at the first fatal error: libxml2 would read on and report what follows
            // from it.
            c.faulty = true;
            xmlStopParser(c.parser);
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

// libxml2 pulls the document through this callback, a few kilobytes at a time (as it parses a file):
// its push parser, fed the same bytes, looks ahead for the end of every markup before parsing it and
// costs about a tenth more. A read that fails is parked like a handler's exception.
int ReadSource(void *userData, char *buffer, int length)
{
    auto &context = *static_cast<TParseContext *>(userData);
    if (context.exception)
        return -1;
    try {
        const qint64 count = context.source.read(buffer, length);
        if (count < 0)
            throw Exception(
                QCoreApplication::translate("SaxReader", "Das XML-Dokument kann nicht gelesen werden: %1")
                    .arg(context.source.errorString()));
        return static_cast<int>(count);
    } catch (...) {
        context.exception = std::current_exception();
        return -1;
    }
}

} // namespace

TSAXReader::TSAXReader(TVBSAXContentHandler &contentHandler, TVBSAXErrorHandler &errorHandler)
    : m_content(contentHandler), m_errors(errorHandler)
{}

bool TSAXReader::parse(QIODevice &source)
{
    xmlInitParser();
    static xmlSAXHandler handler = MakeHandler();
    TParseContext context{m_content, m_errors, source, nullptr, {}, {}, {}, {}, false};

    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> parser(
        xmlCreateIOParserCtxt(&handler, &context, ReadSource, nullptr, &context, XML_CHAR_ENCODING_NONE),
        xmlFreeParserCtxt);
    if (!parser)
        throw std::bad_alloc();
    context.parser = parser.get();
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET);

    const int result = xmlParseDocument(parser.get()) == 0 ? 0 : parser->errNo;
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

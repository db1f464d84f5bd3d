#pragma once

// libxml2 reading a document from a device through its input callback, a few kilobytes at a time, as
// the project's reader takes its input: from a buffer over bytes in memory, or from the file that a load
// opens. libxml2's memory parse would first copy the whole document into a buffer of its own, fresh
// pages on every call in a plain process, which the project's reader never touches.
#include <QIODevice>

#include <libxml/parser.h>

namespace BenchLibxml2 {

// The benchmarks' documents are trusted: the text of one channel may pass the ten megabytes that libxml2
// otherwise refuses as a text node, which would end the parse early and flatter the anchor.
constexpr int Options = XML_PARSE_NONET | XML_PARSE_HUGE;

inline int ReadDevice(void *context, char *buffer, int length)
{
    return static_cast<int>(static_cast<QIODevice *>(context)->read(buffer, length));
}

// A SAX parse of the device's document with handler; false when it did not read a whole well-formed
// document.
inline bool SaxParse(QIODevice &source, xmlSAXHandler *handler)
{
    xmlParserCtxtPtr parser =
        xmlCreateIOParserCtxt(handler, nullptr, ReadDevice, nullptr, &source, XML_CHAR_ENCODING_NONE);
    xmlCtxtUseOptions(parser, Options);
    const bool whole = xmlParseDocument(parser) == 0 && parser->wellFormed && source.atEnd();
    xmlFreeParserCtxt(parser);
    return whole;
}

// The device's document parsed into libxml2's tree; the caller frees it.
inline xmlDocPtr TreeParse(QIODevice &source)
{
    return xmlReadIO(ReadDevice, nullptr, &source, nullptr, nullptr, Options);
}

} // namespace BenchLibxml2

#pragma once

// libxml2 reading a document from a device through its input callback, a few kilobytes at a time, as
// the project's reader takes its input: from a buffer over bytes in memory, or from the file that a load
// opens. libxml2's memory parse would first copy the whole document into a buffer of its own, fresh
// pages on every call in a plain process, which the project's reader never touches.
#include <QIODevice>

#include <libxml/parser.h>

namespace BenchLibxml2 {

inline int ReadDevice(void *context, char *buffer, int length)
{
    return static_cast<int>(static_cast<QIODevice *>(context)->read(buffer, length));
}

// A SAX parse of the device's document with handler.
inline void SaxParse(QIODevice &source, xmlSAXHandler *handler)
{
    xmlParserCtxtPtr parser =
        xmlCreateIOParserCtxt(handler, nullptr, ReadDevice, nullptr, &source, XML_CHAR_ENCODING_NONE);
    xmlCtxtUseOptions(parser, XML_PARSE_NONET);
    xmlParseDocument(parser);
    xmlFreeParserCtxt(parser);
}

// The device's document parsed into libxml2's tree; the caller frees it.
inline xmlDocPtr TreeParse(QIODevice &source)
{
    return xmlReadIO(ReadDevice, nullptr, &source, nullptr, nullptr, XML_PARSE_NONET);
}

} // namespace BenchLibxml2

#pragma once

#include "foundation/xml/SaxHandlers.h"

#include <QByteArray>

class QIODevice;

// Streams a document through the handlers without building a tree (libxml2's push parser underneath).
// The parser never goes to the network, never loads or expands an external entity and refuses a
// document type declaration, so no entity can be defined at all; libxml2's limits on depth and name
// length stay in force. Faults of the document go to the error handler; an exception thrown by a
// handler stops the parse and is raised again by parse() after the parser was released.
// One reader parses on the calling thread and may be used for several documents one after another.
class TSAXReader
{
public:
    TSAXReader(TVBSAXContentHandler &contentHandler, TVBSAXErrorHandler &errorHandler);

    // Parses the device from its current position to its end. Answers true when the document was
    // complete and no error or fatal error was reported.
    bool parse(QIODevice &source);
    bool parse(const QByteArray &document);

private:
    TVBSAXContentHandler &m_content;
    TVBSAXErrorHandler &m_errors;
};

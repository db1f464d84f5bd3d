#pragma once

#include "foundation/xml/SaxHandlers.h"
#include "foundation/xml/SaxWriter.h"

// A content handler that copies every event it receives to its own writer (indenting, with XML
// declaration): read a document through it and the writer holds the same document again.
class TSAXContentIO : public TVBSAXContentHandler
{
public:
    TSAXContentIO();

    TSAXWriter &Writer() { return FWriter; }

    void startDocument() override;
    void endDocument() override;
    void startElement(const QString &qName, const TSAXAttributes &attributes) override;
    void endElement(const QString &qName) override;
    void characters(const QString &chars) override;
    void processingInstruction(const QString &target, const QString &data) override;

protected:
    TSAXWriter FWriter;
};

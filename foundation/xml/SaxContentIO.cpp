/*
 * Forwards each parse event to the matching call of one writer, so the events of a document, taken
 * in the order they arrive, rebuild it as output.
 */
#include "foundation/xml/SaxContentIO.h"

TSAXContentIO::TSAXContentIO() : FWriter(false, false)
{}

void TSAXContentIO::startDocument()
{
    FWriter.StartDocument();
}

void TSAXContentIO::endDocument()
{
    FWriter.EndDocument();
}

void TSAXContentIO::startElement(const QString &qName, const TSAXAttributes &attributes)
{
    // The attributes go in ahead, since StartElement is given only the name.
    if (attributes.length() > 0)
        FWriter.Attributes() = attributes;
    FWriter.StartElement(qName);
}

void TSAXContentIO::endElement(const QString &qName)
{
    FWriter.EndElement(qName);
}

void TSAXContentIO::characters(const QString &chars)
{
    FWriter.Characters(chars);
}

void TSAXContentIO::processingInstruction(const QString &target, const QString &data)
{
    FWriter.ProcessingInstruction(target, data);
}

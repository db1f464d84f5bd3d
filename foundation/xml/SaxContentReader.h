#pragma once

#include "foundation/xml/SaxAttributeHandler.h"
#include "foundation/xml/SaxElementHandler.h"
#include "foundation/xml/SaxHandlers.h"
#include "foundation/xml/SaxTextHandler.h"

#include <array>

class QIODevice;

// Reads a document through the format's procedure: for every known element the procedure runs once
// and takes that element's attributes, for every element with text once more for the text. Unknown
// and filtered elements are skipped with everything inside them. The text of an element is what
// stands before its first child (or its end): blank pieces before the first text are dropped, later
// ones kept, and text never passes from one element to another.
class TSaxContentReader : public TVBSAXContentHandler
{
public:
    TSaxContentReader(const TSaxNames &names, const QString &name);

    TSaxElementHandler &ElementHandler() { return FElementReader; }
    TSaxAttributeHandler &AttributeHandler() { return FAttributeReader; }
    TTextHandler &TextHandler() { return FTextReader; }

    // Reads the device to its end. A fault of the document raises ESaxError with the document's
    // name, line and column; an exception of the procedure raises ESaxError "Fehler in SAX" with it
    // as the inner exception. A root element that the procedure does not start (another format's
    // document) raises ESaxError SaxForeignRoot: an update would write the format's root beside it.
    void ReadDocument(QIODevice &source);

    void startDocument() override;
    void endDocument() override;
    void startElement(const QString &qName, const TSAXAttributes &attributes) override;
    void endElement(const QString &qName) override;
    void characters(const QString &chars) override;
    void utf8Characters(QByteArrayView chars) override;

private:
    void FlushText();
    // The element of a name. A document names the same few elements again and again: each slot of
    // the table keeps the last name that fell into it.
    int Element(const QString &qName);

    struct TNameSlot
    {
        QString name;
        int element = 0;
    };

    QString FName;
    QString FRoot;
    bool FRootMet = false;
    bool FForeignRoot = false;
    TSaxStatistics FStatistics;
    TSaxElementReader FElementReader;
    TSaxAttributeReader FAttributeReader;
    TTextReader FTextReader;
    QByteArray FText;
    bool FInElement = false;
    std::array<TNameSlot, 32> FNameSlots;
};

#pragma once

#include "foundation/xml/SaxAttributeHandler.h"
#include "foundation/xml/SaxElementHandler.h"
#include "foundation/xml/SaxTextHandler.h"
#include "foundation/xml/SaxWriter.h"

class QIODevice;

// Writes a document by running the format's procedure once (indenting, with XML declaration).
class TSaxContentWriter
{
public:
    TSaxContentWriter(const TSaxNames &names, const QString &name);

    TSaxElementHandler &ElementHandler() { return FElementWriter; }
    TSaxAttributeHandler &AttributeHandler() { return FAttributeWriter; }
    TTextHandler &TextHandler() { return FTextWriter; }

    // Writes to the open device; it must stay open until the call returns.
    void WriteDocument(QIODevice &target);
    // Writes the file through a temporary file that replaces it only when everything was written,
    // so that a failure leaves the old file as it was.
    void WriteFile(const QString &fileName);

private:
    QString FName;
    TSaxStatistics FStatistics;
    TSAXWriter FWriter;
    TSaxElementWriter FElementWriter;
    TSaxAttributeWriter FAttributeWriter;
    TTextWriter FTextWriter;
};

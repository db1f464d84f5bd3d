#pragma once

#include "templateproc/core/xml/XmlUtils.Url.h"

#include <QString>

// Quick looks at a text or file before an importer is chosen for it.

// Takes the processing instructions before a document's first element; answers true to stop reading.
class IProcInstrHandler
{
public:
    virtual bool ProcessingInstruction(const QString &target, const QString &data) = 0;

protected:
    ~IProcInstrHandler() = default;
};

// Text that starts with "<?xml" or "<!--", or starts with "<" and ends with ">"; false for empty text.
bool LooksLikeXml(const QString &text);
// The text of count UTF-16 characters handed over by a reader.
QString SaxText(const char16_t *characters, int count);
// Whether the file (or URL, read with ReadUrl) is XML: the parser reached an element start without
// another fatal error first. Only the beginning up to the first element is parsed.
bool IsXmlFile(const QString &fileNameOrUrl, int timeoutMs = DefaultUrlTimeout);
// Passes every processing instruction before the first element to the handler until it answers true;
// true when a processing instruction or an element was seen without another fatal error first.
bool ScanProcInstructions(const QString &fileNameOrUrl, IProcInstrHandler &handler,
                          int timeoutMs = DefaultUrlTimeout);

#pragma once

#include "templateproc/core/xml/XmlUtils.Document.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Rich text as an XML document for the data store. Below the root element (named by the caller,
// "RichText" when no name is given) every paragraph becomes a "p" element ("li" in a list, with "level"
// and "style"; "align" when it is not left-aligned) holding its text; runs of formatted text are wrapped in
// "font" (attributes "face", "size" in points, "color" as #rrggbb, only where they differ from the
// document's defaults), then "b", "i", "u", "s", and "sup" or "sub". Needs the application object of a
// program with a graphical interface (fonts); raises ERtfError for bytes that are no RTF.
class TRtfToXml
{
public:
    std::unique_ptr<TXMLDOMDocument> Encode(const QByteArray &rtf, const QString &name) const;
};

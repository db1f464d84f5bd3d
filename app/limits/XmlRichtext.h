#pragma once

#include "foundation/xml/XmlDom.h"

#include <QString>

#include <memory>

class TPropList;
class QTextDocument;

// Rich text of remarks as a small XHTML-like XML fragment, and the XML data document of a property list
// that the HTML documents hand to the template processor. Main thread only (text documents use fonts).
//
// The fragment nests, from outside in: "div" (align "right" or "center"; none for left-aligned
// paragraphs), "ul" and "li" (bullet lists), "span" (style with font family, size in points and colour),
// "b", "i", "u", "s", and the text; a line end outside a list is an empty "br". When several open at the
// same character the outer kind comes first; a change of an outer one closes the inner ones and opens
// again those that still hold.
class TRtfToXml
{
public:
    TRtfToXml();
    ~TRtfToXml();
    TRtfToXml(const TRtfToXml &) = delete;
    TRtfToXml &operator=(const TRtfToXml &) = delete;

    // A new document whose root element is named name ("RichText" when empty) holding value converted:
    // RTF when value starts with "{\rtf1", plain text otherwise; an empty value gives the root alone.
    // RTF the reader cannot read raises ERtfError.
    std::unique_ptr<TDomDocument> Encode(const QString &value, const QString &name);

private:
    std::unique_ptr<QTextDocument> m_document;
};

// One conversion with a converter of its own.
std::unique_ptr<TDomDocument> RtfToXmlElement(const QString &name, const QString &value);

// The data document of list under a root element rootName: the item "File" first gets fileName as its
// value (added without caption when missing; removed when fileName is empty). Each item becomes, in
// order, an attribute of its parent (attribute items) or an element named after it holding its value
// (rich text converted as by TRtfToXml), with withTitles a "title" attribute of its caption, and its
// child items inside.
std::unique_ptr<TDomDocument> BuildPropListXml(TPropList &list, const QString &fileName,
                                               const QString &rootName, bool withTitles);

#pragma once

#include "foundation/base/StreamToText.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/xml/XmlUtils.Namespaces.h"
#include "templateproc/core/xml/XmlUtils.Url.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct _xmlDoc;
typedef struct _xmlDoc xmlDoc;

// The most bytes of UTF-8 that one text, CDATA section or attribute value of a document with long texts
// (SetLongTexts) may hold: libxml2's bound for huge documents. Without long texts it refuses a CDATA section
// or an attribute value of more than ten million.
constexpr qint64 LongTextLimit = 1000000000;

// A document of the template processor over libxml2. Loading never fails by exception: it answers
// false and ParseError() tells why, while the content stays as it was. The parser never touches the
// network, loads no external document type definition, substitutes no entity and does not validate;
// a document whose entity references stand for more text than EntityExpansionLimit allows is refused;
// text nodes of blanks only are dropped unless white space is preserved. XPath selections know the
// prefixes of the selection namespaces. The document owns every node created through it.
class TXMLDOMDocument
{
public:
    TXMLDOMDocument();
    ~TXMLDOMDocument();
    TXMLDOMDocument(const TXMLDOMDocument &) = delete;
    TXMLDOMDocument &operator=(const TXMLDOMDocument &) = delete;

    void SetPreserveWhiteSpace(bool on) { FPreserveWhiteSpace = on; }
    bool PreserveWhiteSpace() const { return FPreserveWhiteSpace; }
    void SetSelectionNamespaces(const TNamespaces &namespaces) { FNamespaces = namespaces; }
    const TNamespaces &SelectionNamespaces() const { return FNamespaces; }
    void SetUrlTimeout(int milliseconds) { FUrlTimeout = milliseconds; }
    // Whether a CDATA section or attribute value may pass ten million bytes, up to LongTextLimit. Only for
    // text that the processor writes itself: the bound also guards against hostile documents.
    void SetLongTexts(bool on) { FLongTexts = on; }

    // text: the bytes of a document, its encoding from its declaration or byte-order mark; baseUrl
    // names it in faults and resolves its relative references.
    bool LoadXml(const QByteArray &text, const QString &baseUrl = QString());
    // A file name, or a URL of the schemes ReadUrl knows (read synchronously with the URL time-out).
    bool Load(const QString &fileNameOrUrl);
    const TDomParseError &ParseError() const { return FParseError; }
    // The encoding that the byte-order mark of the last loaded text shows; teAnsi without one.
    TTextEncoding Encoding() const { return FEncoding; }

    xmlDoc *Doc() const { return FDoc; }
    // The root element; nullptr while there is none.
    xmlNode *DocumentElement() const;
    // Makes root the root element, in place of an existing one (which is freed).
    void SetDocumentElement(xmlNode *root);
    // A new element, linked nowhere yet, in the namespace uri (none when empty); a prefix in the name
    // ("zel:name") is kept as the element's prefix.
    xmlNode *CreateElement(const QString &name, const QString &uri = QString()) const;

    // The nodes the XPath 1.0 expression selects from context (the document when nullptr), in document
    // order; a malformed expression raises EXmlDom.
    std::vector<xmlNode *> SelectNodes(const QString &xpath, xmlNode *context = nullptr) const;
    // The first of them; nullptr when there is none.
    xmlNode *SelectSingleNode(const QString &xpath, xmlNode *context = nullptr) const;

    // The document as UTF-8 text with the XML declaration.
    QByteArray Xml() const;
    // Writes Xml() through a temporary file that replaces fileName only when complete.
    void Save(const QString &fileName) const;

private:
    void Fail(const QString &reason, bool notFound);

    xmlDoc *FDoc;
    bool FPreserveWhiteSpace = false;
    bool FLongTexts = false;
    int FUrlTimeout = DefaultUrlTimeout;
    TNamespaces FNamespaces;
    TDomParseError FParseError;
    TTextEncoding FEncoding = teAnsi;
};

// The nodes the XPath 1.0 expression selects from context (a node of any document, or a document), in
// document order, with the prefixes of namespaces; a malformed expression raises EXmlDom.
std::vector<xmlNode *> SelectNodesOf(xmlNode *context, const QString &xpath, const TNamespaces &namespaces);

// The encoding whose byte-order mark the bytes start with; teAnsi for none.
TTextEncoding EncodingOfPreamble(const QByteArray &bytes);

#pragma once

#include "foundation/base/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Small helpers over libxml2's document tree that the program's XML readers and writers share: a
// document with fixed, safe parser settings, one attribute read or set, removal of a node together
// with the white space that indented it, escaping text, and range-for loops over child nodes and
// XPath results. Nodes are libxml2's own; a document owns every node linked into it.

struct _xmlDoc;
struct _xmlNode;
struct _xmlXPathObject;
typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;
typedef struct _xmlXPathObject xmlXPathObject;

// A document that could not be read, a failed query or a node that cannot be removed.
class EXmlDom : public Exception
{
public:
    using Exception::Exception;
};

// Frees a node that is linked into no document tree any more.
struct TXmlNodeDeleter
{
    void operator()(xmlNode *node) const;
};
using TXmlNodePtr = std::unique_ptr<xmlNode, TXmlNodeDeleter>;

// A DOM document. Parsing never touches the network, never loads a document type definition or an
// external entity and does not validate; a document whose entity references stand for more text than
// EntityExpansionLimit allows is refused; text nodes of white space only are dropped unless
// SetPreserveWhiteSpace(true). With keepProhibition a document that carries a document type
// declaration is refused altogether.
class TDomDocument
{
public:
    explicit TDomDocument(bool keepProhibition);
    ~TDomDocument();
    TDomDocument(const TDomDocument &) = delete;
    TDomDocument &operator=(const TDomDocument &) = delete;

    void SetPreserveWhiteSpace(bool on) { FPreserveWhiteSpace = on; }

    // Replaces the content by the parsed file or text; on failure EXmlDom names the file (or the
    // text's position) and the content stays as it was.
    void Load(const QString &fileName);
    void LoadXml(const QByteArray &text);
    // The document as UTF-8 text with the XML declaration, indented by element.
    QByteArray Xml() const;
    // Writes Xml() through a temporary file that replaces fileName only when complete.
    void Save(const QString &fileName) const;

    xmlDoc *Doc() const { return FDoc; }
    // The root element; nullptr while there is none.
    xmlNode *DocumentElement() const;
    // Makes root the root element, in place of an existing one (which is freed).
    void SetDocumentElement(xmlNode *root);
    // New nodes owned by this document, not yet linked into its tree.
    xmlNode *CreateElement(const QString &name) const;
    xmlNode *CreateProcessingInstruction(const QString &target, const QString &data) const;
    // Appends a node before the root element (or at the end when there is none).
    void AppendToProlog(xmlNode *node);

private:
    void Replace(xmlDoc *doc);

    xmlDoc *FDoc;
    bool FKeepProhibition;
    bool FPreserveWhiteSpace = false;
};

std::unique_ptr<TDomDocument> NewDomDocument(bool keepProhibition = false);

// A document as UTF-8 text with the XML declaration, indented by element.
QByteArray DocumentXml(xmlDoc *doc);
// Writes DocumentXml(doc) through a temporary file that replaces fileName only when complete.
void SaveDocument(xmlDoc *doc, const QString &fileName);

// The text of the attribute name of node; empty when node has none of that name.
QString GetAttributeValue(const xmlNode *node, const QString &name);
// Sets the attribute name of node to value, replacing one of that name.
void SetAttributeValue(xmlNode *node, const QString &name, const QString &value);

// Removes the last line break of a trailing run of blanks (characters up to code 32) together with
// the blanks around it, back to the line feed before it or to the last non-blank character. Answers
// false and leaves cut alone when the trailing blanks hold no line feed; an empty text gives true and
// an empty cut.
bool CutTrailingBlankLine(const QString &text, QString &cut);
// For a text node whose text CutTrailingBlankLine accepts: the cut text becomes its text, or the node
// is removed from parent and freed when nothing is left. Other nodes are left alone.
void TrimWhitespaceNode(xmlNode *node, xmlNode *parent);
// TrimWhitespaceNode on the sibling before node.
void RemovePrecedingWhitespace(xmlNode *node, xmlNode *parent);
// Unlinks node from its parent, with withWhitespace first trimming the indentation before it, and
// hands it to the caller. A node without parent raises EXmlDom and nothing changes.
TXmlNodePtr RemoveXmlNode(xmlNode *node, bool withWhitespace);

// & < > and the double quote as entities; the apostrophe stays.
QString EscapeXmlText(const QString &text);

// Iterates over nodes by their sibling links: for (xmlNode *child : TEnumChildNodes(parent)).
class TXmlSiblingIterator
{
public:
    explicit TXmlSiblingIterator(xmlNode *node) : FNode(node) {}
    xmlNode *operator*() const { return FNode; }
    TXmlSiblingIterator &operator++();
    bool operator==(const TXmlSiblingIterator &) const = default;

private:
    xmlNode *FNode;
};

// Every child node of a node (none for nullptr), text and comments included.
class TEnumChildNodes
{
public:
    explicit TEnumChildNodes(const xmlNode *node) : FNode(node) {}
    TXmlSiblingIterator begin() const;
    TXmlSiblingIterator end() const { return TXmlSiblingIterator(nullptr); }

private:
    const xmlNode *FNode;
};

// The nodes an XPath 1.0 expression selects, in document order; owns the query's result.
class TEnumNodeList
{
public:
    // Evaluated with context as the context node; a malformed expression raises EXmlDom.
    TEnumNodeList(xmlNode *context, const QString &xpath);
    ~TEnumNodeList();
    TEnumNodeList(const TEnumNodeList &) = delete;
    TEnumNodeList &operator=(const TEnumNodeList &) = delete;

    int Count() const;
    xmlNode *Item(int index) const;
    xmlNode *const *begin() const;
    xmlNode *const *end() const { return begin() + Count(); }

private:
    xmlXPathObject *FResult;
};

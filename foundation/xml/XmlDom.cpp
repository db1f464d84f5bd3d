/*
 * Wraps libxml2 trees for reading, changing, querying and saving XML. Text or file bytes pass
 * through one parse step, which also bounds what entity references stand for, and the new tree
 * takes the old one's place only after all checks have passed. Saving runs the other way, from
 * tree to UTF-8 bytes to file. Nodes are handled as raw pointers into a document's tree, so
 * replacing or destroying the document invalidates them. A removed node is handed out as an owning
 * pointer.
 */
#include "foundation/xml/XmlDom.h"

#include "foundation/base/DeviceWrite.h"
#include "foundation/xml/SaxSaveFile.h"
#include "foundation/xml/XmlEntities.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

namespace {

// The result points into utf8 and is valid no longer than it. A temporary from toUtf8() lasts
// until the end of the full expression, which is enough for an argument of a libxml2 call.
const xmlChar *ToXml(const QByteArray &utf8)
{
    return reinterpret_cast<const xmlChar *>(utf8.constData());
}

QString FromXml(const xmlChar *text)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text));
}

// Network, DTD loading, entity substitution and validation stay off: a document is data, it never
// makes the parser fetch or expand anything on its behalf.
int ParseOptions(bool preserveWhiteSpace)
{
    return XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR |
           (preserveWhiteSpace ? 0 : XML_PARSE_NOBLANKS);
}

QString LastErrorText()
{
    // The message ends in a line feed, hence the trimming. It is inserted last, so that a percent
    // sign in it is not taken for a placeholder.
    const xmlError *error = xmlGetLastError();
    if (!error || !error->message)
        return QCoreApplication::translate("XmlDom", "unbekannter Fehler");
    return QCoreApplication::translate("XmlDom", "Zeile %1: %2")
        .arg(error->line)
        .arg(QString::fromUtf8(error->message).trimmed());
}

// A parsed document, or nullptr and why there is none.
struct TParsed
{
    xmlDoc *Doc = nullptr;
    QString Fault;
};

// A document whose entity references stand for too much text is refused as malformed documents are.
TParsed Parse(const QByteArray &text, const QByteArray &url, bool preserveWhiteSpace)
{
    // Without the reset an error left by an earlier call could be reported as the reason for this
    // one.
    xmlResetLastError();
    xmlDoc *doc = xmlReadMemory(text.constData(), int(text.size()), url.isEmpty() ? nullptr : url.constData(),
                                nullptr, ParseOptions(preserveWhiteSpace));
    if (!doc)
        return {nullptr, LastErrorText()};
    // The bound follows the size of the source: 300,000 bytes allow 1,500,000 characters, 10,000
    // bytes allow the minimum of 1,000,000.
    QString fault = EntityExpansionFault(doc, text.size());
    if (!fault.isEmpty()) {
        xmlFreeDoc(doc);
        return {nullptr, fault};
    }
    return {doc, QString()};
}

bool IsBlank(QChar ch)
{
    return ch.unicode() <= 32;
}

} // namespace

// Frees the node with its children and attributes. libxml2 looks into the node's document while
// doing so, therefore a detached node has to be released before that document.
void TXmlNodeDeleter::operator()(xmlNode *node) const
{
    xmlFreeNode(node);
}

TDomDocument::TDomDocument(bool keepProhibition)
    : FDoc(xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0"))), FKeepProhibition(keepProhibition)
{
    if (!FDoc)
        throw std::bad_alloc();
}

TDomDocument::~TDomDocument()
{
    xmlFreeDoc(FDoc);
}

// Takes ownership of doc in either case. A refused document is freed before the exception, while
// FDoc still holds the previous content.
void TDomDocument::Replace(xmlDoc *doc)
{
    if (FKeepProhibition && (doc->intSubset || doc->extSubset)) {
        xmlFreeDoc(doc);
        throw EXmlDom(QCoreApplication::translate("XmlDom", "Dokumenttyp-Definitionen sind nicht zulässig"));
    }
    xmlFreeDoc(FDoc);
    FDoc = doc;
}

void TDomDocument::Load(const QString &fileName)
{
    QFile file(fileName);
    // Both arguments go into a single arg() call, so a percent sign in the file name is not
    // replaced by the error text.
    if (!file.open(QIODevice::ReadOnly))
        throw EXmlDom(QCoreApplication::translate("XmlDom", "Die Datei \"%1\" kann nicht gelesen werden: %2")
                          .arg(fileName, file.errorString()));
    const TParsed parsed = Parse(file.readAll(), QFile::encodeName(fileName), FPreserveWhiteSpace);
    if (!parsed.Doc)
        throw EXmlDom(QCoreApplication::translate("XmlDom", "Die Datei \"%1\" ist kein gültiges XML (%2)")
                          .arg(fileName, parsed.Fault));
    Replace(parsed.Doc);
}

void TDomDocument::LoadXml(const QByteArray &text)
{
    const TParsed parsed = Parse(text, QByteArray(), FPreserveWhiteSpace);
    if (!parsed.Doc)
        throw EXmlDom(
            QCoreApplication::translate("XmlDom", "Der Text ist kein gültiges XML (%1)").arg(parsed.Fault));
    Replace(parsed.Doc);
}

QByteArray TDomDocument::Xml() const
{
    return DocumentXml(FDoc);
}

void TDomDocument::Save(const QString &fileName) const
{
    SaveDocument(FDoc, fileName);
}

xmlNode *TDomDocument::DocumentElement() const
{
    return xmlDocGetRootElement(FDoc);
}

void TDomDocument::SetDocumentElement(xmlNode *root)
{
    // The former root comes back unlinked and belongs to nobody, so it is freed here; pointers
    // into it become invalid.
    if (xmlNode *old = xmlDocSetRootElement(FDoc, root))
        xmlFreeNode(old);
}

// Freeing the document reaches linked nodes only, so the caller has to link the new node or free
// it.
xmlNode *TDomDocument::CreateElement(const QString &name) const
{
    return xmlNewDocNode(FDoc, nullptr, ToXml(name.toUtf8()), nullptr);
}

xmlNode *TDomDocument::CreateProcessingInstruction(const QString &target, const QString &data) const
{
    return xmlNewDocPI(FDoc, ToXml(target.toUtf8()), ToXml(data.toUtf8()));
}

// Inserting directly before the root keeps the order of the calls: A, then B, gives A, B, root.
// Nodes added before there is a root stay ahead of one set later.
void TDomDocument::AppendToProlog(xmlNode *node)
{
    if (xmlNode *root = DocumentElement())
        xmlAddPrevSibling(root, node);
    else
        xmlAddChild(reinterpret_cast<xmlNode *>(FDoc), node);
}

std::unique_ptr<TDomDocument> NewDomDocument(bool keepProhibition)
{
    return std::make_unique<TDomDocument>(keepProhibition);
}

QByteArray DocumentXml(xmlDoc *doc)
{
    xmlChar *buffer = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &buffer, &size, "UTF-8", 1);
    const QByteArray result(reinterpret_cast<const char *>(buffer), size);
    // The buffer comes from libxml2's allocator and has to go back through xmlFree; result holds
    // its own copy.
    xmlFree(buffer);
    return result;
}

void SaveDocument(xmlDoc *doc, const QString &fileName)
{
    const QByteArray text = DocumentXml(doc);
    SaveXmlFile(fileName, [&text](QIODevice &device) {
        if (!WriteAll(device, text))
            throw Exception(
                QCoreApplication::translate("XmlDom", "Das XML-Dokument kann nicht geschrieben werden: %1")
                    .arg(device.errorString()));
    });
}

QString GetAttributeValue(const xmlNode *node, const QString &name)
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return QString();
    // xmlGetProp returns a copy that the caller must free. An attribute with an empty value and a
    // missing one both yield an empty text.
    xmlChar *value = xmlGetProp(node, ToXml(name.toUtf8()));
    if (!value)
        return QString();
    const QString result = FromXml(value);
    xmlFree(value);
    return result;
}

void SetAttributeValue(xmlNode *node, const QString &name, const QString &value)
{
    xmlSetProp(node, ToXml(name.toUtf8()), ToXml(value.toUtf8()));
}

bool CutTrailingBlankLine(const QString &text, QString &cut)
{
    if (text.isEmpty()) {
        cut.clear();
        return true;
    }
    // Scans backwards over the last line, its line feed and the blanks before that. "a\r\n  "
    // becomes "a", "\n    " becomes empty, and "a\n\n  " becomes "a\n", because the second loop
    // stops at the next line feed.
    qsizetype i = text.size() - 1;
    if (!IsBlank(text[i]))
        return false;
    while (i >= 0 && IsBlank(text[i]) && text[i] != QLatin1Char('\n'))
        --i;
    if (i < 0 || text[i] != QLatin1Char('\n'))
        return false;
    --i;
    while (i >= 0 && IsBlank(text[i]) && text[i] != QLatin1Char('\n'))
        --i;
    cut = text.left(i + 1);
    return true;
}

void TrimWhitespaceNode(xmlNode *node, xmlNode *parent)
{
    if (!node || node->type != XML_TEXT_NODE || node->parent != parent)
        return;
    QString cut;
    if (!CutTrailingBlankLine(FromXml(node->content), cut))
        return;
    if (cut.isEmpty()) {
        xmlUnlinkNode(node);
        xmlFreeNode(node);
    } else {
        // The text is cleared first and then added, since xmlNodeAddContent appends. It takes raw
        // text, so "&" needs no escaping.
        xmlNodeSetContent(node, nullptr);
        xmlNodeAddContent(node, ToXml(cut.toUtf8()));
    }
}

void RemovePrecedingWhitespace(xmlNode *node, xmlNode *parent)
{
    if (node)
        TrimWhitespaceNode(node->prev, parent);
}

TXmlNodePtr RemoveXmlNode(xmlNode *node, bool withWhitespace)
{
    if (!node || !node->parent)
        throw EXmlDom(
            QCoreApplication::translate("XmlDom", "der XML-Knoten \"%1\" kann nicht entfernt werden")
                .arg(node ? FromXml(node->name) : QString()));
    // Trimming has to come before unlinking, which clears the link to the preceding sibling.
    // Removing b from "<a>\n  <b/>\n</a>" leaves "<a>\n</a>".
    if (withWhitespace)
        RemovePrecedingWhitespace(node, node->parent);
    xmlUnlinkNode(node);
    return TXmlNodePtr(node);
}

QString EscapeXmlText(const QString &text)
{
    QString result = text;
    // The ampersand goes first; otherwise the "&lt;" made from "<" would turn into "&amp;lt;".
    result.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    result.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    result.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    result.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return result;
}

TXmlSiblingIterator &TXmlSiblingIterator::operator++()
{
    // The link is read after the loop body has run, so the body must not free or unlink the
    // current node.
    FNode = FNode->next;
    return *this;
}

TXmlSiblingIterator TEnumChildNodes::begin() const
{
    return TXmlSiblingIterator(FNode ? FNode->children : nullptr);
}

// No namespace prefixes are registered, so an expression that uses an undeclared one fails like a
// malformed one. context must not be null.
TEnumNodeList::TEnumNodeList(xmlNode *context, const QString &xpath) : FResult(nullptr)
{
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> query(xmlXPathNewContext(context->doc),
                                                                           xmlXPathFreeContext);
    if (!query)
        throw std::bad_alloc();
    query->node = context;
    FResult = xmlXPathEvalExpression(ToXml(xpath.toUtf8()), query.get());
    if (!FResult)
        throw EXmlDom(QCoreApplication::translate("XmlDom", "Ungültiger XPath-Ausdruck \"%1\"").arg(xpath));
}

TEnumNodeList::~TEnumNodeList()
{
    // Frees the result, not the selected nodes. libxml2 still looks at those nodes here, so they
    // must not be freed while the list exists.
    xmlXPathFreeObject(FResult);
}

int TEnumNodeList::Count() const
{
    // An expression that yields a number, text or boolean, such as "count(item)", counts as no
    // nodes.
    return FResult->type == XPATH_NODESET && FResult->nodesetval ? FResult->nodesetval->nodeNr : 0;
}

xmlNode *TEnumNodeList::Item(int index) const
{
    return index >= 0 && index < Count() ? FResult->nodesetval->nodeTab[index] : nullptr;
}

xmlNode *const *TEnumNodeList::begin() const
{
    // For an empty result begin() and end() are both null, so a range-for loop does not run.
    return Count() > 0 ? FResult->nodesetval->nodeTab : nullptr;
}

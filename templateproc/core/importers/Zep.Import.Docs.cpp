/*
 * Turns XML, HTML, rich text, JSON and INI sources into elements for the store. The TDoc classes
 * work on a DOM: XML is parsed when loaded, while rich text and JSON wait as text until
 * GetDocument makes the tree. AsElement and AsNode set FDocument from GetDocument first, and Build
 * and SelectionRoot rely on it. TINI needs no DOM of its own and builds its elements from a list
 * of sections.
 */
#include "templateproc/core/importers/Zep.Import.Docs.h"

#include "foundation/base/CodePage.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/store/Zep.Store.h"
#include "templateproc/core/xml/RtfToXml.h"
#include "templateproc/core/xml/XmlUtils.Chars.h"
#include "templateproc/core/xml/XmlUtils.Copy.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"
#include "templateproc/core/xml/Zep.JsonReader.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <libxml/tree.h>

namespace {

const char *const SchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";

bool UsesNamespace(const xmlNode *node, const xmlNs *ns)
{
    // Pointers are compared, not URIs: the question is whether this very declaration is still
    // referred to, even if another one has the same URI.
    if (node->ns == ns)
        return true;
    if (node->type == XML_ELEMENT_NODE)
        for (const xmlAttr *attr = node->properties; attr; attr = attr->next)
            if (attr->ns == ns)
                return true;
    for (const xmlNode *child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && UsesNamespace(child, ns))
            return true;
    return false;
}

// The schema location says where the source's schema lies; in the store it would only mislead.
void RemoveSchemaLocation(xmlNode *root)
{
    if (xmlAttr *location = xmlHasNsProp(root, BAD_CAST "noNamespaceSchemaLocation", BAD_CAST SchemaInstance))
        xmlRemoveProp(location);
    RemoveAttrsByValue(root, QLatin1String(SchemaInstance));
    // Comes after the attributes are removed, as nodes hold plain pointers to their declaration.
    // One still in use, by an xsi:type for instance, is kept, since freeing it would leave those
    // pointers dangling.
    for (xmlNs **link = &root->nsDef; *link;) {
        xmlNs *ns = *link;
        if (xmlStrEqual(ns->href, BAD_CAST SchemaInstance) && !UsesNamespace(root, ns)) {
            *link = ns->next;
            ns->next = nullptr;
            xmlFreeNs(ns);
        } else {
            link = &ns->next;
        }
    }
}

// A JSON string or an INI value may hold characters that XML cannot carry: they are left out, so that
// the document reads again.
void AppendText(xmlNode *element, const QString &text)
{
    const QByteArray utf8 = XmlUtf8(text);
    // xmlNewDocText takes the text literally, so an ampersand needs no escaping here; empty text
    // adds no node.
    if (!utf8.isEmpty())
        xmlAddChild(element, xmlNewDocText(element->doc, BAD_CAST utf8.constData()));
}

} // namespace

xmlNode *TDoc::Build(const QString &name)
{
    xmlNode *root = FDocument ? FDocument->DocumentElement() : nullptr;
    if (!root)
        return nullptr;
    xmlNode *element = nullptr;
    // Handing out the root itself saves a copy and is done for an owned document that is wanted
    // deep or has a selection. Otherwise CopyAs makes a new element.
    if (!Owned() || (!FDeep && FSelect.isEmpty())) {
        element = CopyAs(root, name);
    } else {
        element = root;
        if (FSelect.isEmpty() && !name.isEmpty() && name != NodeName(root))
            element = RenameElement(root, name);
    }
    RemoveSchemaLocation(FDocument->DocumentElement());
    return element;
}

xmlNode *TDoc::SelectionRoot(xmlNode *node)
{
    // For an owned document with a selection Build gives the real root, so the node can be
    // searched as it is; for a document that is not owned it gives a copy, and the source's root
    // is used instead.
    return Owned() ? node : FDocument->DocumentElement();
}

xmlNode *TDoc::AsElement(const QString &name)
{
    // Has to come before the base class goes to work, since Build reads FDocument.
    FDocument = GetDocument(name);
    return TImport::AsElement(name);
}

xmlNode *TDoc::AsNode(const QString &name)
{
    FDocument = GetDocument(name);
    xmlNode *root = FDocument ? FDocument->DocumentElement() : nullptr;
    return root ? CopyNodeNs(root, nullptr, FStore.Document().Doc(), FStore.ZelSpace(), QString(), name, true)
                : nullptr;
}

void TDoc::NewDocument()
{
    FOwned = FStore.CreateDom();
    FDocument = FOwned.get();
}

void TXML::LoadData()
{
    NewDocument();
    FStore.LoadDocFile(QStringLiteral("Quell-Datei"), *FDocument, FFilePath, ExpandSource(FFileName));
}

void TXML::LoadText(const QString &text)
{
    NewDocument();
    FStore.LoadFromText(QStringLiteral("Datenquelle"), *FDocument, text.toUtf8());
}

xmlNode *TXML::WriteTocEntry(xmlNode *node)
{
    xmlNode *item = TImport::WriteTocEntry(node);
    const xmlDoc *doc = FDocument->Doc();
    if (FFilePath.isEmpty() && doc->URL)
        FStore.SetAttribute(item, QStringLiteral("url"), QString(),
                            QString::fromUtf8(reinterpret_cast<const char *>(doc->URL)));
    // Covers the top level of the document, before and after the root, but not instructions inside
    // it. An xml-stylesheet instruction gives an instr element with that name and the rest of the
    // instruction as value.
    for (const xmlNode *child = doc->children; child; child = child->next) {
        if (child->type != XML_PI_NODE || xmlStrEqual(child->name, BAD_CAST "xml"))
            continue;
        xmlNode *instr = xmlNewDocNode(item->doc, nullptr, BAD_CAST "instr", nullptr);
        xmlAddChild(item, instr);
        xmlSetProp(instr, BAD_CAST "name", child->name);
        xmlSetProp(instr, BAD_CAST "value", child->content ? child->content : BAD_CAST "");
    }
    return item;
}

xmlNode *THTML::SelectionHolder(xmlNode *node, const QString &name)
{
    // The 2 makes libxml2 copy the element with its attributes and namespaces but without its
    // children, so the holder starts empty.
    xmlNode *holder = xmlDocCopyNode(node, node->doc, 2);
    return !name.isEmpty() && name != NodeName(holder) ? RenameElement(holder, name) : holder;
}

void TTextDoc::LoadData()
{
    FText = FStore.LoadTextFile(ExpandSource(FFileName), FFilePath);
}

TXMLDOMDocument *TRichtext::GetDocument(const QString &name)
{
    FOwned = TRtfToXml().Encode(StringToWin1252(FText), ResolveName(name));
    FDocument = FOwned.get();
    return FDocument;
}

void TJSON::LoadData()
{
    FText = FStore.LoadTextFile(ExpandSource(FFileName), FFilePath, teUtf8);
}

TXMLDOMDocument *TJSON::GetDocument(const QString &name)
{
    NewDocument();
    xmlNode *current = FDocument->CreateElement(ResolveName(name));
    FDocument->SetDocumentElement(current);
    QString itemName = NodeName(current);
    std::vector<QString> names;
    TJsonReader reader(FText);
    // Here current is the open element and itemName the name for values of the innermost array. In
    // {"a":[1,2]} the array makes no element; itemName becomes a, and the two values become two a
    // elements below the object.
    for (TJsonReader::TToken token = reader.Next(); token != TJsonReader::tkEnd; token = reader.Next()) {
        switch (token) {
        case TJsonReader::tkStartObject: {
            xmlNode *object = FDocument->CreateElement(
                reader.InArray() ? itemName : MakeXmlName(reader.Key(), QStringLiteral("object")));
            xmlAddChild(current, object);
            current = object;
            break;
        }
        case TJsonReader::tkStartArray:
            // The name used by the outer array is put aside, so that its later items get it back
            // when this array ends.
            names.push_back(itemName);
            itemName = MakeXmlName(reader.Key(), QStringLiteral("object"));
            break;
        case TJsonReader::tkEndObject:
            // Objects alone move current down, so their end alone moves it up.
            current = current->parent;
            break;
        case TJsonReader::tkEndArray:
            itemName = names.back();
            names.pop_back();
            break;
        default: {
            xmlNode *value = FDocument->CreateElement(
                reader.InArray() ? itemName : MakeXmlName(reader.Key(), QStringLiteral("item")));
            xmlAddChild(current, value);
            if (token == TJsonReader::tkTrue)
                AppendText(value, QStringLiteral("True"));
            else if (token == TJsonReader::tkFalse)
                AppendText(value, QStringLiteral("False"));
            else
                AppendText(value, reader.Text());
            break;
        }
        }
    }
    return FDocument;
}

void TINI::LoadData()
{
    FFilePath = ExpandSource(FFileName);
    if (!QFileInfo(FFilePath).isFile())
        throw EImportError(
            QCoreApplication::translate("Zep.Import", "Datei \"%1\" nicht gefunden").arg(FFilePath));
    QString fullName;
    LoadText(FStore.LoadTextFile(FFilePath, fullName));
}

void TINI::LoadText(const QString &text)
{
    FSections.clear();
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        // Also takes off the carriage return of a Windows line end.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            FSections.push_back({line.mid(1, line.size() - 2), {}});
            continue;
        }
        // Entries before the first section header belong to no section and are left out.
        if (FSections.empty())
            continue;
        // The first equals sign divides: path=a=b gives the key path and the value a=b. A line
        // without one is a key with an empty value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            FSections.back().Entries.emplace_back(line, QString());
        else
            FSections.back().Entries.emplace_back(line.left(equals).trimmed(),
                                                  line.mid(equals + 1).trimmed());
    }
}

xmlNode *TINI::Build(const QString &name)
{
    xmlNode *element = TImport::Build(name);
    // A selection may point at keys, so they are written for it even when the import is not deep.
    const bool deep = FDeep || !FSelect.isEmpty();
    for (const TSection &section : FSections) {
        xmlNode *sectionElement = xmlNewDocNode(element->doc, nullptr, BAD_CAST "section", nullptr);
        xmlAddChild(element, sectionElement);
        xmlSetProp(sectionElement, BAD_CAST "name", BAD_CAST section.Name.toUtf8().constData());
        if (!deep)
            continue;
        for (const auto &[key, value] : section.Entries) {
            xmlNode *keyElement = xmlNewDocNode(element->doc, nullptr, BAD_CAST "key", nullptr);
            xmlAddChild(sectionElement, keyElement);
            xmlSetProp(keyElement, BAD_CAST "name", BAD_CAST key.toUtf8().constData());
            AppendText(keyElement, value);
        }
    }
    return element;
}

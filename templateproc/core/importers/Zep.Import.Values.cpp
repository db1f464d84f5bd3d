/*
 * Turns values that are not documents into elements of the store: DOM nodes, scalars, file
 * contents, media and arrays. Importers fed by a file or a medium fill FValue in LoadData, and
 * TVariant::Build later writes that value as the element's text, so loading has to come before
 * building. Importers of node lists and template elements instead copy or move nodes under a new
 * element, where FDeep or a selection decides how much content follows. TAdd builds nothing itself
 * and hands its record back to the store.
 */
#include "templateproc/core/importers/Zep.Import.Values.h"

#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/store/Zep.Store.h"
#include "templateproc/core/xml/XmlUtils.Chars.h"
#include "templateproc/core/xml/XmlUtils.Copy.h"
#include "templateproc/core/xml/XmlUtils.Hex.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"

#include <QCoreApplication>
#include <QFile>

#include <libxml/tree.h>

namespace {

void SetText(xmlNode *element, const QString &text)
{
    // An empty text adds no text node, so the element stays without children.
    if (!text.isEmpty())
        xmlAddChild(element, xmlNewDocText(element->doc, BAD_CAST XmlUtf8(text).constData()));
}

QString ValueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // 15 significant digits hide binary rounding: 0.1 gives "0.1", where 17 digits would give
    // "0.10000000000000001". The decimal sign is a point in every locale; from 1e15 on the
    // exponent form is used ("1e+15").
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return IsoTimeStamp(value.toDateTime());
    default:
        return value.toString();
    }
}

// Base64 as mail parts carry it: lines of 76 characters separated by CR LF.
QString Base64Lines(const QByteArray &bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QString text;
    // The break goes between lines only, with none after the last: 60 bytes encode to 80
    // characters, giving a line of 76, CR LF and a line of 4.
    for (qsizetype at = 0; at < encoded.size(); at += 76) {
        if (at > 0)
            text += QStringLiteral("\r\n");
        text += QString::fromLatin1(encoded.mid(at, 76));
    }
    return text;
}

} // namespace

xmlNode *TElement::Build(const QString &name)
{
    return CopyAs(FElement, name);
}

xmlNode *TTemplate::Build(const QString &name)
{
    FOrigin = origDirect;
    xmlNode *element = CreateElement(ResolveName(name));
    // Neither deep nor selected leaves the new element empty, as does a source element without
    // children.
    if ((FDeep || !FSelect.isEmpty()) && FElement->children)
        CopySiblingsNs(FElement->children, element, element->doc, FStore.ZelSpace(), QString(), true);
    return element;
}

QString TNode::GetRootName() const
{
    QString name = NodeName(FNode);
    // DOM names such as "#text" are no valid element names; cutting the '#' gives "text".
    if (name.startsWith(QLatin1Char('#')))
        name.remove(0, 1);
    return name;
}

xmlNode *TNode::Build(const QString &name)
{
    xmlNode *element = TImport::Build(name);
    // libxml2 returns an allocated copy that must be released with xmlFree. It may be null, which
    // becomes an empty QString, so SetText adds nothing.
    xmlChar *content = xmlNodeGetContent(FNode);
    SetText(element, QString::fromUtf8(reinterpret_cast<const char *>(content)));
    xmlFree(content);
    return element;
}

xmlNode *TVariant::Build(const QString &name)
{
    xmlNode *element = TImport::Build(name);
    SetText(element, ValueText(FValue));
    return element;
}

void TText::LoadData()
{
    FValue = FStore.LoadTextFile(ExpandSource(FFileName), FFilePath);
}

QByteArray TBinary::ReadSourceFile()
{
    // The resolved path is stored before opening, so the error names the file actually tried.
    FFilePath = ExpandSource(FFileName);
    QFile file(FFilePath);
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(
            QCoreApplication::translate("Zep.Import", "Die Datei \"%1\" kann nicht gelesen werden: %2")
                .arg(FFilePath, file.errorString()));
    return file.readAll();
}

void TBinary::LoadData()
{
    const QByteArray bytes = ReadSourceFile();
    // An empty file leaves FValue as it was; an unset value yields an empty text, and Build then
    // adds no text node.
    if (!bytes.isEmpty())
        FValue = BytesToHexText(bytes);
}

void TBase64::LoadData()
{
    FValue = Base64Lines(ReadSourceFile());
}

void TMedia::LoadData()
{
    TSession &session = FStore.ZelSession();
    // Asking the session for its provider would make an empty one; without one no medium exists.
    if (session.HasProvider()) {
        TProvider &provider = *session.Provider();
        // The lock spans both the lookup and the reading of the text, because medium is a plain
        // pointer to an object the provider holds.
        TProviderLock lock(provider);
        // A reference alone has no content yet.
        if (TMedium *medium = provider.Find(FFileName); medium && medium->DefCount() > 0) {
            FValue = medium->AsString();
            return;
        }
    }
    throw EImportError(
        QCoreApplication::translate("Zep.Import", "Medium \"%1\" nicht gefunden").arg(FFileName));
}

xmlNode *TNodeList::Build(const QString &name)
{
    xmlNode *element = TImport::Build(name);
    for (xmlNode *node : FNodeList)
        AddSelected(node, element, FDeep || !FSelect.isEmpty(), true);
    return element;
}

xmlNode *TNodes::CreateElement(const QString &name)
{
    // The first element or attribute decides alone, even when it has no namespace: the loop then
    // stops and the base class creates the element. Text and other nodes before it are passed
    // over.
    for (const xmlNode *node : FNodeList)
        if (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) {
            if (node->ns && node->ns->href)
                return FStore.Document().CreateElement(
                    name, QString::fromUtf8(reinterpret_cast<const char *>(node->ns->href)));
            break;
        }
    return TImport::CreateElement(name);
}

xmlNode *TNodes::Build(const QString &name)
{
    QString alternative;
    // The parent's name is offered only if it differs from the name of the store's document
    // element; names are compared, not nodes. An empty list or a parentless first node offers no
    // alternative.
    if (!FNodeList.empty() && FNodeList.front()->parent) {
        const QString parentName = NodeName(FNodeList.front()->parent);
        if (parentName != NodeName(FStore.Document().DocumentElement()))
            alternative = parentName;
    }
    xmlNode *element = CreateElement(ResolveNameFor(name, alternative));
    for (xmlNode *node : FNodeList) {
        // An attribute cannot be a child, so it is set on the new element, whether deep or not.
        // Its local name is used without prefix, and xmlSetProp replaces an existing value: of two
        // attributes with the same local name the later one wins.
        if (node->type == XML_ATTRIBUTE_NODE) {
            xmlChar *value = xmlNodeGetContent(node);
            xmlSetProp(element, node->name, value);
            xmlFree(value);
        } else {
            AddSelected(node, element, FDeep || !FSelect.isEmpty(), false);
        }
    }
    return element;
}

xmlNode *TNodes::SelectionHolder(xmlNode *node, const QString &)
{
    // Mode 2 copies the node with its attributes and namespaces but without children. The copy is
    // not linked into the tree; TElement and TNode return the source node itself here.
    return xmlDocCopyNode(node, FStore.Document().Doc(), 2);
}

xmlNode *TArray::Build(const QString &name)
{
    return BuildDimension(FValue, ResolveName(name));
}

xmlNode *TArray::BuildDimension(const QVariantList &cells, const QString &name)
{
    xmlNode *element = CreateElement(name);
    const bool filled = FDeep || !FSelect.isEmpty();
    for (const QVariant &cell : cells) {
        // Nested lists become "record" elements even when not deep; only the cells of other types
        // depend on filled. [[1,2],[3,4]] gives an element with two records, each with two cells
        // when deep and empty otherwise.
        if (cell.typeId() == QMetaType::QVariantList)
            MoveNodeTo(BuildDimension(cell.toList(), QStringLiteral("record")), element);
        else if (filled)
            if (xmlNode *child = FStore.EncodeElement(cell, QString()))
                MoveNodeTo(child, element);
    }
    return element;
}

void TAdd::Execute(TOrigin, const TAddSource &source)
{
    // The origin passed in is ignored: a record from a rule counts as external. A name given in
    // the calling source replaces the record's own, an empty one leaves it.
    FOrigin = origExtern;
    TAddSource record = FSource->GetSource();
    if (!source.Name.isEmpty())
        record.Name = source.Name;
    FStore.ImportSource(origExtern, record);
}

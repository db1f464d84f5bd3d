/*
 * Brings a loaded file or text into the store as one element and records it in the table of
 * contents. Execute drives the work: AsElement has Build make the element, names it and narrows it
 * to the selection, then Execute attaches it and sets the extra attributes. The file names come
 * from CreateFromFile, while origin, selection and depth are set by Execute, so loading comes
 * first and the later steps read both through the object's fields.
 */
#include "templateproc/core/store/Zep.Import.h"

#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/store/Zep.Store.h"
#include "templateproc/core/xml/XmlUtils.Copy.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"
#include "templateproc/core/xml/Zep.Report.Types.h"

#include <QCoreApplication>

#include <libxml/tree.h>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Import", text);
}

QString NodeText(const xmlNode *node)
{
    // libxml2 hands over an allocated copy of the content, which must go back through xmlFree.
    xmlChar *content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
    xmlFree(content);
    return text;
}

} // namespace

void TImport::CreateFromFile(const QString &value)
{
    FFileName = value;
    qsizetype start = 0;
    // The rightmost of the three separators counts, and with none the start stays 0.
    // "C:\data\list.v2.xml" gives "list.v2", as just the last extension is cut.
    for (const QChar separator : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        start = std::max(start, value.lastIndexOf(separator) + 1);
    FShortName = value.mid(start);
    const qsizetype dot = FShortName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        FShortName.truncate(dot);
    // Comes last so that the loading code can already read the file names.
    LoadData();
}

void TImport::CreateFromText(const QString &value)
{
    LoadText(value);
}

// Stands for importers that cannot read a file; one that can replaces it.
void TImport::LoadData()
{
    throw EImportError(Tr("Die Klasse T%1 kann nicht mit einer Datei erzeugt werden").arg(ClassName()));
}

void TImport::LoadText(const QString &)
{
    throw EImportError(Tr("Die Klasse T%1 kann nicht mit Text erzeugt werden").arg(ClassName()));
}

xmlNode *TImport::CreateElement(const QString &name)
{
    return FStore.Document().CreateElement(name);
}

xmlNode *TImport::Build(const QString &name)
{
    return CreateElement(ResolveName(name));
}

xmlNode *TImport::SelectionHolder(xmlNode *node, const QString &name)
{
    // Copied without depth, since ApplySelect adds the selected nodes itself.
    return CopyNodeNs(node, nullptr, FStore.Document().Doc(), TNamespaces(), QString(), name, false);
}

void TImport::AddSelected(xmlNode *node, xmlNode *holder, bool deep, bool moving)
{
    // A node can be moved only with its whole subtree and only out of the element being replaced;
    // otherwise it is copied. Copy mode 2 of libxml2 takes attributes and namespaces but no
    // children.
    if (moving && deep)
        MoveNodeTo(node, holder);
    else
        MoveNodeTo(xmlDocCopyNode(node, holder->doc, deep ? 1 : 2), holder);
    // The shallow copy has lost its text, so it is fetched from the original: selecting
    // <a>x<b/></a> gives <a>x</a>.
    if (!FDeep && holder->last && holder->last->type == XML_ELEMENT_NODE)
        MergeText(node, holder->last);
}

xmlNode *TImport::WriteTocEntry(xmlNode *node)
{
    xmlNode *item = FStore.NewTocItem();
    const QString empty;
    FStore.SetAttribute(item, QStringLiteral("name"), empty,
                        QString::fromUtf8(reinterpret_cast<const char *>(node->name)));
    FStore.SetAttribute(item, QStringLiteral("origin"), empty,
                        TEnumStrings<TOrigin, TEnumFilterPrefix>::AsString(FOrigin));
    FStore.SetAttribute(item, QStringLiteral("class"), empty, ClassName().left(100));
    FStore.SetAttribute(item, QStringLiteral("deep"), empty,
                        FDeep ? QStringLiteral("True") : QStringLiteral("False"));
    FStore.SetAttribute(item, QStringLiteral("select"), empty, FSelect);
    FStore.SetAttribute(item, QStringLiteral("file"), empty, FFileName);
    FStore.SetAttribute(item, QStringLiteral("path"), empty, FFilePath);
    return item;
}

xmlNode *TImport::AsElement(const QString &name)
{
    xmlNode *element = Build(name);
    if (!element)
        return nullptr;
    // Keeps the file's name where the element is called something else, for instance because the
    // file name is no valid XML name. An existing "name" attribute wins; xmlNewProp would not
    // notice the duplicate.
    if (!FShortName.isEmpty() && NodeName(element) != FShortName && !xmlHasProp(element, BAD_CAST "name"))
        xmlNewProp(element, BAD_CAST "name", BAD_CAST FShortName.toUtf8().constData());
    if (!FSelect.isEmpty())
        element = ApplySelect(element, name);
    return element;
}

xmlNode *TImport::ApplySelect(xmlNode *element, const QString &name)
{
    xmlNode *root = SelectionRoot(element);
    const std::vector<xmlNode *> selected = SelectNodesOf(root, FSelect, FStore.Namespaces());
    if (IReport *report = FStore.ZelSession().Report())
        report->AddTerm(termTrans, parSource, NodeListLogText(selected), QString());
    xmlNode *holder = SelectionHolder(element, name);
    // When the selection runs on another root, its nodes do not belong to this element and must
    // stay where they are.
    const bool moving = root == element;
    for (xmlNode *node : selected) {
        // A selected attribute becomes an attribute of the holder; of several with the same name
        // the last one wins.
        if (node->type == XML_ATTRIBUTE_NODE) {
            const QByteArray value = NodeText(node).toUtf8();
            xmlSetProp(holder, node->name, BAD_CAST value.constData());
        } else {
            AddSelected(node, holder, FDeep, moving);
        }
    }
    // Freed only after the loop, because the selected nodes may lie inside the element.
    if (holder != element)
        FreeUnlinked(element);
    return holder;
}

void TImport::Execute(TOrigin origin, const TAddSource &source)
{
    FOrigin = origin;
    FSelect = source.Select;
    FDeep = source.Deep;
    xmlNode *element = AsElement(source.Name);
    if (!element)
        return;
    // Without a target the element goes below the root element of the store document.
    MoveNodeTo(element, source.Target ? source.Target : FStore.Document().DocumentElement());
    for (const TAttr &attr : source.Attrs)
        if (!attr.Name.isEmpty() || !attr.Value.isEmpty())
            xmlSetProp(element, BAD_CAST attr.Name.toUtf8().constData(),
                       BAD_CAST attr.Value.toUtf8().constData());
    WriteTocEntry(element);
}

// A given name is used as it stands, so the caller answers for its being a valid XML name; only
// the file's short name passes through MakeXmlName.
QString TImport::ResolveName(const QString &name) const
{
    if (!name.isEmpty())
        return name;
    if (!FFileName.isEmpty())
        return MakeXmlName(FShortName, DefaultName());
    return DefaultName();
}

// Puts the alternative name between the given name and the file's, with the usual result as its
// fallback.
QString TImport::ResolveNameFor(const QString &name, const QString &alt) const
{
    if (!name.isEmpty())
        return name;
    if (!alt.isEmpty())
        return MakeXmlName(alt, ResolveName(QString()));
    return ResolveName(QString());
}

// Child elements are left out, text is joined and trimmed as a whole, and other nodes such as
// comments or CDATA sections are copied. The text lands behind them: <a> x <!--c--><b/>y </a>
// yields the comment, then "x y". Text of white space alone adds nothing.
void TImport::MergeText(const xmlNode *source, xmlNode *target)
{
    QString text;
    for (const xmlNode *child = source->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE || child->type == XML_ATTRIBUTE_NODE)
            continue;
        if (child->type == XML_TEXT_NODE)
            text += NodeText(child);
        else
            MoveNodeTo(xmlDocCopyNode(const_cast<xmlNode *>(child), target->doc, 2), target);
    }
    text = text.trimmed();
    if (!text.isEmpty())
        xmlAddChild(target, xmlNewDocText(target->doc, BAD_CAST text.toUtf8().constData()));
}

xmlNode *TImport::CopyAs(const xmlNode *source, const QString &name)
{
    // With a selection the copy stays shallow even for a deep import, and only its own text is
    // merged in.
    const bool deep = FDeep && FSelect.isEmpty();
    xmlNode *copy =
        CopyNodeNs(source, nullptr, FStore.Document().Doc(), FStore.ZelSpace(), QString(), name, deep);
    if (!deep)
        MergeText(source, copy);
    return copy;
}

QString TImport::ExpandSource(const QString &fileName) const
{
    return FStore.ZelSession().SourcePath().Expand(fileName);
}

void TImport::FreeUnlinked(xmlNode *element)
{
    // An element with a parent belongs to a tree and is freed with it.
    if (element && !element->parent)
        xmlFreeNode(element);
}

// Raises the error from within AsElement, so Execute attaches nothing and writes no entry.
xmlNode *TElse::Build(const QString &name)
{
    if (name.isEmpty())
        throw EImportError(Tr("Der Datentyp der Datenquelle kann nicht erkannt werden"));
    throw EImportError(Tr("Der Datentyp der Datenquelle \"%1\" kann nicht erkannt werden").arg(name));
}

/*
 * Feeds Markdown text through one process-wide converter and hands the resulting XHTML on as an
 * XML document. The macro and option sources change that same converter, so they affect
 * conversions that run after them and must come first in the order of sources.
 */
#include "templateproc/core/importers/Zep.Import.Markdown.h"

#include "foundation/base/ClassesX.Singleton.h"
#include "templateproc/core/store/Zep.Store.h"
#include "templateproc/core/xml/XmlUtils.Copy.h"
#include "templateproc/markdown/Md.Markdown.h"

#include <libxml/tree.h>

namespace {

// The text libxml2 handed over, which is freed here.
QString TakeXmlText(xmlChar *text)
{
    const QString value = text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
    xmlFree(text);
    return value;
}

} // namespace

Markdown::TMarkdown &MarkdownEngine()
{
    return *TSingleton<Markdown::TMarkdown>::Instance();
}

TXMLDOMDocument *TMarkdn::GetDocument(const QString &)
{
    NewDocument();
    Markdown::TMarkdown &engine = MarkdownEngine();
    // The test sees only an untouched option set, so options set earlier through TMdOptions win.
    // The set chosen here stays in the shared engine, and the next conversion then finds it
    // non-empty.
    if (engine.Options() == Markdown::TMdOptions{})
        engine.SetOptionSet(Markdown::TMdOptions{Markdown::moAddHtmlNs});
    const QString xhtml = engine.Transform(FText);
    engine.Clear();
    FStore.LoadFromText(QStringLiteral("Datenquelle"), *FDocument, xhtml.toUtf8());
    return FDocument;
}

std::unique_ptr<TXMLDOMDocument> TMarkdn::TakeDocument(const QString &name)
{
    GetDocument(name);
    if (xmlNode *root = FDocument->DocumentElement())
        RenameElement(root, name);
    // FDocument points into the document that FOwned gives up, so it is cleared first; otherwise
    // this importer would keep a pointer to an object whose lifetime the caller decides.
    FDocument = nullptr;
    return std::move(FOwned);
}

void TMdMacros::Execute(TOrigin origin, const TAddSource &)
{
    FOrigin = origin;
    Markdown::TMarkdown &engine = MarkdownEngine();
    if (FMacroSelect == QStringLiteral("\u00F8")) {
        engine.ClearMacros();
        return;
    }
    xmlNode *root = FStore.Document().DocumentElement();
    for (xmlNode *node : SelectNodesOf(root, FMacroSelect, FStore.Namespaces()))
        if (node->type == XML_ELEMENT_NODE)
            engine.AddMacro(TakeXmlText(xmlGetProp(node, BAD_CAST "Name")),
                            TakeXmlText(xmlNodeGetContent(node)));
}

void TMdOptions::Execute(TOrigin origin, const TAddSource &)
{
    FOrigin = origin;
    MarkdownEngine().SetOptions(FOptions);
}

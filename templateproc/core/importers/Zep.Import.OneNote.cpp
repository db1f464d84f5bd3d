/*
 * Resolves a path of names or an object id to hierarchy or page XML of the notebook application.
 * LoadText does the work: it opens the link, walks the path one level at a time, turning each name
 * into an id that serves as the parent of the next lookup, and leaves the XML in FText.
 * GetDocument later only parses that text. A lookup that fails leaves FText empty, which ends in
 * an empty document.
 */
#include "templateproc/core/importers/Zep.Import.OneNote.h"

#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/store/Zep.Store.h"

#include <QCoreApplication>

#include <libxml/tree.h>

using OneNote::hsChildren;
using OneNote::hsNotebooks;
using OneNote::hsPages;
using OneNote::hsSections;
using OneNote::hsSelf;

namespace {

// An XPath literal of a name that may hold either quote.
QString Quoted(const QString &name)
{
    // XPath 1.0 has no escape inside a literal, so the delimiter is chosen by content: Plan
    // becomes "Plan", while a name holding a double quote is put between single quotes.
    if (!name.contains(QLatin1Char('"')))
        return QLatin1Char('"') + name + QLatin1Char('"');
    return QLatin1Char('\'') + name + QLatin1Char('\'');
}

} // namespace

void TOneNote::LoadText(const QString &text)
{
    // The link has to exist before a derived LoadText looks anything up, which is why both derived
    // versions call this one first.
    FFilePath = text;
    FOneNote = OneNote::CreateLink();
}

TXMLDOMDocument *TOneNote::GetDocument(const QString &)
{
    NewDocument();
    // Hierarchy or page XML that does not parse leaves the document empty: nothing is imported.
    if (!FText.isEmpty())
        FDocument->LoadXml(FText.toUtf8());
    // The prefix is declared even when there is no text, so selections that use it can still be
    // evaluated against the store.
    FStore.AddNamespace(OneNote::TOneNote::NamePrefix(), FOneNote->NameSpace());
    return FDocument;
}

// Loads the parent's hierarchy down to the given scope into a temporary document and reads the id
// from it. The scope must reach at least the level that the XPath names, or the node is not in the
// XML. The result is false for unparsable XML, for no match and for an empty id.
bool TOneNote::FindId(const QString &parentId, const QString &xpath, OneNote::THierarchyScope scope,
                      QString &id)
{
    id.clear();
    TXMLDOMDocument hierarchy;
    if (!hierarchy.LoadXml(FOneNote->GetHierarchy(parentId, scope).toUtf8()))
        return false;
    // The temporary document knows nothing of the store's namespaces, so the prefix used in the
    // XPath is registered here separately.
    TNamespaces namespaces;
    namespaces.Add(OneNote::TOneNote::NamePrefix(), FOneNote->NameSpace());
    hierarchy.SetSelectionNamespaces(namespaces);
    xmlNode *node = hierarchy.SelectSingleNode(xpath);
    if (!node)
        return false;
    xmlChar *text = xmlNodeGetContent(node);
    id = QString::fromUtf8(reinterpret_cast<const char *>(text));
    xmlFree(text);
    // An empty id must count as a failure, because as a parent id it would stand for all notebooks
    // and widen the next lookup.
    return !id.isEmpty();
}

bool TOneNote::FindNotebook(const QString &name, QString &id)
{
    return FindId(QString(), QStringLiteral("one:Notebooks/one:Notebook[@name=%1]/@ID").arg(Quoted(name)),
                  hsNotebooks, id);
}

bool TOneNote::FindSectionGroup(const QString &name, const QString &notebookId, QString &id)
{
    return FindId(notebookId, QStringLiteral("one:Notebook/one:SectionGroup[@name=%1]/@ID").arg(Quoted(name)),
                  hsSections, id);
}

bool TOneNote::FindSection(const QString &name, const QString &notebookId, QString &id)
{
    // The root element of the hierarchy depends on the parent: Notebooks without an id, Notebook
    // with one. The descendant axis also reaches sections inside section groups.
    if (notebookId.isEmpty())
        return FindId(QString(),
                      QStringLiteral("one:Notebooks/descendant::one:Section[@name=%1]/@ID").arg(Quoted(name)),
                      hsSections, id);
    return FindId(notebookId,
                  QStringLiteral("one:Notebook/descendant::one:Section[@name=%1]/@ID").arg(Quoted(name)),
                  hsSections, id);
}

bool TOneNote::FindGroupSection(const QString &name, const QString &groupId, QString &id)
{
    return FindId(groupId, QStringLiteral("one:SectionGroup/one:Section[@name=%1]/@ID").arg(Quoted(name)),
                  hsSections, id);
}

bool TOneNote::FindPage(const QString &name, const QString &sectionId, QString &id)
{
    return FindId(sectionId, QStringLiteral("one:Section/one:Page[@name=%1]/@ID").arg(Quoted(name)), hsPages,
                  id);
}

void TOneNote::Fetch(const QString &id, OneNote::THierarchyScope scope)
{
    FText = FOneNote->GetHierarchy(id, scope);
}

// Takes one step off the path: "Work / Plan/Start" returns "Work" and leaves " Plan/Start", whose
// blank goes at the next split. Without a slash the whole text is returned and path becomes empty,
// which callers read as the end of the path.
QString TOneNote::SplitPath(QString &path)
{
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    const QString head = (slash < 0 ? path : path.left(slash)).trimmed();
    path = slash < 0 ? QString() : path.mid(slash + 1);
    return head;
}

void TOneNoteCatalog::LoadText(const QString &text)
{
    TOneNote::LoadText(text);
    // The brace is tested on the untrimmed text, so an id with a leading blank is taken for a path
    // of names.
    if (text.startsWith(QLatin1Char('{')))
        Fetch(text, hsChildren);
    else
        SelectNotebook(text);
}

void TOneNoteCatalog::SelectNotebook(QString path)
{
    const QString head = SplitPath(path);
    if (head == QLatin1String("*")) {
        // With every notebook meant there is no parent id, so the section is searched across all
        // of them.
        if (!path.isEmpty())
            SelectSection(path, QString(), false);
        else
            Fetch(QString(), hsNotebooks);
        return;
    }
    QString notebook;
    if (!FindNotebook(head, notebook))
        return;
    if (!path.isEmpty())
        SelectGroupOrSection(path, notebook);
    else
        Fetch(notebook, hsSelf);
}

void TOneNoteCatalog::SelectGroupOrSection(const QString &path, const QString &notebook)
{
    QString rest = path;
    const QString head = SplitPath(rest);
    QString group;
    // A section group takes precedence over a section of the same name. Once a group is found the
    // choice is final: a section missing in it imports nothing, and no search in the whole
    // notebook follows.
    if (head != QLatin1String("*") && FindSectionGroup(head, notebook, group)) {
        if (!rest.isEmpty())
            SelectSection(rest, group, true);
        else
            Fetch(group, hsSelf);
        return;
    }
    // The head was no group, so the unsplit path is passed on and SelectSection reads the same
    // name again as a section.
    SelectSection(path, notebook, false);
}

void TOneNoteCatalog::SelectSection(QString path, const QString &parent, bool inGroup)
{
    const QString head = SplitPath(path);
    if (head == QLatin1String("*")) {
        if (!path.isEmpty())
            SelectPage(path, parent);
        else
            Fetch(parent, hsSections);
        return;
    }
    QString section;
    // Inside a group only its direct sections count; otherwise the section may lie at any depth
    // below the parent.
    if (!(inGroup ? FindGroupSection(head, parent, section) : FindSection(head, parent, section)))
        return;
    if (!path.isEmpty())
        SelectPage(path, section);
    else
        Fetch(section, hsSelf);
}

void TOneNoteCatalog::SelectPage(const QString &path, const QString &section)
{
    const QString name = path.trimmed();
    if (name == QLatin1String("*")) {
        Fetch(section, hsPages);
        return;
    }
    QString page;
    if (FindPage(name, section, page))
        Fetch(page, hsSelf);
}

void TOneNotePage::LoadText(const QString &text)
{
    TOneNote::LoadText(text);
    QString page;
    // The star needs a page on screen and raises an error without one, whereas a path that leads
    // nowhere returns quietly below.
    if (text.trimmed() == QLatin1String("*")) {
        if (!FindCurrentPage(page))
            throw EImportError(
                QCoreApplication::translate("Zep.Import.OneNote", "In OneNote ist keine Seite sichtbar"));
    } else if (text.startsWith(QLatin1Char('{'))) {
        page = text;
    } else if (!FindPagePath(text, page)) {
        return;
    }
    FText = FOneNote->GetPageContent(page, 1);
}

bool TOneNotePage::FindCurrentPage(QString &id)
{
    QString notebook;
    QString section;
    // Narrows from notebook to section to page, each step using the id found before it. The chain
    // stops at the first level that has nothing in view.
    return FindId(QString(), QStringLiteral("one:Notebooks/one:Notebook[@isCurrentlyViewed=\"true\"]/@ID"),
                  hsNotebooks, notebook) &&
           FindId(notebook,
                  QStringLiteral("one:Notebook/descendant::one:Section[@isCurrentlyViewed=\"true\"]/@ID"),
                  hsSections, section) &&
           FindId(section, QStringLiteral("one:Section/one:Page[@isCurrentlyViewed=\"true\"]/@ID"), hsPages,
                  id);
}

bool TOneNotePage::FindPagePath(QString path, QString &id)
{
    QString notebook;
    if (!FindNotebook(SplitPath(path), notebook))
        return false;
    // A page in a section of a section group, else in a section anywhere in the notebook.
    QString rest = path;
    QString group;
    QString section;
    // For "Work/Projects/Plan/Start" this tries group Projects, section Plan, page Start.
    // SplitPath shortens its argument, so each attempt works on its own copy of the path.
    if (FindSectionGroup(SplitPath(rest), notebook, group)) {
        QString pageName = rest;
        if (FindGroupSection(SplitPath(pageName), group, section) &&
            FindPage(pageName.trimmed(), section, id))
            return true;
    }
    // The second attempt starts again from the path after the notebook: section Projects, page
    // "Plan/Start". Only the section is split off, so a page name may itself contain slashes. It
    // also runs when the group exists but the section or page in it does not.
    rest = path;
    return FindSection(SplitPath(rest), notebook, section) && FindPage(rest.trimmed(), section, id);
}

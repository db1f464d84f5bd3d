/*
 * Turns a loaded template into a result document by running the rule walk over it in place. Load
 * and SetText first hand over a result nobody has read, then fill the document and let FindPrefix
 * set the session's prefix. Execute wraps Run, which gives one TCycle the document, source,
 * include and session, then decides from its stop state what follows: an exception, no result, or
 * title, stripping and outputs. The session carries the state shared with the caller, such as
 * Level, Empty, HasBreaks and Title.
 */
#include "templateproc/document/Zep.Document.h"

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/core/session/Zep.Include.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/core/store/Zep.Variables.h"
#include "templateproc/rules/Zep.Cycle.h"

#include <QCoreApplication>

#include <libxml/tree.h>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Document", text);
}

bool IsZelNamespace(const xmlChar *href)
{
    return xmlStrcmp(href, reinterpret_cast<const xmlChar *>(TZelBase::ZelNamespace)) == 0;
}

// Whether a node of the tree (or an attribute of one) still is in the namespace.
bool UsesNamespace(const xmlNode *node, const xmlNs *ns)
{
    // Covers node, its following siblings and, by recursion, everything below them, so a call with
    // root->children leaves out root itself. Declarations are compared by address: a second one
    // with the same URI counts as another.
    for (; node; node = node->next) {
        if (node->ns == ns)
            return true;
        // Only element nodes have the properties field; other node types must not be read through
        // it.
        if (node->type != XML_ELEMENT_NODE)
            continue;
        for (const xmlAttr *attr = node->properties; attr; attr = attr->next)
            if (attr->ns == ns)
                return true;
        if (UsesNamespace(node->children, ns))
            return true;
    }
    return false;
}

QString TextOf(xmlNode *node)
{
    // xmlNodeGetContent returns an allocated copy that the caller owns, so it is freed once
    // QString has its own.
    xmlChar *text = xmlNodeGetContent(node);
    const QString result = QString::fromUtf8(reinterpret_cast<const char *>(text));
    xmlFree(text);
    return result;
}

} // namespace

TDocument::TDocument(TSession &session, TSource &source, TInclude &include)
    : TZelBase(session, QLatin1String(XhtmlNamespace)), FZelSession(session), FSource(source),
      FInclude(include), FOutput(std::make_unique<TResultOutput>()), FContext(std::make_unique<TContext>())
{}

TDocument::~TDocument() = default;

xmlNode *TDocument::CreateNode(int nodeType, const QString &name)
{
    const QByteArray text = name.toUtf8();
    // xmlAttr starts with the same fields as xmlNode, which is what makes the cast usable; the new
    // attribute belongs to no element yet. Any other node type yields an XHTML element.
    if (nodeType == XML_ATTRIBUTE_NODE)
        return reinterpret_cast<xmlNode *>(
            xmlNewDocProp(Document().Doc(), reinterpret_cast<const xmlChar *>(text.constData()), nullptr));
    return Document().CreateElement(name, QLatin1String(XhtmlNamespace));
}

void TDocument::Init()
{
    TZelBase::Init();
    FContext->Init();
}

void TDocument::Done()
{
    FOutput->Clear();
    TZelBase::Done();
}

TXMLDOMDocument &TDocument::Document()
{
    if (!FDoc)
        FDoc = CreateDom();
    return *FDoc;
}

void TDocument::HandOverResult()
{
    // Moving FDoc out leaves it null, so the next Document() call creates a new one. Once the text
    // has been read, Holds is false and the same document is loaded again.
    if (FDoc && FOutput->Holds(*FDoc))
        FOutput->Keep(std::move(FDoc));
}

void TDocument::Load()
{
    HandOverResult();
    QString fullName;
    LoadFromFile(QStringLiteral("Vorlagendatei"), Document(), fullName, FEncoding, FZelSession.Template);
    FindPrefix();
}

void TDocument::SetText(const QString &text)
{
    HandOverResult();
    LoadFromText(QStringLiteral("Vorlage"), Document(), FEncoding, text.toUtf8());
    FindPrefix();
}

QString TDocument::Text()
{
    xmlNode *root = Document().DocumentElement();
    if (TextAsStringValue)
        return root ? TextOf(root) : QString();
    return QString::fromUtf8(Document().Xml());
}

void TDocument::FindPrefix()
{
    // The defaults stand unless the root itself declares the namespace with a prefix; the first
    // such declaration wins. With xmlns:x on the root the prefix becomes "x" and Empty false,
    // while a declaration on an inner element leaves "zel" and true.
    FZelSession.Empty = true;
    FZelSession.ZelPrefix = QStringLiteral("zel");
    xmlNode *root = Document().DocumentElement();
    for (xmlNs *ns = root ? root->nsDef : nullptr; ns; ns = ns->next)
        if (ns->prefix && IsZelNamespace(ns->href)) {
            FZelSession.ZelPrefix = QString::fromUtf8(reinterpret_cast<const char *>(ns->prefix));
            FZelSession.Empty = false;
            return;
        }
}

bool TDocument::Execute()
{
    try {
        return Run();
    } catch (const EZelAbort &) {
        throw;
    } catch (const EZelEmpty &) {
        // The verdict on the template itself, which callers tell apart from a failed run.
        throw;
    } catch (...) {
        // A nested run passes the error on as it is, so that only the outermost level wraps it,
        // once, with the original as inner error.
        if (FZelSession.Level > 0)
            throw;
        throw EZelError(Tr("Fehler bei der Ausführung"), std::current_exception());
    }
}

bool TDocument::Run()
{
    TSession &session = FZelSession;
    if (session.OnTransform)
        session.OnTransform(session.Level, session.Template, session.TargetName().Value());
    session.TimeStamp = QDateTime::currentDateTime();
    // The result belongs to one run; freeing the last one here keeps its cost in the run that replaces it.
    FOutput->Clear();
    FOutput->SaveTemplate(Document());
    if (FAttached)
        FAttached->SaveTemplate(Document());
    FSource.SetSysInfo();
    xmlNode *root = Document().DocumentElement();
    FContext->SourceNode = FSource.Document().DocumentElement();
    FContext->HtmlNode = root;
    if (root && xmlStrcasecmp(root->name, reinterpret_cast<const xmlChar *>("html")) == 0)
        session.MimeType = mimeHtml;
    FTimeLogging.TimeStamp();
    FContext->TreeLevel = 1;
    TStop stop = TStop::sNone;
    {
        // The block ends the cycle and its shuttle before the results are used, so the stop state
        // has to be copied out inside it.
        auto shuttle = std::make_unique<TShuttle>();
        shuttle->Doc = &Document();
        shuttle->Source = &FSource;
        shuttle->Include = &FInclude;
        shuttle->Session = &session;
        shuttle->Output = FAttached ? FAttached : FOutput.get();
        TCycle cycle(std::move(shuttle));
        cycle.Transform(*FContext);
        stop = cycle.Shuttle().Stop;
    }
    if (stop == TStop::sAbort)
        throw EZelAbort();
    const bool result = stop != TStop::sExit;
    // Set before the exit return, as are ExecTime and Return, so a run without a result leaves
    // them in the session too.
    session.HasBreaks = stop != TStop::sNone;
    session.ExecTime = FTimeLogging.MeanTime();
    session.Return = FSource.Variables().Return();
    if (!result)
        return false;
    TakeTitle(root);
    // After any other stop the tree may still hold rules that were not reached, and the
    // declarations stay with it.
    if (stop == TStop::sNone || stop == TStop::sBreak)
        StripDeclarations(root);
    // Thrown before an output sees the document; since FOutput was cleared at the start, Output()
    // then has no result.
    if (session.Empty)
        throw EZelEmpty(session.Template);
    // This only notes the document's address, so the document must stay unchanged until the text
    // is read or the output is cleared.
    FOutput->Execute(Document());
    if (FAttached) {
        FAttached->SetEncoding(FEncoding);
        FAttached->Execute(Document());
    }
    ReportMissingLinks();
    return true;
}

void TDocument::TakeTitle(xmlNode *root)
{
    if (!FZelSession.Title.isEmpty() || !root)
        return;
    // The first query finds XHTML elements, the second elements without a namespace. Both start at
    // the root's children and see the title as the walk left it.
    std::vector<xmlNode *> titles = SelectNodesOf(root, QStringLiteral("h:head/h:title"), Namespaces());
    if (titles.empty())
        titles = SelectNodesOf(root, QStringLiteral("head/title"), Namespaces());
    if (titles.empty())
        return;
    const QString title = TextOf(titles.front());
    if (title.isEmpty())
        return;
    FZelSession.Title = title;
    FZelSession.DirtySysInfo = true;
}

void TDocument::StripDeclarations(xmlNode *root)
{
    if (!root)
        return;
    // A declaration that a node still uses stays, or that node would point into freed memory.
    xmlNs **link = &root->nsDef;
    // link addresses the pointer that leads to the current declaration, so removing the first one
    // works like removing a later one. After a removal link stays where it is, because it already
    // leads to the next.
    while (xmlNs *ns = *link) {
        if (IsZelNamespace(ns->href) && !(root->ns == ns) && !UsesNamespace(root->children, ns)) {
            bool attrUses = false;
            for (const xmlAttr *attr = root->properties; attr; attr = attr->next)
                attrUses = attrUses || attr->ns == ns;
            if (!attrUses) {
                *link = ns->next;
                ns->next = nullptr;
                xmlFreeNs(ns);
                continue;
            }
        }
        link = &ns->next;
    }
}

void TDocument::ReportMissingLinks()
{
    // After a break or exit the walk may not have reached the rules that provide a medium, and a
    // nested run leaves the report to the outermost one.
    if (FZelSession.HasBreaks || FZelSession.Level != 0 || !FZelSession.HasProvider())
        return;
    TMissLinkVisitor visitor(FZelSession);
    TProvider &provider = *FZelSession.Provider();
    const TProviderLock lock(provider);
    for (const auto &medium : provider.GetMediaList())
        medium->Accept(visitor);
}

void TMissLinkVisitor::Visit(TLinkMedium &medium)
{
    // One visitor serves the whole media list, so the places of the medium before must go first.
    FList.clear();
    for (TLinkMedium *link = &medium; link; link = link->Link())
        FList << link->Path();
    FSession.ErrorLog().AddProvError(
        Tr("Die Mediumdatei \"%1\" kann nicht gefunden werden").arg(medium.Name()), FList);
}

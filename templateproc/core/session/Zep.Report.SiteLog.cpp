/*
 * Holds the XML document behind a run log and the HTML page rendered from it. Once built, a log
 * calls Reset before it changes, which drops the page and marks the store as not stored. Reading
 * the log through Report or rendering it first renews the system information on the site. Include
 * later reads the level and file name written there to decide how the log of a nested run is
 * merged.
 */
#include "templateproc/core/session/Zep.Report.SiteLog.h"

#include <QFileInfo>

#include <libxml/tree.h>

namespace {

// Counts nodes of every kind, text included, not just elements.
int ChildCount(const xmlNode *parent)
{
    int count = 0;
    for (const xmlNode *node = parent->children; node; node = node->next)
        ++count;
    return count;
}

} // namespace

namespace ZepReport {

// Store and CurrentEntry are still pure virtual while this constructor runs, so the root and the
// site are left to the derived constructors.
TSiteLog::TSiteLog(ILogOwner &session, const QString &templateResName)
    : TZelBase(session, QString()), FZelSession(session), FTemplateResName(templateResName)
{
    Init();
    FDoc = CreateDom();
}

xmlNode *TSiteLog::CreateNode(int nodeType, const QString &name)
{
    const QByteArray text = name.toUtf8();
    // libxml2 lays out the leading fields of xmlAttr and xmlNode alike, so the result may be used
    // through those shared fields only. Any other node type yields an element.
    if (nodeType == XML_ATTRIBUTE_NODE)
        return reinterpret_cast<xmlNode *>(xmlNewDocProp(FDoc->Doc(), BAD_CAST text.constData(), nullptr));
    return FDoc->CreateElement(name);
}

void TSiteLog::Reset()
{
    FHtmlReport.reset();
    Store().Stored = false;
}

void TSiteLog::Render(const QString &templateName, const QString &target, int level, QObject *browser)
{
    // Dropped before the test, so that a run that renders no pages is left with nullptr and not
    // with an old page.
    FHtmlReport.reset();
    if (!FZelSession.RendersLogPages())
        return;
    Refresh();
    const QString page = templateName.isEmpty() ? QStringLiteral("res://") + FTemplateResName : templateName;
    FHtmlReport = FZelSession.RenderLogPage(*FDoc, page, target, level, browser);
}

void TSiteLog::BuildHtml(bool andSave)
{
    // Without andSave or a name in the store the target stays empty: the page is then held in
    // memory, and shown if the store asks for it.
    const QString stored = Store().Value();
    Render(Store().Template,
           andSave && !stored.isEmpty() ? FZelSession.ReportPath().Expand(stored) : QString(),
           FZelSession.RunLevel(), Store().ShowReport() ? Store().Browser() : nullptr);
}

TXMLDOMDocument *TSiteLog::HtmlReport(const QString &templateName)
{
    // A page already held is returned whatever templateName says. After a failed rendering nothing
    // is held, so the next call tries again.
    if (!FHtmlReport)
        Render(templateName, QString(), FZelSession.RunLevel() + 1, nullptr);
    return FHtmlReport.get();
}

void TSiteLog::Refresh()
{
    if (!FDoc->DocumentElement())
        Reset();
    // Reset is virtual and the one of this class makes no root, so FSite can still be null here.
    if (FSite)
        WriteSysInfo(FSite);
}

void TSiteLog::WriteSysInfo(xmlNode *element)
{
    TZelBase::WriteSysInfo(element);
    const QString stored = Store().Value();
    const QString empty;
    if (!stored.isEmpty())
        SetAttribute(element, QStringLiteral("filename"), empty, FZelSession.ReportPath().Expand(stored));
    SetAttribute(element, QStringLiteral("level"), empty, QString::number(FZelSession.RunLevel()));
    SetAttribute(element, QStringLiteral("index"), empty, QString::number(FZelSession.Index()));
    SetAttribute(element, QStringLiteral("time"), empty, QString::number(FZelSession.RunTime()));
}

void TSiteLog::Include(const TXMLDOMDocument &other)
{
    const xmlNode *otherRoot = other.DocumentElement();
    if (!otherRoot || !otherRoot->children)
        return;
    Reset();
    const xmlNode *first = otherRoot->children;
    // A missing level counts as 0. In a log from an outermost run a site at level 0 becomes 1 and
    // one at level 1 becomes 2; a log whose first site has level 1 is copied with its levels
    // unchanged.
    const bool outermost =
        GetAttribute(first, QStringLiteral("level"), QStringLiteral("0")) == QLatin1String("0");
    const QString empty;
    const QString fileName = GetAttribute(first, QStringLiteral("filename"), empty);
    if (!fileName.isEmpty()) {
        SetAttribute(CurrentEntry(), QStringLiteral("link"), empty, QFileInfo(fileName).absoluteFilePath());
        return;
    }
    xmlNode *root = FDoc->DocumentElement();
    // Counted before the copying, so it is the zero-based position of the first copied node: with
    // one site of its own and two merged earlier, the offset is 3.
    SetAttribute(CurrentEntry(), QStringLiteral("offset"), empty, QString::number(ChildCount(root)));
    for (const xmlNode *node = first; node; node = node->next) {
        // The other document keeps its own nodes; xmlAddChild makes this document the owner of the
        // copy.
        xmlNode *copy = xmlDocCopyNode(const_cast<xmlNode *>(node), FDoc->Doc(), 1);
        if (!copy)
            throw std::bad_alloc();
        xmlAddChild(root, copy);
        if (outermost && copy->type == XML_ELEMENT_NODE)
            SetAttribute(copy, QStringLiteral("level"), empty,
                         QString::number(
                             GetAttribute(copy, QStringLiteral("level"), QStringLiteral("0")).toInt() + 1));
    }
}

void TSiteLog::SaveToLogFile(const QString &fileName)
{
    TZelBase::SaveToLogFile(fileName);
}

void TSiteLog::SaveToDebugFile(int debugSwitch, const QString &name)
{
    TZelBase::SaveToDebugFile(debugSwitch, name);
}

TXMLDOMDocument &TSiteLog::Report()
{
    Refresh();
    return *FDoc;
}

xmlNode *TSiteLog::EnsureRoot(const char *name, const QString &programId)
{
    // An existing root is returned untouched, so the header instructions are added only together
    // with a new root.
    if (xmlNode *root = FDoc->DocumentElement())
        return root;
    xmlNode *root = FDoc->CreateElement(QLatin1String(name));
    FDoc->SetDocumentElement(root);
    AddHeaderInstructions(*FDoc, programId);
    return root;
}

xmlNode *TSiteLog::AppendElement(xmlNode *parent, const char *name)
{
    xmlNode *element = FDoc->CreateElement(QLatin1String(name));
    xmlAddChild(parent, element);
    return element;
}

} // namespace ZepReport

#pragma once

#include "templateproc/core/base/Zep.Report.Intf.h"
#include "templateproc/core/session/Zep.Report.Owner.h"

namespace ZepReport {

// The run logs live in a namespace of their own: the program has another TErrorLog.

// Base of the run logs: a document without namespace headed by the log's program id, the system
// information of the run on its "site" element, merging the log of a nested run, saving as log and
// debug file. Every change first calls Reset, so the log's store writes the log again.
class TSiteLog : public TZelBase, public virtual ISiteLog
{
public:
    // session must outlive the log; templateResName names the built-in page template ("res://" + it).
    TSiteLog(ILogOwner &session, const QString &templateResName);

    xmlNode *CreateNode(int nodeType, const QString &name) override;
    void Reset() override;
    // Without a root: Reset; with a site: the system information onto it.
    void Refresh() override;
    // The run's system information, then "filename" (the store's file in the report folder), "level",
    // "index" and "time" (the duration of the last run).
    void WriteSysInfo(xmlNode *element) override;

    // Nothing when the other has no root or an empty one. A log saved to a file is linked on the current
    // entry ("link"); one held in memory is copied behind this log's sites ("offset" on the current entry
    // = their count), its levels raised by one when it comes from an outermost run.
    void Include(const TXMLDOMDocument &other) override;
    void SaveToLogFile(const QString &fileName) override;
    void SaveToDebugFile(int debugSwitch, const QString &name) override;
    TXMLDOMDocument &Report() override;
    // Nothing in a run that renders pages (CreateReports with ReportsNoHtml) or without a renderer.
    void BuildHtml(bool andSave) override;
    TXMLDOMDocument *HtmlReport(const QString &templateName) override;

protected:
    // The element that receives "link" or "offset" when another log is included; nullptr for none.
    virtual xmlNode *CurrentEntry() const = 0;
    // The session's store (file, template) of this log.
    virtual TLogStore &Store() = 0;

    ILogOwner &ZelSession() const { return FZelSession; }
    // A new root element, headed by the program id, when the document has none; the root.
    xmlNode *EnsureRoot(const char *name, const QString &programId);
    // A new element appended to parent.
    xmlNode *AppendElement(xmlNode *parent, const char *name);

    xmlNode *FSite = nullptr;

private:
    void Render(const QString &templateName, const QString &target, int level, QObject *browser);

    ILogOwner &FZelSession;
    QString FTemplateResName;
    // The rendered page, kept until the log changes.
    std::unique_ptr<TXMLDOMDocument> FHtmlReport;
};

} // namespace ZepReport

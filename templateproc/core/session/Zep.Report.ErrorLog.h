#pragma once

#include "templateproc/core/session/Zep.Report.SiteLog.h"

namespace ZepReport {

// The error log ("zep.error"): below the run's "site", one "item" per error with "rule", "path" and the
// message as "value", each detail line an "entry". The root's "count" is written on refresh. Nested runs'
// sites follow. Root and site are made with the first entry.
class TErrorLog : public TSiteLog, public IErrorLog
{
public:
    explicit TErrorLog(ILogOwner &session);

    // Also makes root and site when missing.
    void Reset() override;
    void Refresh() override;
    // Only a log that counts errors is merged; its count is added.
    void Include(const TXMLDOMDocument &other) override;

    void Clear() override;
    bool HasErrors() const override { return FCount > 0; }
    bool FatalError() const override { return FFatalError; }
    int Count() const override { return FCount; }
    // With a context: "rule" of its rule, "path" of its output node; without one the error is fatal.
    // Blank detail lines are skipped; the summary of a run with errors is not counted.
    void Enter(const std::exception &error, const TContext *context) override;
    void AddProvError(const QString &error, const QStringList &details) override;

protected:
    xmlNode *CurrentEntry() const override { return FItem; }
    TLogStore &Store() override;

private:
    // A new item below the site, made when missing.
    xmlNode *AddItem();
    void AddEntry(xmlNode *item, const QString &line);

    bool FFatalError = false;
    int FCount = 0;
    xmlNode *FItem = nullptr;
};

} // namespace ZepReport

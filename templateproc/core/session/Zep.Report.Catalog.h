#pragma once

#include "templateproc/core/media/Zep.Media.h"
#include "templateproc/core/session/Zep.Report.SiteLog.h"

namespace ZepReport {

// The catalog ("zep.catalog"): the root is the site; one "item" per medium of the session's provider, in
// the provider's name order, written once, with the first refresh.
class TCatalog : public TSiteLog
{
public:
    explicit TCatalog(ILogOwner &session);

    void Refresh() override;

protected:
    xmlNode *CurrentEntry() const override { return nullptr; }
    TLogStore &Store() override;

private:
    xmlNode *FRoot;
};

// Fills one catalog item per medium: "name", "type" (pictures count as "bin", PDF as "txt"), the counts
// of definitions, references and accesses, "size", "stored" and, for file media, "path". Numbers that
// are zero are left out.
class TCatalogVisitor : public TMediaVisitor
{
public:
    TCatalogVisitor(TSiteLog &log, xmlNode *item) : FLog(log), FItem(item) {}

    void Visit(TLinkMedium &medium) override;
    void Visit(TBinMedium &medium) override;
    void Visit(TTxtMedium &medium) override;
    void Visit(THtmlMedium &medium) override;
    void Visit(TMhtMedium &medium) override;
    void Visit(TFileMedium &medium) override;

private:
    void Fill(TMedium &medium, const QString &type);
    void SetNumber(const QString &name, qint64 value);

    TSiteLog &FLog;
    xmlNode *FItem;
};

} // namespace ZepReport

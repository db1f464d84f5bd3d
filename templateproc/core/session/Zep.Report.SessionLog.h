#pragma once

#include "templateproc/core/session/Zep.Report.SiteLog.h"

namespace ZepReport {

// The session log ("zep.session"): one "item" per written file below the run's "site"; the sites of
// nested runs' session logs are appended to it. A log taken over from a calling session (not
// independent) is never written itself: its store is cleared each time it is asked for.
class TSessionLog : public TSiteLog, public ISessionLog
{
public:
    TSessionLog(ILogOwner &session, bool independent);

    // Appends the other log's site to this log's site.
    void Include(const TXMLDOMDocument &other) override;
    void Add(const QString &fileName) override;
    bool IsIndependent() const override { return FIndependent; }

protected:
    xmlNode *CurrentEntry() const override { return nullptr; }
    TLogStore &Store() override;

private:
    bool FIndependent;
};

} // namespace ZepReport

#pragma once

#include "templateproc/core/base/Zep.Report.Intf.h"

#include <memory>

class ILogOwner;

// How the session gets its logs: the session sees only the interfaces, the log classes stay behind these.
struct TLogFactory
{
    static std::unique_ptr<IReport> CreateReport(ILogOwner &session);
    static std::unique_ptr<IErrorLog> CreateErrorLog(ILogOwner &session);
    static std::unique_ptr<ISiteLog> CreateCatalog(ILogOwner &session);
    static std::unique_ptr<ISessionLog> CreateSessionLog(ILogOwner &session, bool independent);
};

#pragma once

#include "templateproc/core/base/Zep.Report.Intf.h"

#include <memory>

class TSession;

// How the session gets its logs: the session sees only the interfaces, the log classes stay behind these.
struct TLogFactory
{
    static std::unique_ptr<IReport> CreateReport(TSession &session);
    static std::unique_ptr<IErrorLog> CreateErrorLog(TSession &session);
    static std::unique_ptr<ISiteLog> CreateCatalog(TSession &session);
    static std::unique_ptr<ISessionLog> CreateSessionLog(TSession &session, bool independent);
};

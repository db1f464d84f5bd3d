/*
 * Creates the concrete log objects and returns them as interface pointers owned by the caller, so
 * that only this code needs the headers of the log classes.
 */
#include "templateproc/core/session/Zep.Report.Factory.h"

#include "templateproc/core/session/Zep.Report.Catalog.h"
#include "templateproc/core/session/Zep.Report.ErrorLog.h"
#include "templateproc/core/session/Zep.Report.SessionLog.h"
#include "templateproc/core/session/Zep.Report.h"

std::unique_ptr<IReport> TLogFactory::CreateReport(ILogOwner &session)
{
    return std::make_unique<ZepReport::TReport>(session);
}

std::unique_ptr<IErrorLog> TLogFactory::CreateErrorLog(ILogOwner &session)
{
    return std::make_unique<ZepReport::TErrorLog>(session);
}

std::unique_ptr<ISiteLog> TLogFactory::CreateCatalog(ILogOwner &session)
{
    return std::make_unique<ZepReport::TCatalog>(session);
}

std::unique_ptr<ISessionLog> TLogFactory::CreateSessionLog(ILogOwner &session, bool independent)
{
    // The one log with a second argument; the caller decides whether it is independent.
    return std::make_unique<ZepReport::TSessionLog>(session, independent);
}

#include "templateproc/core/session/Zep.Report.Factory.h"

#include "templateproc/core/session/Zep.Report.Catalog.h"
#include "templateproc/core/session/Zep.Report.ErrorLog.h"
#include "templateproc/core/session/Zep.Report.SessionLog.h"
#include "templateproc/core/session/Zep.Report.h"

std::unique_ptr<IReport> TLogFactory::CreateReport(TSession &session)
{
    return std::make_unique<ZepReport::TReport>(session);
}

std::unique_ptr<IErrorLog> TLogFactory::CreateErrorLog(TSession &session)
{
    return std::make_unique<ZepReport::TErrorLog>(session);
}

std::unique_ptr<ISiteLog> TLogFactory::CreateCatalog(TSession &session)
{
    return std::make_unique<ZepReport::TCatalog>(session);
}

std::unique_ptr<ISessionLog> TLogFactory::CreateSessionLog(TSession &session, bool independent)
{
    return std::make_unique<ZepReport::TSessionLog>(session, independent);
}

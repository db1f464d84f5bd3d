/*
 * Creates a log's configuration with its default layout, hands it to the handler and answers the
 * viewer's settings from it.
 */
#include "foundation/logging/Logging.Configuration.h"

TLogConfig &TLogConfig::Create(TLogHandler &handler, TManagerType managerType, const QString &panelName)
{
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<TLogConfig> config(new TLogConfig(handler, managerType, panelName));
    // Taken before the move empties config; the reference is valid only while the handler holds
    // these properties.
    TLogConfig &result = *config;
    handler.SetProperties(std::move(config));
    return result;
}

TLogConfig::TLogConfig(TLogHandler &handler, TManagerType managerType, const QString &panelName)
    : FHandler(handler), FManagerType(managerType)
{
    FBuilderProps.Options = {loTimer, loType};
    FBuilderProps.Indent = 2;
    FBuilderProps.TypeLen = 0;
    FAgentProps.SwitchAgent.PanelName = panelName;
}

TManagerType TLogConfig::GetAgentProps(TAgentProps &props) const
{
    props = FAgentProps;
    return FManagerType;
}

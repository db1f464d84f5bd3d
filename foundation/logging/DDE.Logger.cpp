#include "foundation/logging/DDE.Logger.h"

namespace DdeLog {

void RenameTypeStrings(TLogConfig &config)
{
    config.Rename(ltMacro, QStringLiteral("==>"));
    config.Rename(ltReceive, QStringLiteral("-->"));
    config.Rename(ltAdvise, QStringLiteral("<advice>"));
    config.Rename(ltTransmit, QStringLiteral("<--"));
    config.Rename(ltEcho, QStringLiteral("<··"));
    config.Rename(ltRequest, QStringLiteral("<<<"));
    config.Rename(ltInMsg, QStringLiteral("++>"));
    config.Rename(ltOutMsg, QStringLiteral("<++"));
}

} // namespace DdeLog

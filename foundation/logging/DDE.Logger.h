#pragma once

#include "foundation/logging/Logging.Factory.h"

// The log of the DDE traffic: its log types, its switches and the variable of its current handler. The
// DDE layer logs through DdeLog::TLogVar::Handler() while that holds an enabled handler.
namespace DdeLog {

MORV_ENUM(TLogType, ltNone, ltCall, ltReady, ltOpen, ltClose, ltMacro, ltAdvise, ltRequest, ltReceive, ltPoke,
          ltTransmit, ltEcho, ltQuery, ltInMsg, ltOutMsg);
using TLogTypes = TEnumSetOf<TLogType>;
MORV_ENUM(TLogSwitch, swNone, swTransfer, swEcho, swMessage, swQuery);
using TLogSwitches = TEnumSetOf<TLogSwitch>;

using TLogHandlerDDE = TLogHandlerOf<TLogType, TLogTypes>;
using TLogVar = TLogHandlerVar<TLogHandlerDDE>;

// The marks of the traffic's directions in place of the type names.
void RenameTypeStrings(TLogConfig &config);

} // namespace DdeLog

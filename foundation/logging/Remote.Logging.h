#pragma once

#include "foundation/logging/Logging.Factory.h"

// The log of the remote control: its log types and the variable of its current handler.
namespace RemoteLog {

MORV_ENUM(TLogRemote, lrElse, lrApp, lrForm, lrDialog, lrExec, lrSet, lrGet, lrFile, lrRecord, lrHook,
          lrTest);
using TLogTypes = TEnumSetOf<TLogRemote>;

using TLogHandlerRemote = TLogHandlerOf<TLogRemote, TLogTypes>;
using TLogVar = TLogHandlerVar<TLogHandlerRemote>;

} // namespace RemoteLog

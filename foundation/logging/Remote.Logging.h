#pragma once

#include "foundation/logging/Logging.Factory.h"
#include "foundation/logging/Logging.HandlerOf.h"

// The log of the remote control: its log types, the variable of its current handler and the few
// routines that the automation server, the dialog answering and the recorder write through. Each
// routine does nothing, and builds no item, unless the current handler exists and is enabled.
namespace RemoteLog {

MORV_ENUM(TLogRemote, lrElse, lrApp, lrForm, lrDialog, lrExec, lrSet, lrGet, lrFile, lrRecord, lrHook,
          lrTest);
using TLogTypes = TEnumSetOf<TLogRemote>;

using TLogHandlerRemote = TLogHandlerOf<TLogRemote, TLogTypes>;
using TLogVar = TLogHandlerVar<TLogHandlerRemote>;

// An error line: "========== Error: " and the error's text.
class TLogError : public TLogText
{
public:
    TLogError(TLogRemote type, const QString &text);
    static QString Line(const QString &text);
};

void LogRemoteEmpty();
void LogRemoteText(TLogRemote type, const QString &text);
// The format takes "%s" and "%d" as the framework's formatted entries do.
void LogRemoteFmt(TLogRemote type, const QString &format, TLogArgs args);
void LogRemoteError(TLogRemote type, const QString &text);

} // namespace RemoteLog

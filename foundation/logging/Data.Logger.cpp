/*
 * Logs the work of the result database from two sources: lines the database layer writes through
 * TDbLogger, and events that the watched connection and its data sets report to the handler they
 * are hooked to. The handler and the connection may appear in either order; enabling the handler
 * or setting the connection makes the hook. LogOpen, LogClose and LogConsole store the type under
 * which later events are filed, so where an event lands depends on the last of these calls.
 */
#include "foundation/logging/Data.Logger.h"

#include "foundation/logging/Logging.Items.h"

namespace {

// Neither pointer owns its object. The handler's constructor and destructor maintain this one;
// whoever owns the connection must clear the other through SetAdoLogConnection(nullptr) before the
// connection goes.
TAdoLogHandler *CurrentHandler = nullptr;
IAdoLogConnection *WatchedConnection = nullptr;
TLogTypeDB ConsoleLogType = ltdCommon;

} // namespace

// Becoming current hooks nothing yet; that waits for SetEnable or SetAdoLogConnection.
TAdoLogHandler::TAdoLogHandler(std::unique_ptr<TLogBuild> builder) : TLogHandlerOf(std::move(builder))
{
    CurrentHandler = this;
}

TAdoLogHandler::~TAdoLogHandler()
{
    // A handler that a newer one has replaced leaves the pointer and the hooks alone, since they
    // may already serve the newer one.
    if (CurrentHandler == this) {
        CurrentHandler = nullptr;
        // The connection and its data sets must not report to a handler that is gone.
        Hook(false);
    }
}

TAdoLogHandler *TAdoLogHandler::Current()
{
    return CurrentHandler;
}

TLogTypeDB TAdoLogHandler::ConsoleType()
{
    return ConsoleLogType;
}

void TAdoLogHandler::SetConsoleType(TLogTypeDB value)
{
    ConsoleLogType = value;
}

// A disabled handler is not hooked either; a data set of the watched connection then gets its hook
// through the connection when the handler is enabled.
void TAdoLogHandler::AddDataSet(IAdoLogDataSet &dataSet)
{
    if (CurrentHandler && CurrentHandler->Enabled())
        dataSet.HookLog(CurrentHandler);
}

void TAdoLogHandler::RemoveDataSet(IAdoLogDataSet &dataSet)
{
    dataSet.HookLog(nullptr);
}

void TAdoLogHandler::SetEnable(bool value)
{
    TLogHandlerOf::SetEnable(value);
    Hook(value);
}

void TAdoLogHandler::Hook(bool on)
{
    if (!WatchedConnection)
        return;
    if (on)
        WatchedConnection->HookLog(this);
    else if (!WatchedConnection->Destroying())
        WatchedConnection->HookLog(nullptr);
}

void TAdoLogHandler::LogOpen(TLogTypeDB logType, TLogTypeDB parType, const QString &msg)
{
    FLogType = logType;
    FParType = parType;
    AddText(logType, QStringLiteral("Open ") + msg, 0);
}

// The closing line still goes under logType; only later events take closeType. Types are not
// stacked: closing an inner block does not bring back the outer block's type, and the parameter
// type stays as the last LogOpen set it.
void TAdoLogHandler::LogClose(TLogTypeDB logType, TLogTypeDB closeType, const QString &msg)
{
    AddText(logType, QStringLiteral("Close ") + msg, 0);
    FLogType = closeType;
}

// The console type stays in force until the next LogOpen or LogClose.
void TAdoLogHandler::LogConsole()
{
    if (CurrentHandler != this || !Enabled())
        return;
    FLogType = ConsoleLogType;
    AddText(FLogType, QStringLiteral("Open Console"), 0);
}

void TAdoLogHandler::ExecuteComplete(const TAdoExecuted &executed)
{
    AddSplitText(FLogType, executed.CommandText, 1);
    // Parameters go in as details before the list item that joins them: a with value 1 and b with
    // a null value give "a = 1" and "b = Null". A prepared command without parameters still gets
    // its list item, to show that it was prepared.
    if (!executed.Parameters.empty() || executed.Prepared) {
        for (const auto &[name, value] : executed.Parameters) {
            AddDetailFmt(FParType, FLogType, QStringLiteral("%s = %s"),
                         {name, value.isNull() ? QStringLiteral("Null") : value.toString()}, 1);
        }
        AddItem(std::make_unique<TLogListItem>(
            Kind(FLogType), 0, executed.Prepared ? QStringLiteral("Prepared ") : QString(), 1));
    }
    // An empty result still shows "=> 0 Records"; a failed command shows only its error.
    if (executed.HasRecordset && !executed.Failed)
        AddTextFmt(FLogType, QStringLiteral("=> %d Records"), {executed.RecordCount}, 1);
    ErrorCheck(executed.Failed, executed.Error);
}

// For example, erMoveNext on the data set Runs gives "MoveNext 'Runs'".
void TAdoLogHandler::RecordsetChangeComplete(TEventReason reason, const QString &dataSetName, bool failed,
                                             const QString &error)
{
    AddTextFmt(FLogType, QStringLiteral("%s '%s'"),
               {TEnumStrings<TEventReason, TEnumFilterPrefix>::AsString(reason), dataSetName}, 1);
    ErrorCheck(failed, error);
}

void TAdoLogHandler::RecordChangeComplete(TEventReason reason, const QString &dataSetName, int count,
                                          bool failed, const QString &error)
{
    AddTextFmt(FLogType, QStringLiteral("%s '%s' => %d Records"),
               {TEnumStrings<TEventReason, TEnumFilterPrefix>::AsString(reason), dataSetName, count}, 1);
    ErrorCheck(failed, error);
}

// Called last by each event, so the error stands below the line it belongs to. The driver's text
// is passed as an argument, not as the format, so a percent sign in it is not taken for a
// placeholder.
void TAdoLogHandler::ErrorCheck(bool failed, const QString &error)
{
    if (!failed)
        return;
    if (error.isEmpty())
        AddText(FLogType, QStringLiteral("=> Errors Occured"), 1);
    else
        AddTextFmt(FLogType, QStringLiteral("=> %s"), {error}, 1);
}

void SetAdoLogConnection(IAdoLogConnection *connection)
{
    if (connection) {
        // The connection watched before reports no more: it would hold a handler that may go.
        if (WatchedConnection && WatchedConnection != connection && !WatchedConnection->Destroying())
            WatchedConnection->HookLog(nullptr);
        WatchedConnection = connection;
        // The new connection takes on the handler's present state: a disabled handler passes
        // false, which unhooks it.
        if (CurrentHandler)
            CurrentHandler->Hook(CurrentHandler->Enabled());
        return;
    }
    if (WatchedConnection && !WatchedConnection->Destroying())
        WatchedConnection->HookLog(nullptr);
    WatchedConnection = nullptr;
}

IAdoLogConnection *AdoLogConnection()
{
    return WatchedConnection;
}

// The shared pointer keeps the handler alive while the caller writes. Null stands for both no
// handler and a disabled one, so callers need a single test.
std::shared_ptr<TAdoLogHandler> TDbLogger::Enabled()
{
    std::shared_ptr<TAdoLogHandler> handler = DataLog::TLogVar::Handler();
    return handler && handler->Enabled() ? handler : nullptr;
}

void TDbLogger::LogConnect(TLogTypeDB logType, const QString &msg)
{
    if (const auto handler = Enabled()) {
        handler->AddText(logType, QStringLiteral("Connection String ="), 0);
        handler->AddSplitText(logType, msg, 1);
    }
}

void TDbLogger::LogOpen(TLogTypeDB logType, const QString &msg)
{
    if (const auto handler = Enabled())
        handler->LogOpen(logType, ltdParameter, msg);
}

void TDbLogger::LogClose(TLogTypeDB logType, const QString &msg)
{
    if (const auto handler = Enabled())
        handler->LogClose(logType, ltdCommon, msg);
}

// The level must not be negative: the cast would turn -1 into 4294967295. The same holds for
// LogStrings and LogPropList.
void TDbLogger::LogMessage(TLogTypeDB logType, const QString &msg, int level)
{
    if (const auto handler = Enabled())
        handler->AddText(logType, msg, std::uint32_t(level));
}

void TDbLogger::LogStrings(TLogTypeDB logType, const QStringList &lines, int level)
{
    if (const auto handler = Enabled())
        handler->AddStrings(logType, lines, std::uint32_t(level));
}

void TDbLogger::LogPropList(TLogTypeDB logType, const TPropList &list, int level)
{
    if (const auto handler = Enabled())
        handler->AddPropList(logType, list, std::uint32_t(level));
}

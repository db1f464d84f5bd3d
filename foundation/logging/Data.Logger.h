#pragma once

#include "foundation/logging/Logging.Factory.h"

#include <QVariant>

#include <utility>
#include <vector>

// The log of the result database: its log types, the handler that watches one database connection and
// the data sets on it, the variable of its current handler and the logger through which the database
// layer writes its lines. Hooks, LogOpen, LogClose and the logger run on the main thread; the handler
// hands its items to the log's own thread.

MORV_ENUM(TLogTypeDB, ltdCommon, ltdConnect, ltdCreate, ltdNode, ltdProperty, ltdModel, ltdPoint, ltdPass,
          ltdResult, ltdScanner, ltdConsole, ltdParameter, ldtOther);
using TLogTypesDB = TEnumSetOf<TLogTypeDB>;

// Why a data set's records changed; the log shows the name without "er".
MORV_ENUM(TEventReason, erAddNew, erDelete, erUpdate, erUndoUpdate, erUndoAddNew, erUndoDelete, erRequery,
          erResynch, erClose, erMove, erFirstChange, erMoveFirst, erMoveNext, erMovePrevious, erMoveLast);

// A command that ran on a connection.
struct TAdoExecuted
{
    QString CommandText;
    // Name and value of each bound parameter, in binding order.
    std::vector<std::pair<QString, QVariant>> Parameters;
    bool Prepared = false;
    // The command returned rows; RecordCount is how many.
    bool HasRecordset = false;
    int RecordCount = 0;
    bool Failed = false;
    // The driver's error text; empty when it gave none.
    QString Error;
};

// What a connection and its data sets report while the log watches them.
class IAdoLogEvents
{
public:
    virtual void ExecuteComplete(const TAdoExecuted &executed) = 0;
    virtual void RecordsetChangeComplete(TEventReason reason, const QString &dataSetName, bool failed,
                                         const QString &error) = 0;
    virtual void RecordChangeComplete(TEventReason reason, const QString &dataSetName, int count, bool failed,
                                      const QString &error) = 0;

protected:
    ~IAdoLogEvents() = default;
};

// A data set that reports to the events it is hooked to (none: it reports nothing).
class IAdoLogDataSet
{
public:
    virtual void HookLog(IAdoLogEvents *events) = 0;

protected:
    ~IAdoLogDataSet() = default;
};

// A connection that reports to the events it is hooked to, and hooks its data sets alike.
class IAdoLogConnection
{
public:
    virtual void HookLog(IAdoLogEvents *events) = 0;
    // While the connection is being destroyed its hooks are left alone.
    virtual bool Destroying() const = 0;

protected:
    ~IAdoLogConnection() = default;
};

// The database log's handler: the last one created is the current one. Enabled, it hooks the watched
// connection and its data sets; disabled, it unhooks them.
class TAdoLogHandler : public TLogHandlerOf<TLogTypeDB, TLogTypesDB>, public IAdoLogEvents
{
public:
    explicit TAdoLogHandler(std::unique_ptr<TLogBuild> builder);
    ~TAdoLogHandler() override;

    // The current handler; nullptr when none exists. One per process, as the database log is one file.
    static TAdoLogHandler *Current();
    // The log type of console entries (ltdCommon until the factory sets ltdConsole).
    static TLogTypeDB ConsoleType();
    static void SetConsoleType(TLogTypeDB value);
    // Hooks a data set to the current handler; nothing without one.
    static void AddDataSet(IAdoLogDataSet &dataSet);
    static void RemoveDataSet(IAdoLogDataSet &dataSet);

    void SetEnable(bool value) override;
    // Connection and data-set events go under logType from now on, parameter lines under parType.
    void LogOpen(TLogTypeDB logType, TLogTypeDB parType, const QString &msg);
    // Then closeType is the type of the events.
    void LogClose(TLogTypeDB logType, TLogTypeDB closeType, const QString &msg);
    // Only while enabled: the events go under the console type, beginning with "Open Console".
    void LogConsole();
    TLogTypeDB LogType() const { return FLogType; }

    void ExecuteComplete(const TAdoExecuted &executed) override;
    void RecordsetChangeComplete(TEventReason reason, const QString &dataSetName, bool failed,
                                 const QString &error) override;
    void RecordChangeComplete(TEventReason reason, const QString &dataSetName, int count, bool failed,
                              const QString &error) override;

private:
    friend void SetAdoLogConnection(IAdoLogConnection *connection);
    void Hook(bool on);
    void ErrorCheck(bool failed, const QString &error);

    TLogTypeDB FLogType = ltdCommon;
    TLogTypeDB FParType = ltdParameter;
};

// Makes connection the one the database log watches and hooks it to the current handler while that is
// enabled; nullptr, given before a watched connection goes, unhooks it. One per process, as the log is.
void SetAdoLogConnection(IAdoLogConnection *connection);
// The connection the database log watches; nullptr for none.
IAdoLogConnection *AdoLogConnection();

namespace DataLog {

using TLogHandlerData = TAdoLogHandler;
using TLogVar = TLogHandlerVar<TLogHandlerData>;

} // namespace DataLog

// The factory of a database log: its list items join their details with ", ".
template <class TType, class TVar>
class TAdoLogFactory : public TLogFactoryOf<TType, TVar>
{
protected:
    TListFormats GetListFormats() const override { return {{QString(), QStringLiteral(", "), QString()}}; }
};

// How the database layer writes its log lines. Each operation does nothing while no database log
// handler exists or it is disabled.
class TDbLogger
{
public:
    // "Connection String =", then the message's lines one level deeper.
    static void LogConnect(TLogTypeDB logType, const QString &msg);
    // "Open " + msg; the events go under logType, their parameters under ltdParameter.
    static void LogOpen(TLogTypeDB logType, const QString &msg);
    // "Close " + msg; the events go under ltdCommon again.
    static void LogClose(TLogTypeDB logType, const QString &msg);
    static void LogMessage(TLogTypeDB logType, const QString &msg, int level);
    static void LogStrings(TLogTypeDB logType, const QStringList &lines, int level);
    static void LogPropList(TLogTypeDB logType, const TPropList &list, int level);

private:
    // The current handler while it is enabled.
    static std::shared_ptr<TAdoLogHandler> Enabled();
};

#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "foundation/base/Monitor.h"
#include "foundation/diagnostics/ExceptionHook.h"
#include "foundation/logging/Logging.Build.h"
#include "foundation/logging/Logging.Item.h"
#include "foundation/logging/Logging.Properties.h"

#include <QDateTime>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class TLogProvider;
class TPropList;

// What a remote viewer may ask of a log: its names without the prefix are the command texts
// "Enable", "Disable", "Silent" and "Noisy".
MORV_ENUM(TLogCommand, lcEnable, lcDisable, lcSilent, lcNoisy);
using TLogCommandStrings = TEnumStrings<TLogCommand, TEnumFilterPrefix>;

MORV_ENUM(THandlerType, htStandard, htSections);

// Describes a log; written at the start of text and tagged logs.
struct TLogHeader
{
    QString Name;
    THandlerType Handler = htStandard;
    QString Title;
    QString Description;
    QString TypeName;
    QDateTime Date;
};

// A log window that shows the counters of a log. Called on the thread that logs the counted item, so
// a window hands the count to the main thread itself.
class ILogManager
{
public:
    virtual ~ILogManager() = default;
    virtual void ShowTickerCount(int count) = 0;
    virtual void ShowErrorCount(int count) = 0;
};

// One protocol log: the code that logs hands items to it; it queues them for its provider thread, which
// builds them into the output of the builder the handler was created with. Adding does not look at
// Enabled: the logging code tests Enabled before it builds items. Any thread may add items.
//
// The handler is configured (properties, manager, filter, time format, header) before Open; then the
// output is open and the handler enabled until Close.
//
// A class that overrides Filter calls Shutdown() in its destructor, so that the final drain still
// filters with it.
class TLogHandler
{
public:
    using TLogItemHandler = std::function<void(TLogItem &item)>;

    TLogHandler(TLogFamily &family, std::unique_ptr<TLogBuild> builder);
    virtual ~TLogHandler();
    TLogHandler(const TLogHandler &) = delete;
    TLogHandler &operator=(const TLogHandler &) = delete;

    TLogFamily &Family() const { return FFamily; }
    TLogProvider &Provider() const { return *FProvider; }

    // The builder's, agent's and view settings; may be absent. The handler is their only holder.
    ILogProperties *Properties() const { return FProperties.get(); }
    void SetProperties(std::shared_ptr<ILogProperties> properties) { FProperties = std::move(properties); }
    // The window that shows the counters; not owned, may be absent.
    ILogManager *Manager() const { return FManager; }
    void SetManager(ILogManager *manager) { FManager = manager; }

    bool Enabled() const { return FEnabled; }
    virtual void SetEnable(bool value);
    bool Silent() const { return FSilent; }
    // Leaving silence lets the provider build the items collected meanwhile at once.
    virtual void SetSilent(bool value);

    TLogHeader Header;

    void SetTimeFormat(TTimeFormat value);
    TTimeFormat GetTimeFormat() const;

    // The builder's Open, then enabled.
    void Open();
    // Disabled; what is queued is built, then the builder's Close. Items added later are built into
    // nothing.
    void Close();
    void ConfigBuilder();

    void Command(TLogCommand value);
    // Whether the builder passes item on to the output.
    virtual bool Filter(const TLogItem &item) = 0;

    // The handler takes the item; a ticker item counts as ticker, an error item as error.
    TLogItemPtr AddItem(std::unique_ptr<TLogItem> item);
    void AddItems(std::vector<std::unique_ptr<TLogItem>> items);
    // A text of the null type at level 0.
    TLogItemPtr AddMessage(const QString &value);
    TLogItemPtr AddSysMsg(const QString &value);
    // With begin, an empty line before it.
    void AddSection(const QString &value, bool beginSection);
    void AddEmpty();
    // The error item, then the message of each inner exception at level 1, outermost first. Calls
    // ClearLogs first.
    TLogItemPtr AddException(const std::exception &error);
    // Reads one item of the given type from stream and adds it.
    TLogItemPtr Import(int itemType, QIODevice &stream);
    void ExportLogList(const TLogItemHandler &handler);

    // Dump and list formats of the family, then the name table of the log types.
    void ToStream(QIODevice &stream) const;
    void FromStream(QIODevice &stream);

    void Clear();
    int TickerCount() const { return FTickerCount; }
    int ErrorCount() const { return FErrorCount; }
    // Items the full queue made room for since the handler was created.
    std::uint64_t DroppedCount() const;

    // While set, the handler stands in front of the application-wide exception handler: that one
    // still runs first, then an enabled handler logs the exception. Cleared, the replaced handler is
    // back; a handler that goes clears it. Main thread only.
    bool CatchException() const { return FCatchException; }
    void SetCatchException(bool value);

protected:
    // Called before an exception is logged.
    virtual void ClearLogs() {}
    // Stops the provider after its final drain; later calls do nothing.
    void Shutdown();
    // Every queued item is built again (after the filter changed).
    void Rebuild();
    TMonitor &Lock() { return FLock; }

private:
    TLogFamily &FFamily;
    std::shared_ptr<ILogProperties> FProperties;
    ILogManager *FManager = nullptr;
    std::atomic<bool> FEnabled{false};
    std::atomic<bool> FSilent{false};
    std::atomic<int> FTickerCount{0};
    std::atomic<int> FErrorCount{0};
    TMonitor FLock{QStringLiteral("Log-Handler")};
    std::unique_ptr<TLogProvider> FProvider;
    bool FCatchException = false;
    TExceptionHandler FOrigHandleException;
};

/*
 * Takes the entries of one protocol, wraps them as items and queues them in a provider that builds
 * them into the output. The various ways of adding an entry end in AddItem, which also counts
 * tickers and errors for the manager, if there is one. Opening the output comes before enabling
 * the log; closing runs the other way round, with the queue worked off in between. Shutdown gives
 * up the provider for good, so no call that needs it may follow.
 */
#include "foundation/logging/Logging.Handler.h"

#include "foundation/base/Global.h"
#include "foundation/logging/Logging.Items.h"
#include "foundation/logging/Logging.Provider.h"

TLogHandler::TLogHandler(TLogFamily &family, std::unique_ptr<TLogBuild> builder)
    : FFamily(family), FProvider(std::make_unique<TLogProvider>(*this, std::move(builder)))
{
    Header.Handler = htStandard;
    Header.TypeName = family.EnumTypeName();
    Header.Date = QDateTime::currentDateTime();
    family.SetCurrentHandler(this);
}

TLogHandler::~TLogHandler()
{
    // The installed exception handler holds a pointer to this object, so it is taken out before
    // anything is torn down.
    SetCatchException(false);
    Shutdown();
    FFamily.ReleaseHandler(this);
}

void TLogHandler::Shutdown()
{
    // The destructor comes here again after an explicit Shutdown and then finds nothing to do.
    if (!FProvider)
        return;
    SetEnable(false);
    // What is still queued is built into the open output before it closes.
    FProvider->Stop();
    FProvider->WithBuilder([](TLogBuild &builder) { builder.Close(); });
    FProvider.reset();
}

void TLogHandler::Rebuild()
{
    FProvider->Reset();
}

void TLogHandler::SetEnable(bool value)
{
    FEnabled = value;
}

void TLogHandler::SetSilent(bool value)
{
    // The flag changes before the signal, or the woken provider could still find the log silent.
    FSilent = value;
    if (!value)
        FProvider->Signal();
}

void TLogHandler::SetTimeFormat(TTimeFormat value)
{
    // The format belongs to the family, so a change reaches whatever else uses that family.
    FFamily.SetTimeFormat(value);
}

TTimeFormat TLogHandler::GetTimeFormat() const
{
    return FFamily.TimeFormat();
}

void TLogHandler::Open()
{
    // If opening throws, the log is not enabled.
    FProvider->WithBuilder([](TLogBuild &builder) { builder.Open(); });
    SetEnable(true);
}

// Unlike Shutdown this keeps the provider, so the log can be opened again.
void TLogHandler::Close()
{
    SetEnable(false);
    // Lines logged while the log was open are written before it closes.
    FProvider->Flush();
    FProvider->WithBuilder([](TLogBuild &builder) { builder.Close(); });
}

void TLogHandler::ConfigBuilder()
{
    FProvider->WithBuilder([](TLogBuild &builder) { builder.Configure(); });
}

void TLogHandler::Command(TLogCommand value)
{
    switch (value) {
    case lcEnable:
        SetEnable(true);
        break;
    case lcDisable:
        SetEnable(false);
        break;
    case lcSilent:
        SetSilent(true);
        break;
    case lcNoisy:
        SetSilent(false);
        break;
    }
}

// Does not check whether the log is enabled; that is left to the caller, as the exception handler
// below does.
TLogItemPtr TLogHandler::AddItem(std::unique_ptr<TLogItem> item)
{
    TLogItemPtr added(std::move(item));
    // Read before the item goes to the provider, whose thread may work on it from then on.
    const TDecorType decoration = added->Decoration();
    FProvider->Add(added);
    if (decoration == dtTicker) {
        const int count = ++FTickerCount;
        if (FManager)
            FManager->ShowTickerCount(count);
    } else if (decoration == dtError) {
        const int count = ++FErrorCount;
        if (FManager)
            FManager->ShowErrorCount(count);
    }
    return added;
}

void TLogHandler::AddItems(std::vector<std::unique_ptr<TLogItem>> items)
{
    for (std::unique_ptr<TLogItem> &item : items)
        AddItem(std::move(item));
}

TLogItemPtr TLogHandler::AddMessage(const QString &value)
{
    return AddItem(std::make_unique<TLogText>(TLogKind{&FFamily}, value, 0));
}

TLogItemPtr TLogHandler::AddSysMsg(const QString &value)
{
    return AddItem(std::make_unique<TLogSystem>(TLogKind{&FFamily}, value, 0));
}

void TLogHandler::AddSection(const QString &value, bool beginSection)
{
    // Beginning a section adds two items, the empty one and the section; ending it adds one.
    if (beginSection)
        AddEmpty();
    AddItem(std::make_unique<TLogSection>(TLogKind{&FFamily}, value, beginSection));
}

void TLogHandler::AddEmpty()
{
    AddItem(std::make_unique<TLogEmpty>(TLogKind{&FFamily}));
}

TLogItemPtr TLogHandler::AddException(const std::exception &error)
{
    ClearLogs();
    TLogItemPtr item = AddItem(std::make_unique<TLogException>(TLogKind{&FFamily}, error));
    // The causes follow as plain texts, all at level 1: an error caused by B, itself caused by C,
    // gives one exception item and then B and C side by side. The caller gets the item of the
    // outer error.
    for (const std::exception *inner = InnerOf(error); inner; inner = InnerOf(*inner))
        AddItem(std::make_unique<TLogText>(TLogKind{&FFamily}, TLogException::ErrorText(*inner), 1));
    return item;
}

void TLogHandler::SetCatchException(bool value)
{
    // Switching on twice would save this log's own handler as the original one, which would then
    // call itself without end.
    if (value == FCatchException)
        return;
    FCatchException = value;
    if (!value) {
        SetApplicationExceptionHandler(std::move(FOrigHandleException));
        FOrigHandleException = nullptr;
        return;
    }
    FOrigHandleException = ApplicationExceptionHandler();
    SetApplicationExceptionHandler([this](const std::exception_ptr &error) {
        // The earlier handler runs first and also while the log is disabled, so logging does not
        // replace the program's own treatment of the error.
        if (FOrigHandleException)
            FOrigHandleException(error);
        if (!Enabled())
            return;
        try {
            // Rethrowing is the way to get from the pointer back to the typed object. What does
            // not derive from std::exception lands in the second branch, where the text has to be
            // taken while that exception is still current.
            std::rethrow_exception(error);
        } catch (const std::exception &object) {
            AddException(object);
        } catch (...) {
            ClearLogs();
            AddItem(std::make_unique<TLogException>(TLogKind{&FFamily}, TLogException::CurrentErrorText()));
        }
    });
}

TLogItemPtr TLogHandler::Import(int itemType, QIODevice &stream)
{
    // Imported items pass through AddItem as well, so they raise the ticker and error counts.
    return AddItem(FFamily.CreateItem(itemType, stream));
}

void TLogHandler::ExportLogList(const TLogItemHandler &handler)
{
    FProvider->LogList().ForEach(handler);
}

void TLogHandler::ToStream(QIODevice &stream) const
{
    // Formats come before names; FromStream reads them in the same order, so both must change
    // together.
    FFamily.FormatToStream(stream);
    FFamily.NamesToStream(stream);
}

void TLogHandler::FromStream(QIODevice &stream)
{
    FFamily.FormatFromStream(stream);
    FFamily.NamesFromStream(stream);
}

void TLogHandler::Clear()
{
    FProvider->Clear();
    // The counts restart with the emptied list, and the manager is told so that its display does
    // not keep the old numbers.
    FTickerCount = 0;
    FErrorCount = 0;
    if (FManager) {
        FManager->ShowTickerCount(0);
        FManager->ShowErrorCount(0);
    }
}

std::uint64_t TLogHandler::DroppedCount() const
{
    return FProvider->LogList().DroppedCount();
}

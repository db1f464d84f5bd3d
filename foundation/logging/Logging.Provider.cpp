#include "foundation/logging/Logging.Provider.h"

#include "foundation/logging/Logging.Handler.h"
#include "foundation/logging/Logging.Items.h"

#include <QCoreApplication>

TLogProvider::TLogProvider(TLogHandler &handler, std::unique_ptr<TLogBuild> builder)
    : FHandler(handler), FBuilder(std::move(builder))
{
    setObjectName(QStringLiteral("Log-Builder: ") + QString::fromLatin1(metaObject()->className()));
    FBuilder->SetProvider(this);
    start();
}

TLogProvider::~TLogProvider()
{
    Stop();
}

void TLogProvider::Add(TLogItemPtr item)
{
    FLogList.Add(std::move(item));
    Signal();
}

// The builder and the queue change together under the build lock: a drain in between would build
// items twice after a reset, or write items of the old output into the cleared one.
void TLogProvider::Reset()
{
    WithBuilder([this](TLogBuild &builder) {
        builder.Reset();
        FLogList.Reset();
    });
    Signal();
}

void TLogProvider::Clear()
{
    WithBuilder([this](TLogBuild &builder) {
        builder.Clear();
        FLogList.Clear();
    });
    Signal();
}

void TLogProvider::Signal()
{
    {
        const std::lock_guard lock(FEventLock);
        FSignalled = true;
    }
    FEvent.notify_one();
}

void TLogProvider::Stop()
{
    {
        const std::lock_guard lock(FEventLock);
        FTerminate = true;
    }
    FEvent.notify_one();
    wait();
}

bool TLogProvider::Wait()
{
    std::unique_lock lock(FEventLock);
    FEvent.wait(lock, [this] { return FSignalled || FTerminate; });
    FSignalled = false;
    return !FTerminate;
}

void TLogProvider::Drain()
{
    const std::lock_guard lock(FBuildLock);
    const auto buildQueued = [this] {
        while (const TLogItemPtr item = FLogList.Next())
            FBuilder->BuildItem(item);
    };
    const std::uint64_t dropped = FLogList.TakeDropped();
    buildQueued();
    // Said after the queued items are built, so that the message itself pushes none of them out.
    if (dropped > 0) {
        FHandler.AddSysMsg(QCoreApplication::translate(
                               "Logging.Provider", "%1 Log-Einträge verworfen: die Warteschlange war voll")
                               .arg(dropped));
        buildQueued();
    }
    if (FBuilder->HasLines())
        FBuilder->AfterDrain();
}

void TLogProvider::run()
{
    QString failure;
    try {
        while (Wait())
            if (!FHandler.Silent())
                Drain();
        if (WithBuilder([](TLogBuild &builder) { return builder.DrainOnStop(); }))
            Drain();
        return;
    } catch (...) {
        failure = TLogException::CurrentErrorText();
    }
    FFailed = true;
    try {
        WithBuilder([&](TLogBuild &builder) { builder.LogError(failure); });
    } catch (...) {
        // The output itself failed; the signal below is all that is left.
    }
    emit LogFailed(failure);
}

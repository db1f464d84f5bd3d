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
    // The thread said under this lock that it ended (Flushed): taken once more, it orders what the
    // thread did before whatever the caller frees next, also for the thread sanitizer, which does not see
    // inside Qt's wait.
    const std::lock_guard lock(FEventLock);
}

void TLogProvider::Flush()
{
    if (QThread::currentThread() == this)
        return;
    std::unique_lock lock(FEventLock);
    if (FEnded)
        return;
    const std::uint64_t wanted = ++FFlushWanted;
    FSignalled = true;
    FEvent.notify_one();
    FFlushed.wait(lock, [&] { return FFlushDone >= wanted || FEnded; });
}

bool TLogProvider::Wait(std::uint64_t &flushes)
{
    std::unique_lock lock(FEventLock);
    FEvent.wait(lock, [this] { return FSignalled || FTerminate; });
    FSignalled = false;
    flushes = FFlushWanted;
    return !FTerminate;
}

void TLogProvider::Flushed(std::uint64_t flushes, bool ended)
{
    const std::lock_guard lock(FEventLock);
    FFlushDone = flushes;
    FEnded = ended;
    FFlushed.notify_all();
}

void TLogProvider::Drain()
{
    const std::lock_guard lock(FBuildLock);
    // An item the output refused stays queued for the next drain, and this drain ends.
    const auto buildQueued = [this] {
        while (const TLogItemPtr item = FLogList.Next()) {
            FBuilder->BuildItem(item);
            if (FBuilder->TakeRefused()) {
                FLogList.StepBack();
                return;
            }
        }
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
    std::uint64_t flushes = 0;
    try {
        while (Wait(flushes)) {
            if (!FHandler.Silent())
                Drain();
            Flushed(flushes, false);
        }
        if (WithBuilder([](TLogBuild &builder) { return builder.DrainOnStop(); }))
            Drain();
        Flushed(flushes, true);
        return;
    } catch (...) {
        failure = TLogException::CurrentErrorText();
    }
    FFailed = true;
    Flushed(flushes, true);
    try {
        WithBuilder([&](TLogBuild &builder) { builder.LogError(failure); });
    } catch (...) {
        // The output itself failed; the signal below is all that is left.
    }
    emit LogFailed(failure);
}

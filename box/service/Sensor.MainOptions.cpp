/*
 * Carries writes to the box options over to the main thread and deals with what fails there. Each
 * write becomes a closure that Run executes or queues, paired with a handler: LogFailure for the
 * drivers' writes, the box layer's error display for Write.
 */
#include "box/service/Sensor.MainOptions.h"

#include "box/protocol/Sensor.Logger.h"
#include "box/service/Sensor.Sync.h"
#include "box/transport/Sensor.Manager.h"

namespace {
void LogFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        TLogger::Error(failure);
    }
}
} // namespace

void TMainOptions::SetSlotModel(TSensorNum sn, TBoxType model)
{
    Run([sn, model](IBoxOptions &options) { options.SetSlotModel(sn, model); }, &LogFailure);
}

void TMainOptions::SetSequence(TMessIndex index, TReihung kind)
{
    Run([index, kind](IBoxOptions &options) { options.SetSequence(index, kind); }, &LogFailure);
}

void TMainOptions::Save()
{
    Run([](IBoxOptions &options) { options.Save(); }, &LogFailure);
}

void TMainOptions::Write(std::function<void(IBoxOptions &options)> work)
{
    Run(std::move(work), &TDeviceManager::SyncHandleException);
}

void TMainOptions::Run(std::function<void(IBoxOptions &options)> work, TFailed failed)
{
    // Captures the options object and not this, so a queued call needs only the program's options
    // to be still alive. The catch sits inside the closure because a queued run has no caller to
    // raise to.
    auto run = [&options = FOptions, work = std::move(work), failed] {
        try {
            work(options);
        } catch (const std::exception &) {
            failed(std::current_exception());
        }
    };
    if (IsMainThread())
        run();
    else
        QueueToMain(std::move(run));
}

#pragma once

#include "box/drivers/Sensor.BoxOptions.h"

#include <exception>
#include <functional>

// The program's box options as the drivers and the driver factory reach them from whatever thread they
// run on (a slot's ticker, a window's task, the port check, the main thread). The main thread reads and
// writes the same options (the options dialog) and saves them: every write and save goes there, in the
// order asked for, queued from another thread and at once on the main thread itself; reads go straight
// through.
class TMainOptions final : public IBoxOptions
{
public:
    explicit TMainOptions(IBoxOptions &options) : FOptions(options) {}

    // The drivers' writes. Never raise: a failure, later or at once, goes to the traffic log, as the
    // drivers keep their settings without a caller to tell.
    TBoxType SlotModel(TSensorNum sn) const override { return FOptions.SlotModel(sn); }
    void SetSlotModel(TSensorNum sn, TBoxType model) override;
    TMessIndex SequenceIndex() const override { return FOptions.SequenceIndex(); }
    TReihung SequenceKind() const override { return FOptions.SequenceKind(); }
    void SetSequence(TMessIndex index, TReihung kind) override;
    void Save() override;

    // Runs work with the program's options on the main thread, as the writes above; a failure is shown
    // as the box layer's errors are (TDeviceManager).
    void Write(std::function<void(IBoxOptions &options)> work);

private:
    using TFailed = void (*)(std::exception_ptr error);
    void Run(std::function<void(IBoxOptions &options)> work, TFailed failed);

    IBoxOptions &FOptions;
};

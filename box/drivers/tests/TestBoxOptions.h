#pragma once

#include "box/drivers/Sensor.BoxOptions.h"
#include "foundation/base/Global.h"

#include <atomic>
#include <thread>

// The box options in plain fields, with the values a first program start reads.
struct TestBoxValues
{
    TBoxType SensType = btNone;
    TBoxType SensRefType = btNone;
    TMessIndex MessIndex{1, 0};
    TReihung MessModus = rSingle;
};

// The box options of the tests: Save keeps a copy of the fields in Saved, which stands for what the
// next program start would read, or raises EMorvellant with SaveError when that is set. The program's
// options are written on one thread, the main thread: writes and saves on any other thread than the one
// that made this object are counted.
struct TestBoxOptions : IBoxOptions, TestBoxValues
{
    TestBoxValues Saved;
    int Saves = 0;
    QString SaveError;
    const std::thread::id Owner = std::this_thread::get_id();
    std::atomic<int> ForeignWrites{0};

    TBoxType SlotModel(TSensorNum sn) const override { return sn == snMain ? SensType : SensRefType; }
    void SetSlotModel(TSensorNum sn, TBoxType model) override
    {
        NoteWrite();
        (sn == snMain ? SensType : SensRefType) = model;
    }
    TMessIndex SequenceIndex() const override { return MessIndex; }
    TReihung SequenceKind() const override { return MessModus; }
    void SetSequence(TMessIndex index, TReihung kind) override
    {
        NoteWrite();
        MessIndex = index;
        MessModus = kind;
    }
    void Save() override
    {
        NoteWrite();
        if (!SaveError.isEmpty())
            throw EMorvellant(SaveError);
        Saved = static_cast<const TestBoxValues &>(*this);
        ++Saves;
    }

private:
    void NoteWrite()
    {
        if (std::this_thread::get_id() != Owner)
            ++ForeignWrites;
    }
};

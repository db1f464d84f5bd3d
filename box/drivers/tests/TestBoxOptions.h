#pragma once

#include "box/drivers/Sensor.BoxOptions.h"
#include "foundation/base/Global.h"

// The box options in plain fields, with the values a first program start reads.
struct TestBoxValues
{
    TBoxType SensType = btNone;
    TBoxType SensRefType = btNone;
    TMessIndex MessIndex{1, 0};
    TReihung MessModus = rSingle;
};

// The box options of the tests: Save keeps a copy of the fields in Saved, which stands for what the
// next program start would read, or raises EMorvellant with SaveError when that is set.
struct TestBoxOptions : IBoxOptions, TestBoxValues
{
    TestBoxValues Saved;
    int Saves = 0;
    QString SaveError;

    TBoxType SlotModel(TSensorNum sn) const override { return sn == snMain ? SensType : SensRefType; }
    void SetSlotModel(TSensorNum sn, TBoxType model) override
    {
        (sn == snMain ? SensType : SensRefType) = model;
    }
    TMessIndex SequenceIndex() const override { return MessIndex; }
    TReihung SequenceKind() const override { return MessModus; }
    void SetSequence(TMessIndex index, TReihung kind) override
    {
        MessIndex = index;
        MessModus = kind;
    }
    void Save() override
    {
        if (!SaveError.isEmpty())
            throw EMorvellant(SaveError);
        Saved = static_cast<const TestBoxValues &>(*this);
        ++Saves;
    }
};

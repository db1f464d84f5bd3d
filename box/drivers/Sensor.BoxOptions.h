#pragma once

#include "box/protocol/Sensor.Types.h"

// What the box layer keeps in the program's options: the model last detected in each slot, which the
// slot's driver factory expects at the next start, and the newer model's measurement sequence. The
// program's options implement it; the box layer's tests give a stand-in.
//
// Threads: the driver factory reads a slot's model on the thread that sets its model; the newer
// model's driver reads the sequence when it is made and writes it back and saves when it is freed, on
// the thread that frees it. The sensor service hands its factories and drivers a form of the options
// that carries every write and save to the main thread (TMainOptions).
class IBoxOptions
{
public:
    virtual ~IBoxOptions() = default;

    // The model stored for a slot (the main or the reference box).
    virtual TBoxType SlotModel(TSensorNum sn) const = 0;
    virtual void SetSlotModel(TSensorNum sn, TBoxType model) = 0;

    // The newer model's sequence: the index of the next measurement and the kind of sequence.
    virtual TMessIndex SequenceIndex() const = 0;
    virtual TReihung SequenceKind() const = 0;
    virtual void SetSequence(TMessIndex index, TReihung kind) = 0;

    // Writes the options where they are kept; raises what that store raises.
    virtual void Save() = 0;
};

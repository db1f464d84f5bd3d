#pragma once

#include "box/protocol/Sensor.Types.h"

#include <memory>

template <class T>
class TRegItem;

// Numbers the measurements of a measuring sequence as a box does: Ident counts the sequences,
// Messung the measurement within one (0 in single mode, 1 to N in a sequence of N).
class TAutoSim
{
public:
    TReihung Reihung() const { return FReihung; }
    // A different kind is stored and the index normalised for it.
    void SetReihung(TReihung value);
    TMessIndex MessIndex() const { return FMessIndex; }
    // Takes a stored index as it is; the kind's normalising happens at the next step.
    void SetMessIndex(TMessIndex value) { FMessIndex = value; }

    // The settings items "Index" and "Reihung" in front of next; answers the first of them.
    std::unique_ptr<TRegItem<void>> RegItems(std::unique_ptr<TRegItem<void>> next);

    // Back to the first measurement of the first sequence.
    void Clear();
    // The next measurement's number.
    void Next();
    // An automatic sequence has measurements left.
    bool More() const;
    // An automatic sequence starts again at its first measurement.
    void Cancel();
    TAuto Auto() const;

private:
    class TReihungItem;
    void Normalize();

    TReihung FReihung = rSingle;
    TMessIndex FMessIndex{1, 0};
};

#pragma once

#include "foundation/base/ClassesX.IntObject.h"
#include "foundation/physics/Physics.h"

#include <QString>

#include <cstdint>
#include <vector>

using TData = std::vector<double>;

// One sampled curve of a measurement (force or travel): the values as doubles with the time between
// two samples (seconds), their unit and the zero index, the sample at which time 0 lies. Missing
// values are NaN; NaN samples never meet a search test.
// The text form (IText) of a plain curve is that of TTextObject: none.
class TRowType : public TTextObject
{
public:
    TRowType();
    ~TRowType() override;

    // Drops the values and sets the zero index to 0.
    virtual void Clear();

    const TData &Profile() const { return FData; }
    TPhysUnit Physic() const { return FPhysic; }
    void SetPhysic(TPhysUnit unit) { FPhysic = unit; }
    double Delta() const { return FDelta; }
    void SetDelta(double delta) { FDelta = delta; }
    std::int32_t Null() const { return FNull; }
    std::int32_t IncrPerMeter() const { return FIncrPerMeter; }

    // Asking a missing channel answers false too.
    static bool Exists(const TRowType *row) { return row && !row->FData.empty(); }
    int Len() const { return static_cast<int>(FData.size()); }
    // A different length replaces the values by zeros.
    void SetLen(int len);
    int Last() const { return Len() - 1; }

    // NaN outside the row; Put ignores an index outside the row.
    double Get(int index) const;
    void Put(int index, double value);
    // The value at a time in seconds, NaN outside the row.
    double Value(double time) const;
    double GetTime(int index) const;

    // Each scans upward from max(from, 0) for the first sample that is greater than (CrossUp), at least
    // (CrossHigh), at most (CrossDown) or less than (CrossLow) value; without one index stays at the
    // start and the answer is false.
    bool CrossUp(int from, double value, int &index) const;
    bool CrossDown(int from, double value, int &index) const;
    bool CrossHigh(int from, double value, int &index) const;
    bool CrossLow(int from, double value, int &index) const;

    // The largest sample with from <= i < to, never below the smallest positive normal double.
    double Maximum(int fromInd, int toInd) const;
    // The mean of the samples with from <= i < to (the sample at from when the range is empty after
    // clamping), NaN when the range does not meet the row.
    double Average(int fromInd, int toInd) const;
    // Zero index := the first sample above fzero (0 when there is none).
    void ZeroAdjust(double fzero);

protected:
    // Clamps a range to the row; false when the row is empty, from lies beyond the end or to < from.
    bool ClampRange(int &fromInd, int &toInd) const;
    void CopyFrame(const TRowType &source);

    TData FData;
    TPhysUnit FPhysic = pu_Kein;
    double FDelta = 0.0;
    std::int32_t FNull = 0;
    std::int32_t FIncrPerMeter = DefaultIncrPerMeter;
};

// A curve derived from another by a filter; it takes the source's time step, zero index and length.
class TCalcRow : public TRowType
{
public:
    // Forward and backward first-order low pass, free of a time shift; tau in seconds.
    void Lowpass(const TRowType &row, double tau);
    // |row[i] - row[i-1]| / Delta, 0 at i = 0 and everywhere when Delta is 0.
    void Gradient(const TRowType &row);
    // The smallest over all windows of range+1 samples in from..to of max(0, window), and value.
    double MiniMax(int fromInd, int toInd, double value, int range) const;
};

#include "measurement/Row.Types.h"

#include "foundation/base/Numerics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

template <typename Test>
bool Scan(const TData &data, int from, int &index, Test test)
{
    const int start = std::max(from, 0);
    index = start;
    for (int i = start; i < static_cast<int>(data.size()); ++i) {
        if (test(data[i])) {
            index = i;
            return true;
        }
    }
    return false;
}
} // namespace

TRowType::TRowType() = default;

TRowType::~TRowType() = default;

void TRowType::Clear()
{
    FData.clear();
    FNull = 0;
}

void TRowType::SetLen(int len)
{
    if (len < 0)
        throw ERangeError();
    if (len != Len())
        FData.assign(static_cast<std::size_t>(len), 0.0);
}

double TRowType::Get(int index) const
{
    if (index < 0 || index > Last())
        return NaN;
    return FData[static_cast<std::size_t>(index)];
}

void TRowType::Put(int index, double value)
{
    if (index >= 0 && index <= Last())
        FData[static_cast<std::size_t>(index)] = value;
}

double TRowType::Value(double time) const
{
    const double steps = time / FDelta;
    if (!std::isfinite(steps))
        return NaN;
    const double index = RoundToEven(steps) + FNull;
    if (index < 0 || index > Last())
        return NaN;
    return FData[static_cast<std::size_t>(index)];
}

double TRowType::GetTime(int index) const
{
    return (double(index) - FNull) * FDelta;
}

bool TRowType::CrossUp(int from, double value, int &index) const
{
    return Scan(FData, from, index, [value](double s) { return s > value; });
}

bool TRowType::CrossDown(int from, double value, int &index) const
{
    return Scan(FData, from, index, [value](double s) { return s <= value; });
}

bool TRowType::CrossHigh(int from, double value, int &index) const
{
    return Scan(FData, from, index, [value](double s) { return s >= value; });
}

bool TRowType::CrossLow(int from, double value, int &index) const
{
    return Scan(FData, from, index, [value](double s) { return s < value; });
}

bool TRowType::ClampRange(int &fromInd, int &toInd) const
{
    fromInd = std::max(fromInd, 0);
    toInd = std::clamp(toInd, 0, std::max(Last(), 0));
    return !FData.empty() && fromInd <= Last() && toInd >= fromInd;
}

double TRowType::Maximum(int fromInd, int toInd) const
{
    double result = std::numeric_limits<double>::min();
    if (ClampRange(fromInd, toInd))
        for (int i = fromInd; i < toInd; ++i)
            if (FData[i] > result)
                result = FData[i];
    return result;
}

double TRowType::Average(int fromInd, int toInd) const
{
    if (!ClampRange(fromInd, toInd))
        return NaN;
    if (fromInd >= toInd)
        return FData[fromInd];
    double sum = 0.0;
    for (int i = fromInd; i < toInd; ++i)
        sum += FData[i];
    return sum / (toInd - fromInd);
}

void TRowType::ZeroAdjust(double fzero)
{
    int index = 0;
    FNull = CrossUp(0, fzero, index) ? index : 0;
}

void TRowType::CopyFrame(const TRowType &source)
{
    FDelta = source.FDelta;
    FNull = source.FNull;
    SetLen(source.Len());
}

void TCalcRow::Lowpass(const TRowType &row, double tau)
{
    CopyFrame(row);
    if (FData.empty())
        return;
    // A step above tau would overshoot each sample and let the filter swing up; beyond it the curve
    // is taken as it is.
    const double k = std::min(CheckedDivide(FDelta, tau), 1.0);
    const TData &in = row.Profile();
    double y = in[0];
    for (std::size_t i = 0; i < FData.size(); ++i) {
        y = y + (in[i] - y) * k;
        FData[i] = y;
    }
    y = FData.back();
    for (std::size_t i = FData.size(); i-- > 0;) {
        y = y + k * (FData[i] - y);
        FData[i] = y;
    }
}

void TCalcRow::Gradient(const TRowType &row)
{
    CopyFrame(row);
    if (FDelta == 0.0) {
        std::fill(FData.begin(), FData.end(), 0.0);
        return;
    }
    const TData &in = row.Profile();
    for (std::size_t i = 0; i < FData.size(); ++i)
        FData[i] = std::fabs(in[i] - in[i == 0 ? 0 : i - 1]) / FDelta;
}

double TCalcRow::MiniMax(int fromInd, int toInd, double value, int range) const
{
    if (!ClampRange(fromInd, toInd))
        return value;
    if (range < 0)
        return std::min(value, 0.0); // every window is empty and peaks at 0
    // A sample counts with max(0, sample); NaN counts as 0.
    const auto peak = [](double v) { return v > 0.0 ? v : 0.0; };
    // The stretch is cut into blocks of one window's width: a window then ends with the start of
    // one block and begins with the end of the one before (or is one whole block), so its peak is the
    // larger of the two parts' peaks. The peaks from each sample to the end of its block come from one
    // backward pass, those from the start of a block to each sample from the forward pass that
    // follows: the cost does not grow with the window. Kept per thread, so that the stretches of one
    // curve after another reuse its memory.
    const int count = toInd - fromInd + 1;
    const int width = range + 1;
    const double *data = FData.data() + fromInd;
    thread_local std::vector<double> toBlockEnd;
    toBlockEnd.resize(static_cast<std::size_t>(count));
    for (int start = 0; start < count; start += width) {
        double m = 0.0;
        for (int i = std::min(start + width, count); i-- > start;) {
            m = std::max(m, peak(data[i]));
            toBlockEnd[static_cast<std::size_t>(i)] = m;
        }
    }
    double result = value;
    for (int start = 0; start < count; start += width) {
        double fromBlockStart = 0.0;
        for (int j = start; j < std::min(start + width, count); ++j) {
            fromBlockStart = std::max(fromBlockStart, peak(data[j]));
            if (j >= range)
                result = std::min(result,
                                  std::max(toBlockEnd[static_cast<std::size_t>(j - range)], fromBlockStart));
        }
    }
    return result;
}

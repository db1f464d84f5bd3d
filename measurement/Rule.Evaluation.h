#pragma once

#include "measurement/Row.Types.h"
#include "measurement/Rule.Types.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

class TRow;

// Steps shared by the row evaluations of the rule families.

// The force channel of a row, nullptr when it holds no samples; EInvalidOp when its time step is not a
// positive number, since no duration could be measured on it.
const TRowType *ForceChannel(const TRow &row);

// A span in seconds as a sample count, rounded half to even; false when the span is no number or no
// index of a row.
bool SamplesIn(double seconds, double delta, int &count);

// The first sample at or below level after the last excursion above it that starts at or after from,
// or Len when the row ends above it.
int LastFallTo(const TRowType &f, int from, double level);

// The largest sample with from <= i < to; NaN when that range holds no sample of the row.
double MaximumOrNaN(const TRowType &f, int from, int to);

// Item 0 of res gets each field combined over items 1 to 5.
template <class TVariant>
void Summarize(TRes &res, TVariant TResItem::*variant, std::initializer_list<double TVariant::*> fields,
               TSummaryKind kind)
{
    for (double TVariant::*field : fields) {
        double result = 0.0;
        int count = 0;
        for (std::size_t i = 1; i < res.size(); ++i) {
            const double value = res[i].*variant.*field;
            if (std::isnan(value))
                continue;
            if (kind == skMaximum)
                result = std::max(result, value);
            else
                result += value;
            ++count;
        }
        if (count == 0)
            result = std::numeric_limits<double>::quiet_NaN();
        else if (kind == skMean)
            result /= count;
        res[0].*variant.*field = result;
    }
}

// Ratings: a missing value or a missing limit never fails.
inline bool NotAbove(double value, double limit)
{
    return !(value > limit);
}
inline bool Below(double value, double limit)
{
    return !(value >= limit);
}

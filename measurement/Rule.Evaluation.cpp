/*
 * Supplies the checks and index searches that the rule families use to turn force samples and time
 * spans into phases and durations.
 */
#include "measurement/Rule.Evaluation.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/Numerics.h"
#include "measurement/Rows.h"

#include <QCoreApplication>

#include <limits>

const TRowType *ForceChannel(const TRow &row)
{
    const TRowType &f = row.F();
    if (f.Len() == 0)
        return nullptr;
    if (!(f.Delta() > 0.0) || !std::isfinite(f.Delta()))
        throw EInvalidOp(QCoreApplication::translate("Rule.Evaluation",
                                                     "Die Kraftkurve hat keinen gültigen Abtastschritt."));
    return &f;
}

bool SamplesIn(double seconds, double delta, int &count)
{
    const double samples = seconds / delta;
    // Written as a negated comparison so that NaN is rejected too; the bound keeps the conversion
    // to int from overflowing.
    if (!(std::fabs(samples) <= std::numeric_limits<int>::max()))
        return false;
    count = Round<int>(samples);
    return true;
}

int LastFallTo(const TRowType &f, int from, double level)
{
    int fall = 0;
    if (!f.CrossDown(from, level, fall))
        return f.Len();
    while (fall < f.Last()) {
        int rise = 0;
        if (!f.CrossUp(fall, level, rise))
            break;
        // An excursion without a further fall reaches the end of the row; Len reports that and
        // also ends the loop.
        if (!f.CrossDown(rise, level, fall))
            fall = f.Len();
    }
    return fall;
}

double MaximumOrNaN(const TRowType &f, int from, int to)
{
    from = std::max(from, 0);
    // Checked first because Maximum should only see a range that starts inside the row.
    if (from >= std::min(to, f.Last()))
        return std::numeric_limits<double>::quiet_NaN();
    return f.Maximum(from, to);
}

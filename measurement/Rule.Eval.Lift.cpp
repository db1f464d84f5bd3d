// Lift doors: the kinetic energy of the closing door and the static force with which the drive keeps
// pressing, from the first row only.

#include "foundation/base/DebugFlags.h"
#include "foundation/base/Numerics.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Evaluation.h"

#include <functional>

namespace {

// Calls stretch (start, end) for every stretch of r below level that lasts at least range + 1 samples
// and follows a first rise to or above level; level is read anew for every stretch.
void WalkCalmStretches(const TCalcRow &r, const double &level, int range,
                       const std::function<void(int, int)> &stretch)
{
    int i = 0;
    if (!r.CrossUp(0, level, i))
        return;
    while (r.CrossLow(i, level, i)) {
        int end = 0;
        if (!r.CrossHigh(i, level, end))
            end = r.Len();
        if (end >= i + range)
            stretch(i, end);
        i = end;
    }
}

} // namespace

double TRuleAufz::CalcStaticForce(const TRow &row)
{
    const TRowType *f = ForceChannel(row);
    if (!f)
        return 0.0;
    const double delta = f->Delta();
    const int range = Round<int>(0.15 / delta);
    const double tlow = RawToForce(400, Richtlinie());
    const double tmid = RawToForce(2240, Richtlinie());
    const double thigh = RawToForce(8000, Richtlinie());
    // Scratch curves as long as the row: kept per thread, so that evaluating one measurement after
    // another reuses their memory instead of mapping and clearing fresh pages each time.
    thread_local TCalcRow q;
    thread_local TCalcRow r;
    q.Lowpass(*f, 0.02);
    r.Gradient(q);
    const TData &smooth = q.Profile();
    for (std::size_t i = 0; i < smooth.size(); ++i)
        if (smooth[i] <= Limit.Bas.Ftrigg || std::isnan(smooth[i]))
            r.Put(static_cast<int>(i), thigh);

    double level = tmid;
    WalkCalmStretches(r, level, range, [&](int from, int to) { level = r.MiniMax(from, to, level, range); });
    if (!(level < tmid))
        return 0.0;
    level = 2 * level;
    if (level < tlow || std::isnan(level))
        level = tlow;
    if (level > tmid)
        level = tmid;

    double best = 0.0;
    WalkCalmStretches(r, level, range, [&](int from, int to) {
        const double mean = q.Average(from, to);
        if (mean > best || std::isnan(mean) || std::isnan(best)) {
            best = mean;
            FTstatBeg = from * delta;
            FTstatEnd = to * delta;
        }
    });
    return best;
}

void TRuleAufz::ApplyStaticOffset()
{
    const double offset = RawToForce(Sen[0].Ergebnis.Offset, Richtlinie());
    double &fstat = Res[1].Aufz.Fstat;
    if (offset > fstat || std::isnan(fstat))
        fstat = offset;
}

void TRuleAufz::CalcResult(const TRow &row, int n)
{
    (void)Res.at(static_cast<std::size_t>(n));
    const TRowType *f = ForceChannel(row);
    if (n != 1 || !f)
        return;
    TResAufz &r = Res[1].Aufz;
    r.Fmax = f->Maximum(0, f->Len());
    r.Fstat = CalcStaticForce(row);
    const double k = ForceRange();
    if (k > 0.0) {
        r.Energy = r.Fmax * r.Fmax / 2 / EnergySpringRate(Richtlinie(), k);
        CalcSpeed(row, r.Speed, r.Fmax);
    }
    ApplyStaticOffset();
}

void TRuleAufz::CalcAverage()
{}

void TRuleAufz::AfterLoad()
{
    TRuleForce::AfterLoad();
    ApplyStaticOffset();
}

void TRuleAufz::LoadedRows(TRows &rows)
{
    if (HasDebugFlag(debugGültigBereichFürAufzüge) && rows.Count() > 0)
        CalcStaticForce(rows[0]);
}

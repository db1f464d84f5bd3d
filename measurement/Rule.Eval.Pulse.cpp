// Pulse evaluation and the families that rate it directly: user-defined, vehicle, bus and rail rules.

#include "foundation/base/DebugFlags.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Evaluation.h"

namespace {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

// The pulse of a row into the result fields of a family.
template <class TVariant>
void PutPulse(TVariant &r, double fmax, double feff, double tp)
{
    r.Fmax = fmax;
    r.Feff = feff;
    r.Tp = tp;
}

} // namespace

// Finds the pulse and leaves it in the FRes fields, which the families copy into their own part of
// Res after calling this. The pulse runs from the first rise above Ftrigg to the last fall back to
// it, so a dip in between does not end it.
void TRuleBas::CalcResult(const TRow &row, int n)
{
    (void)Res.at(static_cast<std::size_t>(n));
    // Reset first, so that a row without force samples yields NaN and not the pulse of the row
    // before.
    FResFmax = FResFeff = FResTp = FResTb = NoValue;
    const TRowType *f = ForceChannel(row);
    if (!f)
        return;
    const double trigg = Limit.Bas.Ftrigg;
    int i0 = 0;
    int i2 = 0;
    if (f->CrossUp(0, trigg, i0))
        i2 = LastFallTo(*f, i0, trigg);
    else
        i0 = 0;
    FResFmax = f->Maximum(0, i2);
    FResFeff = f->Average(i0, i2);
    // With i0 = 40, i2 = 240 and a step of 0.001 s, FResTb is 0.04 and FResTp 0.2; under the debug
    // flag FResTp is the bare count 200.
    FResTb = i0 * f->Delta();
    FResTp = HasDebugFlag(debugPulsdauerAlsAnzahl) ? double(i2 - i0) : (i2 - i0) * f->Delta();
}

void TRuleBas::CalcAverage()
{}

// Divides the slope of the rising force by the stiffness k. The slope is taken between 0.75 *
// trigg and a quarter of the peak above that: 18.75 and 75 for a trigger of 25 and a peak of 225.
// If a crossing is missing or k is not positive, speed keeps the caller's value.
void TRuleForce::CalcSpeed(const TRow &row, double &speed, double peak) const
{
    const double k = ForceRange();
    const TRowType *f = ForceChannel(row);
    if (!f || !(k > 0.0))
        return;
    const double trigg = Limit.Bas.Ftrigg;
    int j1 = 0;
    int j2 = 0;
    if (!f->CrossUp(0, 0.75 * trigg, j1) || !f->CrossUp(j1, 0.25 * peak + 0.75 * trigg, j2))
        return;
    // A steep rise can pass both levels in one step; the next sample keeps the time difference
    // from being 0.
    if (j2 == j1)
        j2 = j1 + 1;
    speed = (f->Get(j2) - f->Get(j1)) / (f->GetTime(j2) - f->GetTime(j1)) / k;
}

void TRuleCom::CalcResult(const TRow &row, int n)
{
    TRuleBas::CalcResult(row, n);
    PutPulse(Res.at(static_cast<std::size_t>(n)).None, FResFmax, FResFeff, FResTp);
}

void TRuleKein::CalcResult(const TRow &row, int n)
{
    TRuleCom::CalcResult(row, n);
    TResNone &r = Res.at(static_cast<std::size_t>(n)).None;
    const double k = ForceRange();
    if (!(k > 0.0) || row.F().Len() == 0)
        return;
    // Spring energy from the Fmax that the base call has just stored: 300 with k = 25 gives 300 *
    // 300 / 2 / 25 = 1800.
    r.Energy = r.Fmax * r.Fmax / 2 / k;
    CalcSpeed(row, r.Speed, r.Fmax);
}

void TRuleKein::CalcAverage()
{
    Summarize(Res, &TResItem::None,
              {&TResNone::Fmax, &TResNone::Feff, &TResNone::Tp, &TResNone::Energy, &TResNone::Speed},
              SummaryKind());
}

void TRuleKfz::CalcAverage()
{
    Summarize(Res, &TResItem::None, {&TResNone::Fmax, &TResNone::Feff, &TResNone::Tp}, SummaryKind());
}

void TRuleKomX::CalcResult(const TRow &row, int n)
{
    TRuleBas::CalcResult(row, n);
    TResKom &r = Res.at(static_cast<std::size_t>(n)).Kom;
    PutPulse(r, FResFmax, FResFeff, FResTp);
    const TRowType &f = row.F();
    int m = 0;
    // Frest is the single sample Ttot after the trigger. A NaN FResTb fails in SamplesIn, and an
    // index outside the row leaves Frest as it was.
    if (f.Len() > 0 && SamplesIn(FResTb + Limit.Kom.Ttot, f.Delta(), m) && m >= 0 && m <= f.Last())
        r.Frest = f.Get(m);
}

void TRuleKomX::CalcAverage()
{
    Summarize(Res, &TResItem::Kom, {&TResKom::Fmax, &TResKom::Feff, &TResKom::Tp, &TResKom::Frest},
              SummaryKind());
}

void TRuleBahn::CalcResult(const TRow &row, int n)
{
    TRuleBas::CalcResult(row, n);
    PutPulse(Res.at(static_cast<std::size_t>(n)).Bahn, FResFmax, FResFeff, FResTp);
}

void TRuleBahn::CalcAverage()
{
    Summarize(Res, &TResItem::Bahn, {&TResBahn::Fmax, &TResBahn::Feff, &TResBahn::Tp}, SummaryKind());
}

void TRuleBaX::CalcResult(const TRow &row, int n)
{
    TRuleBas::CalcResult(row, n);
    TResBax &r = Res.at(static_cast<std::size_t>(n)).Bax;
    r.Fmax = FResFmax;
    r.Tp = FResTp;
    r.Energy = FResFmax * FResFmax / 2 / ForceRange();
}

// Decides what item 0 shows: for 200, 240 and 220 the four listed standards give 240, the others
// 220.
TSummaryKind TRuleBaX::SummaryKind() const
{
    const TRichtlinie standard = Richtlinie();
    return standard == richtBaX3 || standard == richtBaX4 || standard == richtBaX5 || standard == richtBaX6
               ? skMaximum
               : skMean;
}

void TRuleBaX::CalcAverage()
{
    Summarize(Res, &TResItem::Bax, {&TResBax::Fmax, &TResBax::Energy, &TResBax::Tp}, SummaryKind());
}

// Door and gate rules: dynamic phase (the impact), static phase (the drive pressing on) and the residual
// clamping force after the permitted time.

#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Evaluation.h"

namespace {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

// Sample indexes of the phases: trigger, start and end of the dynamic phase, end of the measurement.
struct TPhases
{
    int I0 = 0;
    int I1 = 0;
    int I2 = 0;
    int I3 = 0;
};

// The end of the dynamic phase as the last return to or below Fstat after the impact; an excursion that
// lasts to the end of the row leaves it at the previous end.
int LastReturnTo(const TRowType &f, int from, double level)
{
    int end = from;
    int k = from;
    while (k < f.Last()) {
        int rise = 0;
        if (!f.CrossUp(k, level, rise))
            break;
        if (f.CrossDown(rise, level, k))
            end = k;
        else
            k = f.Len();
    }
    return end;
}

// Rebounds above Fdyn extend the dynamic phase while they end within Tdyn of its start, and after that
// when they come more than one period after the previous one or do not fall in height.
int ReboundEnd(const TRowType &f, int i1, int i2, const TLimitTut &l)
{
    const double delta = f.Delta();
    double peak = f.Maximum(i1, i2);
    int d = i2;
    while (d < f.Last()) {
        int j = 0;
        int k = 0;
        if (!f.CrossUp(d, l.Fdyn, j))
            break;
        if (!f.CrossDown(j, l.Fdyn, k)) {
            d = f.Len();
            continue;
        }
        const double next = f.Maximum(j, k);
        if (std::isnan(l.Tdyn) || (k - i1) < l.Tdyn / delta)
            i2 = k;
        else if (!((k - d) <= l.Tper / delta) || !(peak > next))
            i2 = k;
        peak = next;
        d = k;
    }
    return i2;
}

// The phases of a row: the trigger, the start of the impact above Fdyn, the end of the dynamic phase
// (the first return to or below fallLevel, moved on by laterEnd), and the last fall to or below Frest.
// Without a trigger crossing all four stay 0.
template <class TLaterEnd>
TPhases FindPhases(const TRowType &f, double trigg, const TLimitTut &l, double fallLevel, TLaterEnd laterEnd)
{
    TPhases p;
    if (!f.CrossUp(0, trigg, p.I0))
        return TPhases();
    if (!f.CrossUp(p.I0, l.Fdyn, p.I1))
        p.I1 = p.I2 = p.I0;
    else if (!f.CrossDown(p.I1, fallLevel, p.I2))
        p.I2 = f.Len();
    else
        p.I2 = laterEnd(p.I1, p.I2);
    p.I3 = LastFallTo(f, p.I2, l.Frest);
    return p;
}

} // namespace

void TRuleTut::CalcResult(const TRow &row, int n)
{
    TResTut &r = Res.at(static_cast<std::size_t>(n)).Tut;
    const TRowType *f = ForceChannel(row);
    if (!f)
        return;
    const TLimitTut &l = Limit.Tut;
    const TPhases p = FindPhases(*f, Limit.Bas.Ftrigg, l, l.Fstat,
                                 [&](int, int end) { return LastReturnTo(*f, end, l.Fstat); });
    const double delta = f->Delta();
    r.Fmax = f->Maximum(0, p.I3);
    r.Fstat = f->Maximum(p.I2, p.I3);
    int m = 0;
    r.Frest = SamplesIn(l.Ttot, delta, m) ? MaximumOrNaN(*f, p.I1 + m, f->Last()) : NoValue;
    r.Tdyn = (p.I2 - p.I1) * delta;
    r.Ttot = (p.I3 - p.I1) * delta;
    r.Traise = (p.I1 - p.I0) * delta;
}

void TRuleTut::CalcDynamicPhase(const TRow &row, int n)
{
    TResTut &r = Res.at(static_cast<std::size_t>(n)).Tut;
    const TRowType *f = ForceChannel(row);
    if (!f)
        return;
    const TLimitTut &l = Limit.Tut;
    const TPhases p = FindPhases(*f, Limit.Bas.Ftrigg, l, l.Fdyn,
                                 [&](int start, int end) { return ReboundEnd(*f, start, end, l); });
    const double delta = f->Delta();
    r.Fmax = f->Maximum(0, p.I3);
    r.Fstat = f->Average(p.I2, p.I3);
    r.Tdyn = (p.I2 - p.I1) * delta;
    r.Ttot = (p.I3 - p.I0) * delta;
    r.Traise = (p.I1 - p.I0) * delta;
}

void TRuleTut::CalcAverage()
{
    Summarize(
        Res, &TResItem::Tut,
        {&TResTut::Fmax, &TResTut::Fstat, &TResTut::Tdyn, &TResTut::Ttot, &TResTut::Traise, &TResTut::Frest},
        SummaryKind());
}

void TRuleTutX::CalcResult(const TRow &row, int n)
{
    CalcDynamicPhase(row, n);
}

void TRuleTutG::CalcResult(const TRow &row, int n)
{
    CalcDynamicPhase(row, n);
}

void TRuleTutJ::CalcResult(const TRow &row, int n)
{
    CalcDynamicPhase(row, n);
}

void TRuleTutF::CalcResult(const TRow &row, int n)
{
    TRuleTut::CalcResult(row, n);
}

void TRuleTutH::CalcResult(const TRow &row, int n)
{
    TRuleTut::CalcResult(row, n);
}

void TRuleTutA::CalcResult(const TRow &row, int n)
{
    TRuleTut::CalcResult(row, n);
}

// The valid zones of the rule families, built from their limits.

#include "foundation/base/DebugFlags.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.ValPol.h"

#include <initializer_list>

namespace {

void AddCoords(TValPol &polygon, std::initializer_list<double> values)
{
    for (double value : values)
        polygon.AddCoord(value);
}

// After the trigger step: up to limit until time, back to the trigger and down six seconds later.
void AddPlateau(TValPol &polygon, double limit, double time, double trigg)
{
    AddCoords(polygon, {limit, time, trigg, time + 6, 0.0});
}

} // namespace

void TRule::GetValPol(int, TValPol &polygon) const
{
    AddCoords(polygon, {-6.0, Limit.Bas.Ftrigg, 0.0});
}

void TRuleKein::GetValPol(int index, TValPol &polygon) const
{
    TRuleCom::GetValPol(index, polygon);
    AddPlateau(polygon, MeasPointLimitD(), Limit.None.Ttot, Limit.Bas.Ftrigg);
}

void TRuleKfz::GetValPol(int index, TValPol &polygon) const
{
    TRuleCom::GetValPol(index, polygon);
    AddCoords(polygon, {Limit.None.Fpeak, 12.0, 0.0});
}

void TRuleKomX::GetValPol(int index, TValPol &polygon) const
{
    TRuleForce::GetValPol(index, polygon);
    AddPlateau(polygon, MeasPointLimitD(), Limit.Kom.Ttot, Limit.Bas.Ftrigg);
}

void TRuleTut::GetValPol(int index, TValPol &polygon) const
{
    TRuleForce::GetValPol(index, polygon);
    const TLimitTut &l = Limit.Tut;
    const double a = Res.at(static_cast<std::size_t>(index)).Tut.Traise;
    AddCoords(polygon, {l.Fdyn, a, MeasPointLimitD(), a + l.Tdyn, l.Fdyn, l.Ttot, l.Frest, l.Ttot + 6, 0.0});
    if (Richtlinie() == richtTutF) {
        // The total time counts from the start of the dynamic phase, as in the evaluation.
        polygon.PutX(8, l.Ttot + a);
        polygon.PutX(9, l.Ttot + a);
    } else if (Richtlinie() == richtTutH && MeasKind() == 2) {
        // The dynamic time of the point, then straight on at Fdyn to the end.
        polygon.PutX(6, polygon[4].X + MeasPointLimit2());
        polygon.PutX(7, polygon[6].X);
        polygon.PutX(8, polygon[10].X);
        polygon.Remove(9, 2);
    } else if (Richtlinie() == richtTutH && MeasKind() == 0) {
        // No dynamic phase: the point limit holds from the trigger on.
        polygon.PutY(3, polygon[5].Y);
        polygon.Remove(4, 4);
    }
}

bool TRuleAufz::HasValPol(int index) const
{
    return TRuleForce::HasValPol(index) && Res[1].Exists && HasDebugFlag(debugGültigBereichFürAufzüge);
}

void TRuleAufz::GetValPol(int, TValPol &polygon) const
{
    AddCoords(polygon, {FTstatBeg, Res[1].Aufz.Fstat, FTstatEnd, 0.0});
}

void TRuleBahn::GetValPol(int index, TValPol &polygon) const
{
    TRuleForce::GetValPol(index, polygon);
    AddCoords(polygon, {Limit.Bahn.Fpeak, 12.0, 0.0});
}

void TRuleBaX::GetValPol(int index, TValPol &polygon) const
{
    TRuleForce::GetValPol(index, polygon);
    AddPlateau(polygon, MeasPointLimitD(), Limit.Bax.Tpulse, Limit.Bas.Ftrigg);
}

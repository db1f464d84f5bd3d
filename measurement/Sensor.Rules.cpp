/*
 * Derives the values a box works with from a rule by double dispatch. Evaluate fills in defaults,
 * has the rule call back the Visit overload for its class, then turns zero limits into NaN and
 * copies the results out. The overloads overwrite only part of the defaults, some through helpers
 * shared by a family, so Prepare must come first.
 */
#include "measurement/Sensor.Rules.h"

#include <bit>
#include <cstdint>

double TRuleLimits::NotSet()
{
    // A NaN is unequal to everything, itself included, so a caller has to test for it with
    // std::isnan, not with ==.
    return std::bit_cast<double>(std::uint64_t{0xFFF8000000000000});
}

void TRuleLimits::Execute(TRule &rule, TGrenzen &grenzen, TZeiten &zeiten)
{
    TRuleLimits limits;
    limits.Evaluate(rule, grenzen, zeiten);
}

void TRuleLimits::Evaluate(TRule &rule, TGrenzen &grenzen, TZeiten &zeiten)
{
    Prepare(rule);
    rule.Accept(*this);
    // A limit of 0 is no limit (a NaN stays one).
    for (double *grenze : {&FGrenzen.Grenze3, &FGrenzen.Grenze2, &FGrenzen.Grenze1})
        if (*grenze == 0)
            *grenze = NotSet();
    grenzen = FGrenzen;
    zeiten = FZeiten;
}

void TRuleLimits::Prepare(const TRule &rule)
{
    FGrenzen.Schwellwert = rule.Limit.Bas.Ftrigg;
    FGrenzen.DynSchwelle = rule.Limit.Bas.Ftrigg;
    FGrenzen.Grenze1 = NotSet();
    FGrenzen.Grenze2 = NotSet();
    FGrenzen.Grenze3 = NotSet();
    // Filled by position, so the order of the members of TZeiten matters.
    FZeiten = {7.0, 0.6, 5.0, 5.0};
}

void TRuleLimits::Visit(TRuleKein &rule)
{
    FGrenzen.Grenze1 = rule.Limit.None.Fpeak;
    FGrenzen.Grenze2 = rule.Limit.None.Fpeak2;
    FZeiten.Leerlauf = 1.0;
    FZeiten.Pulsdauer = rule.Limit.None.Ttot;
}

void TRuleLimits::Visit(TRuleKfz &rule)
{
    FGrenzen.Grenze1 = rule.Limit.None.Fpeak;
    FZeiten.Leerlauf = 1.0;
    // Reads the default set by Prepare, which makes the pulse time equal to the whole duration.
    FZeiten.Pulsdauer = FZeiten.Dauer;
}

void TRuleLimits::Visit(TRuleApta &rule)
{
    // The cast selects the overload for TRuleKfz; without it the method would call itself without
    // end.
    Visit(static_cast<TRuleKfz &>(rule));
}

void TRuleLimits::Visit(TRuleKom &rule)
{
    FGrenzen.Grenze1 = rule.Limit.Kom.FpeakH;
    FGrenzen.Grenze2 = rule.Limit.Kom.FpeakN;
    FGrenzen.Grenze3 = rule.Limit.Kom.FeffH;
    FZeiten.Pulsdauer = rule.Limit.Kom.Ttot;
}

void TRuleLimits::Visit(TRuleKomX &rule)
{
    // Grenze2 stays NaN here, unlike for TRuleKom, which fills it with FpeakN.
    FGrenzen.Grenze1 = rule.Limit.Kom.FpeakH;
    FGrenzen.Grenze3 = rule.Limit.Kom.FeffH;
    FZeiten.Pulsdauer = rule.Limit.Kom.Ttot;
}

void TRuleLimits::Tut(const TLimitTut &limit, double grenze1, double grenze2, double grenze3)
{
    // Only the dynamic threshold moves to Fdyn; Schwellwert stays at the trigger force.
    FGrenzen.DynSchwelle = limit.Fdyn;
    FGrenzen.Grenze1 = grenze1;
    FGrenzen.Grenze2 = grenze2;
    FGrenzen.Grenze3 = grenze3;
    FZeiten.Leerlauf = limit.Ttot;
    FZeiten.Pulsdauer = limit.Tdyn;
}

void TRuleLimits::Visit(TRuleTutX &rule)
{
    const TLimitTut &l = rule.Limit.Tut;
    Tut(l, l.FpeakL, l.FpeakH, NotSet());
}

void TRuleLimits::Visit(TRuleTutF &rule)
{
    const TLimitTut &l = rule.Limit.Tut;
    Tut(l, l.FpeakL, l.FpeakM, l.FpeakH);
}

void TRuleLimits::Visit(TRuleTutH &rule)
{
    const TLimitTut &l = rule.Limit.Tut;
    // The static limit takes the first place here, so the peaks move up by one: FpeakL is Grenze2
    // and FpeakH Grenze3.
    Tut(l, l.Fstat, l.FpeakL, l.FpeakH);
}

void TRuleLimits::Visit(TRuleTutG &rule)
{
    const TLimitTut &l = rule.Limit.Tut;
    Tut(l, l.FpeakL, l.FpeakM, l.FpeakH);
}

void TRuleLimits::Visit(TRuleTutJ &rule)
{
    const TLimitTut &l = rule.Limit.Tut;
    Tut(l, l.FpeakL, l.FpeakL, l.FpeakL);
}

void TRuleLimits::Visit(TRuleTutA &rule)
{
    const TLimitTut &l = rule.Limit.Tut;
    Tut(l, l.FpeakL, l.FpeakH, NotSet());
}

void TRuleLimits::Lift(const TRuleAufz &rule)
{
    FGrenzen.Grenze1 = rule.FpeakLimit();
    FZeiten.Leerlauf = 1.0;
    FZeiten.Pulsdauer = FZeiten.Dauer;
}

void TRuleLimits::Visit(TRuleAufz &rule)
{
    Lift(rule);
}

void TRuleLimits::Visit(TRuleAufU &rule)
{
    Lift(rule);
}

void TRuleLimits::Rail(const TRule &rule)
{
    FGrenzen.Grenze1 = rule.Limit.Bahn.Fpeak;
    FGrenzen.Grenze2 = rule.Limit.Bahn.Feff1;
    FGrenzen.Grenze3 = rule.Limit.Bahn.FeffA;
    // Pulsdauer is not touched and keeps its default.
    FZeiten.Leerlauf = 1.0;
}

void TRuleLimits::Visit(TRuleBahn &rule)
{
    Rail(rule);
}

void TRuleLimits::Visit(TRuleDB &rule)
{
    Rail(rule);
}

void TRuleLimits::Pulse(const TRule &rule)
{
    FGrenzen.Grenze1 = rule.Limit.Bax.Fp100;
    FGrenzen.Grenze2 = rule.Limit.Bax.Fp300;
    FGrenzen.Grenze3 = rule.Limit.Bax.Fp500;
    FZeiten.Leerlauf = 1.0;
    FZeiten.Pulsdauer = rule.Limit.Bax.Tpulse;
    FZeiten.Dauer = 5.0;
}

void TRuleLimits::Visit(TRuleBaX &rule)
{
    Pulse(rule);
}

void TRuleLimits::Visit(TRuleBaX2 &rule)
{
    Pulse(rule);
}

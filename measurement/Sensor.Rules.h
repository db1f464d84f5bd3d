#pragma once

#include "measurement/Rule.Classes.h"

// The thresholds, force limits and times that a box evaluates a measurement by (TGrenzen, TZeiten),
// taken from the limits of the rule of the standard that applies. Forces in the standard's force unit,
// times in seconds; a limit that does not apply is NaN. The windows convert them into the box's
// records (TGrenzen::ToLimits, TZeiten::ToTimes) before they send them.
//
// It lives with the rules because it visits every rule class; the box layer below never needs it.

class TRuleLimits : public TRuleVisitor
{
public:
    // A limit that is not set: the quiet NaN with the sign bit set.
    static double NotSet();

    // The box values of the rule; every call starts afresh.
    static void Execute(TRule &rule, TGrenzen &grenzen, TZeiten &zeiten);
    void Evaluate(TRule &rule, TGrenzen &grenzen, TZeiten &zeiten);

    void Visit(TRuleKein &rule) override;
    void Visit(TRuleKfz &rule) override;
    void Visit(TRuleApta &rule) override;
    void Visit(TRuleKom &rule) override;
    void Visit(TRuleKomX &rule) override;
    void Visit(TRuleTutX &rule) override;
    void Visit(TRuleTutF &rule) override;
    void Visit(TRuleTutH &rule) override;
    void Visit(TRuleTutG &rule) override;
    void Visit(TRuleTutJ &rule) override;
    void Visit(TRuleTutA &rule) override;
    void Visit(TRuleAufz &rule) override;
    void Visit(TRuleAufU &rule) override;
    void Visit(TRuleBahn &rule) override;
    void Visit(TRuleDB &rule) override;
    void Visit(TRuleBaX &rule) override;
    void Visit(TRuleBaX2 &rule) override;

private:
    void Prepare(const TRule &rule);
    void Tut(const TLimitTut &limit, double grenze1, double grenze2, double grenze3);
    void Lift(const TRuleAufz &rule);
    void Rail(const TRule &rule);
    void Pulse(const TRule &rule);

    TGrenzen FGrenzen;
    TZeiten FZeiten;
};

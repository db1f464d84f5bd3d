/*
 * Gives the box layer a standard's family and its limits, taken from the standards table and the
 * standard's rule.
 */
#include "measurement/Rule.BoxStandards.h"

#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Types.h"
#include "measurement/Sensor.Rules.h"

TBoxStandardFamily BoxStandardFamilyOf(TRichtlinie standard)
{
    switch (StandardRuleClass(standard)) {
    case rcAuf:
        return bsfLift;
    case rcBax:
        return bsfPulse;
    default:
        return bsfOther;
    }
}

TBoxLimits BoxLimitsOf(TRichtlinie standard, double sampleRate)
{
    const PRule rule = TRule::CreateRule(standard);
    // Has to run before Execute: a newly created rule has not read its limits from the registry
    // yet.
    rule->LoadDefLimits();
    TGrenzen grenzen;
    TZeiten zeiten;
    TRuleLimits::Execute(*rule, grenzen, zeiten);
    TBoxLimits box;
    grenzen.ToLimits(standard, box.Limits);
    zeiten.ToTimes(box.Times, sampleRate);
    return box;
}

TBoxStandardLookup BoxStandardLookup()
{
    return {BoxStandardFamilyOf, BoxLimitsOf};
}

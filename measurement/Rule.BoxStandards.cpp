#include "measurement/Rule.BoxStandards.h"

#include "measurement/Rule.Types.h"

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

#include "measurement/Rule.BoxStandards.h"

#include "box/drivers/Sensor.Standards.h"
#include "measurement/Rule.Types.h"

namespace {
TBoxStandardFamily FamilyOf(TRichtlinie standard)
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
} // namespace

void InstallBoxStandards()
{
    SetBoxStandardLookup(FamilyOf);
}

#pragma once

#include "templateproc/rules/Zep.Rule.h"

// The rules that steer the run itself: progress events to the caller and debugging stops.

// "progress": the count, the position, a step or an information text to the session's progress handler;
// an abort answer ends the run with EZelAbort.
class TRuleProgress : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

// "debug": the value to the report, a pause of "delay" milliseconds, and "halt", which ends the walk
// with the result still written.
class TRuleDebug : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

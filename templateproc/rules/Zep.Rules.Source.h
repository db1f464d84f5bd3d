#pragma once

#include "templateproc/rules/Zep.Rule.h"

// The rules that bring data and programs into a run: sources of the data store, plug-in libraries and
// console programs.

// "source": a source of the data store. The XML written inside the rule element is the source when the
// element has child elements, or when the rule names a source and gives no value.
class TRuleSource : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

// "test": the sources of the source list "source" into the run's own store.
class TRuleTest : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

// "command": runs a console program ("app", in the plug-in folder) with the main value as arguments,
// bounded by the session's CommandTimeout; the variables "exitCode" and "result" (its output) are set on
// the element's level.
class TRuleCommand : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

// "plugin": loads a plug-in library into the store with its configuration "config".
class TRulePlugin : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

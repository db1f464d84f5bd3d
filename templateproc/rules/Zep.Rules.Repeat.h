#pragma once

#include "templateproc/rules/Zep.Rule.h"

#include <functional>

// The rules that turn their element into a pattern copied once per repetition, and the rule that ends
// the innermost running repetition. Each copy is inserted before the pattern and walked as an element
// of its own; the pattern goes at the end. The element context keeps the number of the current copy
// (RepeatIndex) and whether a break asked to stop (RepeatBreak).

// "iterate": the main value is the number of copies; "order" descending counts "position" down;
// "break" onError stops after a copy whose walk failed. The count is bounded by the session's
// MaxIterate.
class TRuleIterate : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
    // Reads "break" and drops the id of the pattern, which the copies must not repeat.
    void PrepareIteration(TContext &context);
    // Makes count copies; before each, prepare(i) sets the variables and the context of copy i and answers
    // the source path the report shows for it. The pattern is removed at the end.
    void Iterate(TContext &context, int count, const std::function<QString(int i)> &prepare);

private:
    void ReportRepetition(TContext &context, const QString &path);

    bool FErrBreak = false;
};

// "repeat": one copy per node of the main value's node set, in the set's order, each with its node as
// the source node.
class TRuleRepeat : public TRuleIterate
{
public:
    using TRuleIterate::TRuleIterate;

protected:
    void Apply(TContext &context) override;
};

// "break": when the main value (default true) holds, the nearest running repetition stops after its
// current copy; the rest of that copy still runs.
class TRuleBreak : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

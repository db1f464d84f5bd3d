#pragma once

#include "templateproc/rules/Zep.Rule.h"

#include <memory>

// Turns a rule node (an attribute or element in the template namespace) into its rule object by the
// node's local name, compared case-sensitively. A name with a leading "_" whose rest names a rule is
// that rule disabled; every other name that is no rule, and a rule whose class this build does not
// have, makes a rule that fails with "Eine Regel mit dem Namen ... existiert nicht".
class TRuleFactory
{
public:
    static std::unique_ptr<TRule> Rule(xmlNode *node, int order, TShuttle &shuttle);
};

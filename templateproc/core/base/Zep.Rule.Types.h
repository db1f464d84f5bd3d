#pragma once

#include "foundation/base/ClassesX.Enums.h"

// The rule types of the template language. A rule's name in templates is the value's identifier without
// "rule", first letter lowered ("ifnot"); ruleUnknown and ruleNoRule have none.
MORV_ENUM(TRuleType, ruleUnknown, ruleTemplate, ruleReport, ruleError, ruleNamespace, ruleDocument, rulePage,
          ruleExport, ruleSelect, ruleTidy, ruleRepeat, ruleIterate, ruleProgress, ruleIf, ruleIfnot,
          ruleIfdef, ruleIfndef, ruleWith, ruleCommand, rulePlugin, ruleSource, ruleRemove, ruleVariable,
          ruleDefault, ruleFormat, ruleAttribute, ruleStyle, ruleProvide, ruleTransform, ruleInline,
          ruleContent, ruleText, ruleExchange, ruleReplace, ruleBarcode, ruleImport, ruleInclude, ruleComment,
          ruleTrim, ruleBreak, ruleName, ruleDebug, ruleTest, ruleNoRule);

// Names compare case-sensitively; an empty name and a name of no rule decode to ruleUnknown.
class TRuleFilter : public TEnumFilterPrefixLow
{
public:
    TEnumFindOptions Options() const override;
};

using TRuleStrings = TEnumStrings<TRuleType, TRuleFilter>;

// The order in which the rules of one element run: by rank, then by document order. The conditions
// (if, ifnot, ifdef, ifndef) share one rank, and so do the content rules (inline, content, text,
// exchange, replace).
class TRuleProperties
{
public:
    static int Ranking(TRuleType type);
    // The rank of the rule of that name as decimal text; "-" for a name of no rule.
    static QString Ranking(const QString &name);
};

#include "templateproc/rules/Zep.Rules.Factory.h"

#include "templateproc/rules/Zep.Rules.Condition.h"
#include "templateproc/rules/Zep.Rules.Content.h"
#include "templateproc/rules/Zep.Rules.Import.h"
#include "templateproc/rules/Zep.Rules.Repeat.h"

#include <libxml/tree.h>

namespace {

template <class T>
std::unique_ptr<TRule> Make(xmlNode *node, TRuleType type, int order, TShuttle &shuttle)
{
    return std::make_unique<T>(node, type, order, shuttle);
}

using TMaker = std::unique_ptr<TRule> (*)(xmlNode *, TRuleType, int, TShuttle &);

TMaker MakerOf(TRuleType type)
{
    switch (type) {
    case ruleNamespace:
        return Make<TRuleNamespace>;
    case ruleSelect:
        return Make<TRuleSelect>;
    case ruleTidy:
        return Make<TRuleTidy>;
    case ruleIf:
    case ruleIfnot:
        return Make<TRuleIf>;
    case ruleIfdef:
    case ruleIfndef:
        return Make<TRuleIfdef>;
    case ruleWith:
        return Make<TRuleWith>;
    case ruleRemove:
        return Make<TRuleRemove>;
    case ruleVariable:
        return Make<TRuleVariable>;
    case ruleDefault:
        return Make<TRuleDefault>;
    case ruleFormat:
        return Make<TRuleFormat>;
    case ruleAttribute:
        return Make<TRuleAttribute>;
    case ruleStyle:
        return Make<TRuleStyle>;
    case ruleInline:
        return Make<TRuleInline>;
    case ruleContent:
    case ruleText:
        return Make<TRuleContent>;
    case ruleBarcode:
        return Make<TRuleBarcode>;
    case ruleComment:
        return Make<TRuleComment>;
    case ruleTrim:
        return Make<TRuleTrim>;
    case ruleIterate:
        return Make<TRuleIterate>;
    case ruleRepeat:
        return Make<TRuleRepeat>;
    case ruleBreak:
        return Make<TRuleBreak>;
    case ruleImport:
        return Make<TRuleImport>;
    case ruleExchange:
        return Make<TRuleExchange>;
    case ruleInclude:
        return Make<TRuleInclude>;
    case ruleReplace:
        return Make<TRuleReplace>;
    default:
        return nullptr;
    }
}

bool IsRuleName(const QString &name, TRuleType &type)
{
    return TRuleStrings::Decode(name, type) && type != ruleUnknown && type != ruleNoRule;
}

} // namespace

std::unique_ptr<TRule> TRuleFactory::Rule(xmlNode *node, int order, TShuttle &shuttle)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(node->name));
    TRuleType type = ruleUnknown;
    if (IsRuleName(name, type)) {
        if (TMaker maker = MakerOf(type))
            return maker(node, type, order, shuttle);
    } else if (name.startsWith(QLatin1Char('_')) && IsRuleName(name.mid(1), type))
        return std::make_unique<TRuleNone>(node, type, order, shuttle);
    // A rule of this build's missing classes fails like an unknown name but keeps its rank and type.
    return std::make_unique<TRuleElse>(node, IsRuleName(name, type) ? type : ruleUnknown, order, shuttle);
}

/*
 * Maps the local name of a rule node to a type and the type to a function that builds the rule
 * object. TRuleFactory::Rule asks CachedName first, which decodes a name through DecodeName on a
 * miss, and then MakerOf for a live rule. Disabled names and names without a maker still give an
 * object, so the caller gets a rule for every node. The one state kept between calls is the
 * per-thread table of decoded names.
 */
#include "templateproc/rules/Zep.Rules.Factory.h"

#include "templateproc/rules/Zep.BytesMap.h"
#include "templateproc/rules/Zep.Rules.Condition.h"
#include "templateproc/rules/Zep.Rules.Content.h"
#include "templateproc/rules/Zep.Rules.Control.h"
#include "templateproc/rules/Zep.Rules.Head.h"
#include "templateproc/rules/Zep.Rules.Import.h"
#include "templateproc/rules/Zep.Rules.Link.h"
#include "templateproc/rules/Zep.Rules.Repeat.h"
#include "templateproc/rules/Zep.Rules.Source.h"

#include <libxml/tree.h>

#include <string_view>

namespace {

// Gives the constructor of each rule class the same signature, so that MakerOf can hand out plain
// function pointers. A class used here needs a constructor with these four parameters.
template <class T>
std::unique_ptr<TRule> Make(xmlNode *node, TRuleType type, int order, TShuttle &shuttle)
{
    return std::make_unique<T>(node, type, order, shuttle);
}

using TMaker = std::unique_ptr<TRule> (*)(xmlNode *, TRuleType, int, TShuttle &);

// The switch has no default; a type without a case of its own ends at the nullptr below, as
// ruleUnknown and ruleNoRule do, and Rule then falls back to TRuleElse. A new rule type needs a
// case here to get its class.
TMaker MakerOf(TRuleType type)
{
    switch (type) {
    case ruleTemplate:
        return Make<TRuleTemplate>;
    case ruleReport:
        return Make<TRuleReport>;
    case ruleError:
        return Make<TRuleError>;
    case ruleDocument:
        return Make<TRuleDocument>;
    case rulePage:
        return Make<TRulePage>;
    case ruleExport:
        return Make<TRuleExport>;
    case ruleProgress:
        return Make<TRuleProgress>;
    case ruleCommand:
        return Make<TRuleCommand>;
    case rulePlugin:
        return Make<TRulePlugin>;
    case ruleSource:
        return Make<TRuleSource>;
    case ruleProvide:
        return Make<TRuleProvide>;
    case ruleTransform:
        return Make<TRuleTransform>;
    case ruleName:
        return Make<TRuleName>;
    case ruleDebug:
        return Make<TRuleDebug>;
    case ruleTest:
        return Make<TRuleTest>;
    case ruleNamespace:
        return Make<TRuleNamespace>;
    case ruleSelect:
        return Make<TRuleSelect>;
    case ruleTidy:
        return Make<TRuleTidy>;
    // Both names share one class, and so do the ifdef and the content pairs below; the type that
    // Rule passes to the maker is what tells the two apart.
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
    case ruleUnknown:
    case ruleNoRule:
        break;
    }
    return nullptr;
}

// The type may have been written even when the answer is false, for instance if the name decodes
// to ruleNoRule, so callers read it only after true.
bool IsRuleName(const QString &name, TRuleType &type)
{
    return TRuleStrings::Decode(name, type) && type != ruleUnknown && type != ruleNoRule;
}

// What a node name stands for: a rule, a rule disabled by a leading "_", or no rule.
enum class TNameKind
{
    Rule,
    Disabled,
    Other
};

// The defaults are the answer for a name that is no rule: DecodeName returns them with its empty
// braces.
struct TDecodedName
{
    TNameKind Kind = TNameKind::Other;
    TRuleType Type = ruleUnknown;
};

// The whole name is tried first and the underscore only then. "page" gives Rule, "_page" gives
// Disabled with the type of "page", and "__page" gives Other, because just one underscore is cut
// off.
TDecodedName DecodeName(const char *utf8)
{
    const QString name = QString::fromUtf8(utf8);
    TRuleType type = ruleUnknown;
    if (IsRuleName(name, type))
        return {TNameKind::Rule, type};
    if (name.startsWith(QLatin1Char('_')) && IsRuleName(name.mid(1), type))
        return {TNameKind::Disabled, type};
    return {};
}

// A repetition makes the same few rules for every copy, and the name table's lookup (a text made of the
// name, trimmed, hashed) costs more than the rule: names are decoded once per thread. The table never
// changes, so a decoded name stays right; names past the bound, which only a template full of wrong
// names reaches, are decoded each time.
TDecodedName CachedName(const char *utf8)
{
    constexpr std::size_t MaxNames = 256;
    // Each thread fills a table of its own, so looking up and adding need no lock.
    thread_local TBytesMap<TDecodedName> decoded;
    const std::string_view name(utf8);
    // A hit returns before DecodeName has to build a QString from the bytes.
    if (const auto found = decoded.find(name); found != decoded.end())
        return found->second;
    const TDecodedName result = DecodeName(utf8);
    if (decoded.size() < MaxNames)
        decoded.emplace(name, result);
    return result;
}

} // namespace

std::unique_ptr<TRule> TRuleFactory::Rule(xmlNode *node, int order, TShuttle &shuttle)
{
    const TDecodedName name = CachedName(reinterpret_cast<const char *>(node->name));
    switch (name.Kind) {
    case TNameKind::Rule:
        if (TMaker maker = MakerOf(name.Type))
            return maker(node, name.Type, order, shuttle);
        break;
    case TNameKind::Disabled:
        // The disabled rule keeps its real type but not its class, so nothing of the named rule's
        // Apply can run.
        return std::make_unique<TRuleNone>(node, name.Type, order, shuttle);
    case TNameKind::Other:
        break;
    }
    // Reached by names that are no rule and by known types for which MakerOf returned nullptr.
    // Both get ruleUnknown, so the decoded type is not passed on in the second case.
    return std::make_unique<TRuleElse>(node, ruleUnknown, order, shuttle);
}

/*
 * Evaluates the main value of a rule and turns the result into state for the walk or into the
 * removal of the element. Results for the subtree go into the TContext passed in, while variables
 * and prefixes go to the store behind Shuttle().Source. Errors are left to propagate out of Apply,
 * since the base class handles them.
 */
#include "templateproc/rules/Zep.Rules.Condition.h"

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/rules/Zep.Shuttle.h"

void TRuleSelect::Apply(TContext &context)
{
    xmlNode *node = MainValue(context)->AsNode();
    LogNodePath(node);
    if (node)
        context.SourceNode = node;
}

void TRuleWith::Apply(TContext &context)
{
    xmlNode *node = nullptr;
    bool defined = false;
    // The exception alone would not stop the walk: without Cancel, further rules and children
    // would run against the previous source node.
    try {
        defined = MainValue(context)->AsDefined(node);
    } catch (...) {
        Cancel();
        throw;
    }
    LogNodePath(node);
    if (defined)
        context.SourceNode = node;
    else
        RemoveElement(context);
}

void TRuleIf::Apply(TContext &context)
{
    const bool value = MainValue(context)->AsBool();
    // A false value gives outcome false for ruleIf, so the element goes, but true for the negated
    // rule, so it stays.
    const bool outcome = Rule() == ruleIf ? value : !value;
    LogBool(outcome);
    if (!outcome)
        RemoveElement(context);
}

void TRuleIfdef::Apply(TContext &context)
{
    const bool defined = MainValue(context)->AsDefined();
    const bool outcome = Rule() == ruleIfdef ? defined : !defined;
    LogBool(outcome);
    if (!outcome)
        RemoveElement(context);
}

void TRuleDefault::Apply(TContext &context)
{
    context.Default = MainValue(context)->AsText();
    LogValue(context.Default);
}

void TRuleFormat::Apply(TContext &context)
{
    const QString text = MainValue(context)->AsText();
    LogValue(text);
    context.SetFormat(text);
}

void TRuleVariable::Apply(TContext &context)
{
    // Evaluated before Add, so the expression cannot see the variable being defined.
    const QVariant value = MainValue(context)->AsVarValue();
    const QString name = AssignParam(context, parName, QStringLiteral("variable"));
    const TVarType type = TVariables::DecodeType(name, AssignParam(context, parType, QString()));
    LogNamedVariant(name, value);
    TVariables::CheckVarName(name);
    Shuttle().Source->Variables().Add(name, value, context.Level(), type);
}

void TRuleNamespace::Apply(TContext &context)
{
    const QString name = AssignParam(context, parName, QString());
    const QString uri = MainValue(context)->AsText();
    LogValues(name, uri);
    // Wrapping ties a failure to the parameter "name" and keeps the original exception inside.
    try {
        Shuttle().Source->AddNamespace(name, uri);
    } catch (...) {
        throw EOuterParamError(std::current_exception(), parName);
    }
}

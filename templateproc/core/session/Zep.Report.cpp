/*
 * Writes what a transformation does into the report document as it happens. The calls are expected
 * in nested order: EnterNode, EnterRule, the values and terms of the rule, LeaveRule, LeaveNode.
 * FItem and FRule point to the elements that the next calls fill, and calls that find no such
 * element are dropped. The elements belong to the document; the members only refer to them.
 */
#include "templateproc/core/session/Zep.Report.h"

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"

#include <libxml/tree.h>

namespace {

// The 4 characters of " ..." fill the gap between the two limits: 160 characters stay as they are,
// 161 become 156 + 4 = 160.
constexpr qsizetype MaxResultLength = 160;
constexpr qsizetype CutResultLength = 156;

QString CutResult(const QString &result)
{
    return result.size() > MaxResultLength ? result.left(CutResultLength) + QStringLiteral(" ...") : result;
}

} // namespace

namespace ZepReport {

TReport::TReport(ILogOwner &session) : TSiteLog(session, QStringLiteral("REPORT"))
{
    // The run's own items all go below this site; sites merged by Include become its siblings
    // below the root.
    FSite = AppendElement(EnsureRoot("report", QStringLiteral("zep.report")), "site");
}

TLogStore &TReport::Store()
{
    return ZelSession().ReportStore();
}

void TReport::EnterNode(const TContext &context)
{
    Reset();
    // Entering the same node again without LeaveNode in between continues its item, so several
    // rules can share one.
    if (context.HtmlNode == FNode)
        return;
    FNode = context.HtmlNode;
    FItem = AppendElement(FSite, "item");
    const QString empty;
    SetAttribute(FItem, QStringLiteral("name"), empty, NodeDisplayName(FNode));
    SetAttribute(FItem, QStringLiteral("level"), empty, QString::number(context.TreeLevel));
    // The first two characters of the path are left out.
    SetAttribute(FItem, QStringLiteral("path"), empty, GetNodePath(FNode).mid(2));
}

void TReport::LeaveNode()
{
    // Only the node is forgotten, so that entering it again starts a new item. FItem stays, and an
    // error or rule reported before the next EnterNode still goes to the last item.
    FNode = nullptr;
}

void TReport::EnterRule(IRule &rule)
{
    if (!FItem)
        return;
    Reset();
    FRule = AppendElement(FItem, "rule");
    SetAttribute(FRule, QStringLiteral("name"), QString(), rule.GetRuleName());
}

void TReport::LeaveRule()
{
    FRule = nullptr;
    // ParamNode looks only at these pointers and not at the rule they belong to. Left in place,
    // they would send the terms of the next rule to the parameters of this one.
    FValParam = nullptr;
    FParamList.clear();
}

void TReport::RuleValue(const QString &value)
{
    if (!FRule)
        return;
    Reset();
    SetAttribute(FRule, QStringLiteral("value"), QString(), value);
}

void TReport::RuleValues(const QString &name, const QString &value)
{
    // One of the two texts is enough; only a pair that is empty on both sides is left out.
    if (!FRule || (name.isEmpty() && value.isEmpty()))
        return;
    Reset();
    xmlNode *element = AppendElement(FRule, "value");
    SetAttribute(element, QStringLiteral("name"), QString(), name);
    SetAttribute(element, QStringLiteral("value"), QString(), value);
}

void TReport::RuleIndexValue(const QString &index, const QString &value)
{
    if (!FRule)
        return;
    Reset();
    SetAttribute(FRule, QStringLiteral("index"), QString(), index);
    SetAttribute(FRule, QStringLiteral("value"), QString(), value);
}

void TReport::RuleTarget(const QString &value)
{
    if (!FRule)
        return;
    Reset();
    SetAttribute(FRule, QStringLiteral("target"), QString(), value);
}

// Needs a current rule, which AddTerm checks. parValue has a pointer of its own and never enters
// the list, so it is found without a search.
xmlNode *TReport::ParamNode(TParamName param)
{
    if (param == parValue && FValParam)
        return FValParam;
    for (const auto &[name, node] : FParamList)
        if (name == param)
            return node;
    xmlNode *node = AppendElement(FRule, "param");
    SetAttribute(node, QStringLiteral("name"), QString(), TParamStrings::AsString(param));
    if (param == parValue)
        FValParam = node;
    else
        FParamList.emplace_back(param, node);
    return node;
}

void TReport::AddTerm(TTermType type, TParamName param, const QString &value, const QString &result)
{
    // A step that starts from nothing or changes nothing, such as "5" giving "5", is not worth a
    // term. Error terms are exempt, as their value may be empty. The comparison uses the full
    // result, before it is cut.
    if (!FRule || (type != termError && (value.isEmpty() || value == result)))
        return;
    Reset();
    xmlNode *term = AppendElement(ParamNode(param), "term");
    const QString empty;
    SetAttribute(term, QStringLiteral("type"), empty, TTermTypeStrings::AsString(type));
    SetAttribute(term, QStringLiteral("value"), empty, value);
    SetAttribute(term, QStringLiteral("result"), empty, CutResult(result));
}

void TReport::Error(const std::exception &error)
{
    if (!FItem)
        return;
    const QString message = ExceptionMessage(error);
    // Between rules there is no parameter to hang a term on, so the message goes to the item.
    if (!FRule) {
        Reset();
        SetAttribute(FItem, QStringLiteral("error"), QString(), message);
        return;
    }
    // The first matching type wins. Only the value error carries value and reason apart; the next
    // two put their whole message in the term's value and leave the result empty.
    if (const auto *valueError = dynamic_cast<const EValError *>(&error))
        AddTerm(termError, TParamStrings::DecodeSave(valueError->Param()), valueError->Value(),
                valueError->Reason());
    else if (const auto *paramError = dynamic_cast<const EParamError *>(&error))
        AddTerm(termError, paramError->Param(), message, QString());
    else if (const auto *outerError = dynamic_cast<const EOuterParamError *>(&error))
        AddTerm(termError, outerError->Param(), message, QString());
    else {
        Reset();
        SetAttribute(FRule, QStringLiteral("error"), QString(), message);
    }
}

} // namespace ZepReport

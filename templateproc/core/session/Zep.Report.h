#pragma once

#include "templateproc/core/session/Zep.Report.SiteLog.h"

#include <utility>
#include <vector>

namespace ZepReport {

// The transformation report ("zep.report"): below the run's "site", one "item" per visited template node
// with rules, one "rule" per rule applied there with its value, index, target and named "value"s, and per
// parameter a "param" with the "term"s its expressions went through. Nested runs' sites follow.
class TReport : public TSiteLog, public IReport
{
public:
    explicit TReport(ILogOwner &session);

    void EnterNode(const TContext &context) override;
    void LeaveNode() override;
    void EnterRule(IRule &rule) override;
    void LeaveRule() override;
    void RuleValue(const QString &value) override;
    void RuleValues(const QString &name, const QString &value) override;
    void RuleIndexValue(const QString &index, const QString &value) override;
    void RuleTarget(const QString &value) override;
    // A result longer than 160 characters is cut to 156 and " ...".
    void AddTerm(TTermType type, TParamName param, const QString &value, const QString &result) override;
    // A value error becomes an error term with its value and reason, another parameter error one with its
    // message; any other error the "error" of the rule, or of the item outside a rule.
    void Error(const std::exception &error) override;

protected:
    xmlNode *CurrentEntry() const override { return FRule; }
    TLogStore &Store() override;

private:
    // The "param" element of the parameter below the current rule, made on first use.
    xmlNode *ParamNode(TParamName param);

    xmlNode *FItem = nullptr;
    const xmlNode *FNode = nullptr;
    xmlNode *FRule = nullptr;
    xmlNode *FValParam = nullptr;
    std::vector<std::pair<TParamName, xmlNode *>> FParamList;
};

} // namespace ZepReport

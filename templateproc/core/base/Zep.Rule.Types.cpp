/*
 * Turns the order of the TRuleType values into run ranks; the table is built on the first call,
 * and a lookup by name decodes to a type before it reads that table.
 */
#include "templateproc/core/base/Zep.Rule.Types.h"

#include <array>

namespace {

constexpr int RuleCount = ruleNoRule + 1;

bool SameGroup(int a, int b)
{
    const auto inGroup = [](int value, TRuleType first, TRuleType last) {
        return value >= first && value <= last;
    };
    return (inGroup(a, ruleIf, ruleIfndef) && inGroup(b, ruleIf, ruleIfndef)) ||
           (inGroup(a, ruleInline, ruleReplace) && inGroup(b, ruleInline, ruleReplace));
}

std::array<int, RuleCount> RankTable()
{
    std::array<int, RuleCount> ranks{};
    int counter = 0;
    // The counter stands still while the next value is in the same group: ruleProgress gets 12,
    // ruleIf to ruleIfndef all get 13 and ruleWith 14. A new condition must lie inside that range
    // to share the rank.
    for (int value = 0; value < RuleCount; ++value) {
        ranks[value] = counter;
        if (!SameGroup(value, value + 1))
            ++counter;
    }
    return ranks;
}

} // namespace

TEnumFindOptions TRuleFilter::Options() const
{
    return {efoCaseSensitive, efoDefaultEmpty, efoDefaultAny, efoSkipFirst, efoSkipLast};
}

int TRuleProperties::Ranking(TRuleType type)
{
    static const std::array<int, RuleCount> ranks = RankTable();
    return ranks[type];
}

QString TRuleProperties::Ranking(const QString &name)
{
    const int rank = Ranking(TRuleStrings::Decode(name));
    return rank == 0 ? QStringLiteral("-") : QString::number(rank);
}

/*
 * Holds the series rule and announces its replacement: setting a rule ends in RuleChanged, the
 * step that a kind of series extends with its own work.
 */
#include "series/Series.Base.h"

#include "measurement/Rule.Messaging.h"
#include "series/Series.Common.h"
#include "series/Series.Mess.h"
#include "series/Series.Punkt.h"

namespace {
PRule NewRule(TRichtlinie standard)
{
    PRule rule = TRule::CreateRule(standard);
    rule->LoadDefault();
    return rule;
}
} // namespace

TSeriesBase::TSeriesBase(std::unique_ptr<TSerialCommon> common) : FCommon(std::move(common))
{}

// The common object goes first: its agents still hold points and measurements of the owner lists.
TSeriesBase::~TSeriesBase()
{
    FCommon.reset();
    FRule.reset();
}

void TSeriesBase::CreateList()
{
    TPunkt::CreateOwnerList();
    TSyncItem::CreateOwnerList();
}

void TSeriesBase::DestroyList()
{
    TPunkt::FreeOwnerList();
    TSyncItem::FreeOwnerList();
}

void TSeriesBase::CloseSeries()
{
    TPunkt::ClearOwnerList();
    TSyncItem::ClearOwnerList();
}

void TSeriesBase::CreateRule(TRichtlinie standard)
{
    FRule = NewRule(standard);
    RuleChanged();
}

void TSeriesBase::ChangeRule(const PRule &rule)
{
    // Read before the exchange, because afterwards FRule has the new rule's properties. Without an
    // earlier rule the date becomes 0.0. CreateRule, in contrast, keeps the date of the new rule.
    const double date = FRule ? FRule->Prop.Bas.Zeitpunkt : 0.0;
    TRule::ExchangeRule(FRule, rule);
    if (FRule)
        FRule->Prop.Bas.Zeitpunkt = date;
    RuleChanged();
}

void TSeriesBase::ChangeRule(TRichtlinie standard)
{
    ChangeRule(NewRule(standard));
}

void TSeriesBase::RuleChanged()
{
    if (!FRule)
        return;
    // The default limits are loaded first, so receivers of the message already see them.
    FRule->LoadDefLimits();
    TRuleMessage::SendMessage(this, FRule);
}

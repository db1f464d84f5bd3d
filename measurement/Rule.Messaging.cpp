/*
 * Delivers a rule to all subscribed listeners through one process-wide map, keyed by subscription
 * number and so served in order of subscription. A handler ties its lifetime to one entry in that
 * map.
 */
#include "measurement/Rule.Messaging.h"

#include <map>

namespace {

struct TSubscribers
{
    std::map<int, TRuleMessage::TListener> listeners;
    int last = 0;
};

TSubscribers &Subscribers()
{
    static TSubscribers subscribers;
    return subscribers;
}

} // namespace

void TRuleMessage::SendMessage(const void *sender, const PRule &rule)
{
    // Listeners may subscribe or unsubscribe while they handle the message.
    std::vector<int> receivers;
    for (const auto &entry : Subscribers().listeners)
        receivers.push_back(entry.first);
    for (int subscription : receivers) {
        const auto found = Subscribers().listeners.find(subscription);
        if (found == Subscribers().listeners.end())
            continue;
        // Copied because a listener may unsubscribe itself, which would destroy the stored
        // function while it runs.
        const TListener listener = found->second;
        listener(sender, rule);
    }
}

int TRuleMessage::Subscribe(TListener listener)
{
    TSubscribers &subscribers = Subscribers();
    // Numbers start at 1 and are not reused, so an old number cannot remove a newer listener.
    subscribers.listeners.emplace(++subscribers.last, std::move(listener));
    return subscribers.last;
}

void TRuleMessage::Unsubscribe(int subscription)
{
    Subscribers().listeners.erase(subscription);
}

TRuleMessageHandler::TRuleMessageHandler(PRule *rule, TOnUpdate onUpdate)
    : FRule(rule), FOnUpdate(std::move(onUpdate))
{
    FSubscription = TRuleMessage::Subscribe([this](const void *, const PRule &sent) {
        TRule::ExchangeRule(*FRule, sent);
        if (FOnUpdate)
            FOnUpdate();
    });
}

TRuleMessageHandler::~TRuleMessageHandler()
{
    // Unsubscribe first, so that no later message can reach the handler or refill the released
    // variable.
    TRuleMessage::Unsubscribe(FSubscription);
    TRule::FreeRule(*FRule);
}

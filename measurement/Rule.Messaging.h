#pragma once

#include "measurement/Rule.Classes.h"

#include <functional>

// A rule travelling between windows: a window that changes a measurement's standard or limits sends
// the rule to every listener; delivery is synchronous, on the main thread. A listener that unsubscribes
// while a message is delivered gets no more of it, and one that subscribes meanwhile gets the next one.
class TRuleMessage
{
public:
    using TListener = std::function<void(const void *sender, const PRule &rule)>;

    static void SendMessage(const void *sender, const PRule &rule);
    // Answers the subscription's number for Unsubscribe.
    static int Subscribe(TListener listener);
    static void Unsubscribe(int subscription);
};

// Makes a rule variable follow the rule that other windows send: the variable shares the sent rule,
// then OnUpdate runs. On destruction it unsubscribes and releases the rule in the variable. The
// variable must outlive the handler.
class TRuleMessageHandler
{
public:
    using TOnUpdate = std::function<void()>;

    TRuleMessageHandler(PRule *rule, TOnUpdate onUpdate);
    ~TRuleMessageHandler();
    TRuleMessageHandler(const TRuleMessageHandler &) = delete;
    TRuleMessageHandler &operator=(const TRuleMessageHandler &) = delete;

private:
    PRule *FRule;
    TOnUpdate FOnUpdate;
    int FSubscription;
};

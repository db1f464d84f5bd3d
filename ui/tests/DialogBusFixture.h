/*
 * Puts a recording function into the global DialogRecordHook for the length of one test and keeps
 * the reports in a vector. Listeners added through listen are removed in TearDown, so none of
 * them, with its references to a test's locals, is left for the next test.
 */
#pragma once

#include "uicore/dialogs/Dialogs.Messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Records what the bus reports to the recorder and removes every listener a test subscribed.
class DialogBusFixture : public testing::Test
{
protected:
    struct Recorded
    {
        int result;
        QString name;
        QString msg;
        friend bool operator==(const Recorded &, const Recorded &) = default;
    };

    void SetUp() override
    {
        DialogRecordHook = [this](int result, const QString &name, const QString &msg) {
            recorded.push_back({result, name, msg});
        };
    }
    void TearDown() override
    {
        DialogRecordHook = nullptr;
        for (const auto &unsubscribe : unsubscribers)
            unsubscribe();
    }

    // Subscribes for the test's lifetime.
    template <typename Message>
    int listen(typename Message::Listener listener)
    {
        const int id = Message::Subscribe(std::move(listener));
        // A test may have unsubscribed the id itself, in which case TearDown passes it a second
        // time.
        unsubscribers.push_back([id] { Message::Unsubscribe(id); });
        return id;
    }

    std::vector<Recorded> recorded;
    std::vector<std::function<void()>> unsubscribers;
};

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << text.toStdString();
}

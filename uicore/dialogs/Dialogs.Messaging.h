#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <vector>

// The dialog message bus. Logic code that must ask the user sends a typed message; whoever subscribed
// to exactly that message class answers it inside the send by filling the message's answer fields.
// Delivery runs on the sender's thread, in subscription order.

// Base of every bus message.
class TMessageRemote
{
public:
    virtual ~TMessageRemote() = default;
    // The class name that recorded scripts and the automation interface know the message by.
    virtual QString ClassName() const = 0;
};

// A bus message carrying one payload value (copied in).
template <typename T>
class TMessageRemoteT : public TMessageRemote
{
public:
    explicit TMessageRemoteT(T value) : Value(std::move(value)) {}
    T Value;
};

using TMessageListenerMethod = std::function<void(QObject *sender, TMessageRemote &message)>;

// The bus's single entry point for the whole process: one per process, as a question asked anywhere below
// the windows must reach the one handler that answers it (the main window, or remote control in its stead).
class TMessageManagerRemote
{
public:
    static TMessageManagerRemote &Instance();

    // Returns the subscription number by which the listener is unsubscribed again.
    int Subscribe(std::type_index messageClass, TMessageListenerMethod listener);
    // Takes effect at once for sends that start later; a send under way skips the listener from its
    // next turn on, and the entry itself is dropped once no send runs any more.
    void Unsubscribe(std::type_index messageClass, int subscription);
    // Delivers to every listener of the message's exact class; a listener's exception ends the
    // delivery and reaches the caller. The caller keeps ownership of the message.
    void SendMessage(QObject *sender, TMessageRemote &message);
    // Whether a send of the class would reach anybody now (a subscriber or an interception); a question
    // that reaches nobody keeps its default answer, which no user gave.
    bool Reaches(std::type_index messageClass);

    // Takes a message class over for remote answering: while an interception of the class stands, a
    // send reaches the latest one alone and none of the class's subscribers, so the window-side
    // handlers stay subscribed and answer again once it is released. Returns the number to release it by.
    int Intercept(std::type_index messageClass, TMessageListenerMethod listener);
    void ReleaseIntercept(int interception);

private:
    struct Subscription
    {
        std::type_index messageClass;
        int id;
        std::shared_ptr<TMessageListenerMethod> listener;
        std::shared_ptr<std::atomic_bool> active;
        bool intercepts = false;
    };

    TMessageManagerRemote() = default;
    void purge();

    std::mutex m_mutex;
    std::vector<Subscription> m_subscriptions;
    int m_nextId = 1;
    int m_sending = 0;
};

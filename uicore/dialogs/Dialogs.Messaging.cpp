/*
 * Keeps one process-wide list of listeners and calls those matching a message's class inside the
 * send itself. A send copies its matches under the mutex and calls them unlocked, so a listener
 * may call back into the bus. Removal only clears an entry's active flag; purge erases the entry
 * once no send is running.
 */
#include "uicore/dialogs/Dialogs.Messaging.h"

#include <algorithm>

TMessageManagerRemote &TMessageManagerRemote::Instance()
{
    static TMessageManagerRemote instance;
    return instance;
}

int TMessageManagerRemote::Subscribe(std::type_index messageClass, TMessageListenerMethod listener)
{
    const std::lock_guard lock(m_mutex);
    const int id = m_nextId++;
    // Flag and listener are shared pointers, so the copies a running send holds see a later
    // Unsubscribe.
    m_subscriptions.push_back({messageClass, id,
                               std::make_shared<TMessageListenerMethod>(std::move(listener)),
                               std::make_shared<std::atomic_bool>(true)});
    return id;
}

void TMessageManagerRemote::Unsubscribe(std::type_index messageClass, int subscription)
{
    const std::lock_guard lock(m_mutex);
    for (const Subscription &entry : m_subscriptions)
        if (entry.messageClass == messageClass && entry.id == subscription)
            *entry.active = false;
    purge();
}

int TMessageManagerRemote::Intercept(std::type_index messageClass, TMessageListenerMethod listener)
{
    const std::lock_guard lock(m_mutex);
    const int id = m_nextId++;
    m_subscriptions.push_back({messageClass, id,
                               std::make_shared<TMessageListenerMethod>(std::move(listener)),
                               std::make_shared<std::atomic_bool>(true), true});
    return id;
}

void TMessageManagerRemote::ReleaseIntercept(int interception)
{
    const std::lock_guard lock(m_mutex);
    // Numbers are unique across all classes, so the number alone finds the entry; an ordinary
    // subscription's number has no effect here.
    for (const Subscription &entry : m_subscriptions)
        if (entry.id == interception && entry.intercepts)
            *entry.active = false;
    purge();
}

void TMessageManagerRemote::SendMessage(QObject *sender, TMessageRemote &message)
{
    std::vector<Subscription> listeners;
    {
        const std::lock_guard lock(m_mutex);
        const Subscription *interceptor = nullptr;
        for (const Subscription &entry : m_subscriptions)
            if (entry.messageClass == std::type_index(typeid(message)) && *entry.active) {
                // A later entry overwrites an earlier one, so with interceptions 4 and 7 standing,
                // 7 answers.
                if (entry.intercepts)
                    interceptor = &entry;
                else
                    listeners.push_back(entry);
            }
        if (interceptor)
            listeners = {*interceptor};
        ++m_sending;
    }
    // Listeners run without the lock: they may subscribe, unsubscribe or send further messages.
    struct Leave
    {
        TMessageManagerRemote &manager;
        ~Leave()
        {
            // Runs after a listener's exception too, so the count always falls back. In a nested
            // send the outer one still counts, and purge leaves the list alone.
            const std::lock_guard lock(manager.m_mutex);
            --manager.m_sending;
            manager.purge();
        }
    } leave{*this};
    for (const Subscription &entry : listeners)
        if (*entry.active)
            (*entry.listener)(sender, message);
}

bool TMessageManagerRemote::Reaches(std::type_index messageClass)
{
    const std::lock_guard lock(m_mutex);
    return std::any_of(m_subscriptions.begin(), m_subscriptions.end(),
                       [messageClass](const Subscription &entry) {
                           return entry.messageClass == messageClass && *entry.active;
                       });
}

void TMessageManagerRemote::purge()
{
    // The caller must already hold m_mutex, which cannot be locked twice by one thread.
    if (m_sending > 0)
        return;
    std::erase_if(m_subscriptions, [](const Subscription &entry) { return !*entry.active; });
}

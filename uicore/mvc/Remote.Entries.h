#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "uicore/mvc/MVC.Entry.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// The registry through which remote control reaches list values by agent name, entity and field, and
// through which the action recorder hears of every value the user edits or a remote client reads.
// An agent is registered under a name and unregisters itself when it is freed, so the registry never
// names a freed agent. The instance may be created from any thread; the list and the events are used on
// the main thread.

// The kind of a remote entry access.
MORV_ENUM(TAccess, accGet, accSet);

// What an agent offers for remote access (TBaseAgent implements it).
class IRemoteAgent
{
public:
    // Writes the entry of that field in record index when the agent's caption of it is entityName.
    virtual bool SetEntry(const QString &entityName, const QString &fieldName, int index,
                          const QVariant &value) = 0;
    // Reads it under the same condition; value is Unassigned on failure.
    virtual bool GetEntry(const QString &entityName, const QString &fieldName, int index,
                          QVariant &value) = 0;
    virtual QString ItemCaption(TEntry *entry) = 0;
    virtual void SetOnEditChanged(const TOnEntry &value) = 0;
    virtual void SetOnGetValue(const TOnEntry &value) = 0;

protected:
    ~IRemoteAgent() = default;
};

// One registered agent. It reports the agent's edits (accSet) and remote reads (accGet) to the
// registry's OnChanged while it exists.
class TAgentItem
{
public:
    TAgentItem(const QString &name, IRemoteAgent *agent);
    ~TAgentItem();
    TAgentItem(const TAgentItem &) = delete;
    TAgentItem &operator=(const TAgentItem &) = delete;

    const QString &Name() const { return FName; }
    IRemoteAgent *Agent() const { return FAgent; }

private:
    void Report(TEntry *entry, TAccess access);

    QString FName;
    IRemoteAgent *FAgent;
};

class TRemoteEntries
{
public:
    using TOnEntryChanged =
        std::function<void(TEntry *entry, TAccess access, const QString &agentName, const QString &entity)>;

    // One per process: remote control and the recorder reach the entries of every open window by name,
    // whichever window made them.
    static TRemoteEntries &Instance();
    // The instance when one was created, else nullptr (an agent that unregisters needs no new registry).
    static TRemoteEntries *Existing();

    TRemoteEntries() = default;
    TRemoteEntries(const TRemoteEntries &) = delete;
    TRemoteEntries &operator=(const TRemoteEntries &) = delete;

    TOnEntryChanged OnChanged;

    const std::vector<std::unique_ptr<TAgentItem>> &Agents() const { return FAgents; }
    TAgentItem *Add(const QString &name, IRemoteAgent *agent);
    // Removes every item of that agent.
    void Unregister(const IRemoteAgent *agent);
    // The first item of exactly that name (case counts), nullptr when none.
    TAgentItem *FindAgent(const QString &name) const;

private:
    std::vector<std::unique_ptr<TAgentItem>> FAgents;
};

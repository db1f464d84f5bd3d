/*
 * Connects agents to a process-wide registry. Each TAgentItem hooks two callbacks into its agent
 * while it lives, and both lead through Report to the registry's single OnChanged handler. The
 * registry owns the items but not the agents.
 */
#include "uicore/mvc/Remote.Entries.h"

#include "foundation/base/ClassesX.Singleton.h"

#include <algorithm>

TAgentItem::TAgentItem(const QString &name, IRemoteAgent *agent) : FName(name), FAgent(agent)
{
    FAgent->SetOnEditChanged([this](TEntry *entry) { Report(entry, accSet); });
    FAgent->SetOnGetValue([this](TEntry *entry) { Report(entry, accGet); });
}

TAgentItem::~TAgentItem()
{
    // The callbacks capture this item, so they must be cleared before it goes; the agent therefore
    // has to outlive its item.
    FAgent->SetOnEditChanged(nullptr);
    FAgent->SetOnGetValue(nullptr);
}

void TAgentItem::Report(TEntry *entry, TAccess access)
{
    const TRemoteEntries &entries = TRemoteEntries::Instance();
    if (entries.OnChanged)
        entries.OnChanged(entry, access, FName, FAgent->ItemCaption(entry));
}

TRemoteEntries &TRemoteEntries::Instance()
{
    return *TSingleton<TRemoteEntries>::Instance();
}

TRemoteEntries *TRemoteEntries::Existing()
{
    return TSingleton<TRemoteEntries>::IsInstantiated() ? &Instance() : nullptr;
}

TAgentItem *TRemoteEntries::Add(const QString &name, IRemoteAgent *agent)
{
    FAgents.push_back(std::make_unique<TAgentItem>(name, agent));
    return FAgents.back().get();
}

void TRemoteEntries::Unregister(const IRemoteAgent *agent)
{
    // Erasing destroys the items, whose destructors call into the agent, so it must still be alive
    // here.
    std::erase_if(FAgents,
                  [agent](const std::unique_ptr<TAgentItem> &item) { return item->Agent() == agent; });
}

TAgentItem *TRemoteEntries::FindAgent(const QString &name) const
{
    const auto found =
        std::find_if(FAgents.begin(), FAgents.end(),
                     [&](const std::unique_ptr<TAgentItem> &item) { return item->Name() == name; });
    return found == FAgents.end() ? nullptr : found->get();
}

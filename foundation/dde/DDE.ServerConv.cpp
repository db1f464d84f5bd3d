/*
 * Registers a topic with the manager for as long as it lives and passes its items' changes on to
 * the manager's conversations.
 */
#include "foundation/dde/DDE.ServerConv.h"

#include "foundation/dde/DDE.Item.h"
#include "foundation/dde/DDE.Manager.h"

TDdeServerConv::TDdeServerConv(TDdeMgr &manager, const QString &name) : FManager(manager), FName(name)
{
    FManager.AddServerConv(*this);
}

TDdeServerConv::~TDdeServerConv()
{
    Q_ASSERT(FItems.empty());
    FManager.RemoveServerConv(*this);
}

TDdeServerItem *TDdeServerConv::FindItem(const QString &name) const
{
    const auto found = FItems.find(name);
    return found == FItems.end() ? nullptr : found->second;
}

void TDdeServerConv::AddItem(TDdeServerItem &item)
{
    FItems[item.Name()] = &item;
}

void TDdeServerConv::RemoveItem(const TDdeServerItem &item)
{
    // Advise links point at the item, so the conversations drop theirs before it is forgotten.
    FManager.ItemGone(item);
    FItems.erase(item.Name());
}

void TDdeServerConv::PostItemChange(const TDdeServerItem &item)
{
    FManager.PostItemChange(*this, item);
}

/*
 * Fills a control's proxy from an entry and writes later changes back through the proxy's change
 * signal, with a flag that keeps changes raised during loading from being saved.
 */
#include "ui/mvc/MVC.Link.Entry.h"

#include "uicore/mvc/MVC.Agents.h"
#include "uicore/mvc/MVC.Entry.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.ListEntries.h"

#include <QScopedValueRollback>

void TEntryLink::LoadValue(TEntry *entry)
{
    FEntry = entry;
    // Reset on leaving the method, even by a conversion error, so that saving does not stay
    // blocked.
    const QScopedValueRollback<bool> lock(FLockSave, true);
    TProxy *proxy = Proxy();
    proxy->SetValue(proxy->ValueType() == vtStatic ? QVariant(entry->DisplayValue()) : entry->EditValue());
    proxy->SetEnabled(entry->CanEdit());
    if (const TEntryType *type = entry->EntryType(); type->OnCaption)
        proxy->SetCaption(type->OnCaption(entry->EntryType(), entry->EntryList()));
}

void TEntryLink::ButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
    else if (FEntry && FEntry->SetByClick(1))
        LoadValue(FEntry);
}

TControlLink::TControlLink(TEntryType *entryType, std::unique_ptr<TProxy> proxy, IImageListServer *images)
    : TEntryLink(entryType, std::move(proxy), images)
{
    Proxy()->SetOnChange([this](TProxy *proxy) { SaveValue(proxy); });
}

void TControlLink::SaveValue(TProxy *proxy)
{
    if (Loading() || proxy->ValueType() == vtStatic)
        return;
    TEntry *entry = Entry();
    // The handler may replace the entry or set it to nullptr, which ends the save below.
    if (OnSave)
        OnSave(this, entry);
    if (!entry)
        return;
    // If the entry refuses the value, the exception skips the notices to collection and agent.
    entry->SetEditValue(proxy->Value());
    entry->Entries()->EditDone(entry);
    if (TBaseAgent *agent = entry->Entries()->Agent())
        agent->AfterEdit(entry);
}

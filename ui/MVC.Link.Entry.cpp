/*
 * Connects a control's proxy with an entry type and an entry, in both directions. The type link
 * installs its callbacks on the proxy before InitProxy runs, and they read FEntryType when called,
 * so a later type change needs no new callbacks. LoadValue carries an entry's value to the control
 * under FLockSave; a change in the control comes back through SaveValue.
 */
#include "ui/MVC.Link.Entry.h"

#include "ui/MVC.Agents.h"
#include "ui/MVC.Entry.h"
#include "ui/MVC.EntryTypes.h"
#include "ui/MVC.ImageList.Types.h"
#include "ui/MVC.ListEntries.h"

TTypeLink::TTypeLink(TEntryType *entryType, std::unique_ptr<TProxy> proxy, IImageListServer *images)
    : FProxy(std::move(proxy)), FImages(images), FEntryType(entryType)
{
    FProxy->OnImageIndex = [this](int index) {
        const TPaintType paint = FEntryType->PaintType();
        if (!FImages || (paint != ptIcon && paint != ptTextIcon))
            return -1;
        return FImages->ImageIndex(FEntryType, QVariant(index));
    };
    FProxy->OnButtonImageIndex = [this](TButtonState state) {
        return FImages ? FImages->ImageIndex(FEntryType, QVariant(uint(state))) : -1;
    };
    FProxy->InitImages(FImages ? FImages->GetImages() : nullptr);
    FProxy->OnInitTypes = [this] { return Params(); };
    FProxy->OnSetEditStrings = [this](QStringList &items) { FEntryType->SetEditStrings(&items); };
    FProxy->OnButtonClick = [this](TProxy *) { ButtonClick(); };
    InitProxy();
}

TTypeLink::~TTypeLink() = default;

TProxyParams *TTypeLink::Params()
{
    // The same object is refilled on each call, so a returned pointer holds until the type changes
    // or the link is destroyed.
    if (!FParams)
        FParams = std::make_unique<TProxyParams>();
    FParams->Minimum = FEntryType->Minimum();
    FParams->Maximum = FEntryType->Maximum();
    FParams->Precision = FEntryType->Precision();
    FParams->PhysUnit = FEntryType->PhysUnit();
    FParams->Prefix = FEntryType->Prefix();
    return FParams.get();
}

void TTypeLink::InitProxy()
{
    const TEditType editType = FEntryType->EditType();
    FProxy->SetValueType(editType == etInteger || editType == etList ? vtIndex : vtText);
    // Once a list could be emptied, the editor keeps offering it for later types as well.
    if (FEntryType->ListOptions().contains(loAllowNull)) {
        TPoxyOptions options = FProxy->Options();
        options.include(poListAllowNull);
        FProxy->SetOptions(options);
    }
    FProxy->Init();
    FProxy->InitType();
    FProxy->InitMenu();
    FProxy->SetCaption(FEntryType->Caption());
    // InitType above has already set up the items; a flag left set would make SetEntryType call it
    // again at once.
    FEntryType->SetListChanged(false);
}

void TTypeLink::SetEntryType(TEntryType *value)
{
    if (value != FEntryType) {
        FEntryType = value;
        // Dropped before InitProxy, so that Params builds a fresh object for the new type.
        FParams.reset();
        InitProxy();
    }
    if (FEntryType->ListChanged()) {
        FProxy->InitType();
        FEntryType->SetListChanged(false);
    }
}

void TTypeLink::ButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
}

void TEntryLink::LoadValue(TEntry *entry)
{
    FEntry = entry;
    // Filling the control can raise its change event; under the lock SaveValue returns at once
    // instead of writing the value back.
    FLockSave = true;
    try {
        TProxy *proxy = Proxy();
        proxy->SetValue(proxy->ValueType() == vtStatic ? QVariant(entry->DisplayValue())
                                                       : entry->EditValue());
        proxy->SetEnabled(entry->CanEdit());
        TEntryType *type = entry->EntryType();
        if (type->OnCaption)
            proxy->SetCaption(type->OnCaption(type, entry->EntryList()));
    } catch (...) {
        // Released on failure too, or later edits by the user would be dropped silently.
        FLockSave = false;
        throw;
    }
    FLockSave = false;
}

void TEntryLink::ButtonClick()
{
    if (OnButtonClick) {
        OnButtonClick(this);
        return;
    }
    if (FEntry && FEntry->SetByClick(1))
        LoadValue(FEntry);
}

TControlLink::TControlLink(TEntryType *entryType, std::unique_ptr<TProxy> proxy, IImageListServer *images)
    : TEntryLink(entryType, std::move(proxy), images)
{
    Proxy()->SetOnChange([this](TProxy *changed) { SaveValue(changed); });
}

void TControlLink::SaveValue(TProxy *proxy)
{
    if (FLockSave || proxy->ValueType() == vtStatic)
        return;
    TEntry *entry = Entry();
    // The entry goes in by reference and may be replaced, even when none was loaded, so the null
    // check has to come afterwards.
    if (OnSave)
        OnSave(this, entry);
    if (!entry)
        return;
    entry->SetEditValue(proxy->Value());
    // The value is set first, so that the collection and then the agent find the entry already
    // changed.
    entry->Entries()->EditDone(entry);
    if (TBaseAgent *agent = entry->Entries()->Agent())
        agent->AfterEdit(entry);
}

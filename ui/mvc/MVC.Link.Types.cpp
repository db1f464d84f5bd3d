/*
 * Ties a control's proxy to an entry type: callbacks answer the proxy's questions from the type,
 * and InitProxy passes value type, options and caption to the proxy.
 */
#include "ui/mvc/MVC.Link.Types.h"

#include "ui/controls/ImageList.Types.h"
#include "uicore/mvc/MVC.EntryTypes.h"

TTypeLink::TTypeLink(TEntryType *entryType, std::unique_ptr<TProxy> proxy, IImageListServer *images)
    : FProxy(std::move(proxy)), FImages(images), FEntryType(entryType)
{
    // The callbacks read FEntryType at each call, so they follow SetEntryType. They are set before
    // InitProxy, so that they are in place for the proxy's Init calls.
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

void TTypeLink::SetEntryType(TEntryType *value)
{
    if (value != FEntryType) {
        FEntryType = value;
        FParams.reset();
        InitProxy();
    }
    // InitProxy has just cleared the flag for a new type, so this refill serves a type that was
    // already set.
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

TProxyParams *TTypeLink::Params()
{
    if (!FParams)
        FParams = std::make_unique<TProxyParams>();
    // The same object is refilled at each request, so its pointer stays valid until another type
    // is set, and it then holds the type's current limits.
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
    // Once allowed, a list stays clearable for later types.
    if (FEntryType->ListOptions().contains(loAllowNull)) {
        // Works on the options the proxy already has, so its other options are kept.
        TPoxyOptions options = FProxy->Options();
        FProxy->SetOptions(options.include(poListAllowNull));
    }
    FProxy->Init();
    FProxy->InitType();
    FProxy->InitMenu();
    FProxy->SetCaption(FEntryType->Caption());
    FEntryType->SetListChanged(false);
}

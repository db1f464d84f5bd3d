#pragma once

#include "ui/mvc/MVC.Proxy.Types.h"

#include <functional>
#include <memory>

class IImageListServer;
class TEntryType;

// A type link: configures a control's proxy from an entry type (value type, list items, limits,
// pictures, caption) and answers the proxy's requests for them. It owns the proxy; freeing the link
// gives the control its own wiring back. Main thread only.
class TTypeLink
{
public:
    using TClickEvent = std::function<void(TTypeLink *link)>;

    // images may be nullptr (no pictures); it must outlive the link.
    TTypeLink(TEntryType *entryType, std::unique_ptr<TProxy> proxy, IImageListServer *images);
    virtual ~TTypeLink();
    TTypeLink(const TTypeLink &) = delete;
    TTypeLink &operator=(const TTypeLink &) = delete;

    TEntryType *EntryType() const { return FEntryType; }
    // Another type configures the proxy anew; a type whose list was refilled fills the items again.
    void SetEntryType(TEntryType *value);
    TProxy *Proxy() const { return FProxy.get(); }
    // Replaces what a click on the control's button does.
    TClickEvent OnButtonClick;
    virtual void ButtonClick();

private:
    void InitProxy();
    TProxyParams *Params();

    std::unique_ptr<TProxy> FProxy;
    std::unique_ptr<TProxyParams> FParams;
    IImageListServer *FImages;
    TEntryType *FEntryType;
};

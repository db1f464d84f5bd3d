#pragma once

#include "ui/MVC.Proxy.Types.h"

#include <functional>
#include <memory>

class IImageListServer;
class TEntry;
class TEntryType;

// Links join a control's proxy to the model-view framework. A type link sets the proxy up from an entry
// type (value type, list items, limits, pictures, caption); an entry link also shows one entry in the
// control; a control link writes the control's changes back into that entry. The link owns its proxy:
// freeing the link gives the control its own change handling back.
class TTypeLink
{
public:
    using TClickEvent = std::function<void(TTypeLink *link)>;

    // images may be nullptr: the control then shows no pictures of the type.
    TTypeLink(TEntryType *entryType, std::unique_ptr<TProxy> proxy, IImageListServer *images);
    virtual ~TTypeLink();
    TTypeLink(const TTypeLink &) = delete;
    TTypeLink &operator=(const TTypeLink &) = delete;

    TEntryType *EntryType() const { return FEntryType; }
    // Another type sets the proxy up anew; a type whose list changed refills the proxy's items.
    void SetEntryType(TEntryType *value);
    TProxy *Proxy() const { return FProxy.get(); }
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

class TEntryLink : public TTypeLink
{
public:
    using TTypeLink::TTypeLink;

    // The entry shown last, nullptr before the first.
    TEntry *Entry() const { return FEntry; }
    // Shows the entry: its value (its display text in a display-only control), whether it may be
    // edited, and the type's caption for its record. The control's change events meanwhile are not
    // written back.
    void LoadValue(TEntry *entry);
    // Without OnButtonClick the shown entry changes itself by the click and is shown again.
    void ButtonClick() override;

protected:
    // True while the link itself fills the control.
    bool FLockSave = false;

private:
    TEntry *FEntry = nullptr;
};

class TControlLink : public TEntryLink
{
public:
    // May name the entry to write to (for example that of the record that is current now).
    using TOnSave = std::function<void(TControlLink *link, TEntry *&entry)>;

    TControlLink(TEntryType *entryType, std::unique_ptr<TProxy> proxy, IImageListServer *images);

    TOnSave OnSave;
    // Writes the control's value into the entry, then tells its collection and agent.
    void SaveValue(TProxy *proxy);
};

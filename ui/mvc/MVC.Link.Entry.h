#pragma once

#include "ui/mvc/MVC.Link.Types.h"

class TEntry;

// An entry link shows one entry in its control: the entry's edit value (or, for display-only controls,
// its display text), whether it may be edited, and a caption the type computes per record.
class TEntryLink : public TTypeLink
{
public:
    using TTypeLink::TTypeLink;

    TEntry *Entry() const { return FEntry; }
    // The change signals the control raises meanwhile are not written back. Conversion errors of the
    // proxy pass on.
    void LoadValue(TEntry *entry);
    // Without OnButtonClick the shown entry changes itself by click and is shown again.
    void ButtonClick() override;

protected:
    bool Loading() const { return FLockSave; }

private:
    TEntry *FEntry = nullptr;
    bool FLockSave = false;
};

// A control link also writes the control's changes into the entry, and tells its collection and agent.
class TControlLink : public TEntryLink
{
public:
    // May name another entry to write to (for example that of the record current now); it starts as
    // the entry shown.
    using TOnSave = std::function<void(TControlLink *link, TEntry *&entry)>;

    TControlLink(TEntryType *entryType, std::unique_ptr<TProxy> proxy, IImageListServer *images);

    TOnSave OnSave;
    // A value the entry refuses raises out of the control's change signal; the control keeps it.
    void SaveValue(TProxy *proxy);
};

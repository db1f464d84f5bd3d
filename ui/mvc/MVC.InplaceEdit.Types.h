#pragma once

#include <QVariant>

class TEntry;
class TEntryType;
class TListAdapter;

// What an in-place editor is to the list adapter that started the edit: it is prepared for an entry
// type, loads an entry's value into its control and hands the value back. Committing and cancelling
// are the adapter's (DoneEdit, EndEdit, NextEdit); the editor only tells it which key or event asked.
class TEditorBase
{
public:
    explicit TEditorBase(TListAdapter *adapter) : FAdapter(adapter) {}
    virtual ~TEditorBase() = default;
    TEditorBase(const TEditorBase &) = delete;
    TEditorBase &operator=(const TEditorBase &) = delete;

    TEntryType *EntryType() const { return FEntryType; }
    virtual void PrepareType(TEntryType *entryType) { FEntryType = entryType; }
    // The value as the entry's edit value; Null for an empty control.
    virtual QVariant GetValue() = 0;
    virtual void SetValue(TEntry *entry) = 0;

protected:
    // Set while the user moves through a list with the arrow keys, so that the selection change does
    // not commit.
    bool FHoldEdit = false;
    TListAdapter *FAdapter;
    TEntryType *FEntryType = nullptr;
};

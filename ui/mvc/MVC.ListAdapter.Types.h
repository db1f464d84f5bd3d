#pragma once

#include "uicore/mvc/MVC.ListEntries.h"

#include <QAbstractTableModel>

// The base of the framework's view adapters: an item model that keeps the four events, the drag mode
// and the options an agent hands to its view. Views that show nothing yet (edit forms, control lists)
// and the list views build on it; the agent frees the adapter through Release.
class TListAdapter : public QAbstractTableModel, public virtual IListAdapter
{
public:
    TListAdapter() = default;

    void Release() override { delete this; }

    void SetOnSelected(const TOnSelected &value) override { FOnSelected = value; }
    TOnSelected GetOnSelected() override { return FOnSelected; }
    void SetOnSwitch(const TOnSwitch &value) override { FOnSwitch = value; }
    TOnSwitch GetOnSwitch() override { return FOnSwitch; }
    void SetOnHint(const TOnHint &value) override { FOnHint = value; }
    TOnHint GetOnHint() override { return FOnHint; }
    void SetOnDblClick(const TOnDblClick &value) override { FOnDblClick = value; }
    TOnDblClick GetOnDblClick() override { return FOnDblClick; }
    void SetDragMode(TDragMode value) override { FDragMode = value; }
    TDragMode GetDragMode() override { return FDragMode; }
    void SetOptions(TAdapterOptions value) override { FOptions = value; }
    TAdapterOptions GetOptions() override { return FOptions; }

    void InitMenu() override {}
    void LoadColumns(TEntryTypeSet *) override {}
    // The collection reads the data unless an adapter overrides this.
    bool Load(IDataSet *, int) override { return false; }
    void UpdatePopup() override {}
    void Append() override {}
    void Insert(int) override {}
    void Delete(int) override {}
    void ScrollToEnd(bool) override {}
    void StartEdit(TEntryType *) override {}
    void SaveAs() override {}

    // Commits the open edit.
    virtual void DoneEdit() {}
    // Ends the open edit without storing its value.
    virtual void EndEdit() {}
    // Commits the open edit and edits the next cell that can be edited.
    virtual void NextEdit() {}

protected:
    TOnSelected FOnSelected;
    TOnSwitch FOnSwitch;
    TOnHint FOnHint;
    TOnDblClick FOnDblClick;
    TDragMode FDragMode = dmManual;
    TAdapterOptions FOptions;
};

/*
 * Test doubles for the list and table view interfaces. The template covers what both interfaces
 * share: requests to the view are added to Calls as text, so a test can compare their order, while
 * handlers, drag mode and options are only stored and handed back. The table double adds a
 * selection of row numbers and corrects it on insert, delete and move, so the model gets
 * consistent answers about selected records.
 */
#pragma once

#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.ListEntries.h"
#include "uicore/mvc/MVC.TableEntries.h"

#include <QAction>
#include <QStringList>

#include <algorithm>

// Views that write down what the model asks of them, as "LoadView(set 3)", "Refresh(Name)" and so on,
// and count in *released that they were freed. The model has no widgets; these stand where the list,
// table and control-list views of the windows stand.
template <class I>
class TRecordingView : public I
{
public:
    explicit TRecordingView(int *released = nullptr) : FReleased(released) {}
    virtual ~TRecordingView() = default;

    QStringList Calls;
    // What Load answers: true means the adapter loaded the data itself.
    bool LoadsItself = false;

    // The view deletes itself, so it must be created with new and not be used after this call.
    // Calls is gone with it; the external counter is what a test can still read.
    void Release() override
    {
        if (FReleased)
            ++*FReleased;
        delete this;
    }
    void SetOnSelected(const IListAdapter::TOnSelected &value) override { FOnSelected = value; }
    IListAdapter::TOnSelected GetOnSelected() override { return FOnSelected; }
    void SetOnSwitch(const IListAdapter::TOnSwitch &value) override { FOnSwitch = value; }
    IListAdapter::TOnSwitch GetOnSwitch() override { return FOnSwitch; }
    void SetOnHint(const IListAdapter::TOnHint &value) override { FOnHint = value; }
    IListAdapter::TOnHint GetOnHint() override { return FOnHint; }
    void SetOnDblClick(const IListAdapter::TOnDblClick &value) override { FOnDblClick = value; }
    IListAdapter::TOnDblClick GetOnDblClick() override { return FOnDblClick; }
    void SetDragMode(TDragMode value) override { FDragMode = value; }
    TDragMode GetDragMode() override { return FDragMode; }
    void SetOptions(TAdapterOptions value) override { FOptions = value; }
    TAdapterOptions GetOptions() override { return FOptions; }
    void BeginUpdate() override { Calls << "BeginUpdate"; }
    void EndUpdate() override { Calls << "EndUpdate"; }
    void ScrollToEnd(bool andSelect) override { Calls << QStringLiteral("ScrollToEnd(%1)").arg(andSelect); }
    void LoadColumns(TEntryTypeSet *typeSet) override
    {
        Calls << QStringLiteral("LoadColumns(%1)").arg(typeSet ? typeSet->Name() : QString());
    }
    bool Load(IDataSet *, int dataID) override
    {
        Calls << QStringLiteral("Load(%1)").arg(dataID);
        return LoadsItself;
    }
    void LoadView(TEntryList *entryList) override
    {
        Calls << QStringLiteral("LoadView(list %1)").arg(entryList->DataID());
    }
    // Count is read at the time of the call, so the entry shows how many records the set held
    // then.
    void LoadView(TEntryListSet *entrySet) override
    {
        Calls << QStringLiteral("LoadView(set %1)").arg(entrySet->Count());
    }
    void Append() override { Calls << "Append"; }
    void Insert(int index) override { Calls << QStringLiteral("Insert(%1)").arg(index); }
    void Delete(int index) override { Calls << QStringLiteral("Delete(%1)").arg(index); }
    void UpdatePopup() override { Calls << "UpdatePopup"; }
    void StartEdit(TEntryType *entryType) override
    {
        Calls << QStringLiteral("StartEdit(%1)").arg(entryType->Name());
    }
    void CloseEdit() override { Calls << "CloseEdit"; }
    void Clear() override { Calls << "Clear"; }
    void SelectItem(int entity, int dataID) override
    {
        Calls << QStringLiteral("SelectItem(%1, %2)").arg(entity).arg(dataID);
    }
    void Refresh(TEntry *entry) override
    {
        Calls << QStringLiteral("Refresh(%1)").arg(entry->EntryType()->Name());
    }
    void InitMenu() override { Calls << "InitMenu"; }
    void SaveAs() override { Calls << "SaveAs"; }

private:
    int *FReleased;
    IListAdapter::TOnSelected FOnSelected;
    IListAdapter::TOnSwitch FOnSwitch;
    IListAdapter::TOnHint FOnHint;
    IListAdapter::TOnDblClick FOnDblClick;
    TDragMode FDragMode = dmManual;
    TAdapterOptions FOptions;
};

using TRecordingListAdapter = TRecordingView<IListAdapter>;

// A popup action with its operation record.
class TTestAction : public QAction
{
public:
    // The record lives inside the action, so the pointer that GetAction hands out is valid as long
    // as the action.
    TActionExt Ext;
};

// A table view whose rows are the records of Records in their order; Selected holds the selected rows
// in row order, the first of them being the current row.
class TRecordingTableAdapter : public TRecordingView<ITableAdapter>
{
public:
    using TRecordingView::TRecordingView;

    // Not owned. It must be set before HandleSelections or Move runs with rows selected, as both
    // read it without a null check.
    TEntryListSet *Records = nullptr;
    QList<int> Selected;

    void Select(QList<int> rows)
    {
        std::sort(rows.begin(), rows.end());
        Selected = rows;
    }

    int GetItemIndex() override { return Selected.isEmpty() ? -1 : Selected.first(); }
    QAction *GetAction(PActionExt &actionExt) override
    {
        // The action has no parent and the view keeps no pointer to it, so the caller has to
        // delete it.
        auto *action = new TTestAction;
        actionExt = &action->Ext;
        return action;
    }
    void Reload(TEntryList *entryList) override
    {
        Calls << (entryList ? QStringLiteral("Reload(%1)").arg(entryList->DataID())
                            : QStringLiteral("Reload"));
    }
    void SetItemIndex(int index) override
    {
        // A row that is already selected leaves a multiple selection as it is: with rows 1 and 3,
        // index 3 keeps both, index 2 leaves only 2.
        if (!Selected.contains(index))
            Selected = {index};
    }
    void Insert(int index) override
    {
        TRecordingView::Insert(index);
        // Rows at or below the new one move down: Insert(2) turns 1, 2, 5 into 1, 3, 6, and the
        // new row is not selected.
        for (int &row : Selected)
            if (row >= index)
                ++row;
    }
    void Delete(int index) override
    {
        TRecordingView::Delete(index);
        // The deleted row leaves the selection and later rows move up: Delete(3) turns 1, 3, 5
        // into 1, 4.
        Selected.removeOne(index);
        for (int &row : Selected)
            if (row > index)
                --row;
    }
    void HandleSelections(const THandleListItem &handleListItem) override
    {
        // The loop runs over a copy because the handler may cause Insert or Delete, which change
        // Selected. The row numbers stay those from before the loop.
        for (int row : QList<int>(Selected))
            handleListItem(Records->Items(row));
    }
    int SelCount() override { return int(Selected.size()); }
    bool IsSelected(int index) override { return Selected.contains(index); }
    void UpdatePosition(TEntryListSet *) override { Calls << "UpdatePosition"; }
    // The selected records keep their selection at their new rows.
    void Move() override
    {
        Calls << "Move";
        QList<int> rows;
        // Order counts from 1, rows from 0: a selected record whose Order is now 3 goes to row 2.
        // Items is asked with the old row, so Order must already be new while the list still has
        // its old sequence. Select sorts again, since records may have passed each other.
        for (int row : Selected)
            rows << Records->Items(row)->Order() - 1;
        Select(rows);
    }
};

#pragma once

#include "ui/MVC.EntryTypes.h"
#include "ui/MVC.ListEntries.h"

#include <QStringList>

// A view that writes down what the model asks of it, as "LoadView(set 3)", "Refresh(Name)" and so on,
// and notes in *released that it was freed.
class TRecordingListAdapter : public IListAdapter
{
public:
    explicit TRecordingListAdapter(int *released = nullptr) : FReleased(released) {}
    virtual ~TRecordingListAdapter() = default;

    QStringList Calls;
    // What Load answers: true means the adapter loaded the data itself.
    bool LoadsItself = false;

    void Release() override
    {
        if (FReleased)
            ++*FReleased;
        delete this;
    }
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
    TOnSelected FOnSelected;
    TOnSwitch FOnSwitch;
    TOnHint FOnHint;
    TOnDblClick FOnDblClick;
    TDragMode FDragMode = dmManual;
    TAdapterOptions FOptions;
};

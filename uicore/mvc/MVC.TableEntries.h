#pragma once

#include "uicore/mvc/MVC.OpSetEntries.h"

#include <functional>
#include <vector>

// A table: an operation set shown in a view where several rows can be selected. The walks go over all
// selected rows in row order, moving works on the whole selection as a block, and a row-number column
// is refreshed after every change. A table takes drops only from its own view: the rows of another
// table are not this table's records, so their drop is refused.

// The view side of a table.
class ITableAdapter : public IOpSetAdapter
{
public:
    using THandleListItem = std::function<void(TEntryList *item)>;

    // Calls the handler once per selected row with that row's record, in row order.
    virtual void HandleSelections(const THandleListItem &handleListItem) = 0;
    virtual int SelCount() = 0;
    virtual bool IsSelected(int index) = 0;
    // Refreshes the first column (the row numbers) of the records.
    virtual void UpdatePosition(TEntryListSet *entrySet) = 0;
    // Re-sorts the rows by their records' Order.
    virtual void Move() = 0;

protected:
    ~ITableAdapter() = default;
};

class TTableAgent;

class TEntryTable : public TEntryOpSet
{
public:
    using TEntryOpSet::TEntryOpSet;

    TTableAgent *Agent() const { return FTableAgent; }
    void SetAgent(TTableAgent *value);
    ITableAdapter *Adapter() const { return FTableAdapter; }
    void SetAdapter(ITableAdapter *value);
    // The selected records of the own view, in row order.
    const std::vector<TEntryList *> &GetSelections();

    void SetChanged(TOperation op) override;
    void HandleSelectedIndex(const THandleItemIndex &handler) override;
    void HandleSelectedTarget(const THandleItemTarget &handler, int target) override;
    TQuant HasSelection() override;
    bool CanOperate(TOperation op) override;
    // The view must be a table view (EMvcError otherwise); nullptr restores the own view.
    void SetHandleAdapter(IOpSetAdapter *adapter) override;
    bool SetMoveOrder(int delta) override;
    void HandleSelected(const THandleItem &handler) override;
    void MoveBy(int delta) override;

protected:
    bool CanDropFrom(IOpSetAdapter *source) override;

private:
    // The selected records with their index among them.
    void WalkSelection(const THandleItemIndex &handler);
    // Numbers the records that do not move around the moved ones, from the first record on (up) or the
    // last one back (down).
    void NumberUnselected(bool upwards);

    TTableAgent *FTableAgent = nullptr;
    ITableAdapter *FTableAdapter = nullptr;
    ITableAdapter *FHandleAdapter = nullptr;
    std::vector<TEntryList *> FSelections;
};

class TTableAgent : public TOpSetAgent
{
public:
    using TOpSetAgent::TOpSetAgent;

    TEntryTable *Entries() const { return FEntries; }
    void SetEntries(std::unique_ptr<TEntryTable> entries);
    ITableAdapter *Adapter() const { return FEntries ? FEntries->Adapter() : nullptr; }
    void SetAdapter(ITableAdapter *value);

private:
    TEntryTable *FEntries = nullptr;
};

#pragma once

#include "uicore/mvc/MVC.Action.Types.h"
#include "uicore/mvc/MVC.Agents.h"
#include "uicore/mvc/MVC.ListEntries.h"

#include <functional>
#include <memory>

class QAction;

// A set of records the user edits through operations: the operation set (TEntryOpSet) builds the popup
// actions of its view, decides which operations are enabled and carries them out on the data set and
// the view (IOpSetAdapter); its agent (TOpSetAgent) holds the hooks through which windows allow, name,
// import and drag. The operation set walks one selected row; tables (MVC.TableEntries) walk several.

// The view side of an operation set.
class IOpSetAdapter : public virtual IListAdapter
{
public:
    // The selected row, -1 for none.
    virtual int GetItemIndex() = 0;
    // A new action of the view's operation popup and its operation record.
    virtual QAction *GetAction(PActionExt &actionExt) = 0;
    // Shows one record again; nullptr: the whole view.
    virtual void Reload(TEntryList *entryList) = 0;
    virtual void SetItemIndex(int index) = 0;

protected:
    ~IOpSetAdapter() = default;
};

class TOpSetAgent;

class TEntryOpSet : public TEntrySet
{
public:
    using THandleItem = std::function<void(TEntryList *item)>;
    // index counts the selected records from 0.
    using THandleItemIndex = std::function<void(TEntryList *item, int index)>;
    using THandleItemTarget = std::function<void(TEntryList *item, int index, int target)>;
    using TDoDelete = std::function<void(TEntryList *item)>;

    using TEntrySet::TEntrySet;

    TOpSetAgent *Agent() const { return FOpSetAgent; }
    void SetAgent(TOpSetAgent *value);
    IOpSetAdapter *Adapter() const { return FOpSetAdapter; }
    // The view becomes the set's view and the view whose selection the operations walk.
    void SetAdapter(IOpSetAdapter *value);
    TDragType DragType() const { return FDragType; }
    void SetDragType(TDragType value) { FDragType = value; }
    // Replaces the deletion of a record's data and entries.
    TDoDelete DoDelete;

    virtual void SetChanged(TOperation op);
    virtual void HandleSelectedIndex(const THandleItemIndex &handler);
    virtual void HandleSelectedTarget(const THandleItemTarget &handler, int target);
    virtual TQuant HasSelection();
    virtual bool CanOperate(TOperation op);
    // Some selected record's active flag differs from value.
    virtual bool CanActive(bool value);
    // nullptr restores the own view.
    virtual void SetHandleAdapter(IOpSetAdapter *adapter);
    // Gives each record its new position (Order) for a move by delta; false when nothing moves.
    virtual bool SetMoveOrder(int delta);
    virtual void HandleSelected(const THandleItem &handler);
    virtual void MoveBy(int delta);

    // The selected record's id, 0 without selection.
    int SelectedId();
    // Fills the list with the popup actions, named "MvcList" and the operation's text ("MvcListSaveAs");
    // true when there is at least one.
    bool BuildActions(TActionList &actionList);
    void DoUpdate(QAction *action, const TActionExt &actionExt);
    void DoAction(const TActionExt &actionExt);
    // Whether a drop of the source view's rows (nullptr: from outside any view) at target is taken.
    bool AcceptDrag(IOpSetAdapter *adapter, int target);
    void DragDrop(IOpSetAdapter *adapter, int target);
    void DragDrop(int target);
    void DeleteItem(TEntryList *item);
    void MoveTo(int target);

protected:
    bool OpEnabled(TOperation op, TQuant quant);
    void ExecuteOp(TOperation op);
    void MoveItem(TEntryList *item);
    void WriteOrders();
    // The orders that differ from the positions, to the agent's debug sink.
    void DebugOrders();
    // The rows of another view may be dropped here.
    virtual bool CanDropFrom(IOpSetAdapter *source);
    // What a dropped row of another view does (dtMove) and what a copied row does (dtCopy); nothing here.
    virtual void DropMoved(TEntryList *, int, int) {}
    virtual void DropCopied(TEntryList *, int, int) {}
    // The number of records the last selection walk found.
    int FSelectionCount = 0;

private:
    void BuildAction(TActionList &actionList, const TOpActionDef &row, TQuant quant);
    // The record selected in the handle view, nullptr for none.
    TEntryList *HandleItem();
    // What an insert, append or replace makes its records from: the type set of their entries, the
    // records the agent imports and whether it imports at all.
    struct TImport
    {
        TEntryTypeSet *TypeSet;
        int Count;
        bool Imports;
    };
    // Runs the steps of an insert, append or replace, then reloads and reports the operation; nothing
    // when the agent imports but has no records, or the set has no type set.
    void Import(TOperation op, const std::function<void(const TImport &)> &steps);
    void Insert();
    void Append();
    void Replace();
    void Delete();
    void Erase();
    void SetActive(TOperation op);
    // Posts the data set's new or edited record with the agent's import of the index; answers the
    // record's id.
    int PostImport(int index);
    // Places the record list of a new record (into the items, telling the adapter), then makes and
    // writes its entries.
    using TPlaceItem = std::function<TEntryList *(std::unique_ptr<TEntryList> created)>;
    void AddItem(int id, TEntryTypeSet *typeSet, const TPlaceItem &place);
    void InsertItem(TEntryList *item, TEntryTypeSet *typeSet, int index);
    void AppendItem(TEntryTypeSet *typeSet, int index);
    void ReplaceItem(TEntryList *item, TEntryTypeSet *typeSet, int index);
    void Reload(TEntryList *entryList);

    TOpSetAgent *FOpSetAgent = nullptr;
    IOpSetAdapter *FOpSetAdapter = nullptr;
    IOpSetAdapter *FHandleAdapter = nullptr;
    TDragType FDragType = dtNone;
};

class TOpSetAgent : public TSetAgent
{
public:
    using TOnSetChanged = std::function<void(TEntrySet *entries, TOperation op)>;

    using TSetAgent::TSetAgent;

    TEntryOpSet *Entries() const { return FEntries; }
    void SetEntries(std::unique_ptr<TEntryOpSet> entries);
    IOpSetAdapter *Adapter() const { return FEntries ? FEntries->Adapter() : nullptr; }
    // Hands the view to the set, then takes it over as the agent's adapter.
    void SetAdapter(IOpSetAdapter *value);
    TOnSetChanged OnSetChanged;

    bool SaveAsMenuOnly() override { return false; }

    // The operation gets a menu row; true for every operation before opAgent0.
    virtual bool Allow(TOperation op);
    virtual bool Enabled(TOperation, TQuant) { return true; }
    virtual bool Permitted(QAction *) { return true; }
    virtual bool Confirm(QAction *) { return true; }
    // May change caption, picture or visibility of a new action.
    virtual void AlterAction(QAction *, const TActionExt &) {}
    virtual void NotifyBeforeOp(TOperation) {}
    // source: the data set's location before the operation, -1 for a drop.
    virtual void NotifyAfterOp(int, TOperation) {}
    // Carries out opReset and the agent's own operations.
    virtual void Operation(TOperation) {}
    // Whether the agent delivers records for insert, append and replace.
    virtual TQuant HasImport() { return quNone; }
    virtual int ImportCount() { return 0; }
    // Fills the data set's current record with import number index.
    virtual void ImportDataSet(int) {}
    // What a drop from adapter at target becomes; the given drag type here.
    virtual TDragType Dragging(IOpSetAdapter *, int, TDragType dragType) { return dragType; }
    virtual void DragDrop(TEntryList *, int, int) {}

    // A drag starts in the view, and passes over row target.
    virtual void StartDrag() {}
    virtual void DragOver(int, bool &) {}

private:
    TEntryOpSet *FEntries = nullptr;
};

#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "foundation/base/Global.h"
#include "uicore/mvc/MVC.TableEntries.h"

#include <functional>
#include <memory>

class TEntryTypeBase;
class TEntryTypeSet;
class TMessAgent;
class TPunktAgent;
class TSchema;
class TSeriesAgents;

// The controllers between the two lists of a series window and their views: the measuring points on
// the left, the measurements on the right, row i pairing point i with measurement i. Both agents keep
// their lists at the same length (TSeriesAgents::AdjustRows), remember the list as it was before the
// first change so that "Alles rücksetzen" brings it back, and validate the series after every change.
// The agents do not own the points and measurements of their lists. Main thread only.

// The database series or the express series on files.
MORV_ENUM(TTableMode, tmDatabase, tmExpress);

// What the selected rows of a list hold (CheckEmpty); no selection counts as all empty.
enum class TSelEmpty
{
    AllEmpty,
    NoneEmpty,
    SomeEmpty
};

// The common part of both agents. Registered for remote access under its type set's name while it
// lives.
class TCommAgent : public TTableAgent
{
public:
    using TValidation = std::function<void(TSyncMode syncMode)>;
    using TOnReset = std::function<void()>;

    TCommAgent(TEntryTypeBase &typeBase, int entity, TTableMode mode, TSeriesAgents &agents);
    ~TCommAgent() override;

    // The list was changed since it was opened, saved or reset; clearing drops the reset snapshot.
    bool Dirty() const { return FDirty; }
    virtual void SetDirty(bool value);
    // A change would be lost without saving.
    bool DataLoss() const { return FDataLoss; }
    TTableMode Mode() const { return FTableMode; }
    TSyncMode SyncMode() const { return FTableMode == tmDatabase ? smDataBase : smExpress; }
    TEntryTypeSet *TypeSet() const { return FTypeSet; }
    // Validation of the whole series, set by the validation.
    TValidation Validation;
    // After a reset restored the snapshot.
    TOnReset OnReset;

    // Clears Dirty, validates, opens the cursor and loads the list, adjusts the rows, then AfterOpen.
    void Open();
    // Closes and reopens the cursor and loads the list.
    void Reload();
    void ValidateAndReload();
    // Empties the view, closes the cursor, drops the snapshot and clears Dirty.
    void Close();
    QString ItemCaption(TEntry *entry) override;
    TSelEmpty CheckEmpty();
    // The rows selected in the view, in row order.
    std::vector<int> SelectedRows();

    // Row handling for TSeriesAgents::AdjustRows.
    virtual int RowCount() const = 0;
    virtual int ActiveCount() const = 0;
    virtual void AppendEmptyRow() = 0;
    virtual void DeleteRow(int index) = 0;
    virtual bool IsEmptyRow(int row) const = 0;

protected:
    virtual bool CanEditEntry(TEntry *entry);
    // The snapshot of the list before the first change; DropCopy forgets it.
    virtual void CopyData() = 0;
    virtual void DropCopy() = 0;
    virtual bool HasCopy() const = 0;
    virtual void RestoreCopy() = 0;
    virtual void ClearData() {}
    virtual void AfterOpen() {}
    virtual void ValueChanged(TEntry *entry);
    virtual IDataSet &Cursor() = 0;
    // The groups of columns shown and edited.
    virtual TGroups ShownGroups() const = 0;
    virtual TGroups EditGroups() const = 0;

    void InitEntries() override;
    bool Enabled(TOperation op, TQuant quant) override;
    void NotifyBeforeOp(TOperation op) override;
    void NotifyAfterOp(int source, TOperation op) override;
    void Operation(TOperation op) override;
    void AlterAction(QAction *action, const TActionExt &actionExt) override;
    bool CanSaveList() override;

    void Validate();
    // The entry table; each subclass calls it last in its constructor, when its groups are known.
    void MakeEntries();
    // The groups of the collection from ShownGroups and EditGroups.
    void ApplyGroups();
    TSeriesAgents &Agents() const { return FAgents; }
    // The row of an entry.
    static int RowOf(const TEntry *entry);

private:
    void Reset();
    // Loads the rows from the open cursor, the value lists of its columns made first: a cell shows the
    // text of its value from that list, and only an editor would ask for it otherwise.
    void LoadRows();

    TTableMode FTableMode;
    TEntryTypeSet *FTypeSet;
    TSeriesAgents &FAgents;
    bool FDirty = false;
    bool FDataLoss = false;
};

// Creates the columns of both lists and both agents, and keeps the lists at the same length.
class TSeriesAgents
{
public:
    // schema captions the columns (the result database's schema).
    TSeriesAgents(TTableMode mode, const TSchema &schema);
    ~TSeriesAgents();
    TSeriesAgents(const TSeriesAgents &) = delete;
    TSeriesAgents &operator=(const TSeriesAgents &) = delete;

    TPunktAgent &PunktAgent() const { return *FPunktAgent; }
    TMessAgent &MessAgent() const { return *FMessAgent; }
    TEntryTypeBase &TypeBase() const { return *FTypeBase; }

    // Whether the action recorder records: only then is a list's "save as" offered. Set by the program.
    std::function<bool()> RecorderRunning;

    // Ends the cell edits of both views.
    void CloseEdit();
    void Close();
    // Both lists get the same number of rows: the points' active count, in express mode one more for a
    // new point when there are none or the last one is set, at least the measurements' active count.
    void AdjustRows();

private:
    std::unique_ptr<TEntryTypeBase> FTypeBase;
    std::unique_ptr<TPunktAgent> FPunktAgent;
    std::unique_ptr<TMessAgent> FMessAgent;
};

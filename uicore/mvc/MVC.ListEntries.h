#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "foundation/base/ClassesX.IntObject.h"
#include "uicore/mvc/MVC.Entry.h"

#include <QObject>
#include <QString>

#include <bitset>
#include <functional>
#include <memory>

// The collections of the model-view framework: one record (TEntries) or many (TEntrySet), read from a
// data set, written back when changed, and shown through a view adapter (IListAdapter). A collection
// belongs to its agent (MVC.Agents); the agent alone owns the adapter, the collection only uses it.
//
// Collections and their entries are used on the main thread only; a call from another thread raises
// EMvcError instead of touching lists that the main thread may be freeing. A collection is a QObject,
// so that a queued call or a view can hold it in a QPointer and notice when it is gone.

class IDataList;
class IDataSet;
class TBaseAgent;
class TEntryTypeBase;

// Rights per rights group of entry types (bit n: group n).
using TGroups = std::bitset<8>;

MORV_ENUM(TDragMode, dmManual, dmAutomatic);
// aoCanKey: typing a letter or digit in the list starts renaming.
MORV_ENUM(TAdapterOption, aoCanKey);
using TAdapterOptions = TEnumSetOf<TAdapterOption>;

// The view side of an agent: what agents and collections ask of a view. The agent that is given an
// adapter owns it and frees it through Release.
class IListAdapter : public IFreeInstance
{
public:
    // A record of the given entity was selected.
    using TOnSelected = std::function<void(int entity, int dataID)>;
    // The current entry changed (single-record lists and edit forms).
    using TOnSwitch = std::function<void(TEntry *entry)>;
    using TOnDblClick = std::function<void(TEntry *entry)>;
    // True supplies the hint text for the entry's cell.
    using TOnHint = std::function<bool(TEntry *entry, QString &hint)>;

    virtual void SetOnSelected(const TOnSelected &value) = 0;
    virtual TOnSelected GetOnSelected() = 0;
    virtual void SetOnSwitch(const TOnSwitch &value) = 0;
    virtual TOnSwitch GetOnSwitch() = 0;
    virtual void SetOnHint(const TOnHint &value) = 0;
    virtual TOnHint GetOnHint() = 0;
    virtual void SetOnDblClick(const TOnDblClick &value) = 0;
    virtual TOnDblClick GetOnDblClick() = 0;
    virtual void SetDragMode(TDragMode value) = 0;
    virtual TDragMode GetDragMode() = 0;
    virtual void SetOptions(TAdapterOptions value) = 0;
    virtual TAdapterOptions GetOptions() = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void ScrollToEnd(bool andSelect) = 0;
    virtual void LoadColumns(TEntryTypeSet *typeSet) = 0;
    // True when the adapter loaded the data itself.
    virtual bool Load(IDataSet *dataSet, int dataID) = 0;
    virtual void LoadView(TEntryList *entryList) = 0;
    virtual void LoadView(TEntryListSet *entrySet) = 0;
    virtual void Append() = 0;
    virtual void Insert(int index) = 0;
    virtual void Delete(int index) = 0;
    virtual void UpdatePopup() = 0;
    virtual void StartEdit(TEntryType *entryType) = 0;
    virtual void CloseEdit() = 0;
    virtual void Clear() = 0;
    virtual void SelectItem(int entity, int dataID) = 0;
    // The entry's value changed.
    virtual void Refresh(TEntry *entry) = 0;
    virtual void InitMenu() = 0;
    virtual void SaveAs() = 0;

protected:
    ~IListAdapter() = default;
};

class TEntryCollection : public QObject
{
public:
    explicit TEntryCollection(TEntryTypeBase *typeBase);
    ~TEntryCollection() override;

    const QString &Name() const { return FName; }
    void SetName(const QString &value) { FName = value; }
    // Each right starts as {group 0}.
    TGroups Visible() const { return FVisible; }
    void SetVisible(TGroups value) { FVisible = value; }
    TGroups CanEdit() const { return FCanEdit; }
    void SetCanEdit(TGroups value) { FCanEdit = value; }
    TGroups CanRead() const { return FCanRead; }
    void SetCanRead(TGroups value) { FCanRead = value; }
    TGroups CanWrite() const { return FCanWrite; }
    void SetCanWrite(TGroups value) { FCanWrite = value; }
    TBaseAgent *Agent() const { return FAgent; }
    void SetAgent(TBaseAgent *value) { FAgent = value; }
    // Replaces the write after an edit.
    TOnEntry OnEditDone;
    // The collection wrote something since the last Reset.
    bool Changed() const { return FChanged; }
    void SetChanged(bool value) { FChanged = value; }
    TEntryTypeBase *TypeBase() const { return FTypeBase; }
    IDataSet *DataSet() const { return FDataSet; }
    // nullptr and the current data set are ignored.
    void SetDataSet(IDataSet *value);
    IListAdapter *Adapter() const { return FAdapter; }
    // Used, not owned: the agent owns the adapter.
    void SetAdapter(IListAdapter *value) { FAdapter = value; }
    // The data set's entity; the agent's while there is no data set.
    int Entity() const;
    bool Dirty() { return GetDirty(); }

    virtual bool GetDirty() = 0;
    virtual void LoadView(TEntryList *entryList);
    // Between the adapter's BeginUpdate and EndUpdate, which also runs on failure.
    virtual void LoadView(TEntryListSet *entrySet);
    virtual void Read(IDataSet *dataSet, int dataID) = 0;
    // nullptr keeps the current data set.
    virtual void Write(IDataSet *dataSet) = 0;
    // The entry of record dataIndex and type number typeIndex; nullptr when there is none.
    virtual TEntry *GetEntry(int dataIndex, int typeIndex) = 0;
    virtual void Reset() = 0;
    // Empties the view (its edit ends) and the entries.
    virtual void Close();

    // The view finished editing the entry: the agent hears of it, then OnEditDone runs, or else the
    // value is written.
    void EditDone(TEntry *entry);
    bool CanShow(TEntryType *entryType) const;
    int IndexFromId(int id) const;
    int IdFromIndex(int index) const;
    TEntry *FindEntry(const QString &field, int index);
    void ReadEntry(TEntry *entry);
    void WriteEntry(TEntry *entry);
    // Starts renaming in the view with the first editable label or text type.
    void Rename();

    // For the subclasses and the operation sets.
    void CreateEntries(TEntryTypeSet *typeSet, TEntryList &entryList);
    void ReadValues(TEntryList &entryList);
    void WriteValues(TEntryList &entryList);
    void CommitValues(TEntryList &entryList);
    // Writes the record's dirty entries; a data set without that record leaves it unwritten.
    void WriteList(TEntryList &entryList);
    bool IsDirty(const TEntryList &entryList) const;
    void ResetList(TEntryList &entryList);
    TEntryTypeSet *EntityTypeSet() const;

private:
    QString FName;
    TGroups FVisible{1};
    TGroups FCanEdit{1};
    TGroups FCanRead{1};
    TGroups FCanWrite{1};
    TBaseAgent *FAgent = nullptr;
    bool FChanged = false;
    TEntryTypeBase *FTypeBase;
    IDataSet *FDataSet = nullptr;
    IDataList *FDataList = nullptr;
    IListAdapter *FAdapter = nullptr;
};

// One record.
class TEntries : public TEntryCollection
{
public:
    explicit TEntries(TEntryTypeBase *typeBase);
    ~TEntries() override;

    TEntryList &Items() const { return *FEntryList; }
    int DataID() const { return FEntryList->DataID(); }

    bool GetDirty() override;
    // Reads the record, writes back the defaults the read filled in, drops the hidden entries (optional
    // Null entries that cannot be edited, empty entries of HideEmpty types) and shows the record.
    void Read(IDataSet *dataSet, int dataID) override;
    void Write(IDataSet *dataSet) override;
    TEntry *GetEntry(int dataIndex, int typeIndex) override;
    void Reset() override;
    void Close() override;

private:
    void RemoveHidden();

    std::unique_ptr<TEntryList> FEntryList;
};

// Many records, one entry list each.
class TEntrySet : public TEntryCollection
{
public:
    explicit TEntrySet(TEntryTypeBase *typeBase);
    ~TEntrySet() override;

    TEntryListSet &Items() const { return *FEntryListSet; }
    // Show each record right after reading it instead of all records at the end.
    bool SingleUpdate() const { return FSingleUpdate; }
    void SetSingleUpdate(bool value) { FSingleUpdate = value; }

    bool GetDirty() override;
    // All records for a dataID below 1, else that one record.
    void Read(IDataSet *dataSet, int dataID) override;
    void Write(IDataSet *dataSet) override;
    TEntry *GetEntry(int dataIndex, int typeIndex) override;
    void Reset() override;
    void Close() override;

    void WriteData(int dataID, IDataSet *dataSet);
    void ReadDataSet(IDataSet *dataSet);
    // Reads one record again (or anew) into its entry list.
    void ReadData(IDataSet *dataSet, int dataID);
    void WriteIfDirty(TEntryList *entryList);
    void Renumber();

private:
    std::unique_ptr<TEntryListSet> FEntryListSet;
    bool FSingleUpdate = false;
};

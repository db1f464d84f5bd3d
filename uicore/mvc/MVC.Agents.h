#pragma once

#include "uicore/mvc/MVC.Action.Types.h"
#include "uicore/mvc/MVC.ListEntries.h"
#include "uicore/mvc/Remote.Entries.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// The controllers of the model-view framework's lists. An agent knows the entity (kind of record) and
// the type base, owns its collection, the type base it created itself and its view adapter, loads data
// and answers the framework's questions (captions, paths, errors). Windows subclass the agents and wire
// them to their views: create the agent, set its Entries, then its Adapter, then Load.
//
// The agent is the one owner of its adapter: the collection only uses it, and freeing the agent frees
// the collection first and then the adapter (Release). An agent registered for remote access
// (TRemoteEntries) unregisters itself when it is freed. Agents are QObjects on the main thread: a queued
// call aimed at an agent that is freed before it runs is dropped (PostLoad).

class TEntryTypeBase;
class TEntryTypeSet;

class TBaseAgent : public QObject, public IRemoteAgent
{
public:
    using TOnDebug = std::function<void(const QString &value)>;

    // Uses the given type base, or creates and owns one when typeBase is nullptr.
    TBaseAgent(TEntryTypeBase *typeBase, int entity);
    ~TBaseAgent() override;

    const QString &Name() const { return FName; }
    void SetName(const QString &value) { FName = value; }
    int Entity() const { return FEntity; }
    TEntryTypeBase *TypeBase() const { return FTypeBase; }
    TEntryCollection *Entries() const { return FEntryColl.get(); }
    IListAdapter *Adapter() const { return FAdapter; }
    // Takes the adapter over (the one released before, if any), gives the collection its use, then
    // InitMenu and AttachAdapter.
    void SetAdapter(IListAdapter *value);

    TOnEntry OnDataChanged;
    TOnEntry OnEditChanged;
    TOnEntry OnGetValue;
    TOnDebug OnDebug;

    // The type set of the agent's entity; EMvcError "Entität fehlt" when there is none.
    TEntryTypeSet *TypeSet() const;
    // LoadEntries, then the adapter's columns and popup (EMvcError "Entität fehlt" when the entity has no
    // type set; the view then shows no records).
    void Load(IDataSet *dataSet, int dataID);
    // Takes the data set's entity; the collection reads unless the adapter loaded the data itself.
    void LoadEntries(IDataSet *dataSet, int dataID);
    // Load on the main thread's next turn, from any thread; dropped when the agent is freed before.
    // The data set must live until then.
    void PostLoad(IDataSet *dataSet, int dataID);
    void ScrollToEnd(bool andSelect);
    void Debug(const QString &value);

    virtual void InitEntries() {}
    virtual void AttachAdapter() {}
    QString ItemCaption(TEntry *entry) override;
    // Another collection changed an entry.
    virtual void UpdateData(TEntry *entry) = 0;
    // The record's field changed in the data set.
    virtual void UpdateData(int dataID, const QString &fieldName) = 0;
    // Another set changed by the operation.
    virtual void UpdateData(TEntrySet *entries, TOperation op) = 0;
    virtual void AfterEdit(TEntry *) {}
    virtual void HandleError(TEntry *, TValidMode) {}
    // Lets the user choose a path starting from fileName; true when one was chosen.
    virtual bool SelectPath(TEntry *entry, QString &fileName);
    virtual bool SaveAsMenuOnly() { return true; }
    virtual bool CanSaveList() { return true; }

    bool SetEntry(const QString &entityName, const QString &fieldName, int index,
                  const QVariant &value) override;
    bool GetEntry(const QString &entityName, const QString &fieldName, int index, QVariant &value) override;
    void SetOnEditChanged(const TOnEntry &value) override { OnEditChanged = value; }
    void SetOnGetValue(const TOnEntry &value) override { OnGetValue = value; }

protected:
    // Stores the collection (freeing the old one), makes the agent its agent, names it, passes the
    // adapter on and calls InitEntries.
    void SetCollection(std::unique_ptr<TEntryCollection> entries);

private:
    TEntry *FindRemoteEntry(const QString &entityName, const QString &fieldName, int index);

    QString FName;
    int FEntity;
    std::unique_ptr<TEntryTypeBase> FMyBase;
    TEntryTypeBase *FTypeBase;
    std::unique_ptr<TEntryCollection> FEntryColl;
    IListAdapter *FAdapter = nullptr;
};

// The agent of one record.
class TListAgent : public TBaseAgent
{
public:
    using TBaseAgent::TBaseAgent;

    TEntries *Entries() const { return FEntries; }
    void SetEntries(std::unique_ptr<TEntries> entries);

    void UpdateData(TEntry *entry) override;
    void UpdateData(int dataID, const QString &fieldName) override;
    // Reloads its record when a set replaced it; loads the set's first record after other changes.
    void UpdateData(TEntrySet *entries, TOperation op) override;

private:
    TEntries *FEntries = nullptr;
};

// The agent of many records.
class TSetAgent : public TBaseAgent
{
public:
    using TBaseAgent::TBaseAgent;

    TEntrySet *Entries() const { return FEntries; }
    void SetEntries(std::unique_ptr<TEntrySet> entries);

    void UpdateData(TEntry *entry) override;
    void UpdateData(int dataID, const QString &fieldName) override;
    // Reads every record again after another set of the entity changed its records.
    void UpdateData(TEntrySet *entries, TOperation op) override;

private:
    TEntrySet *FEntries = nullptr;
};

#pragma once

#include "database/Data.System.h"
#include "dbaccess/Db.SchemaDataSet.h"
#include "foundation/logging/Data.Logger.h"
#include "measurement/Data.Enums.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Every query of the result-database layer: a data set bound to one view of the schema, its SELECT in
// the dialect of the group's database system, its parameters named after schema tables and field
// classes, its opening and closing written to the database log under its group's log category. Groups
// (TDataSets) own their data sets and build them from schema views. Main thread only.

class TDataSets;
class TSchemaLookup;
class TSelectPath;

class TSchemaDataSet : public TSchemaAdoDataSet
{
public:
    // Called with the data set positioned on the record.
    using TOnRecord = std::function<void(TSchemaDataSet &dataSet)>;

    TSchemaDataSet(TDataSets &dataSets, TAdoConnection &connection, const QString &name);
    ~TSchemaDataSet() override;

    TDataSets &DataSets() const { return *FDataSets; }
    TEntity Entity() const { return FEntity; }
    void SetEntityOf(TSchemaView *view);
    // A short word the log shows before the data set's name ("Check", "Label").
    const QString &Request() const { return FRequest; }
    void SetRequest(const QString &value) { FRequest = value; }

    TSchemaSqlCommand &SqlCommand() override;
    // The view's SELECT in the dialect of the system, made anew at an opening after the system changed
    // (data sets are often made before the connection that decides the system).
    void SetViewCommand();

    // The parameter "p" + the name of each entity's table view gets the value of the same index.
    void SetParameter(const std::vector<TEntity> &entities, const QVariantList &values);
    // The same parameters get the ids the selection holds for the entities.
    void SetParameter(const std::vector<TEntity> &entities, const TSelectPath &selection);
    // A table view: the parameter of its first column of the class; another view: the parameter of its
    // first condition on a field of the class.
    void SetParameter(TFieldClass fieldClass, const QVariant &value);
    using TSchemaAdoDataSet::SetParameter;

    // Opens, hands every record to the handler and closes again (also after an exception) unless the
    // data set stays open while browsed.
    void GetRecords(const TOnRecord &handleRecord);
    using TADODataSet::GetRecords;
    // Opens, hands the first record to the handler and closes as GetRecords; false without a record.
    bool GetSingleRecord(const TOnRecord &handleRecord);
    // GetSingleRecord with the record edited and posted around the handler.
    bool SetSingleRecord(const TOnRecord &handleRecord);
    bool LocateWithClass(TFieldClass fieldClass, const QVariant &value);
    // Locates on the foreign-key fields to the entities at once (LocateFields), values in their order.
    bool LocateWithType(const std::vector<TEntity> &entities, const QVariantList &values);
    // The fields of the view's foreign keys to the entities, in their order.
    QStringList LocateFields(const std::vector<TEntity> &entities) const;

    // The caption field's text; else a lookup value's caption, a device's "model (device.serial)", the
    // date, "[id]", or "--".
    QString GetCaption() override;
    // The order field's value; else for a dated record the seconds from 1 January 2000 to its time,
    // negated (newer records come first), for a pass its id, 0 otherwise.
    qint64 Order();
    // Order within the range of int.
    int GetOrder() override;

    void Open() override;
    void Close() override;

    // The start of the dated records' order.
    static QDateTime OrderEpoch();

protected:
    void SetupLookup(TSchemaColumn *column) override;
    // Comments, barcodes and serial numbers are never copied.
    bool CanCopyField(int field) const override;
    void BindStdFields() override;

private:
    void ForClass(TFieldClass fieldClass, const std::function<void(const QString &parameter)> &set);
    void CloseUnlessBrowsed();
    QString LookupCaption();

    int FDeviceField = -1;
    int FSerialField = -1;
    int FLookupField = -1;
    TSchemaLookup *FTitleLookup = nullptr;
    QString FRequest;
    TEntity FEntity = eNone;
    TDataSets *FDataSets;
    // The system whose dialect the view's SELECT is in; none for a command of the creator's.
    std::optional<TDataBase> FViewCommandBase;
};

// A group of data sets of one database system and one log category; it owns them.
class TDataSets : public QObject
{
public:
    // The object's name is the category's text ("Connect" for ltdConnect).
    TDataSets(TDataSystem &system, TLogTypeDB logType);
    ~TDataSets() override;

    TDataSystem &System() const { return *FSystem; }
    TSchema &Schema() const { return FSystem->Schema(); }
    TLogTypeDB LogType() const { return FLogType; }

    // A view of the entity's table view, built by the view factory and cached under the view's name
    // plus name.
    TSchemaView *BuildView(TEntity entity, const QString &name, const TSchemaViewFactory::TViewSpec &spec);
    // The data set of a declared view (numbered from 1), shared by the process until it closes; then
    // the next call makes a fresh one owned by the group that asks.
    TSchemaDataSet *ViewDataSet(int number);
    // Opens ViewDataSet(number) on the id, hands a record to the handler, closes; false without one.
    bool ReadViewRecord(int number, int id, const TSchemaDataSet::TOnRecord &handleRecord);
    // A declared view's data set left the process-wide table (it closed).
    static void ForgetViewDataSet(TSchemaDataSet *dataSet);

protected:
    // Creates a data set of class T owned by the group, on the connection the system gives, bound to
    // the view with its entity and command text.
    template <class T>
    T *NewDataSet(TSchemaView *view, const QString &commandText)
    {
        auto owned = std::make_unique<T>(*this, FSystem->AddDataSet()(), QString());
        T *dataSet = owned.get();
        FDataSets.push_back(std::move(owned));
        Bind(*dataSet, view, commandText);
        return dataSet;
    }
    template <class T>
    T *CreateDataSet(TSchemaView *view)
    {
        T *dataSet = NewDataSet<T>(view, QString());
        dataSet->SetViewCommand();
        return dataSet;
    }
    template <class T>
    T *CreateViewDataSet(TEntity entity, const QString &name, const TSchemaViewFactory::TViewSpec &spec)
    {
        return CreateDataSet<T>(BuildView(entity, name, spec));
    }
    // The data set ViewDataSet makes for a declared view the table does not hold.
    virtual TSchemaDataSet *DeclaredViewDataSet(int number);

private:
    static void Bind(TSchemaDataSet &dataSet, TSchemaView *view, const QString &commandText);

    TLogTypeDB FLogType;
    TDataSystem *FSystem;
    std::vector<std::unique_ptr<TSchemaDataSet>> FDataSets;
};

// The builders of TDataSets for data sets of class T.
template <class T>
class TDataSetsOf : public TDataSets
{
public:
    using TDataSets::TDataSets;

    T *NewDataSet(TSchemaView *view, const QString &commandText)
    {
        return TDataSets::NewDataSet<T>(view, commandText);
    }
    T *CreateDataSet(TSchemaView *view) { return TDataSets::CreateDataSet<T>(view); }
    T *CreateViewDataSet(TEntity entity, const QString &name, const TSchemaViewFactory::TViewSpec &spec)
    {
        return TDataSets::CreateViewDataSet<T>(entity, name, spec);
    }
};

// One data set per entity, created on first use.
template <class T>
class TDataSetList : public TDataSetsOf<T>
{
public:
    using TDataSetsOf<T>::TDataSetsOf;

    T *GetDataSet(TEntity entity)
    {
        T *&slot = FTableDataSets[std::size_t(entity)];
        if (!slot)
            slot = CreateEntityDataSet(entity);
        return slot;
    }

protected:
    virtual T *CreateEntityDataSet(TEntity entity) = 0;

private:
    std::array<T *, std::size_t(eProps) + 1> FTableDataSets{};
};

// One data set, created on first use.
template <class T>
class TDataSetSingle : public TDataSetsOf<T>
{
public:
    using TDataSetsOf<T>::TDataSetsOf;

    T *GetDataSet()
    {
        if (!FDataSet)
            FDataSet = CreateSingleDataSet();
        return FDataSet;
    }

protected:
    virtual T *CreateSingleDataSet() = 0;

private:
    T *FDataSet = nullptr;
};

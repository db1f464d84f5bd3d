#pragma once

#include "dbaccess/Db.DataSet.h"
#include "dbaccess/Db.DataSetRegistry.h"
#include "foundation/base/ClassesX.SchemaFieldClass.h"
#include "schema/Schema.SqlCommand.h"

#include <functional>
#include <optional>

// Data sets bound to a schema view: the SELECT comes from the view, Post and Delete write the view's
// unique table, the standard fields follow the schema's field classes and calculated columns are read
// and written through handlers. Every bound, destroyed or posting data set is announced to the
// listeners of the console notices, synchronously and in subscription order. Main thread only.

class TSchemaAdoDataSetBase;

// A notice about a schema data set, delivered to every subscriber in subscription order. Named apart
// from the dialog bus's TMessageExt, which windows of data sets include as well.
template <class TTag>
class TDataSetMessage
{
public:
    using TListener = std::function<void(TSchemaAdoDataSetBase *dataSet)>;

    static int Subscribe(TListener listener)
    {
        Listeners().emplace_back(++NextId(), std::move(listener));
        return NextId();
    }
    static void Unsubscribe(int id)
    {
        auto &listeners = Listeners();
        std::erase_if(listeners, [id](const auto &entry) { return entry.first == id; });
    }
    static void SendMessage(TSchemaAdoDataSetBase *dataSet)
    {
        const auto listeners = Listeners();
        for (const auto &entry : listeners)
            entry.second(dataSet);
    }

private:
    static std::vector<std::pair<int, TListener>> &Listeners()
    {
        static std::vector<std::pair<int, TListener>> listeners;
        return listeners;
    }
    static int &NextId()
    {
        static int id = 0;
        return id;
    }
};

// A data set was bound to a view; is being destroyed; posted a record; is to be shown by the console.
using TConAddDataSet = TDataSetMessage<struct TConAddDataSetTag>;
using TConDelDataSet = TDataSetMessage<struct TConDelDataSetTag>;
using TConUpdateData = TDataSetMessage<struct TConUpdateDataTag>;
using TConTrackData = TDataSetMessage<struct TConTrackDataTag>;

class TSchemaAdoDataSetBase : public TADODataSet
{
public:
    using TADODataSet::TADODataSet;
    TSchemaView *View() const { return FView; }
    virtual void SetView(TSchemaView *view)
    {
        FView = view;
        FieldsOutdated();
    }

protected:
    TSchemaView *FView = nullptr;
};

class TSchemaAdoDataSet : public TSchemaAdoDataSetBase
{
public:
    // The value of a calculated column: a value, or none.
    using TGetData = std::function<std::optional<QVariant>(TSchemaColumn *column)>;
    using TSetData = std::function<void(TSchemaColumn *column, const QVariant &value)>;

    TSchemaAdoDataSet(TAdoConnection &connection, const QString &name);
    ~TSchemaAdoDataSet() override;

    // The SELECT generator of the connection's system.
    virtual TSchemaSqlCommand &SqlCommand() { return FCommand; }
    // Takes the view's name, SELECT and unique table, and announces the data set.
    void SetView(TSchemaView *view) override;
    void Post() override;
    // One calculated field per calculated column of the view, from the next opening on.
    void AddCalculated(TSetData setData, TGetData getData);

    // Closes the data set when the parameter of the command changes; nothing for a name the command
    // does not hold.
    void SetParameter(const QString &name, const QVariant &value);
    void SetParameter(TSchemaStdFieldClass stdClass, const QVariant &value);
    void OpenWithId(int id);
    void OpenWithMaster(int master);
    void OpenActiveWithMaster(int master, bool all);
    // A copy of the current record under master, before sibling (0: at the end); left unposted.
    void Copy(int master, int sibling) override;
    // Copies every record under master with the positions 1, 2, 3 ...
    void CopySet(int master);

protected:
    // Prepares a view column that is no standard field while the standard fields are bound; the data
    // sets of a schema with lookups fill it in.
    virtual void SetupLookup(TSchemaColumn *) {}
    virtual bool CanCopyField(int field) const;
    void BindStdFields() override;
    QString UpdateColumn(int field) const override;
    QVariant CalculatedValue(int field) override;
    void SetCalculatedValue(int field, const QVariant &value) override;
    // The types the schema gives the columns (SQLite reports its own), and the calculated fields.
    void FieldsCreated() override;

private:
    // The name of the query parameter of a standard class; empty for none.
    QString StdParameterName(TSchemaStdFieldClass stdClass) const;
    TSchemaColumn *Column(int field) const;

    TSchemaSqlCommand FCommand;
    TSetData FOnSetData;
    TGetData FOnGetData;
};

// Announces data sets to the console without a sender.
class TDbConsole
{
public:
    // The registry of the console comes first, so every bound data set is listed there.
    static void AddDataSet(TSchemaAdoDataSetBase *dataSet)
    {
        TDataSetRegistry::Instance();
        TConAddDataSet::SendMessage(dataSet);
    }
    static void DelDataSet(TSchemaAdoDataSetBase *dataSet) { TConDelDataSet::SendMessage(dataSet); }
    static void UpdateData(TSchemaAdoDataSetBase *dataSet) { TConUpdateData::SendMessage(dataSet); }
};

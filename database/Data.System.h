#pragma once

#include "schema/Schema.Sql.h"
#include "schema/Schema.SqlCommand.h"
#include "schema/Schema.Views.h"

#include <functional>
#include <memory>

class TAdoConnection;
class TSchema;

// The database system the result-database layer speaks: the schema it serves, the view factory that
// derives views from it, and the SELECT generator in the dialect of the connected system. Every schema
// data set is created for a system (Data.DataSets) and takes its SQL from it. Main thread only.
class TDataSystem
{
public:
    // The connection every new data set of the system is created on; the data build sets it so that all
    // data sets of the program share its one connection.
    using TAddDataSet = std::function<TAdoConnection &()>;

    explicit TDataSystem(TSchema &schema);
    virtual ~TDataSystem();
    TDataSystem(const TDataSystem &) = delete;
    TDataSystem &operator=(const TDataSystem &) = delete;

    TSchema &Schema() const { return *FSchema; }
    TSchemaViewFactory &ViewFactory() { return FViewFactory; }
    // The SELECT generator of the current system; the one of dbUnknown until a system is set.
    TSchemaSqlCommand &SqlCommand() { return *FSqlCommand; }
    TDataBase DataBase() const { return FDataBase; }
    virtual void SetDataBase(TDataBase value) = 0;
    // Brings the lookup tables of the connected database in line with the schema.
    virtual void LoadLUTs() = 0;

    const TAddDataSet &AddDataSet() const { return FAddDataSet; }
    void SetAddDataSet(TAddDataSet value) { FAddDataSet = std::move(value); }

protected:
    TAddDataSet FAddDataSet;
    TDataBase FDataBase = dbUnknown;
    TSchema *FSchema;
    TSchemaViewFactory FViewFactory;
    std::unique_ptr<TSchemaSqlCommand> FSqlCommand;
};

class TDataBaseSystem : public TDataSystem
{
public:
    explicit TDataBaseSystem(TSchema &schema);
    // A new SELECT generator when the system changes.
    void SetDataBase(TDataBase value) override;
    void LoadLUTs() override;
};

#pragma once

#include "dbaccess/Db.SchemaRowsets.h"

#include <array>
#include <memory>

// The engine of the SQL console: the user picks a source (the schema data sets open in the program, the
// schema's tables, views or lookup tables, or the database's system catalogue), picks an item of it, sees
// the SELECT that stands for it, edits and runs any SQL text and browses the result. The engine talks to
// its window only through IConsole. Free SQL typed into the console runs as typed: that is its job; the
// values of a view's parameters are bound. Main thread only; the notices about schema data sets arrive
// synchronously from the data sets' operations.

class TADODataSet;
class TAdoConnection;
class TSchema;
class TSchemaAdoDataSetBase;
class TSchemaSqlCommand;
class TSchemaView;

// The console window as the engine sees it.
class IConsole
{
public:
    // The texts of the source list and of the item list.
    virtual void SetSourceItems(const QStringList &items) = 0;
    virtual void SetTableItems(const QStringList &items) = 0;
    // The selected item; -1 for none.
    virtual void SetTableIndex(int index) = 0;
    virtual int GetTableIndex() = 0;
    virtual void SetSourceIndex(int index) = 0;
    virtual int GetSourceIndex() = 0;
    // The SQL text being edited.
    virtual void SetSqlText(const QString &text) = 0;
    virtual QString GetSqlText() = 0;
    // Shows the data set in the grid; nullptr clears the grid.
    virtual void ShowDataSet(TADODataSet *dataSet) = 0;
    // Lets the user enter the values of the view's parameters into the data set; false cancels.
    virtual bool EditParameters(TADODataSet &dataSet, TSchemaView &view) = 0;

protected:
    ~IConsole() = default;
};

class TSchemaConsole
{
public:
    MORV_NESTED_ENUM(TSource, sNone, sDataSets, sTables, sViews, sLookups, sSystem);
    using TSystem = TSchemaRowsets::TSystem;

    // The names of the sources, in the order of TSource from sDataSets on.
    static QStringList SourceNames();

    // The console on the schema and the connection; the window outlives it. Fills the source list.
    TSchemaConsole(TSchema &schema, IConsole &console, TAdoConnection &connection);
    virtual ~TSchemaConsole();
    TSchemaConsole(const TSchemaConsole &) = delete;
    TSchemaConsole &operator=(const TSchemaConsole &) = delete;

    // Switches to the source at list position index, fills the item list, selects the item chosen last
    // in that source and opens it (the views open only when picked, data sets only when there are any).
    void SelectSource(int index);
    // Remembers index as the position of the current source and opens the item there.
    void SelectTable(int index);
    // Runs the text of the SQL editor; a current view's parameters are asked for first.
    void OpenSQL();

    TSource Source() const { return FSource; }
    // The view whose SELECT is shown; nullptr for none.
    TSchemaView *View() const { return FView; }
    // The console's own query data set and the data set of the system catalogue.
    TSchemaAdoDataSetBase &DataSet() const { return *FDataSet; }
    TADODataSet &SysDataSet() const { return *FSysDataSet; }

protected:
    // The system whose dialect the SELECTs of views are written in.
    virtual TDataBase GetDataBase() const { return FDataBase; }

private:
    int &Position() { return FPositions[std::size_t(FSource)]; }
    QStringList ItemNames() const;
    void OpenItem();
    void OpenView(TSchemaView *view);
    void OpenSystem(TSystem system);
    // Logs the console entry, opens the data set unless reopen is false, and shows it with its SQL.
    void Show(TADODataSet &dataSet, bool reopen);
    // A run-time parameter of the current view appears in the text.
    bool HasParameters(const QString &sql) const;

    void DataSetAdded();
    void DataSetRemoved();
    void DataSetTracked(TSchemaAdoDataSetBase *dataSet);
    void DataUpdated(TSchemaAdoDataSetBase *dataSet);

    TSchema &FSchema;
    IConsole &FConsole;
    TDataBase FDataBase;
    std::unique_ptr<TSchemaAdoDataSetBase> FDataSet;
    std::unique_ptr<TADODataSet> FSysDataSet;
    std::unique_ptr<TSchemaSqlCommand> FSqlSelect;
    TSource FSource = sNone;
    // The remembered position of each source, by TSource.
    std::array<int, 6> FPositions{0, 0, 0, 0, 0, TSchemaRowsets::sTable};
    TSchemaView *FView = nullptr;
    std::array<int, 4> FSubscriptions{};
};

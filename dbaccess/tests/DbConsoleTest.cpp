/*
 * Plays the user of TSchemaConsole and checks what the console tells its window. Each test gets a
 * new database with its schema and a console on it, then calls SelectSource, SelectTable or
 * OpenSQL, with any SQL text or dialog answer put into the window beforehand. The outcome is read
 * back from the window's recorded values, and rows are read from the data set the console handed
 * over. Data sets outside the console also reach it through notices when they are bound, posted or
 * destroyed, so some tests create and drop such data sets and watch the window follow.
 */
#include "DbTestSupport.h"

#include "dbaccess/Db.Console.h"
#include "dbaccess/Db.SchemaDataSet.h"
#include "foundation/logging/Logging.Factories.h"
#include "schema/Schema.SqlCommand.h"
#include "schema/Schema.Tables.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The console window as a record of what the engine told it.
class TRecordingConsole : public IConsole
{
public:
    // The setters keep only the latest value, so a test sees the state after a step and not the
    // calls that led to it.
    void SetSourceItems(const QStringList &items) override { SourceItems = items; }
    void SetTableItems(const QStringList &items) override { TableItems = items; }
    void SetTableIndex(int index) override { TableIndex = index; }
    int GetTableIndex() override { return TableIndex; }
    void SetSourceIndex(int index) override { SourceIndex = index; }
    int GetSourceIndex() override { return SourceIndex; }
    void SetSqlText(const QString &text) override { SqlText = text; }
    QString GetSqlText() override { return SqlText; }
    void ShowDataSet(TADODataSet *dataSet) override
    {
        // Borrowed, not owned: tests compare the pointer for identity, and ShownColumn reads
        // through it. Null stands for an empty grid.
        Shown = dataSet;
        // Calls with null and repeated calls with the same data set count too, so an unchanged
        // count proves that nothing was shown again.
        ++ShowCount;
    }
    bool EditParameters(TADODataSet &dataSet, TSchemaView &view) override
    {
        // Counted before the answer, so that cancelled dialogs are included.
        ++ParameterDialogs;
        // Calling an empty std::function would throw, hence the test before the call.
        return Parameters ? Parameters(dataSet, view) : false;
    }

    QStringList SourceItems;
    QStringList TableItems;
    // -1 means that nothing is selected; the console sets it again when the selected entry
    // disappears.
    int TableIndex = -1;
    int SourceIndex = -1;
    QString SqlText;
    TADODataSet *Shown = nullptr;
    int ShowCount = 0;
    int ParameterDialogs = 0;
    // The user's answer in the parameter dialog; none cancels.
    std::function<bool(TADODataSet &, TSchemaView &)> Parameters;
};

// The console on the result database's schema in a new database of the system.
class ConsoleTest : public testing::TestWithParam<TTestSystem>
{
protected:
    void SetUp() override
    {
        Created = CreateMorvelDatabase(GetParam());
        // Checked before the failures, so that a system that cannot be reached counts as skipped
        // and not as failed. Skipping or a fatal failure here keeps the test body from running, so
        // no test meets an empty Console.
        if (!Database.Connection)
            GTEST_SKIP() << Database.Skipped.toStdString();
        ASSERT_TRUE(Created.Failures.isEmpty()) << Created.Failures.join(u'\n').toStdString();
        Console = std::make_unique<TSchemaConsole>(*Schema, Window, Connection());
    }

    TAdoConnection &Connection() { return *Database.Connection; }
    // The schema position doubles as the index in the console's table list. The name has to be a
    // table of the schema, as the result of Find is used directly.
    int TablePosition(const QString &name) { return Schema->Tables().Find(name)->GetPos(); }
    // The SELECT depends on the database system, so the expected text is generated for the
    // connection in use instead of being written out.
    QString SelectOf(TSchemaView &view) { return TSchemaSqlCommand(Connection().DataBase()).Command(view); }
    // Inserts through a data set of its own, which is gone on return. Its notices reach the
    // console like those of any other data set, which the refresh test relies on.
    void AddCustomers(const QStringList &labels)
    {
        TSchemaAdoDataSet customers(Connection(), QStringLiteral("Customers"));
        customers.SetView(Schema->TableViews().Find(QStringLiteral("Customer")));
        customers.Open();
        for (const QString &label : labels)
            customers.AddCaption(label);
    }
    // The values of a column of the shown data set, in its order.
    QStringList ShownColumn(const QString &field)
    {
        // Walks the shown data set itself and leaves it behind its last record. Window.Shown must
        // not be null, so tests check it first where that is in question.
        QStringList values;
        TADODataSet &shown = *Window.Shown;
        const int index = shown.FieldIndex(field);
        for (shown.First(); !shown.Eof(); shown.Next())
            values << shown.Value(index).toString();
        return values;
    }

    TMorvelDatabase Created;
    // These references stay valid when SetUp assigns to Created, because the assignment replaces
    // the contents of its members and not the members themselves. Created has to be declared
    // before them.
    TTestDatabase &Database = Created.Database;
    std::unique_ptr<TSchema> &Schema = Created.Schema;
    TRecordingConsole Window;
    // Declared last and so destroyed first, while the window, the schema and the connection it was
    // given still exist.
    std::unique_ptr<TSchemaConsole> Console;
};

using ConsoleSqliteTest = ConsoleTest;

} // namespace

TEST_P(ConsoleSqliteTest, TheTablesSourceOpensAnItemAndRemembersItAcrossSources)
{
    // Already filled by the constructor, before any selection. The positions are the arguments of
    // SelectSource: 1 is the tables, 4 the system catalogue.
    EXPECT_EQ(Window.SourceItems, (QStringList{"Datenmengen", "Tabellen", "Sichten", "Lookups", "System"}));
    AddCustomers({QStringLiteral("Alpha"), QStringLiteral("Beta")});

    Console->SelectSource(1);
    EXPECT_EQ(Console->Source(), TSchemaConsole::sTables);
    ASSERT_EQ(Window.TableItems.size(), Schema->Tables().Count());
    EXPECT_EQ(Window.TableItems.first(), QStringLiteral("Customer"));
    EXPECT_EQ(Window.TableIndex, 0);
    ASSERT_EQ(Window.Shown, &Console->DataSet());
    EXPECT_TRUE(Window.Shown->GetActive());
    EXPECT_EQ(ShownColumn(QStringLiteral("Label")), (QStringList{"Alpha", "Beta"}));
    TSchemaView &customerView = *Schema->TableViews().Find(QStringLiteral("Customer"));
    EXPECT_EQ(Window.SqlText, SelectOf(customerView));
    EXPECT_EQ(Console->View(), &customerView);

    // Positions count from 0, so 3 is the fourth table, the same as At(3) below.
    Console->SelectTable(3);
    TSchemaView *fourth = Schema->TableViews().Find(Schema->Tables().At(3)->Name());
    EXPECT_EQ(Console->View(), fourth);

    // The views open only when picked; back on the tables the fourth is selected and opened again.
    Window.Shown = nullptr;
    Console->SelectSource(2);
    EXPECT_EQ(Window.TableItems.size(), Schema->Views().Count());
    // The list marks entry 0 although View still is the fourth table's: the index in the window
    // does not tell which view is open.
    EXPECT_EQ(Window.TableIndex, 0);
    EXPECT_EQ(Window.Shown, nullptr);
    EXPECT_EQ(Console->View(), fourth);
    Console->SelectSource(1);
    EXPECT_EQ(Window.TableIndex, 3);
    EXPECT_EQ(Console->View(), fourth);
    EXPECT_EQ(Window.Shown, &Console->DataSet());
    EXPECT_TRUE(Console->DataSet().GetActive());
    EXPECT_EQ(Window.SqlText, SelectOf(*fourth));

    // The lookup tables are listed by their tables and open as their lookup views.
    Console->SelectSource(3);
    // At(0) and first() below need at least one entry.
    ASSERT_GT(Schema->LUTs().Count(), 0);
    EXPECT_EQ(Window.TableItems.first(), Schema->LUTs().At(0)->Name());
    EXPECT_EQ(Console->View(), Schema->LutViews().Find(Schema->LUTs().At(0)->Name()));
    EXPECT_TRUE(Console->DataSet().GetActive());
}

TEST_P(ConsoleSqliteTest, AViewWithParametersAsksForThemFirst)
{
    int position = -1;
    for (TSchemaView *view : Schema->Views()) {
        if (view->Parameters().Count() > 0) {
            // The position serves both as index into Views() and as entry of the console's list.
            position = view->GetPos();
            break;
        }
    }
    ASSERT_GE(position, 0);
    TSchemaView &view = *Schema->Views().At(position);
    Console->SelectSource(2);

    // Cancelled: the data set stays closed and the SQL text shows the view's SELECT.
    Console->SelectTable(position);
    // One dialog in all, so choosing the source asked nothing; only picking the view did.
    EXPECT_EQ(Window.ParameterDialogs, 1);
    EXPECT_EQ(Window.SqlText, SelectOf(view));
    EXPECT_FALSE(Console->DataSet().GetActive());
    EXPECT_EQ(Window.Shown, nullptr);

    // Confirmed with values: it opens with them bound.
    Window.Parameters = [](TADODataSet &dataSet, TSchemaView &asked) {
        // The values go in under the names the generated SELECT uses, which ParameterName derives
        // from the schema's parameter.
        for (TSchemaParameter *parameter : asked.Parameters())
            dataSet.SetParamValue(TSchemaViewSql::ParameterName(parameter), 1);
        return true;
    };
    // Picking the entry that is already selected is not skipped: it asks once more.
    Console->SelectTable(position);
    EXPECT_EQ(Window.ParameterDialogs, 2);
    EXPECT_EQ(Window.Shown, &Console->DataSet());
    EXPECT_TRUE(Console->DataSet().GetActive());

    // The same SELECT run from the editor asks again while the view is current; cancelling stops it.
    Window.Parameters = nullptr;
    Console->OpenSQL();
    EXPECT_EQ(Window.ParameterDialogs, 3);
    EXPECT_FALSE(Console->DataSet().GetActive());
}

TEST_P(ConsoleSqliteTest, HandWrittenSqlRunsAsTypedAndIsLogged)
{
    // The order matters: creating the log provides the handler, which is then told what to log
    // before the connection is watched.
    TLogFactoryData::Instance().CreateLog(targTextFile, true);
    DataLog::TLogVar::Handler()->SetLogTypes(TLogNames<TLogTypeDB>::AllSet());
    SetAdoLogConnection(&Connection());
    AddCustomers({QStringLiteral("Gamma"), QStringLiteral("Delta")});

    Console->SelectSource(1);
    const QString typed = QStringLiteral("SELECT Label FROM Customer ORDER BY Label DESC");
    // Set after SelectSource, which puts the table's own SELECT into the text.
    Window.SqlText = typed;
    Console->OpenSQL();
    // The Customer view is current but has no parameters, so no dialog appears.
    EXPECT_EQ(Window.ParameterDialogs, 0);
    ASSERT_EQ(Window.Shown, &Console->DataSet());
    EXPECT_EQ(ShownColumn(QStringLiteral("Label")), (QStringList{"Gamma", "Delta"}));
    EXPECT_EQ(Window.SqlText, typed);

    const QStringList log = WaitForDataLog(typed);
    // The search for the statement starts at the console's opening line, so an occurrence before
    // it would not count.
    const auto open = std::find_if(log.begin(), log.end(), [](const QString &line) {
        return line.contains(QLatin1String("Open Console"));
    });
    ASSERT_NE(open, log.end()) << log.join(u'\n').toStdString();
    EXPECT_TRUE(std::any_of(open, log.end(), [&](const QString &line) { return line.contains(typed); }));

    // A text that fails leaves no stale rows in the grid.
    Window.SqlText = QStringLiteral("SELECT nothing FROM nowhere");
    EXPECT_THROW(Console->OpenSQL(), EDatabase);
    EXPECT_EQ(Window.Shown, nullptr);
    // The log is shared by the whole process and this fixture does not reset it, so the test stops
    // the watching and closes the log itself.
    SetAdoLogConnection(nullptr);
    TLogFactoryData::Instance().CloseLog();
}

TEST_P(ConsoleSqliteTest, TheDataSetsSourceFollowsTheRegistry)
{
    TSchemaView *customerView = Schema->TableViews().Find(QStringLiteral("Customer"));
    TSchemaView *projectView = Schema->TableViews().Find(QStringLiteral("Project"));
    TSchemaView *unitView = Schema->TableViews().Find(QStringLiteral("Unit"));
    AddCustomers({QStringLiteral("Epsilon")});
    // On the heap, so that it can be destroyed in the middle of the test while the other data sets
    // live on.
    auto project = std::make_unique<TSchemaAdoDataSet>(Connection(), QStringLiteral("P"));
    project->SetView(projectView);
    Console->SelectSource(0);
    // The entry carries the view's name, not the "P" given to the data set. The one AddCustomers
    // used is already destroyed and therefore missing.
    EXPECT_EQ(Window.TableItems, QStringList{"Project"});
    // The registered data set is shown as it is, without being opened.
    EXPECT_EQ(Window.Shown, project.get());
    EXPECT_FALSE(project->GetActive());
    EXPECT_EQ(Console->View(), projectView);

    // A data set whose view is assigned twice is listed twice; the selected one stays selected when
    // one is added before it.
    TSchemaAdoDataSet customers(Connection(), QStringLiteral("C"));
    customers.SetView(customerView);
    EXPECT_EQ(Window.TableItems, (QStringList{"Customer", "Project"}));
    // Customer is listed before Project although it was registered later, so the selected entry
    // moves from 0 to 1, and to 2 with the second assignment.
    EXPECT_EQ(Window.TableIndex, 1);
    customers.SetView(customerView);
    EXPECT_EQ(Window.TableItems, (QStringList{"Customer", "Customer", "Project"}));
    EXPECT_EQ(Window.TableIndex, 2);

    // Selecting one opens nothing: it is shown with its rows as its owner opened them.
    customers.Open();
    Console->SelectTable(0);
    EXPECT_EQ(Window.Shown, &customers);
    EXPECT_EQ(ShownColumn(QStringLiteral("Label")), QStringList{"Epsilon"});

    // Another one going moves the selection with its entry; the shown one going clears grid and
    // selection.
    project.reset();
    // The entry that goes is number 2, behind the selected 0, so index and grid stay as they are.
    EXPECT_EQ(Window.TableItems, (QStringList{"Customer", "Customer"}));
    EXPECT_EQ(Window.TableIndex, 0);
    EXPECT_EQ(Window.Shown, &customers);
    {
        TSchemaAdoDataSet unit(Connection(), QStringLiteral("U"));
        unit.SetView(unitView);
        EXPECT_EQ(Window.TableIndex, 0);
        // Binding the view only added entry 2; this notice is what makes the console select and
        // show the data set.
        TConTrackData::SendMessage(&unit);
        EXPECT_EQ(Window.TableIndex, 2);
        EXPECT_EQ(Window.Shown, &unit);
    }
    EXPECT_EQ(Window.TableIndex, -1);
    EXPECT_EQ(Window.Shown, nullptr);
    EXPECT_EQ(Window.TableItems, (QStringList{"Customer", "Customer"}));
}

TEST_P(ConsoleSqliteTest, APostIntoTheShownTableRefreshesIt)
{
    Console->SelectSource(1);
    Console->SelectTable(TablePosition(QStringLiteral("Customer")));
    EXPECT_EQ(Window.Shown->GetRecordCount(), 0);
    AddCustomers({QStringLiteral("Zeta")});
    // Nothing was called on the console since the selection, so the new row can only come from its
    // reaction to the post.
    EXPECT_EQ(ShownColumn(QStringLiteral("Label")), QStringList{"Zeta"});

    // A post into another table leaves the shown one alone.
    const int shows = Window.ShowCount;
    TSchemaAdoDataSet projects(Connection(), QStringLiteral("P"));
    projects.SetView(Schema->TableViews().Find(QStringLiteral("Project")));
    // Sent by hand, so no project record has to be stored.
    TConUpdateData::SendMessage(&projects);
    EXPECT_EQ(Window.ShowCount, shows);
}

// ConsoleSqliteTest is the same fixture class under a second name, which lets its tests run on
// SQLite alone while those of ConsoleTest run on every system listed at the end.
INSTANTIATE_TEST_SUITE_P(Db, ConsoleSqliteTest, testing::Values(TTestSystem::SQLite));

// The system source reads the catalogue of every system in the columns of the schema rowsets.
TEST_P(ConsoleTest, TheSystemSourceReadsTheCatalogue)
{
    Console->SelectSource(4);
    EXPECT_EQ(Window.TableItems,
              (QStringList{"Schemata", "Tabellen", "Indizes", "Primärschlüssel", "Fremdschlüssel"}));
    // The tables are the system's start.
    EXPECT_EQ(Window.TableIndex, 1);
    EXPECT_EQ(Console->View(), nullptr);
    // The catalogue has a data set of its own, apart from DataSet(), and no schema view belongs to
    // it.
    ASSERT_EQ(Window.Shown, &Console->SysDataSet());
    EXPECT_EQ(Window.SqlText, Console->SysDataSet().CommandText);
    const QStringList tables = ShownColumn(QStringLiteral("TABLE_NAME"));
    EXPECT_TRUE(tables.contains(QStringLiteral("Customer")));
    EXPECT_TRUE(tables.contains(QStringLiteral("Properties")));

    struct TRow
    {
        TSchemaConsole::TSystem System;
        const char *Column;
        // Null means that no particular value is expected, only at least one row.
        const char *Expected;
    };
    const TRow rows[] = {
        {TSchemaRowsets::sSchema, "CATALOG_NAME", nullptr},
        {TSchemaRowsets::sIndex, "TABLE_NAME", "Box"},
        {TSchemaRowsets::sPrimary, "TABLE_NAME", "Customer"},
        {TSchemaRowsets::sForeign, "FK_TABLE_NAME", "Project"},
        {TSchemaRowsets::sForeign, "PK_TABLE_NAME", "Customer"},
    };
    for (const TRow &row : rows) {
        // The enum value is used as list position, so the order of the list has to match TSystem.
        Console->SelectTable(row.System);
        ASSERT_EQ(Window.Shown, &Console->SysDataSet());
        const QStringList values = ShownColumn(QString::fromLatin1(row.Column));
        EXPECT_FALSE(values.isEmpty()) << row.Column;
        if (row.Expected) {
            EXPECT_TRUE(values.contains(QString::fromLatin1(row.Expected)))
                << row.Column << ": " << values.join(u',').toStdString();
        }
    }
    // The primary key of the customers is its identifier column.
    Console->SelectTable(TSchemaRowsets::sPrimary);
    TADODataSet &keys = Console->SysDataSet();
    // Locate moves to the record that Value reads next, so a miss has to end the test here.
    ASSERT_TRUE(keys.Locate({QStringLiteral("TABLE_NAME")}, {QStringLiteral("Customer")}));
    EXPECT_EQ(keys.Value(keys.FieldIndex(QStringLiteral("COLUMN_NAME"))).toString(), QStringLiteral("Id"));
}

INSTANTIATE_TEST_SUITE_P(Db, ConsoleTest,
                         testing::Values(TTestSystem::SQLite, TTestSystem::MariaDB, TTestSystem::OdbcSQLite,
                                         TTestSystem::OdbcMariaDB),
                         [](const testing::TestParamInfo<TTestSystem> &info) {
                             // Names each instance after its system instead of a running number.
                             return SystemName(info.param);
                         });

/*
 * Tests TADODataSet and the schema-based TSchemaAdoDataSet on a new SQLite file with three
 * customers: identifiers and positions 1 to 3, labels C1 to C3, all with master 1. The tests open
 * data sets, change them through the standard fields or by field name, and compare the result with
 * what a direct query reads from the table or with the commands a recorder collected. Small
 * derived classes step in where a data set lets its field names, its numbering or its lookups be
 * replaced. The log and the notices are shared by the process, so whatever a test hooks or
 * subscribes has to be released again.
 */
#include "DbTestSupport.h"

#include "dbaccess/Db.SchemaDataSet.h"
#include "foundation/logging/Logging.Factories.h"
#include "schema/Schema.Schema.h"
#include "uicore/mvc/MVC.Types.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The customers on a new SQLite file.
class DataSetTest : public testing::Test
{
protected:
    // The members below are already initialised when this body runs, so Schema points to the
    // finished schema from which the table is created.
    DataSetTest()
    {
        Database = OpenTestDatabase(TTestSystem::SQLite);
        CreateCustomers(Connection(), *Schema, Database.Name);
    }
    // Also runs after a test that an assertion ended early, and after tests that never opened a
    // log. The connection is released before the log closes.
    ~DataSetTest() override
    {
        SetAdoLogConnection(nullptr);
        TLogFactoryData::Instance().CloseLog();
    }

    TAdoConnection &Connection() { return *Database.Connection; }
    // Reads the first column of the first row past all data sets, so it shows what is really
    // stored. "no row" keeps a missing record apart from a stored Null.
    QVariant Stored(const QString &sql)
    {
        QSqlQuery &query = Connection().Run(sql, {}, false);
        const QVariant value = query.next() ? query.value(0) : QVariant(QStringLiteral("no row"));
        // Ends the SELECT on the connection; the value has to be taken before, as the query has no
        // current record afterwards.
        query.finish();
        return value;
    }

    TCustomerSchema Customers = CustomerSchema();
    // Schema, Table and View point into Customers, which owns the schema and therefore has to be
    // declared before them.
    TSchema *Schema = Customers.Schema.get();
    TSchemaTable *Table = Customers.Table;
    TSchemaView *View = Customers.View;
    TTestDatabase Database;
};

// Every command the connection reports, for tests that count what ran.
class TCommandRecorder : public IAdoLogEvents
{
public:
    QStringList Commands;
    std::vector<TAdoExecuted> Executed;
    QStringList Changes;

    void ExecuteComplete(const TAdoExecuted &executed) override
    {
        // The text is kept separately from the full report so that tests can compare plain string
        // lists.
        Commands << executed.CommandText;
        Executed.push_back(executed);
    }
    void RecordsetChangeComplete(TEventReason, const QString &, bool, const QString &) override {}
    void RecordChangeComplete(TEventReason reason, const QString &name, int count, bool,
                              const QString &) override
    {
        // The reason as its number, then the name and the count, separated by spaces.
        Changes << QStringLiteral("%1 %2 %3").arg(int(reason)).arg(name).arg(count);
    }
};

} // namespace

TEST_F(DataSetTest, TheFirstIntegerColumnIsTheIdentifierWhenItIsNamedSo)
{
    // "Id" is accepted under any data set name, "CustomerId" because the data set is called
    // "Customer". An integer column of another name is not taken, and neither is "Id" in second
    // place behind the label.
    const struct
    {
        const char *DataSet;
        const char *Select;
        bool Bound;
    } cases[] = {
        {"X", "SELECT \"Id\", \"Label\" FROM \"Customer\"", true},
        {"X", "SELECT \"Master\" AS \"Customer\", \"Label\" FROM \"Customer\"", false},
        {"Customer", "SELECT \"Id\" AS \"CustomerId\", \"Label\" FROM \"Customer\"", true},
        {"X", "SELECT \"Label\", \"Id\" FROM \"Customer\"", false},
    };
    for (const auto &each : cases) {
        TADODataSet dataSet(Connection(), QString::fromLatin1(each.DataSet));
        dataSet.CommandText = QString::fromLatin1(each.Select);
        dataSet.Open();
        EXPECT_EQ(dataSet.IdentField() == 0, each.Bound) << each.Select;
        // Without identifier the location is 0, which no customer has. The caption is then "[0]",
        // while the record with the identifier 1 gives "[1]".
        EXPECT_EQ(dataSet.GetLocation() != 0, each.Bound) << each.Select;
        // Without caption field the caption is the identifier in brackets.
        EXPECT_EQ(dataSet.GetCaption(), QStringLiteral("[%1]").arg(dataSet.GetLocation()));
    }
}

TEST_F(DataSetTest, StandardFieldsWriteOnlyWhatChangesAndStoreEmptyTextAsNull)
{
    TCommandRecorder recorder;
    TSchemaAdoDataSet dataSet(Connection(), QStringLiteral("X"));
    dataSet.SetView(View);
    dataSet.Open();
    // Hooked after opening, so that the SELECT does not count among the commands.
    Connection().HookLog(&recorder);
    dataSet.SetLocation(2);
    EXPECT_EQ(dataSet.GetCaption(), QStringLiteral("C2"));
    // The master already is 1, so the data set does not even enter the edit state.
    dataSet.SetMaster(1);
    EXPECT_EQ(recorder.Commands, QStringList());
    EXPECT_FALSE(dataSet.IsEditing());

    // Outside an edit a standard field posts at once: one setter, one UPDATE.
    dataSet.SetCaption(QString());
    EXPECT_EQ(recorder.Commands.size(), 1);
    EXPECT_TRUE(Stored(QStringLiteral("SELECT \"Label\" FROM \"Customer\" WHERE \"Id\" = 2")).isNull());
    // After an explicit Edit the setters only collect, and Post writes them together.
    dataSet.Edit();
    dataSet.SetFieldValue(QStringLiteral("Label"), QString());
    // The empty text already reads as Null before anything is posted.
    EXPECT_TRUE(VarIsNull(dataSet.GetFieldValue(QStringLiteral("Label"))));
    dataSet.SetFieldValue(QStringLiteral("Label"), QStringLiteral("Neu"));
    // SetActiveRec below needs a bound field to have an effect.
    ASSERT_GE(dataSet.ActiveField(), 0);
    dataSet.SetActiveRec(false);
    dataSet.Post();
    EXPECT_EQ(recorder.Commands.size(), 2);
    // One command for both changes. It names the changed columns only and finds the record by its
    // identifier.
    EXPECT_EQ(recorder.Commands.last(),
              QStringLiteral(
                  "UPDATE \"Customer\" SET \"Active\" = :pActive, \"Label\" = :pLabel WHERE \"Id\" = :kId"));
    EXPECT_EQ(Stored(QStringLiteral("SELECT \"Label\" FROM \"Customer\" WHERE \"Id\" = 2")),
              QVariant(QStringLiteral("Neu")));
    EXPECT_FALSE(dataSet.GetActiveRec());
    // An unknown field name yields an invalid value instead of an exception.
    EXPECT_EQ(dataSet.GetFieldValue(QStringLiteral("Nothing")), QVariant());
    // The refusal comes before the database is asked, so the count of commands stays at 2.
    dataSet.ReadOnly = true;
    EXPECT_THROW(dataSet.SetCaption(QStringLiteral("Nie")), EDatabase);
    EXPECT_THROW(dataSet.Delete(), EDatabase);
    EXPECT_EQ(recorder.Commands.size(), 2);
    // The recorder ends with this test, so the connection must not keep pointing to it.
    Connection().HookLog(nullptr);
}

TEST_F(DataSetTest, AddingByCaptionNeedsCaptionAndIdentifier)
{
    TADODataSet withoutCaption(Connection(), QStringLiteral("X"));
    withoutCaption.CommandText = QStringLiteral("SELECT \"Id\", \"Master\" FROM \"Customer\"");
    withoutCaption.Open();
    // Without a caption field the result is 0 and nothing is added, neither to the loaded records
    // nor to the table.
    EXPECT_EQ(withoutCaption.AddCaption(QStringLiteral("D")), 0);
    EXPECT_EQ(withoutCaption.GetRecordCount(), 3);
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM \"Customer\"")).toInt(), 3);

    TSchemaAdoDataSet dataSet(Connection(), QStringLiteral("X"));
    dataSet.SetView(View);
    dataSet.Open();
    // An empty caption is turned down in the same way, even with all fields present.
    EXPECT_EQ(dataSet.AddCaption(QString()), 0);
    const int id = dataSet.AddCaption(QStringLiteral("D"));
    // The next identifier after 3. The data set stands on the new record afterwards.
    EXPECT_EQ(id, 4);
    EXPECT_EQ(dataSet.GetLocation(), 4);
    // The order does not continue after the 3 of the last customer.
    EXPECT_EQ(dataSet.GetOrder(), 1);
    EXPECT_TRUE(dataSet.HasLocation(3));
    EXPECT_FALSE(dataSet.HasLocation(9));
    // All fields have to match in the same record: C3 with master 1 exists, C3 with master 2 below
    // does not.
    EXPECT_TRUE(
        dataSet.Locate({QStringLiteral("Master"), QStringLiteral("Label")}, {1, QStringLiteral("C3")}));
    EXPECT_EQ(dataSet.GetLocation(), 3);
    EXPECT_FALSE(
        dataSet.Locate({QStringLiteral("Master"), QStringLiteral("Label")}, {2, QStringLiteral("C3")}));
    // A search that finds nothing leaves the data set on the record where it stood.
    EXPECT_EQ(dataSet.GetLocation(), 3);
}

TEST_F(DataSetTest, ParametersCloseTheDataSetOnlyWhenTheyChange)
{
    TADODataSet dataSet(Connection(), QStringLiteral("X"));
    dataSet.CommandText = QStringLiteral("SELECT \"Id\" FROM \"Customer\" WHERE \"Position\" >= :pFrom");
    // Positions are 1 to 3, so ">= 2" gives two records and ">= 3" later gives one.
    dataSet.SetParamValue(QStringLiteral("pFrom"), 2);
    dataSet.Open();
    EXPECT_EQ(dataSet.GetRecordCount(), 2);
    // The result tells whether the value changed. Setting the same value keeps the data set open;
    // another one closes it, because the loaded records no longer fit.
    EXPECT_FALSE(dataSet.SetParamValue(QStringLiteral("pFrom"), 2));
    EXPECT_TRUE(dataSet.GetActive());
    EXPECT_TRUE(dataSet.SetParamValue(QStringLiteral("pFrom"), 3));
    EXPECT_FALSE(dataSet.GetActive());
    dataSet.Open();
    EXPECT_EQ(dataSet.GetRecordCount(), 1);

    // A schema data set sets its standard parameters by class, and ignores names its SELECT lacks.
    TSchemaParameter *master = TSchemaParameter::Create(QStringLiteral("Master"), View);
    // Adds the condition to the view itself, before a data set is bound to it, so that the SELECT
    // made from the view contains the parameter.
    TSchemaWhere *where = TSchemaWhere::Create(QString(), View);
    where->Field = Table->Fields().Find(QStringLiteral("Master"));
    where->Parameter = master;
    TSchemaAdoDataSet byMaster(Connection(), QStringLiteral("M"));
    byMaster.SetView(View);
    // Does not throw, and leaves no entry behind in the list of parameters.
    byMaster.SetParameter(QStringLiteral("pNothing"), 1);
    EXPECT_TRUE(byMaster.Parameters().empty());
    byMaster.OpenWithMaster(1);
    EXPECT_EQ(byMaster.GetRecordCount(), 3);
    // A second call with the same master on the open data set leaves it open.
    byMaster.OpenWithMaster(1);
    EXPECT_TRUE(byMaster.GetActive());
    // Addressed by the field class instead of a name. All customers have master 1, so reopening
    // with 2 finds none.
    byMaster.SetParameter(sfcMaster, 2);
    EXPECT_FALSE(byMaster.GetActive());
    byMaster.Open();
    EXPECT_EQ(byMaster.GetRecordCount(), 0);
}

// A parameter is the command's when its name follows a colon anywhere, also after the same letters
// without one.
TEST_F(DataSetTest, AParameterIsNamedOnlyAfterAColon)
{
    TADODataSet dataSet(Connection(), QStringLiteral("X"));
    // The name has to follow the colon directly, without a space. It only needs to be the
    // beginning of what stands there, so ":pFromTo" counts for "pFrom", while the shorter ":pFro"
    // does not.
    const struct
    {
        const char *Command;
        bool Named;
    } cases[] = {
        {"SELECT 1 WHERE a = :pFrom", true},
        {"pFrom", false},
        {"SELECT pFrom FROM t", false},
        {"SELECT pFrom FROM t WHERE b = :pFrom", true},
        {"SELECT 1 WHERE a = :pFromTo", true},
        {"SELECT 1 WHERE a = : pFrom", false},
        {":pFro", false},
    };
    for (const auto &check : cases) {
        SCOPED_TRACE(check.Command);
        // Nothing is opened here, so the texts need not be complete SQL.
        dataSet.CommandText = QString::fromLatin1(check.Command);
        EXPECT_EQ(dataSet.NamesParameter(QStringLiteral("pFrom")), check.Named);
    }
}

TEST_F(DataSetTest, CalculatedColumnsGoThroughTheHandlers)
{
    TSchemaAdoDataSet dataSet(Connection(), QStringLiteral("X"));
    dataSet.SetView(View);
    QVariantList written;
    // The first handler receives values written to a calculated column, the second supplies the
    // value shown for the current record.
    dataSet.AddCalculated(
        [&](TSchemaColumn *column, const QVariant &value) { written << column->Name() << value; },
        [&](TSchemaColumn *column) -> std::optional<QVariant> {
            // No result leaves the column without a value, so reading it on record 2 gives an
            // invalid variant. On record 1 the handler returns "Shown" and "1" joined.
            if (dataSet.GetLocation() == 2)
                return std::nullopt;
            return column->Name() + QString::number(dataSet.GetLocation());
        });
    dataSet.Open();
    EXPECT_EQ(dataSet.GetFieldValue(QStringLiteral("Shown")), QVariant(QStringLiteral("Shown1")));
    dataSet.SetLocation(2);
    EXPECT_FALSE(dataSet.GetFieldValue(QStringLiteral("Shown")).isValid());
    dataSet.Edit();
    dataSet.SetFieldValue(QStringLiteral("Shown"), 5);
    dataSet.Post();
    // The handler is called exactly once for the change, with the value as it was set.
    EXPECT_EQ(written, (QVariantList{QStringLiteral("Shown"), 5}));
    // The calculated column is never written to the table.
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM \"Customer\" WHERE \"Id\" = 2")).toInt(), 1);
}

TEST_F(DataSetTest, NoticesAnnounceBindingPostingAndDestruction)
{
    QStringList notices;
    // The subscriptions outlast the data set and refer to the local list, so each number is kept
    // to end its subscription before the list goes.
    const int add = TConAddDataSet::Subscribe(
        [&](TSchemaAdoDataSetBase *dataSet) { notices << "add " + dataSet->Name(); });
    const int update = TConUpdateData::Subscribe(
        [&](TSchemaAdoDataSetBase *dataSet) { notices << "post " + dataSet->Name(); });
    const int del = TConDelDataSet::Subscribe(
        [&](TSchemaAdoDataSetBase *dataSet) { notices << "del " + dataSet->Name(); });
    {
        // In a block of its own, so that its destruction is announced while the subscriptions
        // still exist.
        TSchemaAdoDataSet dataSet(Connection(), QStringLiteral("X"));
        dataSet.SetView(View);
        dataSet.Open();
        dataSet.SetCaption(QStringLiteral("Z"));
    }
    TConAddDataSet::Unsubscribe(add);
    TConUpdateData::Unsubscribe(update);
    TConDelDataSet::Unsubscribe(del);
    // Created as "X", the data set reports the name "Customer" in all three notices, so it takes
    // that name with its view and still has it when it is destroyed.
    EXPECT_EQ(notices, (QStringList{"add Customer", "post Customer", "del Customer"}));
}

TEST_F(DataSetTest, BrowsingClosesAfterwardsAlsoWhenTheHandlerFails)
{
    TSchemaAdoDataSet dataSet(Connection(), QStringLiteral("X"));
    dataSet.SetView(View);
    QStringList captions;
    // Opens the closed data set, calls the handler for each record in turn and closes it again.
    dataSet.GetRecords([&](IDataSet &record) { captions << record.GetCaption(); });
    EXPECT_EQ(captions, (QStringList{"C1", "C2", "C3"}));
    EXPECT_FALSE(dataSet.GetActive());
    // The exception reaches the caller, and the data set is closed all the same.
    EXPECT_THROW(dataSet.GetRecords([](IDataSet &) { throw EDatabase(QStringLiteral("stop")); }), EDatabase);
    EXPECT_FALSE(dataSet.GetActive());
    dataSet.NoCloseAtBrowse = true;
    dataSet.GetRecords([](IDataSet &) {});
    EXPECT_TRUE(dataSet.GetActive());
    // Removes the records from the table itself, not only from the loaded set.
    dataSet.DeleteRecords();
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM \"Customer\"")).toInt(), 0);
}

TEST_F(DataSetTest, TheDatabaseLogShowsCommandsParametersCountsAndErrors)
{
    TLogFactoryData::Instance().CreateLog(targTextFile, true);
    const std::shared_ptr<TAdoLogHandler> handler = DataLog::TLogVar::Handler();
    handler->SetLogTypes(TLogNames<TLogTypeDB>::AllSet());
    EXPECT_EQ(TAdoLogHandler::ConsoleType(), ltdConsole);
    SetAdoLogConnection(&Connection());
    // Nine more customers, 4 to 12, make the twelve records the log is expected to count. Their
    // labels are numbers, so the condition against "x" keeps them all.
    for (int i = 4; i <= 12; ++i)
        Connection().Execute(QStringLiteral("INSERT INTO \"Customer\" (\"Label\") VALUES (:pLabel)"),
                             {{QStringLiteral("pLabel"), i}});
    TADODataSet dataSet(Connection(), QStringLiteral("All"));
    // The line break in the command is deliberate: the log has to write the two parts as separate
    // lines.
    dataSet.CommandText =
        QStringLiteral("SELECT \"Id\" FROM \"Customer\"\r\nWHERE \"Id\" > :pA AND \"Label\" <> :pB");
    dataSet.SetParamValue(QStringLiteral("pA"), 0);
    dataSet.SetParamValue(QStringLiteral("pB"), QStringLiteral("x"));
    dataSet.Open();
    EXPECT_THROW(Connection().Execute(QStringLiteral("SELECT x FROM nowhere")), EDatabase);
    // Handed straight to the handler with an empty error text, for which the log falls back to a
    // general wording. The failed SELECT above brings the message of the database.
    handler->ExecuteComplete({QStringLiteral("BROKEN"), {}, false, false, 0, true, QString()});
    // Opening sets the type the handler works under, and closing returns it to the common one.
    TDbLogger::LogOpen(ltdPass, QStringLiteral("Pass"));
    EXPECT_EQ(handler->LogType(), ltdPass);
    TDbLogger::LogClose(ltdPass, QStringLiteral("Pass"));
    EXPECT_EQ(handler->LogType(), ltdCommon);
    // Written last, so that finding it means the entries before it can be expected as well.
    TDbLogger::LogMessage(ltdPoint, QStringLiteral("Ende"), 0);

    const QStringList log = WaitForDataLog(QStringLiteral("Ende"));
    // Finds the first line with the text, or -1. A missing text thus also fails the comparisons
    // that expect it behind an earlier line.
    const auto index = [&](const QString &text) {
        for (qsizetype i = 0; i < log.size(); ++i) {
            if (log[i].contains(text))
                return int(i);
        }
        return -1;
    };
    const int select = index(QStringLiteral("SELECT \"Id\" FROM \"Customer\""));
    ASSERT_GE(select, 0) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[select + 1].contains(QStringLiteral("WHERE \"Id\" > :pA")))
        << log.join(u'\n').toStdString();
    // A command is logged first, then its parameters in order, then its outcome.
    EXPECT_GT(index(QStringLiteral("pA = 0")), select);
    EXPECT_GT(index(QStringLiteral("pB = x")), index(QStringLiteral("pA = 0")));
    EXPECT_GT(index(QStringLiteral("=> 12 Records")), index(QStringLiteral("pB = x")));
    EXPECT_GT(index(QStringLiteral("=> no such table: nowhere")), select) << log.join(u'\n').toStdString();
    EXPECT_GT(index(QStringLiteral("=> Errors Occured")), index(QStringLiteral("BROKEN")));
    EXPECT_GE(index(QStringLiteral("Open Pass")), 0);
    EXPECT_GE(index(QStringLiteral("Close Pass")), 0);
}

TEST_F(DataSetTest, TheLogHooksWhileEnabledAndLeavesADestroyedConnectionAlone)
{
    // Created before the log exists, to show that an existing data set receives the hook through
    // its connection.
    TSchemaAdoDataSet dataSet(Connection(), QStringLiteral("X"));
    TLogFactoryData::Instance().CreateLog(targTextFile, true);
    std::shared_ptr<TAdoLogHandler> handler = DataLog::TLogVar::Handler();
    SetAdoLogConnection(&Connection());
    EXPECT_EQ(Connection().LogEvents(), handler.get());
    EXPECT_EQ(dataSet.LogEvents(), handler.get());
    // Disabling takes the hook off the connection and its data sets. Enabling puts it back without
    // naming the connection again.
    handler->SetEnable(false);
    EXPECT_EQ(Connection().LogEvents(), nullptr);
    EXPECT_EQ(dataSet.LogEvents(), nullptr);
    // Disabled, the console entry writes nothing and keeps the type.
    handler->LogConsole();
    EXPECT_EQ(handler->LogType(), ltdCommon);
    handler->SetEnable(true);
    EXPECT_EQ(Connection().LogEvents(), handler.get());
    EXPECT_EQ(dataSet.LogEvents(), handler.get());
    handler->LogConsole();
    EXPECT_EQ(handler->LogType(), ltdConsole);

    // A connection that goes unwatches itself, and its hooks are not touched while it is destroyed.
    {
        TTestDatabase other = OpenTestDatabase(TTestSystem::SQLite);
        // Moves the watch to a connection that ends with this block.
        SetAdoLogConnection(other.Connection.get());
        EXPECT_EQ(other.Connection->LogEvents(), handler.get());
    }
    EXPECT_EQ(AdoLogConnection(), nullptr);
    // Watched again so that the handler has something to unhook when it goes.
    SetAdoLogConnection(&Connection());
    // The test shares ownership of the handler; if it kept its pointer, closing the log would not
    // destroy it.
    handler.reset();
    TLogFactoryData::Instance().CloseLog();
    // The handler that went unhooked what it watched.
    EXPECT_EQ(Connection().LogEvents(), nullptr);
    EXPECT_EQ(dataSet.LogEvents(), nullptr);
    // Without a handler the logger writes nothing and nothing is hooked.
    TDbLogger::LogMessage(ltdCommon, QStringLiteral("nobody"), 0);
    // Naming a connection without a handler is allowed and hooks nothing.
    SetAdoLogConnection(&Connection());
    EXPECT_EQ(Connection().LogEvents(), nullptr);
}

TEST_F(DataSetTest, AnAssignedDataSetKeepsItsFieldsOnTheSourcesConnectionAndCommand)
{
    // The aliased columns matter: the caption and the order have to be found under these names,
    // and under the same names again after the command changes.
    TADODataSet source(Connection(), QStringLiteral("Source"));
    source.CommandText =
        QStringLiteral("SELECT \"Id\", \"Label\" AS \"Bezeichner\", \"Position\" AS \"Ordnung\", \"Master\" "
                       "FROM \"Customer\" WHERE \"Position\" >= :pFrom ORDER BY \"Position\"");
    source.UniqueTable = QStringLiteral("Customer");
    source.SetParamValue(QStringLiteral("pFrom"), 1);
    source.Open();

    TTestDatabase other = OpenTestDatabase(TTestSystem::SQLite);
    TADODataSet dest(*other.Connection, QStringLiteral("Dest"));
    dest.CommandText = QStringLiteral("SELECT 1 AS \"Id\"");
    // Opened with a command and connection of its own, to show that the assignment closes it and
    // replaces both.
    dest.Open();
    TCommandRecorder recorder;
    Connection().HookLog(&recorder);
    source.AssignTo(dest);
    EXPECT_FALSE(dest.GetActive());
    EXPECT_EQ(&dest.Connection(), &Connection());
    // The data set moved to the source's connection: its log hooks follow that one only.
    EXPECT_EQ(dest.LogEvents(), &recorder);
    // If the data set still belonged to its old connection, this would take its hook away.
    other.Connection->HookLog(nullptr);
    EXPECT_EQ(dest.LogEvents(), &recorder);
    // The standard fields are bound before opening; the parameter comes without value.
    EXPECT_EQ(dest.IdentField(), 0);
    EXPECT_EQ(dest.CaptionField(), 1);
    EXPECT_EQ(dest.OrderField(), 2);
    ASSERT_EQ(dest.Parameters().size(), 1u);
    // The source has 1 here; only the parameter itself is taken over, and its value has to be set
    // before opening.
    EXPECT_TRUE(dest.ParamValue(QStringLiteral("pFrom")).isNull());

    dest.SetParamValue(QStringLiteral("pFrom"), 2);
    dest.Open();
    EXPECT_EQ(dest.GetRecordCount(), 2);
    EXPECT_EQ(dest.GetCaption(), QStringLiteral("C2"));
    // It writes the source's unique table.
    dest.SetMaster(4);
    EXPECT_EQ(Stored(QStringLiteral("SELECT \"Master\" FROM \"Customer\" WHERE \"Id\" = 2")).toInt(), 4);

    // The fields survive a new command: matched by name, in their own order, further columns unseen.
    dest.Close();
    // The same columns in reverse order. Fields that followed the command would now start with
    // Master.
    dest.CommandText =
        QStringLiteral("SELECT \"Master\", \"Position\" AS \"Ordnung\", \"Label\" AS \"Bezeichner\", "
                       "\"Id\" FROM \"Customer\" WHERE \"Position\" >= :pFrom");
    dest.Open();
    QStringList names;
    for (const TDataField &field : dest.Fields())
        names << field.Name;
    EXPECT_EQ(names, (QStringList{"Id", "Bezeichner", "Ordnung", "Master"}));
    dest.SetLocation(3);
    EXPECT_EQ(dest.GetCaption(), QStringLiteral("C3"));
    EXPECT_EQ(dest.GetOrder(), 3);
    // Only customer 2 was given the master 4, so this one still has 1.
    EXPECT_EQ(dest.GetMaster(), 1);
    EXPECT_FALSE(dest.GetFieldValue(QStringLiteral("Other")).isValid());
    // A command without one of them cannot open.
    dest.Close();
    // Ordnung and Master are missing, so opening throws and leaves the data set closed.
    dest.CommandText = QStringLiteral("SELECT \"Id\", \"Label\" AS \"Bezeichner\" FROM \"Customer\"");
    EXPECT_THROW(dest.Open(), EDatabase);
    EXPECT_FALSE(dest.GetActive());
    Connection().HookLog(nullptr);
}

namespace {

// A data set that numbers its records itself and names its standard fields by number.
class TNumberedDataSet : public TADODataSet
{
public:
    using TADODataSet::TADODataSet;
    // Field numbers as text: the first entry stands for the identifier, the second for the master
    // and the third for the caption.
    QStringList StdNames = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                            QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};

protected:
    // Read when the data set opens, so a changed list takes effect with the next Open.
    QStringList GetStdFieldNames() const override { return StdNames; }
    // Supplies the number after which the data set's own numbering continues.
    QString LastIdentSql() const override { return QStringLiteral("SELECT MAX(\"Key\") FROM \"Numbered\""); }
};

} // namespace

TEST_F(DataSetTest, OwnNumberingContinuesAfterTheLastIdentifierAndMasterComesFromItsParameter)
{
    // INT (not INTEGER) keeps the key from becoming SQLite's row identifier, which would number it.
    Connection().Execute(QStringLiteral("CREATE TABLE \"Numbered\" (\"Key\" INT NOT NULL PRIMARY KEY, "
                                        "\"Owner\" INTEGER, \"Name\" VARCHAR(20))"));
    Connection().Execute(QStringLiteral("INSERT INTO \"Numbered\" VALUES (5, 9, 'E')"));
    TNumberedDataSet dataSet(Connection(), QStringLiteral("N"));
    dataSet.CommandText = QStringLiteral("SELECT \"Key\", \"Owner\", \"Name\" FROM \"Numbered\" WHERE "
                                         "\"Owner\" = :pOwner ORDER BY \"Key\"");
    dataSet.UniqueTable = QStringLiteral("Numbered");
    dataSet.SetParamValue(QStringLiteral("pOwner"), 9);
    dataSet.Open();
    // Standard fields named by number: "Key" is no identifier by name, but field 0 is asked for.
    EXPECT_EQ(dataSet.IdentField(), 0);
    EXPECT_EQ(dataSet.MasterField(), 1);
    EXPECT_EQ(dataSet.CaptionField(), 2);

    // Without own numbering the key stays Null and the table refuses the record.
    EXPECT_THROW(dataSet.AddCaption(QStringLiteral("F")), EDatabase);
    // The refused record is still pending and has to be dropped before the next one is added.
    dataSet.Cancel();
    dataSet.AutoInc = true;
    // New records take their owner from the current value of this parameter, 9. This keeps them
    // within the data set's own condition.
    dataSet.MasterPar = QStringLiteral("pOwner");
    // The highest key is 5, so the new one is 6. The next call gives 7.
    EXPECT_EQ(dataSet.AddCaption(QStringLiteral("F")), 6);
    EXPECT_EQ(dataSet.AddCaption(QStringLiteral("G")), 7);
    // The records 5, 6 and 7.
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM \"Numbered\" WHERE \"Owner\" = 9")).toInt(), 3);

    // After closing, the last identifier is read again.
    Connection().Execute(QStringLiteral("INSERT INTO \"Numbered\" VALUES (20, 1, 'T')"));
    dataSet.Close();
    dataSet.Open();
    // Record 20 belongs to owner 1 and is not among the loaded records. The number still follows
    // it, because the last identifier is read from the whole table.
    EXPECT_EQ(dataSet.AddCaption(QStringLiteral("H")), 21);

    // A field number only binds a field of the standard field's kind.
    dataSet.StdNames = {QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("0"),
                        QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
    dataSet.Close();
    dataSet.Open();
    // Field 2 is text and cannot be the identifier, field 7 does not exist, and field 0 is a
    // number and cannot be the caption.
    EXPECT_EQ(dataSet.IdentField(), -1);
    EXPECT_EQ(dataSet.MasterField(), -1);
    EXPECT_EQ(dataSet.CaptionField(), -1);
}

TEST_F(DataSetTest, PostAndCancelRememberTheStateTheyEnded)
{
    TSchemaAdoDataSet dataSet(Connection(), QStringLiteral("X"));
    dataSet.SetView(View);
    dataSet.Open();
    // All cases use the same data set, so each one has to end in the browse state for the next to
    // start. The last begins nothing: Cancel then records dsBrowse in place of the dsInsert left
    // by the case before.
    const struct
    {
        std::function<void()> Begin;
        std::function<void()> End;
        TDataSetState Last;
    } cases[] = {
        {[&] { dataSet.Edit(); }, [&] { dataSet.Post(); }, dsEdit},
        {[&] { dataSet.Append(); }, [&] { dataSet.Cancel(); }, dsInsert},
        {[&] { dataSet.Insert(); }, [&] { dataSet.Post(); }, dsInsert},
        {[] {}, [&] { dataSet.Cancel(); }, dsBrowse},
    };
    for (const auto &each : cases) {
        each.Begin();
        each.End();
        EXPECT_EQ(dataSet.LastState(), each.Last);
        EXPECT_EQ(dataSet.State(), dsBrowse);
    }
}

namespace {

class TLookupDataSet : public TSchemaAdoDataSet
{
public:
    using TSchemaAdoDataSet::TSchemaAdoDataSet;
    QStringList Prepared;

protected:
    // Only notes the column and does not call the inherited method, so the test sees which columns
    // are handed over, and in which order.
    void SetupLookup(TSchemaColumn *column) override { Prepared << column->Name(); }
};

} // namespace

TEST_F(DataSetTest, ColumnsOfNoStandardClassArePreparedAsLookups)
{
    // Added to the schema only. The table in the database was created before and has no such
    // column, which is why the command below supplies it as Null.
    TSchemaField *kind = TSchemaField::Create(QStringLiteral("Kind"), Table);
    kind->FieldType = ftInteger;
    TSchemaColumn::Create(QStringLiteral("Kind"), View)->SetField(kind);
    TLookupDataSet dataSet(Connection(), QStringLiteral("X"));
    dataSet.SetView(View);
    dataSet.CommandText =
        QStringLiteral("SELECT \"Id\", \"Master\", \"Label\", NULL AS \"Kind\" FROM \"Customer\"");
    dataSet.Open();
    // The identifier, master and label have standard classes and are left out. "Shown" is prepared
    // although the SELECT does not contain it.
    EXPECT_EQ(dataSet.Prepared, (QStringList{"Shown", "Kind"}));
    // The additional column does not disturb the binding: the label is still found as field 2.
    EXPECT_EQ(dataSet.CaptionField(), 2);
}
